// The detail rows hanging on a note: referenced documents, duplicates, invoice, payments
// and the pick-up and delivery places.
#include <gtest/gtest.h>

#include <functional>

#include "DanfeDadosTestSupport.h"
#include "support/NFeFixtures.h"

namespace zeb::test {
namespace {

TEST(DanfeDadosDetalhes, OneReferencedKeyGivesARowInEachReferenceDataset) {
    // The key is kept in a variable because the test compares it with what the dataset returns.
    const std::string ref = NFeKey(99);
    auto d = Preenchido(Autorizada(Nota("1", {{"+", "NREF"}, {"refNFe_BA02", ref}})));
    const char* const conjuntos[] = {"DadosNFeReferenciada", "DadosNF1AReferenciada",
                                     "DadosNFProdutorRuralReferenciada", "DadosCupomFiscalReferenciado",
                                     "DadosCTeReferenciado"};
    // The row count doesn't tell which kind of document was referenced: one key puts a row in all
    // five datasets, each with the note number.
    for (const char* nome : conjuntos)
        EXPECT_EQ(Coluna(DataSetNamed(*d, nome), "nNF"), std::vector<std::string>{"000000001"}) << nome;
    EXPECT_EQ(Valor(DataSetNamed(*d, "DadosNFeReferenciada"), "ChaveNFeRef"), ref);
    // The rows of the other kinds exist but their own fields are blank, so a reader has to look at
    // the field and not at the presence of a row.
    EXPECT_EQ(Valor(DataSetNamed(*d, "DadosNF1AReferenciada"), "ModeloNF1ARef"), "");
    EXPECT_EQ(Valor(DataSetNamed(*d, "DadosCTeReferenciado"), "ChaveCTeRef"), "");

    auto sem = Preenchido(Autorizada(Nota("1")));
    // With no reference at all there is no row, unlike the pick-up and delivery places, which keep
    // a blank row for such a note.
    EXPECT_EQ(DataSetNamed(*sem, "DadosNFeReferenciada").StoredRecordCount(), 0);
}

// The invoice is 100.00 less 10.00, so 90.00 net. The duplicates add up to 1590.00 and are
// expected as given, without being matched to the net value; 1500.00 also brings in the thousands
// point.
const TPassos kCobranca = {{"nFat_Y03", "123"},    {"vOrig_Y04", "100.00"}, {"vDesc_Y05", "10.00"},
                           {"vLiq_Y06", "90.00"},  {"+", "DUP"},            {"nDup_Y08", "001"},
                           {"dVenc_Y09", "2024-05-10"}, {"vDup_Y10", "30.00"}, {"+", "DUP"},
                           {"nDup_Y08", "002"},    {"dVenc_Y09", "2024-06-10"}, {"vDup_Y10", "1500.00"},
                           {"+", "DUP"},           {"nDup_Y08", "003"},     {"dVenc_Y09", "2024-07-10"},
                           {"vDup_Y10", "60.00"}};

TEST(DanfeDadosDetalhes, DuplicatesAndInvoice) {
    // The XML is kept because the short-date check further down edits a copy of it.
    const std::string proc = Autorizada(Nota("1", kCobranca));
    auto d = Preenchido(proc);
    const TDataSet& cob = *d->DataSourceCobranca()->DataSet();
    EXPECT_EQ(Coluna(cob, "NumDuplicata"), (std::vector<std::string>{"001", "002", "003"}));
    EXPECT_EQ(Coluna(cob, "DtVencimento"), (std::vector<std::string>{"10/05/2024", "10/06/2024", "10/07/2024"}));
    EXPECT_EQ(Coluna(cob, "ValorDuplicata"), (std::vector<std::string>{"30,00", "1.500,00", "60,00"}));
    // The handles are checked for rising order and not for fixed values, so the test doesn't
    // depend on where the numbering starts.
    const auto handles = Coluna(cob, "Handle_Duplicata");
    // This has to stop the test on failure, since the lines below index up to handles[2].
    ASSERT_EQ(handles.size(), 3u);
    // Compared as numbers, because as text "10" would sort before "9".
    EXPECT_LT(std::stoi(handles[0]), std::stoi(handles[1]));
    EXPECT_LT(std::stoi(handles[1]), std::stoi(handles[2]));
    const TDataSet& fat = *d->DataSourceFatura()->DataSet();
    EXPECT_EQ(Coluna(fat, "NumeroFatura"), std::vector<std::string>{"123"});
    EXPECT_EQ(Valor(fat, "valorOriginalFatura"), "100,00");
    EXPECT_EQ(Valor(fat, "ValorDesconto"), "10,00");
    EXPECT_EQ(Valor(fat, "ValorLiquido"), "90,00");
    EXPECT_EQ(Valor(fat, "nNF"), "000000001");

    // A note without billing data leaves both datasets without rows, not with a blank one.
    auto sem = Preenchido(Autorizada(Nota("1")));
    EXPECT_EQ(sem->DataSourceCobranca()->DataSet()->StoredRecordCount(), 0);
    EXPECT_EQ(sem->DataSourceFatura()->DataSet()->StoredRecordCount(), 0);

    // A date shorter than a day's text prints as an absent one; nothing is read outside it.
    std::string curta = proc;
    // The closing tag in the search text makes sure that a due date is found and not another date
    // of the note. Ten characters become nine, and the tag itself stays. If the text weren't
    // found, replace would throw and the test would fail here.
    curta.replace(curta.find("2024-05-10</dVenc>"), 10, "2024-05-1");
    // The XML was changed after it had been authorised, so the business rules are switched off to
    // let the filling reach the shortened date.
    auto d2 = Preenchido(curta, std::function<void(TzebNFeDanfeDados60&)>(
                                    [](TzebNFeDanfeDados60& o) { o.SetValidarRegrasNegocio(false); }));
    // The two separators remain around empty day, month and year.
    EXPECT_EQ(Valor(*d2->DataSourceCobranca()->DataSet(), "DtVencimento"), "//");
}

TEST(DanfeDadosDetalhes, PaymentsOfVm60) {
    // The first two steps stand before any "+", so they fill the payment the note already has, and
    // "+" with YA opens the second.
    const TPassos pagamentos = {{"tPag_YA02", "01"},      {"vPag_YA03", "20.00"},   {"+", "YA"},
                                {"tPag_YA02", "03"},      {"vPag_YA03", "1023.60"}, {"tpIntegra_YA04a", "1"},
                                {"CNPJ_YA05", "11222333000181"}, {"tBand_YA06", "01"}, {"cAut_YA07", "AUT123"}};
    auto d = Preenchido(Autorizada(Nota("1", pagamentos)));
    const TDataSet& pag = *d->DataSourcePagamento()->DataSet();
    EXPECT_EQ(Coluna(pag, "tPag"), (std::vector<std::string>{"01", "03"}));
    EXPECT_EQ(Coluna(pag, "vPag"), (std::vector<std::string>{"20,00", "1.023,60"}));
    // The first payment has no card data. It contributes an empty text to each of these columns,
    // so position n is the same payment in all of them.
    EXPECT_EQ(Coluna(pag, "tpIntegra"), (std::vector<std::string>{"", "1"}));
    EXPECT_EQ(Coluna(pag, "CNPJ"), (std::vector<std::string>{"", "11222333000181"}));
    EXPECT_EQ(Coluna(pag, "tBand"), (std::vector<std::string>{"", "01"}));
    EXPECT_EQ(Coluna(pag, "cAut"), (std::vector<std::string>{"", "AUT123"}));
    EXPECT_EQ(Coluna(pag, "nNF"), (std::vector<std::string>{"000000001", "000000001"}));
}

TEST(DanfeDadosDetalhes, OnePlaceRowPerNoteEmptyWhenAbsent) {
    // Only the first of the two notes gets this place, which lets the test tell a blank row from a
    // shifted one.
    const TPassos retirada = {{"CPF_F02a", "12345678909"}, {"xNome_F02b", "RETIRA & CIA"}, {"xLgr_F03", "RUA B"},
                              {"nro_F04", "5"},   {"xBairro_F06", "CENTRO"}, {"cMun_F07", "3550308"},
                              {"xMun_F08", "SAO PAULO"}, {"UF_F09", "SP"}};
    // Two authorised notes are joined in one string and filled in one pass, and the rows follow
    // the order of the notes.
    auto d = Preenchido(Autorizada(Nota("1", retirada)) + Autorizada(Nota("2")));
    const TDataSet& ret = *d->DataSourceLocalRetirada()->DataSet();
    const TDataSet& ent = *d->DataSourceLocalEntrega()->DataSet();
    EXPECT_EQ(Coluna(ret, "CnpjCpf"), (std::vector<std::string>{"12345678909", ""}));
    EXPECT_EQ(Coluna(ret, "xNome"), (std::vector<std::string>{"RETIRA & CIA", ""}));
    EXPECT_EQ(Coluna(ret, "nNF"), (std::vector<std::string>{"000000001", "000000002"}));
    EXPECT_EQ(Coluna(ent, "nNF"), (std::vector<std::string>{"000000001", "000000002"}));
    // Neither note has a delivery place, yet there is one row for each, with the number set and
    // the address blank.
    EXPECT_EQ(Coluna(ent, "xLgr"), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace zeb::test
