// A batch's print data pinned whole: every value of every dataset, for a batch of several
// notes (two sharing a number, one given twice, a cancellation among them) and for a batch
// printed from the bare notes, compared with the stored listing. Setting ZEB_UPDATE_GOLDEN=1
// rewrites the listings from the current filling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "DanfeDadosTestSupport.h"
#include "core/zebNFeUtils.h"
#include "support/NFeFixtures.h"

namespace zeb::test {
namespace {

// Line breaks and backslashes escaped, so that each value is one line.
std::string UmaLinha(const std::string& aValor) {
    // Backslashes are escaped along with the breaks to keep the two apart: a real line feed
    // becomes \n, while a backslash followed by the letter n becomes \\n. Without that, two
    // different values could give the same listing line.
    std::string r;
    for (char c : aValor) {
        if (c == '\\') r += "\\\\";
        else if (c == '\r') r += "\\r";
        else if (c == '\n') r += "\\n";
        else r += c;
    }
    return r;
}

// "Dataset[row].Field=value" for every stored value, datasets in their order.
std::string Listagem(const TzebNFeDanfeDados& aDados) {
    std::ostringstream o;
    for (const TzebDataSet* ds : aDados.DataSets()) {
        // The row count goes out even for an empty dataset, so the listing also shows which
        // datasets received nothing.
        o << "[" << ds->Name() << "] " << ds->StoredRecordCount() << "\n";
        // The test is on whether a value is stored, not on its text: a field that was not set
        // gives no line, while one set to an empty string gives "Field=" with nothing after it.
        for (int r = 0; r < ds->StoredRecordCount(); ++r)
            for (int f = 0; f < ds->FieldCount(); ++f)
                if (const auto& v = ds->StoredValue(r, f))
                    o << ds->Name() << "[" << r << "]." << ds->Fields(f).FieldName() << "=" << UmaLinha(*v) << "\n";
    }
    return o.str();
}

void ConfereListagem(const std::string& aArquivo, const TzebNFeDanfeDados& aDados) {
    const std::string caminho = std::string(ZEB_SOURCE_DIR) + "/tests/printing/golden/" + aArquivo;
    const std::string atual = Listagem(aDados);
    // Only the exact value "1" switches to writing. That branch returns before any comparison, so
    // a run with it says nothing about whether the data was right.
    if (const char* u = std::getenv("ZEB_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        std::ofstream(caminho, std::ios::binary) << atual;
        return;
    }
    // Read and written in binary, so the line ends stay as Listagem made them on every platform.
    std::ifstream in(caminho, std::ios::binary);
    ASSERT_TRUE(in) << caminho << " is missing (ZEB_UPDATE_GOLDEN=1 writes it)";
    std::ostringstream esperado;
    esperado << in.rdbuf();
    EXPECT_EQ(atual, esperado.str()) << "the print data of " << aArquivo
                                     << " changed (ZEB_UPDATE_GOLDEN=1 rewrites the listing)";
}

// The figures agree with each other: 100.00 less 10.00 gives the net 90.00, which the single
// instalment carries whole.
const TPassos kCobranca = {{"nFat_Y03", "123"},   {"vOrig_Y04", "100.00"},     {"vDesc_Y05", "10.00"},
                           {"vLiq_Y06", "90.00"}, {"+", "DUP"},               {"nDup_Y08", "001"},
                           {"dVenc_Y09", "2024-05-10"}, {"vDup_Y10", "90.00"}};

TEST(DanfeDadosLote, EveryDatasetOfABatchAsListed) {
    const std::string primeira =
        Autorizada(Nota("1", notas::Volume("1", "CAIXA", "1.000", "1.500") + notas::Reboque("ABC1D23", "PR") +
                                 notas::InfCpl("Pedido 1") + kCobranca));
    // Number 1 again, but in series 2. The detail datasets link to the main row by nNF, so this
    // pair shows what the filling does when that link is not unique.
    const std::string mesmoNumero = Autorizada(Nota("1", {{"serie_B07", "2"}, {"+", "NREF"},
                                                          {"refNFe_BA02", NFeKey(99)}}));
    const std::string rastro = Autorizada(notas::RastroEMedicamento() + TPassos{{"nNF_B08", "7"}});
    // The cancellation below names this key, so it must differ from the first note's for the event
    // to concern one of the two notes numbered 1.
    ASSERT_NE(TzebNFeXmlUtils::getIDNotaXPath(primeira, false), TzebNFeXmlUtils::getIDNotaXPath(mesmoNumero, false));
    const std::string lote = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><lote>" + primeira + mesmoNumero + rastro +
                             Autorizada(Nota("2"), "302", "Uso Denegado") + primeira +
                             EventoCancelamento(TzebNFeXmlUtils::getIDNotaXPath(mesmoNumero, false)) + "</lote>";
    auto d = Preenchido(lote, std::function<void(TzebNFeDanfeDados60&)>([](TzebNFeDanfeDados60& o) {
        o.SetImprimirTarjaCancelada(true);
        o.SetImprimirTarjaDenegada(true);
        o.SetImprimirDuplicata(true);
    }));
    // Five rows for six parts: numbers 1, 1, 7, 2 and 1 again. The repeated note gets a row of its
    // own and the cancellation event gets none.
    ASSERT_EQ(Dados(*d).StoredRecordCount(), 5);
    ConfereListagem("lote-autorizado.txt", *d);
}

// Here the notes are signed but carry no protocol, which emission type 5 allows. The second shares
// number 1 with the first and differs by its series.
TEST(DanfeDadosLote, EveryDatasetOfAContingencyBatchAsListed) {
    const std::string lote = "<lote>" + Assinada(Nota("1", notas::Contingencia("5", "Sem rede"))) +
                             Assinada(Nota("1", notas::Contingencia("5", "Sem rede") + TPassos{{"serie_B07", "3"}})) +
                             Assinada(Nota("4", notas::Contingencia("5", "Sem rede") + kCobranca)) + "</lote>";
    auto d = Preenchido(lote);
    ASSERT_EQ(Dados(*d).StoredRecordCount(), 3);
    ConfereListagem("lote-contingencia.txt", *d);
}

}  // namespace
}  // namespace zeb::test
