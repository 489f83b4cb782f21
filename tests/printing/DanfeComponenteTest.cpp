// The print component against a recording report engine: parameters, document kinds, the
// data sources handed over and the failures of an action.
#include <gtest/gtest.h>

#include "DanfeDadosTestSupport.h"
#include "core/zebNFe.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "support/report/zebTestReport.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

using velkor::TRecordingReportEngine;

class DanfeComponente : public ::testing::Test {
protected:
    void SetUp() override {
        Modelo = WriteTestModel(Pasta / "retrato.rtm", "DanfeRetrato");
        Paisagem = WriteTestModel(Pasta / "paisagem.rtm", "DanfePaisagem");
        Carta = WriteTestModel(Pasta / "cce.rtm", "CCe");
        WriteTestPng(Pasta / "logo.png", 4, 4);
        Danfe.SetVersao(vm60);
    }
    // One export of the document with the parameters; the recorded report.
    velkor::TRecordedReport Exporta(const std::string& aXml, const std::string& aParams) {
        Motor->Clear();
        Danfe.SetXML(aXml);
        Danfe.SetParams(aParams);
        Danfe.Exportar();
        return Motor->Reports().at(0);
    }
    std::string Base() const { return "ModeloRetrato=" + Modelo + "\r\nModeloPaisagem=" + Paisagem + "\r\n"; }
    // The message of the EzebException an action raises.
    std::string Falha(const std::function<void()>& aAcao) {
        try {
            aAcao();
        } catch (const EzebException& e) {
            EXPECT_EQ(e.ClassName(), "EzebException");
            return e.Message();
        }
        return "no error";
    }

    TTempDir Pasta{"danfecomp"};
    std::string Modelo, Paisagem, Carta;
    std::shared_ptr<TRecordingReportEngine> Motor = std::make_shared<TRecordingReportEngine>();
    velkor::TScopedReportEngine Escopo{Motor};
    TzebNFeDanfe Danfe;
};

std::vector<std::string> Tabelas(const velkor::TReportData& d) {
    std::vector<std::string> nomes;
    for (size_t i = 0; i < d.TableCount(); ++i) nomes.push_back(d.Table(i).Name());
    return nomes;
}

TEST_F(DanfeComponente, ExportHandsTheNoteDataAndSettingsToTheEngine) {
    const std::string nota = Autorizada(Nota("123"));
    auto r = Exporta(nota, Base() + "LogotipoEmitente=" + (Pasta / "logo.png") +
                               "\r\nSalvarComo=/tmp/x.pdf\r\nQtdeCopias=3\r\nImpressora=Fila\r\n"
                               "ImprimirFrenteVerso=vertical\r\nFormatoExportacao=2");
    EXPECT_EQ(r.Action, "Export");
    EXPECT_EQ(r.Settings.RTMFile, Modelo);
    EXPECT_EQ(r.Settings.Logo, Pasta / "logo.png");
    EXPECT_EQ(r.Settings.SaveAs, "/tmp/x.pdf");
    EXPECT_EQ(r.Settings.Copies, 3);
    EXPECT_EQ(r.Settings.PrinterName, "Fila");
    EXPECT_EQ(r.Settings.ReportDuplex, 1);
    EXPECT_EQ(r.Settings.ReportFormat, 2);
    EXPECT_EQ(Danfe.Dados()->ImprimirFrenteVerso(), fvVertical);
    const std::vector<std::string> v60 = {
        "Dados", "DadosItens", "DadosCobranca", "DadosFatura", "DadosLotesRastreabilidade", "DadosVeiculosNovos",
        "DadosNFeReferenciada", "DadosNF1AReferenciada", "DadosNFProdutorRuralReferenciada",
        "DadosCupomFiscalReferenciado", "DadosCTeReferenciado", "DadosPagamento", "DadosDeclaracoesImportacao",
        "DadosLocalRetirada", "DadosLocalEntrega", "DadosObsCont"};
    auto nomes = Tabelas(r.Data);
    EXPECT_EQ(nomes, v60);
    EXPECT_EQ(r.Data.Table(0).Name(), "Dados");
    EXPECT_EQ(r.Data.Table(0).Value(0, "nNF"), "000000123");
    EXPECT_EQ(r.Data.Table("DadosItens").RowCount(), 2u);
    EXPECT_EQ(r.Data.Table("DadosItens").RowsUnder(0).size(), 2u);
    // Cleared after the action.
    EXPECT_EQ(Danfe.Dados()->DataSource()->DataSet()->RecordCount(), 0);

    // Nothing given: the printer is emptied, copies, target and format stay; "1" is PDF again.
    r = Exporta(nota, Base());
    EXPECT_EQ(r.Settings.PrinterName, "");
    EXPECT_EQ(r.Settings.Copies, 3);
    EXPECT_EQ(r.Settings.SaveAs, "/tmp/x.pdf");
    EXPECT_EQ(r.Settings.ReportFormat, 2);
    EXPECT_EQ(r.Settings.ReportDuplex, 0);
    EXPECT_EQ(r.Settings.Logo, "");
    EXPECT_EQ(Exporta(nota, Base() + "FormatoExportacao=1").Settings.ReportFormat, 1);
    // A logo that does not exist gives none.
    EXPECT_EQ(Exporta(nota, Base() + "LogotipoEmitente=" + (Pasta / "nao.png")).Settings.Logo, "");

    // Below 6.0: 14 sources, the medicine lots in place of the traceability rows.
    r = Exporta(nota, Base() + "VersaoManual=4.0");
    std::vector<std::string> v40 = v60;
    v40[4] = "DadosLotesMedicamento";
    v40.erase(v40.begin() + 11, v40.begin() + 13);
    EXPECT_EQ(Tabelas(r.Data), v40);
    EXPECT_EQ(Danfe.GetVersao(), vm40);
}

TEST_F(DanfeComponente, ParametersSetTheFlagsOrKeepThem) {
    const std::string nota = Autorizada(Nota("5"));
    Exporta(nota, Base() + "ImprimirDuplicata=TRUE\r\nImprimirVolume=-1\r\nMensagemFCP=false\r\n"
                           "InfCplMaxCol=90\r\nImprimirTarjaDenegada=1\r\nEmailEmitente=a@b.c\r\n"
                           "ConfigTextoRodapeEsq=esq\r\nLineDelimiter=|");
    TzebNFeDanfeDados* d = Danfe.Dados();
    EXPECT_TRUE(d->ImprimirDuplicata());
    EXPECT_TRUE(d->ImprimirVolume());
    EXPECT_FALSE(d->MensagemFCP());
    EXPECT_EQ(d->InfCplMaxCol(), 90);
    EXPECT_TRUE(d->ImprimirTarjaDenegada());
    EXPECT_EQ(d->EmailEmitente(), "a@b.c");
    EXPECT_EQ(d->LineDelimiter(), "|");
    EXPECT_EQ(Danfe.DadosCCe()->GetLineDelimiter(), "|");
    EXPECT_EQ(Danfe.DadosResumo()->GetLineDelimiter(), "|");
    EXPECT_EQ(d->FraseHomologacao(), "");  // the defaults of SetVersao give way to the key's absence

    // Without "VersaoManual" the same object keeps the flags; the "1"-or-other stamps fall back.
    Exporta(nota, Base());
    EXPECT_EQ(Danfe.Dados(), d);
    EXPECT_TRUE(d->ImprimirDuplicata());
    EXPECT_EQ(d->InfCplMaxCol(), 90);
    EXPECT_EQ(d->EmailEmitente(), "a@b.c");
    EXPECT_FALSE(d->ImprimirTarjaDenegada());
    EXPECT_EQ(d->LineDelimiter(), "");
    // "VersaoManual" starts from a fresh object.
    Exporta(nota, Base() + "VersaoManual=6.0");
    EXPECT_FALSE(Danfe.Dados()->ImprimirDuplicata());

    // The landscape model for tpImp 2.
    EXPECT_EQ(Exporta(Autorizada(Nota("6", {{"tpImp_B21", "2"}})), Base()).Settings.RTMFile, Paisagem);
}

TEST_F(DanfeComponente, FailuresSurfaceAsTheRootExceptionWithTheirMessage) {
    const std::string nota = Autorizada(Nota("7"));
    struct TCaso {
        std::string Params, Xml, Mensagem;
    };
    const TCaso casos[] = {
        {"ModeloRetrato=   ", nota, "Arquivo RTM não definido."},
        {"ModeloRetrato=" + (Pasta / "falta.rtm"), nota, "Arquivo RTM \"" + (Pasta / "falta.rtm") + "\" não encontrado."},
        {Base() + "ImprimirDuplicata=abc", nota, "'abc' is not a valid boolean value"},
        {Base() + "QtdeCopias=abc", nota, "'abc' is not a valid integer value"},
        {Base() + "VersaoManual=9.9", nota, ""},
        {Base(), "", "XML para impressão da Danfe está vazio."},
    };
    for (const auto& c : casos) {
        Danfe.SetXML(c.Xml);
        Danfe.SetParams(c.Params);
        std::string m = Falha([&] { Danfe.Exportar(); });
        if (c.Mensagem.empty())
            EXPECT_NE(m, "no error") << c.Params;
        else
            EXPECT_EQ(m, c.Mensagem) << c.Params;
    }
    // The designer checks the model as well, and an engine failure is wrapped too.
    Danfe.SetParams("ModeloRetrato= ");
    EXPECT_EQ(Falha([&] { Danfe.Editar(); }), "Arquivo RTM não definido.");
    Motor->FailWith("sem impressora");
    Danfe.SetXML(nota);
    Danfe.SetParams(Base());
    EXPECT_EQ(Falha([&] { Danfe.Imprimir(); }), "sem impressora");
    EXPECT_EQ(Motor->Reports().size(), 1u);
    Motor->FailWith("");

    // A print before any version without "VersaoManual".
    TzebNFeDanfe novo;
    novo.SetXML(nota);
    novo.SetParams(Base());
    EXPECT_EQ(Falha([&] { novo.Exportar(); }), "Versão do manual não definida para a impressão.");
    novo.SetParams(Base() + "VersaoManual=6.0");
    EXPECT_EQ(Falha([&] { novo.Exportar(); }), "no error");
}

TEST_F(DanfeComponente, CorrectionLetterTakesItsOwnModelAsTextOrFile) {
    const std::string carta =
        "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
        "<infEvento><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento><detEvento><xCorrecao>x</xCorrecao>"
        "</detEvento></infEvento></evento></procEventoNFe>";
    WriteFile(Pasta / "carta.xml", carta);
    for (const std::string& xml : {carta, Pasta / "carta.xml"}) {
        auto r = Exporta(xml, Base() + "ArquivoRtm=" + Carta);
        EXPECT_EQ(r.Settings.RTMFile, Carta);
        ASSERT_EQ(r.Data.TableCount(), 1u);
        EXPECT_EQ(r.Data.Table(0).Value(0, "xCorrecao"), "x");
    }
}

TEST(DanfeRegistro, TheMainComponentCreatesAWorkingPrintObject) {
    TzebNFe nfe;
    TzebNFeDanfe& d = nfe.GetDanfeNFe();
    ASSERT_NE(d.Dados(), nullptr);
    EXPECT_EQ(d.Dados()->FraseHomologacao(), "SEM VALOR FISCAL");
    EXPECT_EQ(d.Dados()->FraseContingencia(),
              "DANFE em Contingência - impresso em decorrência de problemas técnicos");
}

}  // namespace
}  // namespace zeb::test
