// The print parameters of the correction letter as the events component writes them, and
// what the print object receives from each operation (a recording report engine stands in
// for the built-in one).
#include <gtest/gtest.h>

#include "events/zebNFeEventos.h"
#include "platform/velkor/VelkorReportEngine.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "tests/e2e/NFeHost.h"
#include "tests/events/EventosTestSupport.h"

namespace zeb::test {
namespace {

// An authorised correction letter as its recipient file holds it.
std::string Carta(const std::string& cStat) {
    return "<procEventoNFe xmlns=\"" + kNFeNs + "\" versao=\"1.00\">" +
           AssinarEvento(InfEventoCCe(NFeKey(91), 1, "Endereco correto: Rua A, 10")) +
           RetEvento({NFeKey(91), "110110", "1", cStat}) + "</procEventoNFe>";
}

class NFeEventosImpressaoTest : public ::testing::Test {
protected:
    NFeEventosImpressaoTest() {
        host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
        host.NFe.AtualizaDadosNFeEventos();
    }
    TzebNFeEventos& Ev() { return host.NFe.GetNFeEventos(); }
    std::vector<std::string> Linhas() { return Ev().PrintSettings().Items(); }
    velkor::TRecordedReport Ultimo() const {
        EXPECT_FALSE(gravador->Reports().empty());
        return gravador->Reports().empty() ? velkor::TRecordedReport{} : gravador->Reports().back();
    }

    TNFeHost host;
    std::shared_ptr<velkor::TRecordingReportEngine> gravador = std::make_shared<velkor::TRecordingReportEngine>();
    velkor::TScopedReportEngine escopo{gravador};
};

TEST_F(NFeEventosImpressaoTest, FourLinesInOrderWithTheDefaultModelBesideTheVersionFolders) {
    TzebImpressaoCCeSettings& s = Ev().ImpressaoCCeSettings();
    s.SetQtdeCopias(2);
    s.SetLogotipoEmitente("logo.png");
    s.SetLineDelimiter("|");
    const std::string padrao = "ArquivoRtm=" + SourceDir() + "templates/cce/Impressao/ModeloCCe.rtm";
    struct TCaso {
        const char* Modelo;
        std::string Linha;
    } const casos[] = {{"", padrao}, {"   ", padrao}, {" meu.rtm ", "ArquivoRtm= meu.rtm "}};
    for (const TCaso& c : casos) {
        s.SetModeloRTM(c.Modelo);
        Ev().LoadImpressaoCCeSettings();
        EXPECT_EQ(Linhas(), (std::vector<std::string>{"QtdeCopias=2", c.Linha, "LogotipoEmitente=logo.png",
                                                      "LineDelimiter=|"}))
            << "[" << c.Modelo << "]";
    }
    // A delimiter of line breaks alone cannot travel in a line: none is given.
    s.SetLineDelimiter("\r\n");
    Ev().LoadImpressaoCCeSettings();
    EXPECT_EQ(Linhas().back(), "LineDelimiter=");
    EXPECT_EQ(s.GetParams(), "ModeloRTM= meu.rtm \r\nLogotipoEmitente=logo.png\r\nQtdeCopias=2\r\n");
}

TEST_F(NFeEventosImpressaoTest, EachOperationHandsItsOwnKeysAndNoneReachesTheNext) {
    const std::string carta = Carta("135");
    Ev().ImprimirCCe(carta, "fila");
    EXPECT_EQ(Ultimo().Action, "Print");
    EXPECT_TRUE(EndsStr("LineDelimiter=|\r\nImpressora=fila\r\n", Ultimo().Settings.Params)) << Ultimo().Settings.Params;
    Ev().ExportarCCe(carta, host.Dir / "carta.html");
    EXPECT_EQ(Ultimo().Action, "Export");
    EXPECT_TRUE(EndsStr("FormatoExportacao=2\r\nSalvarComo=" + host.Dir / "carta.html\r\n", Ultimo().Settings.Params));
    EXPECT_EQ(Ultimo().Settings.ReportFormat, 2);
    EXPECT_EQ(Ultimo().Settings.PrinterName, "");
    // Back to PDF for any other name, the same letters in upper case included.
    Ev().ExportarCCe(carta, host.Dir / "carta.HTM");
    EXPECT_EQ(Ultimo().Settings.ReportFormat, 1);
    EXPECT_EQ(Ultimo().Settings.SaveAs, host.Dir / "carta.HTM");
    Ev().EditarModeloCCe(carta);
    EXPECT_EQ(Ultimo().Action, "Edit");
    EXPECT_EQ(Ev().PrintSettings().IndexOfName("SalvarComo"), -1);
    const size_t feitos = gravador->Reports().size();
    ExpectRaises({{[&] { Ev().VisualizarCCe(Carta("573")); }, "EzebEventoCheckParams", "A CCe não está Autorizada."}});
    EXPECT_EQ(gravador->Reports().size(), feitos);
}

}  // namespace
}  // namespace zeb::test
