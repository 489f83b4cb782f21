// The main component's DANFE front door as a host uses it: the print parameters it composes,
// the model it chooses for each kind of document, and the PDFs it exports, read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "printing/zebNFeDanfe.h"
#include "platform/velkor/VelkorReportEngine.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "tests/e2e/NFeHost.h"
#include "tests/support/report/zebTestCups.h"
#include "tests/support/report/zebTestPdf.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;
using velkor::TRecordedReport;

// Drives the component's DANFE calls in two ways. DanfeFrontDoor installs a recording engine, so
// its tests read the parameters, model file and data tables the component hands over without
// drawing anything. DanfeFrontDoorPdf leaves the built-in engine in place and reads back the PDFs,
// previews and print jobs. In both, Configura points the host to the shipped templates and gives
// the exception log a folder of its own, where the folder runs record the files they could not
// print.
std::string Modelos() { return SourceDir() + "templates/vm60/Danfe/"; }

// A note and the cancellation event of a key.
std::string Cancelamento(const std::string& aChave) {
    // Gives the event alone; a test that needs the note as well puts it in front, as in Nota +
    // Cancelamento(chave). The Id is built from ID, the event type 110111, the key and the
    // two-digit sequence 01, which matches nSeqEvento 1.
    return "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
           "<infEvento Id=\"ID110111" + aChave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><chNFe>" + aChave +
           "</chNFe><dhEvento>2024-05-10T12:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
           "</nSeqEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135240000000001"
           "</nProt><xJust>Erro na emissao da nota</xJust></detEvento></infEvento></evento></procEventoNFe>";
}

// The host's set-up: the shipped templates, the exception log apart.
void Configura(TNFeHost& host) {
    host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
    host.UseExceptionLogFolder();
}

class DanfeFrontDoor : public ::testing::Test {
protected:
    void SetUp() override { Configura(host); }
    // The report of the one action the call runs on the recording engine.
    TRecordedReport Grava(const std::function<void()>& aChamada) {
        // Drops the reports of earlier calls, so that the count below is that of this call alone.
        Motor->Clear();
        aChamada();
        const auto r = Motor->Reports();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The next line therefore has to cope with an empty list and gives an
        // empty report.
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? TRecordedReport{} : r[0];
    }
    TRecordedReport Exporta(const std::string& aXml, const std::string& aModelo = "") {
        // Format 1 is the PDF export; format 2, used further down, writes HTML. The recording
        // engine keeps the target path only as a parameter.
        return Grava([&] { host.NFe.ExportarDanfe("0000", aXml, aModelo, 1, host.Dir / "danfe.pdf", false); });
    }
    static std::string Param(const TRecordedReport& r, const std::string& aChave) {
        TStringList l;
        // The parameters are one text of name=value lines. A name that is not there reads as
        // empty, which the tests below use to show that a key is absent.
        l.SetText(r.Settings.Params);
        return l.Values(aChave);
    }

    TNFeHost host;
    // Has to stand before Escopo, which takes it in its initialiser: members are set up in the
    // order of their declaration.
    std::shared_ptr<velkor::TRecordingReportEngine> Motor = std::make_shared<velkor::TRecordingReportEngine>();
    // Installs the recording engine for the life of the fixture, so each test starts with its own.
    velkor::TScopedReportEngine Escopo{Motor};
    const std::string Nota = BuildNFeProc(NFeKey(80), 2);
};

TEST_F(DanfeFrontDoor, TheParameterLinesInOrderForTheDefaultsAndAChangedSet) {
    const std::string m = Modelos();
    // Both the order and the values count, as the list is compared whole. Switches are written as
    // -1 for on and 0 for off.
    const std::vector<std::string> padrao = {
        "QtdeCopias=1", "Versao=6.0", "ModeloRetrato=" + m + "retrato.rtm", "ModeloPaisagem=" + m + "paisagem.rtm",
        "ModeloRetratoCancelamento=" + m + "RetratoCanc.rtm", "ModeloDanfeXmlResumo=" + m + "resumo.rtm",
        "LogotipoEmitente=", "FraseContingencia=Danfe em contingência - Impresso em decorrência de problemas técnicos",
        "FraseHomologacao=SEM VALOR FISCAL", "VersaoManual=6.0", "LineDelimiter=|", "InfCplMaxCol=68",
        "InfCplMaxRow=7", "InfCplQuebrarLinhaAut=0", "ImprimirVolume=0", "ImprimirDuplicata=-1",
        "MensagemPartilhaAutomatica=0", "MensagemFCP=0", "ImprimirUnidadeTributada=0", "ModeloRTMCCe=",
        "ImprimirObsCont=0", "ImprimirFrenteVerso=DESABILITADO", "ImprimirLocalRetiradaEntrega=-1",
        "ConfigTextoRodapeEsq=", "ConfigTextoRodapeDir=", "MensagemIcmsDesonerado=0", "EmailEmitente=",
        "ImprimirVlrTotalDanfeSimplificado=0"};
    auto linhas = [](const TRecordedReport& r) {
        TStringList l;
        l.SetText(r.Settings.Params);
        // Keeps the 28 lines of settings and leaves out what a single call adds after them, such
        // as the target file. The minimum guards against a shorter list, which then fails the
        // comparison.
        return std::vector<std::string>(l.Items().begin(), l.Items().begin() + std::min(l.Count(), 28));
    };
    EXPECT_EQ(linhas(Exporta(Nota)), padrao);

    // A reference to the component's own settings, so each change is seen by the next call without
    // being handed back.
    TDanfeSettings& s = host.NFe.DanfeSettings();
    s.SetQtdeCopias(3);
    s.SetLogotipoEmitente(host.Dir / "logo.png");
    // Two line breaks in a row followed by what looks like another setting. The whole run of
    // breaks becomes one space, so the text stays a single value.
    s.SetFraseHomologacao("HOMOLOGAÇÃO\r\n\r\nFraseContingencia=injetada");
    s.SetImprimirVolume(true);
    s.SetImprimirDuplicata(false);
    s.SetImprimirFrenteVerso(fvHorizontal);
    s.SetEmailEmitente("nf@emitente.com.br");
    s.SetModeloRTMCCe("cce.rtm");
    // Starts from the defaults and changes only the entries set above, which also shows that no
    // other line moves.
    std::vector<std::string> mudado = padrao;
    mudado[0] = "QtdeCopias=3";
    // The path is joined first, as / binds more tightly than +.
    mudado[6] = "LogotipoEmitente=" + host.Dir / "logo.png";
    mudado[8] = "FraseHomologacao=HOMOLOGAÇÃO FraseContingencia=injetada";
    mudado[14] = "ImprimirVolume=-1";
    mudado[15] = "ImprimirDuplicata=0";
    mudado[19] = "ModeloRTMCCe=cce.rtm";
    mudado[21] = "ImprimirFrenteVerso=HORIZONTAL";
    mudado[26] = "EmailEmitente=nf@emitente.com.br";
    const TRecordedReport r = Exporta(Nota);
    EXPECT_EQ(linhas(r), mudado);
    // A line break in a value adds no key: the contingency phrase is the configured one.
    EXPECT_EQ(Param(r, "FraseContingencia"), s.FraseContingencia());
    // A third party's note prints without the issuer's logo.
    const TRecordedReport terceiro = Grava([&] { host.NFe.ExportarDanfe("0000", Nota, "", 1, host.Dir / "t.pdf", true); });
    // Entry 6 is the logo line: the key stays and only its value is empty, although the settings
    // still name a logo.
    EXPECT_EQ(linhas(terceiro)[6], "LogotipoEmitente=");
    // Keys of one call do not reach the next.
    EXPECT_EQ(Param(r, "SalvarComo"), host.Dir / "danfe.pdf");
    // Printing after an export: the printer name arrives, and the file name of the export is gone.
    const TRecordedReport impresso = Grava([&] { host.NFe.ImprimirDanfe("1", Nota, "", "Fila"); });
    EXPECT_EQ(Param(impresso, "SalvarComo"), "");
    EXPECT_EQ(impresso.Settings.PrinterName, "Fila");
    // The preview follows a print to Fila and must not take over its printer.
    EXPECT_EQ(Param(Grava([&] { host.NFe.VisualizarDanfe("1", Nota, ""); }), "Impressora"), "");

    // A configured model found nowhere, not even as the default of the version's folder.
    s.SetModeloRetrato("x.rtm");
    // The folder does not exist, so neither the configured name nor the default model can be found
    // there.
    host.NFe.SetDiretorioTemplates(host.Dir / "vazio/");
    const TRaised falta = RaisedBy([&] { host.NFe.ExportarDanfe("0000", Nota, "", 1, host.Dir / "d.pdf", false); });
    EXPECT_EQ(falta.Message, "Arquivo de Modelo Retrato não encontrado: \"x.rtm\"");
}

TEST_F(DanfeFrontDoor, TheModelFollowsTheKindOfDocument) {
    const std::string m = Modelos();
    const std::string chave = NFeKey(80);
    // A note with its cancellation: the DANFE stamped; another note's cancellation refused.
    TRecordedReport r = Exporta(Nota + Cancelamento(chave));
    // The request for the stamp travels as a parameter, and its wording as a field of the Dados
    // table; both have to be there.
    EXPECT_EQ(Param(r, "ImprimirTarjaCancelada"), "1");
    EXPECT_EQ(r.Data.Table("Dados").Value(0, "TarjaCancelada"), "CANCELADA");
    // The note has key 80 and the event key 81, so the two do not belong together and nothing is
    // printed.
    EXPECT_EQ(RaisedBy([&] { host.NFe.ExportarDanfe("0000", Nota + Cancelamento(NFeKey(81)), "", 1, host.Dir / "c.pdf", false); }).Message,
              "Os XMLs de envio e cancelamento informados não pertencem a mesma NF-e");
    // The cancellation alone prints the cancellation form, a given model first.
    r = Exporta(Cancelamento(chave));
    // No model was named, so the choice comes from the document: an event without its note gets
    // the cancellation form.
    EXPECT_EQ(r.Settings.RTMFile, m + "RetratoCanc.rtm");
    EXPECT_EQ(r.Data.Table(0).Value(0, "TipoEvento"), "110111");
    // The named model wins even though it is the portrait DANFE and not a cancellation form.
    EXPECT_EQ(Exporta(Cancelamento(chave), m + "retrato.rtm").Settings.RTMFile, m + "retrato.rtm");
    // A denied note is stamped.
    const std::string denegada = ReplaceAll(Nota, "<cStat>100</cStat>", "<cStat>302</cStat>");
    r = Exporta(denegada);
    EXPECT_EQ(Param(r, "ImprimirTarjaDenegada"), "1");
    EXPECT_NE(r.Data.Table("Dados").Value(0, "TarjaDenegada"), "");
    // A summary without a configured model takes the version's own.
    const std::string resumo = "<retDistDFeInt><resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" +
                               chave + "</chNFe><CNPJ>11222333000181</CNPJ><xNome>EMITENTE</xNome><IE>1</IE>"
                               "<dhEmi>2024-05-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>20.00</vNF>"
                               "<digVal>x</digVal><dhRecbto>2024-05-10T10:00:05-03:00</dhRecbto><nProt>1</nProt>"
                               "<cSitNFe>1</cSitNFe></resNFe></retDistDFeInt>";
    EXPECT_EQ(Exporta(resumo).Settings.RTMFile, m + "resumo.rtm");
    // tpImp 2 takes the landscape model.
    EXPECT_EQ(Exporta(ReplaceAll(Nota, "<tpImp>1</tpImp>", "<tpImp>2</tpImp>")).Settings.RTMFile, m + "paisagem.rtm");
    // A file prints as its text does.
    WriteFile(host.Dir / "denegada.xml", "\xEF\xBB\xBF" + denegada);
    // The file begins with a UTF-8 byte order mark, which must not keep the document from being
    // recognised.
    EXPECT_EQ(Param(Exporta(host.Dir / "denegada.xml"), "ImprimirTarjaDenegada"), "1");
    WriteFile(host.Dir / "cancelamento.xml", Cancelamento(chave));
    // The choice of model is made from the content of the file, as for the text: the path alone
    // says nothing about the kind of document.
    EXPECT_EQ(Exporta(host.Dir / "cancelamento.xml").Settings.RTMFile, m + "RetratoCanc.rtm");
}

TEST_F(DanfeFrontDoor, TheSimplifiedDanfeOnlyForNormalAndScanNotes) {
    host.NFe.SetDanfeSimplificado(true);
    // The shipped portrait model serves as the simplified one here, as only the path handed over
    // is checked.
    host.NFe.DanfeSettings().SetModeloDanfeSimplificado(Modelos() + "retrato.rtm");
    // Emission type 2 is a contingency other than SCAN, so the simplified form is refused; type 3
    // below is SCAN and passes.
    const std::string contingencia = ReplaceAll(Nota, "<tpEmis>1</tpEmis>", "<tpEmis>2</tpEmis>");
    EXPECT_EQ(RaisedBy([&] { host.NFe.ExportarDanfe("0000", contingencia, "", 1, host.Dir / "s.pdf", false); }).Message,
              "Uso do Modelo RTM Danfe Simplificado apenas para NFe em modo Normal ou Scan.");
    const std::string scan = ReplaceAll(Nota, "<tpEmis>1</tpEmis>", "<tpEmis>3</tpEmis>");
    const TRecordedReport r = Exporta(scan);
    EXPECT_EQ(Param(r, "ModeloRetrato"), Modelos() + "retrato.rtm");
    // Both orientations point to the simplified model, so the note's tpImp cannot lead to a full
    // DANFE.
    EXPECT_EQ(Param(r, "ModeloPaisagem"), Modelos() + "retrato.rtm");
}

TEST_F(DanfeFrontDoor, EpecPrintsCheckTheirParametersAndCarryTheProtocol) {
    // Emission type 4 marks the note as issued under EPEC.
    const std::string epec = ReplaceAll(Nota, "<tpEmis>1</tpEmis>", "<tpEmis>4</tpEmis>");
    // Each call has one thing wrong: no protocol, no date, an empty XML, and an XML that is no
    // note. The export, print and preview calls are all tried, so the check is seen in each of
    // them.
    ExpectRaises({
        {[&] { host.NFe.ExportarEPEC(epec, "", "10/05/2024 09:00:00", "", 1, host.Dir / "e.pdf"); }, "EzebCheckParams",
         "Número de Protocolo do EPEC não foi informado"},
        {[&] { host.NFe.ImprimirEPEC(epec, "891", "", "", ""); }, "EzebCheckParams", "Data Hora do EPEC não foi informado"},
        {[&] { host.NFe.VisualizarEPEC("", "891", "10/05/2024", ""); }, "EzebCheckParams", "O XML informado de EPEC está vazio"},
        {[&] { host.NFe.ExportarEPEC("<nada/>", "891", "10/05/2024", "", 1, host.Dir / "e.pdf"); }, "EzebCheckParams",
         "O XML informado de EPEC é inválido"},
    });
    // The checks come before any printing: none of the refused calls reached the engine.
    EXPECT_TRUE(Motor->Reports().empty());
    // A protocol carrying a line break adds no key of its own.
    const TRecordedReport r = Grava([&] {
        // The line break would start a second parameter line if it were kept; it becomes a space
        // and the rest stays part of the protocol.
        host.NFe.ExportarEPEC(epec, "891240000000123\r\nValidarRegrasNegocio=0", "10/05/2024 09:10:00", "", 1,
                              host.Dir / "e.pdf");
    });
    EXPECT_EQ(Param(r, "ProtocoloEPEC"), "891240000000123 ValidarRegrasNegocio=0");
    EXPECT_EQ(Param(r, "ValidarRegrasNegocio"), "");
    // The data table gets the same cleaned value as the parameter, so the printed protocol agrees
    // with it.
    EXPECT_EQ(r.Data.Table("Dados").Value(0, "nProtEpec"), "891240000000123 ValidarRegrasNegocio=0");
    EXPECT_EQ(r.Data.Table("Dados").Value(0, "FraseHomologacao"), "SEM VALOR FISCAL");
}

TEST_F(DanfeFrontDoor, ObsoleteMethodsRaiseTheirMessage) {
    // The arguments play no part: each call raises at once, and the message names the replacement
    // where there is one.
    ExpectRaises({
        {[&] { host.NFe.EmailDanfe("1", Nota, ""); }, "EzebNFeDeprecatedException",
         "O método EmailDanfe está obsoleto. Utilize: EnviarNotaDestinatario ou EnviarNotaDestinatarioAnexos"},
        {[&] { host.NFe.VisualizarDanfeLog("x"); }, "EzebNFeDeprecatedException", "O método VisualizarDanfeLog está obsoleto."},
        {[&] { host.NFe.DownloadNFe("x", "91"); }, "EzebNFeDeprecatedException",
         "O método DownloadNFe está obsoleto. Utilize: ConsultarDistribuicaoDFeChave"},
    });
}

// ---- through the built-in engine ----------------------------------------------------------------

class DanfeFrontDoorPdf : public ::testing::Test {
protected:
    // No engine is installed here, so the component uses the built-in one and real files are
    // written.
    void SetUp() override { Configura(host); }
    // The hook outlives the test that set it and refers to that test's local variables, so it is
    // cleared after each one.
    void TearDown() override { velkor::SetReportPreviewHook({}); }
    TNFeHost host;
    const std::string Nota = BuildNFeProc(NFeKey(90), 2);
};

TEST_F(DanfeFrontDoorPdf, ExportsAPdfOnlyWhenATargetIsKnown) {
    // With neither a path nor a dialog handler the call ends quietly: no file and no exception.
    host.NFe.ExportarDanfe("0000", Nota, "", 1, "", false);
    EXPECT_TRUE(ListDirectory(host.Dir.Path(), "*.pdf").empty());
    // The host's save dialog names the file.
    const std::string pdf = host.Dir / "nota.pdf";
    // Collects what the handler is asked, so the test can show that it was called once and with
    // which filter.
    std::vector<std::string> pedidos;
    host.NFe.OnEscolherArquivoExportacao = [&](const std::string& ext, const std::string& filtro) {
        pedidos.push_back(ext + " " + filtro);
        return pdf;
    };
    host.NFe.ExportarDanfe("0000", Nota, "", 1, "", false);
    EXPECT_EQ(pedidos, std::vector<std::string>{"pdf Arquivo PDF (*.pdf)|*.pdf"});
    // The handler refers to locals of this test; it is removed as soon as the dialog part is done.
    // The next export passes its path directly.
    host.NFe.OnEscolherArquivoExportacao = nullptr;
    EXPECT_NE(PdfText(pdf).find("DANFE"), std::string::npos);
    // The access key is read from the barcode on page 1, which shows that the right note was drawn
    // and not just any DANFE.
    EXPECT_NE(PdfBarcodes(pdf, 1).find(NFeKey(90)), std::string::npos);
    // Landscape for tpImp 2.
    host.NFe.ExportarDanfe("0000", ReplaceAll(Nota, "<tpImp>1</tpImp>", "<tpImp>2</tpImp>"), "", 1, pdf, false);
    const TPdfInfo info = PdfInfo(pdf);
    // A4 on its side measures about 842 by 595 points; the tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(info.Width, 842, 1);
    EXPECT_NEAR(info.Height, 595, 1);
}

TEST_F(DanfeFrontDoorPdf, PreviewOfANoteNotYetAuthorised) {
    std::vector<std::string> mostrados;
    // The hook takes the place of a viewer window and notes only the path of the PDF it is given.
    velkor::SetReportPreviewHook({[&](const std::string& pdf, const std::string&) { mostrados.push_back(pdf); }, ""});
    const std::string nota = BuildNFe(NFeKey(91), 1, false);
    host.NFe.PreverDanfe(nota, "");
    // Fatal on purpose, as the next line reads the first entry.
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_NE(PdfDrawnText(mostrados[0]).find("PREVISÃO DE DANFE. SEM VALOR FISCAL"), std::string::npos);
    // The preview file is still there after the call, and it is the test that deletes it.
    fs::remove(mostrados[0]);
    // The exported preview is a PDF, even after an HTML export of the same print object.
    host.NFe.ExportarDanfe("0000", Nota, "", 2, host.Dir / "nota.html", false);
    EXPECT_NE(ReadFile(host.Dir / "nota.html").find("<html"), std::string::npos);
    // The HTML export comes just before, so a format kept from it would show here: the file must
    // begin with the five characters %PDF-.
    host.NFe.ExportarPreverDanfe(nota, "", host.Dir / "previa.pdf");
    EXPECT_EQ(ReadFile(host.Dir / "previa.pdf").substr(0, 5), "%PDF-");
    // The model file does not exist, so the export fails inside and its error is wrapped in the
    // preview's own exception.
    const TRaised falha = RaisedBy([&] { host.NFe.ExportarPreverDanfe(nota, host.Dir / "nao.rtm", host.Dir / "p.pdf"); });
    EXPECT_EQ(falha.ClassName, "EzebNFeExportarPreverDanfeException");
    // Searching backwards from position 0 can match only at the start, so 0 means that the message
    // begins with this text.
    EXPECT_EQ(falha.Message.rfind("Falha ao Exportar o PDF de previsão: ", 0), 0u) << falha.Message;
}

TEST_F(DanfeFrontDoorPdf, AFolderOfNotesExportsEachGoodFileAndRecordsTheBrokenOne) {
    const std::string origem = host.Dir / "notas/", destino = host.Dir / "pdf/";
    ForceDirectories(origem + "sub/");
    // The target folder must exist beforehand: the component does not create it but refuses, as
    // the call with nao-existe shows.
    ForceDirectories(destino);
    WriteFile(origem + "nota.xml", BuildNFeProc(NFeKey(92)));
    WriteFile(origem + "sub/b.xml.xml", BuildNFeProc(NFeKey(93)));
    WriteFile(origem + "NOTA2.XML", BuildNFeProc(NFeKey(94)));
    WriteFile(origem + "quebrada.xml", "<nfeProc><NFe>");
    EXPECT_EQ(RaisedBy([&] { host.NFe.ImprimirDanfeXmlDiretorio(origem, "", host.Dir / "nao-existe", ""); }).Message,
              "Diretório inválido ou inexistente.");
    host.NFe.ImprimirDanfeXmlDiretorio(origem, "", destino, "");
    // Covers several rules at once: subfolders are searched, the PDFs all land in one folder, the
    // extension matches in either case, and only the last one is replaced, so b.xml.xml gives
    // b.xml.pdf. The broken file gives no PDF and does not stop the others.
    EXPECT_EQ(host.Files("pdf"), (std::vector<std::string>{"NOTA2.pdf", "b.xml.pdf", "nota.pdf"}));
    EXPECT_NE(PdfBarcodes(destino + "b.xml.pdf", 1).find(NFeKey(93)), std::string::npos);
    const std::string log = host.ExceptionLog();
    // One entry for four files: only the broken one is recorded, and the next check finds its full
    // path in the log.
    EXPECT_EQ(Count(log, "com problema(s)"), 1) << log;
    EXPECT_NE(log.find("Arquivo " + origem + "quebrada.xml com problema(s): "), std::string::npos) << log;
    // Into the source folder: no source is written over.
    const std::string antes = ReadFile(origem + "nota.xml");
    // Source and target are the same folder; the PDFs are added beside the XML files, which must
    // keep their content.
    host.NFe.ImprimirDanfeXmlDiretorio(origem, "", origem, "");
    EXPECT_EQ(ReadFile(origem + "nota.xml"), antes);
    EXPECT_TRUE(FileExists(origem + "nota.pdf"));
}

TEST_F(DanfeFrontDoorPdf, ACancellationAloneAndANoteWithItsCancellation) {
    const std::string chave = NFeKey(90);
    host.NFe.ExportarDanfe("0000", Cancelamento(chave), "", 1, host.Dir / "canc.pdf", false);
    const std::string canc = PdfText(host.Dir / "canc.pdf");
    // The justification comes from the event, and the missing product section shows that this is
    // not a DANFE.
    EXPECT_NE(canc.find("Erro na emissao da nota"), std::string::npos) << canc;
    EXPECT_EQ(canc.find("DADOS DOS PRODUTOS"), std::string::npos);
    host.NFe.ExportarDanfe("0000", Nota + Cancelamento(chave), "", 1, host.Dir / "nota.pdf", false);
    EXPECT_NE(PdfDrawnText(host.Dir / "nota.pdf").find("CANCELADA"), std::string::npos);
}

TEST_F(DanfeFrontDoorPdf, AnExportedEpecDanfeShowsItsProtocol) {
    // The same kind of note as in the recorded EPEC test, now drawn, so that the protocol is found
    // on the page itself.
    const std::string epec = ReplaceAll(Nota, "<tpEmis>1</tpEmis>", "<tpEmis>4</tpEmis>");
    host.NFe.ExportarEPEC(epec, "891240000000123", "10/05/2024 09:10:00", "", 1, host.Dir / "epec.pdf");
    EXPECT_NE(PdfText(host.Dir / "epec.pdf").find("891240000000123"), std::string::npos);
}

TEST_F(DanfeFrontDoorPdf, AFolderPrintedQueuesOneJobPerGoodFile) {
    TTestCupsd cupsd;
    cupsd.AddQueue("zebdanfe");
    const std::string origem = host.Dir / "notas/";
    ForceDirectories(origem);
    // The broken file stands between two good ones, so the run has to carry on after a failure.
    WriteFile(origem + "a.xml", BuildNFeProc(NFeKey(95)));
    WriteFile(origem + "b.xml", "<nfeProc>");
    WriteFile(origem + "c.xml", BuildNFeProc(NFeKey(96)));
    // An empty target folder together with a queue name means printing instead of exporting.
    host.NFe.ImprimirDanfeXmlDiretorio(origem, "", "", "zebdanfe");
    EXPECT_EQ(cupsd.Job(1).Name, "DANFE " + NFeKey(95));
    // Job 2 belongs to c.xml: the broken b.xml used up no job. The job name carries the access
    // key, which tells the two apart.
    EXPECT_EQ(cupsd.Job(2).Name, "DANFE " + NFeKey(96));
    EXPECT_EQ(cupsd.Job(2).Format, "application/pdf");
    EXPECT_EQ(Count(host.ExceptionLog(), "com problema(s)"), 1);
}

}  // namespace
}  // namespace zeb::test
