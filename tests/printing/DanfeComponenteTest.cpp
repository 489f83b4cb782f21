// The print component against a recording report engine: parameters, document kinds, the
// data sources handed over and the failures of an action.
#include <gtest/gtest.h>

#include "DanfeDadosTestSupport.h"
#include "core/zebNFe.h"
#include "core/zebNFeUtils.h"
#include "platform/objects/zebComServ.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "support/report/zebTestReport.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

using velkor::TRecordingReportEngine;

// Gives each test a folder with three models and a logo, a recording engine and a component set to
// vm60. Member order matters: Escopo takes Motor, so Motor comes first, and Danfe comes last so
// that it is destroyed while the engine and the folder still exist.
class DanfeComponente : public ::testing::Test {
protected:
    void SetUp() override {
        Modelo = WriteTestModel(Pasta / "retrato.rtm", "DanfeRetrato");
        Paisagem = WriteTestModel(Pasta / "paisagem.rtm", "DanfePaisagem");
        Carta = WriteTestModel(Pasta / "cce.rtm", "CCe");
        WriteTestPng(Pasta / "logo.png", 4, 4);
        // Without this, a print whose parameters lack "VersaoManual" fails for want of a version.
        Danfe.SetVersao(vm60);
    }
    // One export of the document with the parameters; the recorded report.
    velkor::TRecordedReport Exporta(const std::string& aXml, const std::string& aParams) {
        // Clearing first makes report 0 the one of this export. Danfe itself is not reset, so
        // settings of an earlier call in the same test can show up in the result.
        Motor->Clear();
        Danfe.SetXML(aXml);
        Danfe.SetParams(aParams);
        Danfe.Exportar();
        return Motor->Reports().at(0);
    }
    // Both note models, ending in a line break so that a test can append further keys directly.
    std::string Base() const { return "ModeloRetrato=" + Modelo + "\r\nModeloPaisagem=" + Paisagem + "\r\n"; }
    // The message of the EzebException an action raises.
    std::string Falha(const std::function<void()>& aAcao) {
        try {
            aAcao();
        } catch (const EzebException& e) {
            // The handler would also catch a derived class; comparing the class name pins the root
            // type that callers of the component see.
            EXPECT_EQ(e.ClassName(), "EzebException");
            return e.Message();
        }
        // Tells a test that nothing was raised; no expected failure message may have this text.
        return "no error";
    }

    TTempDir Pasta{"danfecomp"};
    std::string Modelo, Paisagem, Carta;
    // Shared with Escopo, while the tests keep this pointer to read the reports and to order
    // failures.
    std::shared_ptr<TRecordingReportEngine> Motor = std::make_shared<TRecordingReportEngine>();
    velkor::TScopedReportEngine Escopo{Motor};
    TzebNFeDanfe Danfe;
};

// The names in table order, so that a comparison checks the order of the sources as well as their
// presence.
std::vector<std::string> Tabelas(const velkor::TReportData& d) {
    std::vector<std::string> nomes;
    for (size_t i = 0; i < d.TableCount(); ++i) nomes.push_back(d.Table(i).Name());
    return nomes;
}

// One component runs all the exports here, so each step checks what its own keys set and also what
// stays from the steps before.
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
    // The word in "ImprimirFrenteVerso" becomes a number for the engine: vertical is 1, and the
    // export below without the key gives 0.
    EXPECT_EQ(r.Settings.ReportDuplex, 1);
    EXPECT_EQ(r.Settings.ReportFormat, 2);
    EXPECT_EQ(Danfe.Dados()->ImprimirFrenteVerso(), fvVertical);
    // The 16 sources of version 6.0 in the order they are handed over. The positions matter, since
    // the 4.0 list below is derived from this one by index.
    const std::vector<std::string> v60 = {
        "Dados", "DadosItens", "DadosCobranca", "DadosFatura", "DadosLotesRastreabilidade", "DadosVeiculosNovos",
        "DadosNFeReferenciada", "DadosNF1AReferenciada", "DadosNFProdutorRuralReferenciada",
        "DadosCupomFiscalReferenciado", "DadosCTeReferenciado", "DadosPagamento", "DadosDeclaracoesImportacao",
        "DadosLocalRetirada", "DadosLocalEntrega", "DadosObsCont"};
    auto nomes = Tabelas(r.Data);
    EXPECT_EQ(nomes, v60);
    EXPECT_EQ(r.Data.Table(0).Name(), "Dados");
    // The note number 123 is printed padded with zeros to nine digits.
    EXPECT_EQ(r.Data.Table(0).Value(0, "nNF"), "000000123");
    EXPECT_EQ(r.Data.Table("DadosItens").RowCount(), 2u);
    // Row 0 of the parent is the note itself; both item rows must be linked to it, not merely be
    // present in the table.
    EXPECT_EQ(r.Data.Table("DadosItens").RowsUnder(0).size(), 2u);
    // Cleared after the action.
    EXPECT_EQ(Danfe.Dados()->DataSource()->DataSet()->RecordCount(), 0);

    // Nothing given: the printer is emptied, copies, target and format stay; "1" is PDF again.
    r = Exporta(nota, Base());
    EXPECT_EQ(r.Settings.PrinterName, "");
    EXPECT_EQ(r.Settings.Copies, 3);
    EXPECT_EQ(r.Settings.SaveAs, "/tmp/x.pdf");
    // Still the 2 of the first export: a missing "FormatoExportacao" keeps the format, and only an
    // explicit "1" in the check below turns it back.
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
    // Takes out positions 11 and 12, DadosPagamento and DadosDeclaracoesImportacao; the end
    // position 13 is not included. 16 - 2 leaves the 14 sources.
    v40.erase(v40.begin() + 11, v40.begin() + 13);
    EXPECT_EQ(Tabelas(r.Data), v40);
    // The key changes the version of the component itself, not just of the one print.
    EXPECT_EQ(Danfe.GetVersao(), vm40);
}

TEST_F(DanfeComponente, ParametersSetTheFlagsOrKeepThem) {
    const std::string nota = Autorizada(Nota("5"));
    Exporta(nota, Base() + "ImprimirDuplicata=TRUE\r\nImprimirVolume=-1\r\nMensagemFCP=false\r\n"
                           "InfCplMaxCol=90\r\nImprimirTarjaDenegada=1\r\nEmailEmitente=a@b.c\r\n"
                           "ConfigTextoRodapeEsq=esq\r\nLineDelimiter=|");
    // Kept to compare with the object after the next export: the same address means the data
    // object was not replaced.
    TzebNFeDanfeDados* d = Danfe.Dados();
    EXPECT_TRUE(d->ImprimirDuplicata());
    EXPECT_TRUE(d->ImprimirVolume());
    EXPECT_FALSE(d->MensagemFCP());
    EXPECT_EQ(d->InfCplMaxCol(), 90);
    EXPECT_TRUE(d->ImprimirTarjaDenegada());
    EXPECT_EQ(d->EmailEmitente(), "a@b.c");
    EXPECT_EQ(d->LineDelimiter(), "|");
    // One "LineDelimiter" key serves the other data objects as well, so an event print splits its
    // lines as the note does.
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
    // Read through Danfe.Dados() and no longer through d, because "VersaoManual" has put a new
    // object in place of the one d points to.
    EXPECT_FALSE(Danfe.Dados()->ImprimirDuplicata());

    // The landscape model for tpImp 2.
    EXPECT_EQ(Exporta(Autorizada(Nota("6", {{"tpImp_B21", "2"}})), Base()).Settings.RTMFile, Paisagem);
}

TEST_F(DanfeComponente, FailuresSurfaceAsTheRootExceptionWithTheirMessage) {
    const std::string nota = Autorizada(Nota("7"));
    struct TCaso {
        std::string Params, Xml, Mensagem;
    };
    // Each case breaks one thing and keeps the rest good. An empty Mensagem means that some
    // failure is required but its text is left open, as for the unknown version 9.9.
    const TCaso casos[] = {
        {"ModeloRetrato=   ", nota, "Arquivo RTM não definido."},
        {"ModeloRetrato=" + (Pasta / "falta.rtm"), nota, "Arquivo RTM \"" + (Pasta / "falta.rtm") + "\" não encontrado."},
        {Base() + "ImprimirDuplicata=abc", nota, "'abc' is not a valid boolean value"},
        {Base() + "QtdeCopias=abc", nota, "'abc' is not a valid integer value"},
        {Base() + "VersaoManual=9.9", nota, ""},
        {Base(), "", "XML para impressão da Danfe está vazio."},
    };
    for (const auto& c : casos) {
        // Both inputs are set anew for each case, since the component is shared and would
        // otherwise keep those of the case before.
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
    // The XML is still the empty one of the last case, yet the message is about the model.
    EXPECT_EQ(Falha([&] { Danfe.Editar(); }), "Arquivo RTM não definido.");
    Motor->FailWith("sem impressora");
    Danfe.SetXML(nota);
    Danfe.SetParams(Base());
    EXPECT_EQ(Falha([&] { Danfe.Imprimir(); }), "sem impressora");
    // One report for the whole test so far: the failed print is still recorded, while the errors
    // in parameters and input stop before the engine.
    EXPECT_EQ(Motor->Reports().size(), 1u);
    // An empty text ends the ordered failure; without this the last export of novo would fail as
    // well.
    Motor->FailWith("");

    // A print before any version without "VersaoManual".
    TzebNFeDanfe novo;
    novo.SetXML(nota);
    novo.SetParams(Base());
    EXPECT_EQ(Falha([&] { novo.Exportar(); }), "Versão do manual não definida para a impressão.");
    novo.SetParams(Base() + "VersaoManual=6.0");
    // The same object works once the version is given: the failure before has not spoilt it.
    EXPECT_EQ(Falha([&] { novo.Exportar(); }), "no error");
}

TEST_F(DanfeComponente, CorrectionLetterTakesItsOwnModelAsTextOrFile) {
    const std::string carta =
        "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
        "<infEvento><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento><detEvento><xCorrecao>x</xCorrecao>"
        "</detEvento></infEvento></evento></procEventoNFe>";
    WriteFile(Pasta / "carta.xml", carta);
    // The same letter twice, as XML text and as the path of a file that holds it; SetXML takes
    // either and the result must not differ.
    for (const std::string& xml : {carta, Pasta / "carta.xml"}) {
        auto r = Exporta(xml, Base() + "ArquivoRtm=" + Carta);
        // Base names both note models too, so this shows that a correction letter takes
        // "ArquivoRtm" instead of them.
        EXPECT_EQ(r.Settings.RTMFile, Carta);
        // Stops the test unless there is exactly one table, as the next line reads table 0.
        ASSERT_EQ(r.Data.TableCount(), 1u);
        EXPECT_EQ(r.Data.Table(0).Value(0, "xCorrecao"), "x");
    }
}

// Each key of the parameters given, then empty, then missing, on a fresh component: what the
// print settings or the print data read after each print ("!" and the message when it fails).
TEST_F(DanfeComponente, EveryParameterKeyGivenEmptyAndMissing) {
    using velkor::TRecordedReport;
    using TLer = std::function<std::string(TzebNFeDanfe&, const TRecordedReport&)>;
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    // Builds a reader from a pointer to a boolean getter, giving "1" or "0". The readers capture
    // by copy, so they can be stored in the table after this call has returned.
    auto dado = [b](const bool& (TzebNFeDanfeDados::*g)() const) -> TLer {
        return [b, g](TzebNFeDanfe& d, const TRecordedReport&) { return b((d.Dados()->*g)()); };
    };
    auto texto = [](const std::string& (TzebNFeDanfeDados::*g)() const) -> TLer {
        return [g](TzebNFeDanfe& d, const TRecordedReport&) { return (d.Dados()->*g)(); };
    };
    const TLer modelo = [](TzebNFeDanfe&, const TRecordedReport& r) { return r.Settings.RTMFile; };
    const std::string semModelo = "!Arquivo RTM não definido.", logo = Pasta / "logo.png";
    const std::string nota = Autorizada(Nota("40")), paisagem = Autorizada(Nota("41", {{"tpImp_B21", "2"}}));
    // Dado, Vazio and Ausente are the readings expected with the key given, then empty, then
    // missing. Ler picks the value out of the component or the recorded report.
    struct TCaso {
        const char* Chave;
        std::string Valor, Dado, Vazio, Ausente;
        TLer Ler;
        // Null stands for the ordinary portrait note; the landscape model needs its own, since
        // only a note with tpImp 2 uses it.
        const std::string* Xml = nullptr;
    };
    // The three readings tell two kinds of key apart. "QtdeCopias" reads 3, 3, 3, so an empty or
    // missing key keeps the earlier value; "ImprimirTarjaCancelada" reads 1, 0, 0, so it falls
    // back. The version is compared as its enum number, and 4.0 gives 2.
    const TCaso casos[] = {
        {"VersaoManual", "4.0", "2", "2", "2", [](TzebNFeDanfe& d, const TRecordedReport&) { return std::to_string(d.GetVersao()); }},
        {"ModeloRetrato", Modelo, Modelo, semModelo, semModelo, modelo},
        {"ModeloPaisagem", Paisagem, Paisagem, semModelo, semModelo, modelo, &paisagem},
        {"LogotipoEmitente", logo, logo, "", "", [](TzebNFeDanfe&, const TRecordedReport& r) { return r.Settings.Logo; }},
        {"FraseContingencia", "F1", "F1", "", "", texto(&TzebNFeDanfeDados::FraseContingencia)},
        {"FraseHomologacao", "F2", "F2", "", "", texto(&TzebNFeDanfeDados::FraseHomologacao)},
        {"ProtocoloDPEC", "P1", "P1", "", "", texto(&TzebNFeDanfeDados::ProtocoloDPEC)},
        {"DataHoraDPEC", "D1", "D1", "", "", texto(&TzebNFeDanfeDados::DataHoraDPEC)},
        {"ProtocoloEPEC", "P2", "P2", "", "", texto(&TzebNFeDanfeDados::ProtocoloEPEC)},
        {"DataHoraEPEC", "D2", "D2", "", "", texto(&TzebNFeDanfeDados::DataHoraEPEC)},
        {"LineDelimiter", "|", "||||", "", "",
         [](TzebNFeDanfe& d, const TRecordedReport&) {
             // One character from each of the four data objects, hence "||||" when all of them got
             // the delimiter.
             return d.Dados()->LineDelimiter() + d.DadosCCe()->GetLineDelimiter() +
                    d.DadosCanc()->GetLineDelimiter() + d.DadosResumo()->GetLineDelimiter();
         }},
        {"ImprimirTarjaCancelada", "1", "1", "0", "0", dado(&TzebNFeDanfeDados::ImprimirTarjaCancelada)},
        {"ImprimirVolume", "-1", "1", "1", "1", dado(&TzebNFeDanfeDados::ImprimirVolume)},
        {"ImprimirDuplicata", "TRUE", "1", "1", "1", dado(&TzebNFeDanfeDados::ImprimirDuplicata)},
        {"ImprimirUnidadeTributada", "1", "1", "1", "1", dado(&TzebNFeDanfeDados::ImprimirUnidadeTributada)},
        {"MensagemPartilhaAutomatica", "true", "1", "1", "1", dado(&TzebNFeDanfeDados::MensagemPartilhaAutomatica)},
        {"MensagemFCP", "2", "1", "1", "1", dado(&TzebNFeDanfeDados::MensagemFCP)},
        {"QtdeCopias", "3", "3", "3", "3", [](TzebNFeDanfe&, const TRecordedReport& r) { return std::to_string(r.Settings.Copies); }},
        {"InfCplMaxCol", "90", "90", "90", "90", [](TzebNFeDanfe& d, const TRecordedReport&) { return std::to_string(d.Dados()->InfCplMaxCol()); }},
        {"InfCplMaxRow", "9", "9", "9", "9", [](TzebNFeDanfe& d, const TRecordedReport&) { return std::to_string(d.Dados()->InfCplMaxRow()); }},
        {"ValidarRegrasNegocio", "0", "0", "0", "0", dado(&TzebNFeDanfeDados::ValidarRegrasNegocio)},
        {"FormatoExportacao", "2", "2", "2", "2", [](TzebNFeDanfe&, const TRecordedReport& r) { return std::to_string(r.Settings.ReportFormat); }},
        {"ImprimirFrenteVerso", "horizontal", "2/2", "0/0", "0/0",
         [](TzebNFeDanfe& d, const TRecordedReport& r) {
             // The engine's setting and the component's own value side by side: horizontal must be
             // 2 in both.
             return std::to_string(r.Settings.ReportDuplex) + "/" + std::to_string(d.Dados()->ImprimirFrenteVerso());
         }},
        {"Impressora", "Fila", "Fila", "", "", [](TzebNFeDanfe&, const TRecordedReport& r) { return r.Settings.PrinterName; }},
        {"SalvarComo", "/alvo/n.pdf", "/alvo/n.pdf", "/alvo/n.pdf", "/alvo/n.pdf", [](TzebNFeDanfe&, const TRecordedReport& r) { return r.Settings.SaveAs; }},
        {"ImprimirObsCont", "1", "1", "1", "1", dado(&TzebNFeDanfeDados::ImprimirObsCont)},
        {"ImprimirLocalRetiradaEntrega", "1", "1", "1", "1", dado(&TzebNFeDanfeDados::ImprimirLocalRetiradaEntrega)},
        {"InfCplQuebrarLinhaAut", "1", "1", "1", "1", dado(&TzebNFeDanfeDados::InfCplQuebrarLinhaAut)},
        {"ConfigTextoRodapeEsq", "esq", "esq", "esq", "esq", texto(&TzebNFeDanfeDados::ConfigTextoRodapeEsq)},
        {"ConfigTextoRodapeDir", "dir", "dir", "dir", "dir", texto(&TzebNFeDanfeDados::ConfigTextoRodapeDir)},
        {"ImprimirTarjaDenegada", "1", "1", "0", "0", dado(&TzebNFeDanfeDados::ImprimirTarjaDenegada)},
        {"MensagemIcmsDesonerado", "1", "1", "1", "1", dado(&TzebNFeDanfeDados::MensagemIcmsDesonerado)},
        {"EmailEmitente", "a@b.c", "a@b.c", "a@b.c", "a@b.c", texto(&TzebNFeDanfeDados::EmailEmitente)},
        {"ImprimirVlrTotalDanfeSimplificado", "1", "1", "1", "1", dado(&TzebNFeDanfeDados::ImprimirVlrTotalDanfeSimplificado)},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Chave);
        // A new component for each key, but the same one for its three steps: a kept value can
        // only come from the step before.
        TzebNFeDanfe danfe;
        danfe.SetVersao(vm60);
        danfe.SetXML(c.Xml ? *c.Xml : nota);
        // The models unless the case is about one of them.
        std::string base;
        // Leaves out the model under test, because its line comes from the step; otherwise base
        // would supply it in the empty and missing steps and the expected failure could not occur.
        for (const auto& [chave, valor] : {std::pair{"ModeloRetrato", Modelo}, std::pair{"ModeloPaisagem", Paisagem}})
            if (std::string(chave) != c.Chave) base += std::string(chave) + "=" + valor + "\r\n";
        // The order is part of the test: the empty and missing steps show whether the value set by
        // the first one survives.
        const std::pair<std::string, std::string> passos[] = {{std::string(c.Chave) + "=" + c.Valor + "\r\n", c.Dado},
                                                             {std::string(c.Chave) + "=\r\n", c.Vazio},
                                                             {"", c.Ausente}};
        for (const auto& [linha, esperado] : passos) {
            // Without this, report 0 would stay the one of the first step and the later readings
            // would repeat it.
            Motor->Clear();
            danfe.SetParams(linha + base);
            std::string lido;
            try {
                danfe.Exportar();
                lido = c.Ler(danfe, Motor->Reports().at(0));
            } catch (const EzebException& e) {
                // The mark keeps a failure apart from a setting that happens to hold the same
                // text.
                lido = "!" + e.Message();
            }
            EXPECT_EQ(lido, esperado) << linha;
        }
    }
}

TEST_F(DanfeComponente, BooleansTakeNumbersAndTheWordsInAnyCase) {
    const std::string nota = Autorizada(Nota("42"));
    // -1 and 7 read as true and 0 as false. "abc" is neither a number nor a known word and makes
    // the export itself fail.
    const std::pair<const char*, const char*> casos[] = {
        {"-1", "1"}, {"0", "0"}, {"TRUE", "1"}, {"false", "0"}, {"7", "1"},
        {"abc", "!'abc' is not a valid boolean value"}};
    for (const auto& [valor, esperado] : casos) {
        Danfe.SetVersao(vm60);
        std::string lido;
        try {
            Exporta(nota, Base() + "ImprimirDuplicata=" + valor);
            lido = Danfe.Dados()->ImprimirDuplicata() ? "1" : "0";
        } catch (const EzebException& e) {
            lido = "!" + e.Message();
        }
        EXPECT_EQ(lido, esperado) << valor;
    }
}

TEST_F(DanfeComponente, ACancelledNoteIsStampedWhenAskedElseItsEventIsPrinted) {
    const std::string xml = ComCancelamento(Autorizada(Nota("43")));
    auto r = Exporta(xml, Base() + "ImprimirTarjaCancelada=1");
    // 16 tables mean the note was printed and not its event, which has a single table.
    ASSERT_EQ(r.Data.TableCount(), 16u);
    EXPECT_EQ(r.Data.Table("Dados").Value(0, "TarjaCancelada"), "CANCELADA");
    EXPECT_EQ(r.Settings.RTMFile, Modelo);
    // Without the stamp the document is the cancellation event.
    r = Exporta(xml, Base());
    // The stamp asked for by the export before is not kept: without its key it falls back to off,
    // and the same XML is printed as the event.
    ASSERT_EQ(r.Data.TableCount(), 1u);
    EXPECT_EQ(r.Data.Table(0).Value(0, "TipoEvento"), "110111");
    // A note without the event carries no stamp.
    r = Exporta(Autorizada(Nota("43")), Base() + "ImprimirTarjaCancelada=1");
    EXPECT_EQ(r.Data.Table("Dados").Value(0, "TarjaCancelada"), "");
}

TEST_F(DanfeComponente, AFailedPrintLeavesItsDataAndTheNextOneStartsAfresh) {
    const std::string nota = Autorizada(Nota("44"));
    Motor->FailWith("sem papel");
    Danfe.SetXML(nota);
    Danfe.SetParams(Base());
    EXPECT_THROW(Danfe.Imprimir(), EzebException);
    // A successful export leaves 0 records here; after a failure the note's record and its two
    // items are still in place.
    EXPECT_EQ(Danfe.Dados()->DataSource()->DataSet()->RecordCount(), 1);
    EXPECT_EQ(Danfe.Dados()->DataSourceItens()->DataSet()->StoredRecordCount(), 2);
    Motor->FailWith("");
    // If the rows left by the failure were not dropped first, the counts below would be 2 and 4
    // instead of 1 and 2.
    auto r = Exporta(nota, Base());
    EXPECT_EQ(r.Data.Table("Dados").RowCount(), 1u);
    EXPECT_EQ(r.Data.Table("DadosItens").RowCount(), 2u);
    // Bad input: a text that is not XML, one that holds no note, a note without its protocol,
    // a malformed number.
    const std::string semProtocolo = ReplaceAll(nota, "<nProt>135240000000001</nProt>", "<nProt></nProt>");
    // The two notes made with ReplaceAll rely on the test note holding exactly those elements. If
    // the text were not found, the note would stay good and the export would return "no error".
    const std::pair<std::string, const char*> ruins[] = {
        {"<nfeProc><NFe>", "Foi encontrado um erro ao verificar se o XML é uma CCe"},
        {"<texto>nada</texto>", "XML para exportação do Danfe inválido."},
        {semProtocolo, "Número de Protocolo não encontrado."},
        {ReplaceAll(nota, "<tpEmis>1</tpEmis>", "<tpEmis>x</tpEmis>"), "'x' is not a valid integer value"}};
    for (const auto& [xml, mensagem] : ruins) {
        // Only the XML changes; the parameters are still those of the good export above, so each
        // message is due to the document.
        Danfe.SetXML(xml);
        EXPECT_EQ(Falha([&] { Danfe.Exportar(); }), mensagem);
    }
}

TEST_F(DanfeComponente, AServerThatCannotBeReachedFailsWhileReadingTheParameters) {
    struct TSemServidor {
        // Removes the server's class and keeps its factory in one step; the destructor registers
        // it again however the test ends, as later tests in the same process need it.
        TComObjectFactory Anterior = UnregisterComClass(CLASS_zebVelkor);
        ~TSemServidor() { RegisterComClass(CLASS_zebVelkor, Anterior); }
    } semServidor;
    // A component of its own, made while the class is missing; the fixture's Danfe was built
    // before that. It is given no XML, so the message also shows that the parameters are read
    // before the document is checked.
    TzebNFeDanfe danfe;
    danfe.SetVersao(vm60);
    EXPECT_EQ(Falha([&] { danfe.Imprimir(); }), "Erro ao ler parâmetros de impressão");
}

// Uses neither the fixture nor an engine: the object is only read, as the main component hands it
// out.
TEST(DanfeRegistro, TheMainComponentCreatesAWorkingPrintObject) {
    TzebNFe nfe;
    TzebNFeDanfe& d = nfe.GetDanfeNFe();
    ASSERT_NE(d.Dados(), nullptr);
    // These phrases are there before any parameters are read. A print whose parameters lack the
    // keys empties them, as the tests above check.
    EXPECT_EQ(d.Dados()->FraseHomologacao(), "SEM VALOR FISCAL");
    EXPECT_EQ(d.Dados()->FraseContingencia(),
              "DANFE em Contingência - impresso em decorrência de problemas técnicos");
}

}  // namespace
}  // namespace zeb::test
