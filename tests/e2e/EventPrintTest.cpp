// The print-outs of the documents that are not notes, as a host makes them: the correction
// letter the simulator authorised printed, exported and mailed through the main component,
// the cancellation and a list of NF-e summaries through its print object; PDFs read back
// with pdftotext and zbarimg, HTML with w3m, the print job from a private CUPS server, the
// mail from the loopback SMTP sink.
#include <gtest/gtest.h>

#include "events/zebNFeEventos.h"
#include "platform/velkor/VelkorReportEngine.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "printing/zebNFeDanfe.h"
#include "tests/e2e/NFeHost.h"
#include "tests/support/report/zebTestCups.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/zebTestSmtpSink.h"

namespace zeb::test {
namespace {

// Each test starts from a host that has already been through the exchange with the simulator: a
// note signed, sent and authorised, then a correction letter accepted for it. The fixture keeps
// the note's protocol and the path of the letter's file, and the tests hand these to the print,
// export and mail calls. The result is judged either as a finished product (page text, barcodes, a
// queued job, mail parts) or, where the settings matter more than the page, by what a recording
// report engine was given. The order of the fixture's calls is fixed, because a letter or a
// cancellation needs an authorised note to refer to.
const char kPara[] = "cliente@destino.com.br";

// A key as the print-outs show it, in groups of four digits.
std::string Grupos(const std::string& chave) {
    // No blank goes ahead of the first group: a key of 44 digits gives 11 groups and 10 blanks, 54
    // characters. The barcode checks look for the plain key instead.
    std::string r;
    for (size_t i = 0; i < chave.size(); i += 4) r += (i ? " " : "") + chave.substr(i, 4);
    return r;
}
// Two lines joined by the host's line delimiter, with accents the letter keeps.
const std::string kCorrecao = "Endereço do destinatário: Rua São João, 100|Bairro: Jardim Açucena";
// This is searched for as one run of text, so the fragment has to stay on a single printed line.
// The long letter also uses it to tell which page carries the conditions of use.
const char kCondUso[] = "A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N";

// A host whose note the simulator authorised, with the correction letter and the
// cancellation of that note authorised too, and the models of the source tree.
class EventPrint : public ::testing::Test {
protected:
    // host and kChave are ready here, since members are initialised in the order of their
    // declaration before this body runs; Protocolo and CCe are filled in below.
    EventPrint() {
        host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
        host.NFe.DanfeSettings().SetLineDelimiter("|");
        host.NFe.SetDiretorioTemporario(host.Dir / "Temp/");
        host.NFe.SetAnexarDanfePDF(false);
        // EnviarNF yields a receipt number, and the note's nProt comes with the answer of
        // ConsultarRecibo. The 70 has to match NFeKey(70) in kChave, because the letter, the
        // cancellation and the file names refer to the note by that key.
        const std::string resposta = host.NFe.ConsultarRecibo(
            ObterNumRecibo(host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(1, 70)), false)));
        Protocolo = GetValueTag("nProt", resposta);
        const std::string cce = host.NFe.AssinarCCe(host.NFe.MontarXmlCCe(kChave, kCorrecao, "", "35", 1, ""));
        // Google Test's ASSERT macros cannot be used in a constructor, so a refusal here is
        // reported but the test body still runs.
        EXPECT_TRUE(ContainsText(host.NFe.EnviarCCe("7", cce), "<cStat>135</cStat>"));
        CCe = host.Dir / ("XmlDestinatario/" + kChave + "-cce.xml");
    }
    std::string Saida(const std::string& nome) const { return host.Dir / ("saida/" + nome); }
    // A copy of the letter whose answer says cStat.
    std::string ComCStat(const std::string& cStat) const {
        std::string xml = ReadFile(CCe);
        // The search begins at the answer, so a cStat that stands earlier in the file is left
        // alone. The 18 characters replaced are the whole element: 7 for the opening tag, 3 digits
        // and 8 for the closing tag.
        const size_t ret = xml.find("<retEvento");
        const size_t p = xml.find("<cStat>135</cStat>", ret);
        EXPECT_NE(p, std::string::npos);
        xml.replace(p, 18, "<cStat>" + cStat + "</cStat>");
        // The copy goes to the host's root under a name made from the cStat, so the letter in the
        // recipient folder keeps its 135.
        const std::string arquivo = host.Dir / ("cce-" + cStat + ".xml");
        WriteFile(arquivo, xml);
        return arquivo;
    }
    // Exports a document through the main component's print object with the model given.
    std::string ExportarDocumento(const std::string& xml, const std::string& modelo, const std::string& nome) {
        const std::string pdf = Saida(nome);
        TzebNFeDanfe& danfe = host.NFe.GetDanfeNFe();
        danfe.SetXML(xml);
        // Parameters travel as lines of Name=value, each ended by CR LF. The model is a bare file
        // name looked up in the Danfe folder of the templates, and SalvarComo is the same path
        // that is returned to the caller.
        danfe.SetParams("ModeloRetrato=" + host.NFe.DiretorioTemplates() + "Danfe/" + modelo +
                        "\r\nFormatoExportacao=1\r\nSalvarComo=" + pdf + "\r\n");
        // An exception from here passes straight to the caller, which the test of the empty
        // summary list relies on.
        danfe.Exportar();
        return pdf;
    }

    TNFeHost host;
    const std::string kChave = NFeKey(70);
    std::string Protocolo, CCe;
};

TEST_F(EventPrint, CorrectionLetterExportedAsPdfReadsBack) {
    ForceDirectories(host.Dir / "saida/");
    const std::string pdf = Saida("cce.pdf");
    host.NFe.ExportarCCe(CCe, pdf);
    ASSERT_TRUE(FileExists(pdf));
    const TPdfInfo info = PdfInfo(pdf);
    EXPECT_EQ(info.Pages, 1);
    // A4 portrait is 210 mm wide, which makes 595.3 points; the tolerance of 1 absorbs the
    // rounding.
    EXPECT_NEAR(info.Width, 595, 1);
    const std::string texto = PdfText(pdf);
    // The correction was given with a bar between its two parts and has to come out as two lines
    // with a line break between them. The key is expected in groups, as a reader sees it.
    for (const std::string& esperado :
         {std::string("CARTA DE CORREÇÃO ELETRÔNICA"), Grupos(kChave), std::string("11222333000181"),
          std::string("Endereço do destinatário: Rua São João, 100\nBairro: Jardim Açucena"),
          std::string("CONDIÇÕES DE USO"), std::string(kCondUso), std::string("FOLHA 1/1")})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    // No bar may be left anywhere on the page, which shows that the delimiter was consumed and not
    // printed beside the line break.
    EXPECT_EQ(texto.find("|"), std::string::npos);
    EXPECT_NE(PdfBarcodes(pdf, 1).find(kChave), std::string::npos);
    // Given as its text rather than its file, the letter prints the same.
    host.NFe.ExportarCCe(ReadFile(CCe), Saida("texto.pdf"));
    EXPECT_EQ(PdfText(Saida("texto.pdf")), texto);
    // The letter's text made HTML by the target's name alone, and a PDF again after it.
    host.NFe.ExportarCCe(CCe, Saida("cce.html"));
    const std::string html = ReadFile(Saida("cce.html"));
    EXPECT_TRUE(StartsStr("<!DOCTYPE html>", html)) << html.substr(0, 80);
    // The type is forced and the output set to UTF-8, so that the accented text can be compared
    // with the literals of this source.
    const std::string dump = RunTool({"w3m", "-dump", "-T", "text/html", "-O", "UTF-8", Saida("cce.html")});
    EXPECT_NE(dump.find("Rua São João, 100"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Bairro: Jardim Açucena"), std::string::npos) << dump;
    // Two rules in one loop: an HTML export does not stick, so the next .pdf target is a PDF
    // again, and the extension is compared by case, so .HTML in capitals still gives a PDF.
    for (const char* nome : {"depois.pdf", "maiusculas.HTML"}) {
        host.NFe.ExportarCCe(CCe, Saida(nome));
        EXPECT_TRUE(StartsStr("%PDF-", ReadFile(Saida(nome)))) << nome;
    }
    host.NFe.AtualizaDadosNFeEventos();
    // The print settings keep the target of the last export, here the second name of the loop, and
    // not the first one used.
    EXPECT_EQ(host.NFe.GetNFeEventos().ImpressaoCCeSettings().SalvarComo(), Saida("maiusculas.HTML"));
}

TEST_F(EventPrint, ALongCorrectionFlowsOverPagesInOrder) {
    ForceDirectories(host.Dir / "saida/");
    // The letter's text replaced by 70 short lines (the printed copy does not check the signature).
    std::string linhas, xml = ReadFile(CCe);
    // The numbers run from 101 to 170, so that each has three digits and can be read back with a
    // fixed width.
    for (int i = 1; i <= 70; ++i) linhas += (i > 1 ? "|" : "") + std::string("Linha ") + std::to_string(100 + i);
    // The 11 skips the opening tag itself, so that only the text between the tags is replaced.
    const size_t a = xml.find("<xCorrecao>") + 11;
    xml.replace(a, xml.find("</xCorrecao>") - a, linhas);
    WriteFile(host.Dir / "longa.xml", xml);
    host.NFe.ExportarCCe(host.Dir / "longa.xml", Saida("longa.pdf"));
    const int paginas = PdfInfo(Saida("longa.pdf")).Pages;
    // With a single page the checks on continuation pages would prove nothing, so the test stops
    // here.
    ASSERT_GE(paginas, 2);
    std::vector<int> vistas;
    for (int p = 1; p <= paginas; ++p) {
        const std::string t = PdfText(Saida("longa.pdf"), p, p);
        EXPECT_NE(t.find("FOLHA " + std::to_string(p) + "/" + std::to_string(paginas)), std::string::npos) << p;
        // The first page is left out because the short letter's test already looks for the key
        // there; this one is about the key being repeated on the pages that follow.
        if (p > 1) {
            EXPECT_NE(t.find(Grupos(kChave)), std::string::npos) << p;
        }
        // An equality of two conditions: the conditions of use must be on the last page and must
        // be missing from each page before it.
        EXPECT_EQ(t.find(kCondUso) != std::string::npos, p == paginas) << p;
        // The word and its blank take 6 characters, and the number is the 3 after them. Pages are
        // read in order, so vistas records the order of printing.
        for (size_t q = t.find("Linha "); q != std::string::npos; q = t.find("Linha ", q + 1))
            vistas.push_back(std::stoi(t.substr(q + 6, 3)));
    }
    std::vector<int> esperadas;
    for (int i = 1; i <= 70; ++i) esperadas.push_back(100 + i);
    // Comparing the whole sequence catches a line lost at a page break, one printed twice and one
    // out of order.
    EXPECT_EQ(vistas, esperadas);
    EXPECT_NE(PdfText(Saida("longa.pdf"), 2, 2).find("CORREÇÃO (CONTINUAÇÃO)"), std::string::npos);
}

TEST_F(EventPrint, OnlyAnAuthorisedLetterIsPrintedAndTheDefaultModelLiesBesideTheVersionFolders) {
    ForceDirectories(host.Dir / "saida/");
    // The recording engine takes the place of the real one while escopo lives, so no PDF or
    // printer is needed. It has to be installed before the print call, and the static cast below
    // holds because the engine fetched is the one just put in.
    velkor::TScopedReportEngine escopo(std::make_shared<velkor::TRecordingReportEngine>());
    auto gravador = std::static_pointer_cast<velkor::TRecordingReportEngine>(velkor::ScopedReportEngine());
    // A model made of blanks counts as not given, and the default path checked below is used in
    // its place.
    host.NFe.DanfeSettings().SetModeloRTMCCe("   ");
    // An answer of 136 is accepted for printing just as 135 is, while 573 is refused further down.
    host.NFe.ImprimirCCe(ComCStat("136"), "fila");
    ASSERT_EQ(gravador->Reports().size(), 1u);
    const velkor::TRecordedReport r = gravador->Reports()[0];
    EXPECT_EQ(r.Action, "Print");
    EXPECT_EQ(r.Settings.RTMFile, SourceDir() + "templates/cce/Impressao/ModeloCCe.rtm");
    EXPECT_EQ(r.Settings.PrinterName, "fila");
    EXPECT_EQ(r.Data.Table("Dados").Value(0, "chNFe"), kChave);
    ExpectRaises({{[&] { host.NFe.ImprimirCCe(ComCStat("573"), "fila"); }, "EzebEventoCheckParams",
                   "A CCe não está Autorizada."},
                  {[&] { host.NFe.ExportarCCe(ComCStat("573"), Saida("x.pdf")); }, "EzebEventoCheckParams",
                   "A CCe não está Autorizada."}});
    // The count is still 1 after both refusals, so the state of the letter is checked before the
    // report engine is called, for printing and for exporting alike.
    EXPECT_EQ(gravador->Reports().size(), 1u);
    // The host's own model is taken as it stands.
    host.NFe.DanfeSettings().SetModeloRTMCCe(SourceDir() + "templates/cce/Impressao/ModeloCCe.rtm");
    host.NFe.VisualizarCCe(CCe);
    EXPECT_EQ(gravador->Reports().back().Action, "Preview");
}

TEST_F(EventPrint, AnExportWithoutTargetAsksTheHostsDialog) {
    ForceDirectories(host.Dir / "saida/");
    host.NFe.ExportarCCe(CCe, "");  // no dialog: as a cancelled one
    EXPECT_TRUE(host.Files("saida/").empty());
    std::vector<std::string> pedidos;
    std::string escolha = Saida("escolhido.html");
    // The callback captures escolha by reference, so changing that variable later changes what the
    // dialog answers: a path first, then an empty text for a cancelled choice.
    host.NFe.OnEscolherArquivoExportacao = [&](const std::string& ext, const std::string& filtro) {
        pedidos.push_back(ext + " " + filtro);
        return escolha;
    };
    host.NFe.ExportarCCe(CCe, "");
    // The host is asked once per export and is offered only PDF, with the extension and the filter
    // as separate arguments.
    EXPECT_EQ(pedidos, std::vector<std::string>{"pdf Arquivo PDF (*.pdf)|*.pdf"});
    // The chosen name's extension does not make it HTML.
    EXPECT_TRUE(StartsStr("%PDF-", ReadFile(escolha)));
    EXPECT_NE(PdfText(escolha).find(Grupos(kChave)), std::string::npos);
    escolha = "";  // cancelled
    host.NFe.ExportarCCe(CCe, "");
    // The listing still shows only the earlier file, so a cancelled dialog ends the export without
    // writing and without an error.
    EXPECT_EQ(host.Files("saida/"), std::vector<std::string>{"escolhido.html"});
}

TEST_F(EventPrint, PrintingQueuesOneJobOnTheHostsPrinter) {
    // The server and its queue have to exist before the letter is printed, because the job is
    // looked up there afterwards.
    TTestCupsd cupsd;
    cupsd.AddQueue("zebcce");
    host.NFe.DanfeSettings().SetQtdeCopias(2);
    host.NFe.ImprimirCCe(CCe, "zebcce");
    const TCupsJob job = cupsd.Job(1);
    // The two copies are carried as an attribute of one job, not as two jobs or as repeated pages
    // sent by the component.
    EXPECT_EQ(job.Copies, 2);
    EXPECT_EQ(job.Name, "CC-e " + kChave);
    EXPECT_EQ(job.Format, "application/pdf");
    EXPECT_TRUE(StartsStr("%PDF-", job.Document));
}

TEST_F(EventPrint, AValueCannotAddAParameterLine) {
    velkor::TScopedReportEngine escopo(std::make_shared<velkor::TRecordingReportEngine>());
    auto gravador = std::static_pointer_cast<velkor::TRecordingReportEngine>(velkor::ScopedReportEngine());
    // Parameters are separated by line breaks, so a break inside a value would start a new
    // parameter. Both kinds are tried: LF alone in the logo and CR LF in the printer name.
    host.NFe.DanfeSettings().SetLogotipoEmitente("logo.png\nSalvarComo=logo.pdf");
    host.NFe.ImprimirCCe(CCe, "fila\r\nSalvarComo=outro.pdf");
    ASSERT_EQ(gravador->Reports().size(), 1u);
    const velkor::TRecordedReport r = gravador->Reports()[0];
    const velkor::TPrintSettingsData& s = r.Settings;
    // The break becomes one blank, even where it was the two characters CR LF, and the rest of the
    // value stays part of the printer name.
    EXPECT_EQ(s.PrinterName, "fila SalvarComo=outro.pdf");
    // The leading line feed matters: the text SalvarComo= does occur inside the values, but it
    // must not begin a line.
    EXPECT_EQ(s.Params.find("\nSalvarComo="), std::string::npos) << s.Params;
    EXPECT_NE(s.Params.find("Impressora=fila SalvarComo=outro.pdf\r\n"), std::string::npos) << s.Params;
    EXPECT_NE(s.Params.find("LogotipoEmitente=logo.png SalvarComo=logo.pdf\r\n"), std::string::npos) << s.Params;
    EXPECT_EQ(s.SaveAs.find("outro.pdf"), std::string::npos);
}

// The mail of the letter through the loopback SMTP sink.
class EventPrintMail : public EventPrint {
protected:
    EventPrintMail() {
        // This body runs after the base constructor, so the note and the letter were already dealt
        // with before the mail settings point at the sink. The sink therefore counts only what the
        // test itself sends.
        UsarSmtpSink(host.NFe, sink.Port(), kPara, "Carta de correção");
        host.NFe.GetGov().Configure("CAFile", TestPki().File("ca.pem"));
    }
    bool TemporarioVazio() const {
        // A Temp/ that was never created counts as empty too, since the tests do not demand that
        // the component makes it.
        return !DirectoryExists(host.Dir / "Temp/") || (ListDirectory(host.Dir / "Temp/", "*", true).empty() &&
                                                        ListDirectory(host.Dir / "Temp/", "*").empty());
    }
    // Constructed before the constructor body asks for its port, and destroyed before the host of
    // the base class.
    TSmtpSink sink;
};

TEST_F(EventPrintMail, TheLetterGoesWithItsPdfAndNoCopyStays) {
    // The letter is copied to a name without the key, to show that the attachments are named after
    // the file given: 123-cce.xml brings 123-cce.pdf.
    const std::string arquivo = host.Dir / "123-cce.xml";
    ASSERT_TRUE(CopyFile(CCe, arquivo));
    host.NFe.SetAnexarDanfePDF(true);
    host.NFe.EnviarCCeDestinatario(arquivo);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].Recipients, std::vector<std::string>{kPara});
    std::vector<std::pair<std::string, std::string>> anexos;
    for (const TPart& p : Parts(sink.Messages()[0].Data)) {
        const size_t f = p.Headers.find("filename=\"");
        // The 10 skips the text filename=" up to its quote, and the name ends at the next quote.
        // Parts without a file name, such as the message text, are not attachments and are passed
        // over.
        if (f != std::string::npos)
            anexos.emplace_back(p.Headers.substr(f + 10, p.Headers.find('"', f + 10) - f - 10), p.Body);
    }
    ASSERT_EQ(anexos.size(), 2u);
    EXPECT_EQ(anexos[0].first, "123-cce.xml");
    EXPECT_EQ(anexos[0].second, ReadFile(arquivo));
    EXPECT_EQ(anexos[1].first, "123-cce.pdf");
    // The PDF is checked as received, after its trip through the mail encoding, and pdftotext
    // needs it as a file.
    WriteFile(host.Dir / "recebido.pdf", anexos[1].second);
    EXPECT_NE(PdfText(host.Dir / "recebido.pdf").find(Grupos(kChave)), std::string::npos);
    EXPECT_TRUE(TemporarioVazio());

    // By the key alone: the recipient folder's letter, without a PDF.
    host.NFe.SetAnexarDanfePDF(false);
    host.NFe.EnviarCCeDestinatario(kChave);
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_NE(sink.Messages()[1].Data.find("filename=\"" + kChave + "-cce.xml\""), std::string::npos);
}

TEST_F(EventPrintMail, FailuresAreReportedAndLeaveNothingBehind) {
    host.NFe.SetAnexarDanfePDF(true);
    // An argument that is not a file is completed to the recipient folder, the name and -cce.xml,
    // and the error has to show that completed path.
    const std::string faltando = IncludeTrailingPathDelimiter(host.NFe.DiretorioXmlDestinatario()) + "nao-existe-cce.xml";
    ExpectRaises({{[&] { host.NFe.EnviarCCeDestinatario("nao-existe"); }, "EzebNFeException",
                   nullptr}});
    EXPECT_EQ(RaisedBy([&] { host.NFe.EnviarCCeDestinatario("nao-existe"); }).Message,
              "Erro ao enviar CCe ao destinatario: Arquivo: [" + faltando + "] XML da CCe não foi encontrado");
    host.NFe.AtualizaDadosNFeEventos();
    TzebNFeEventos& eventos = host.NFe.GetNFeEventos();
    // The same missing file is reported in two ways: the inner call raises its own class with the
    // bare message, and the outer one wraps it in EzebNFeException behind a fixed prefix.
    ExpectRaises({{[&] { eventos.EnviarEmailCCe(""); }, "EzebEventoCheckParams",
                   "É necessário informar o arquivo XML para Anexar no Email."},
                  {[&] { eventos.EnviarCCeDestinatario(""); }, "EzebNFeException",
                   "Erro ao enviar CCe ao destinatario: É necessário informar o arquivo XML para Anexar no Email."}});
    // A server that refuses the message.
    TSmtpSink recusa({.DataReplies = {554}});
    // Only the port changes, so the rest of the mail settings stay those that work with the normal
    // sink.
    host.NFe.EmailSettings().SetPorta(recusa.Port());
    const TRaised r = RaisedBy([&] { host.NFe.EnviarCCeDestinatario(CCe); });
    EXPECT_EQ(r.ClassName, "EzebNFeException");
    EXPECT_TRUE(StartsStr("Erro ao enviar CCe ao destinatario: ", r.Message)) << r.Message;
    // Something has to follow the prefix, so the cause of the refusal is not swallowed.
    EXPECT_GT(r.Message.size(), std::string("Erro ao enviar CCe ao destinatario: ").size());
    EXPECT_TRUE(recusa.Messages().empty());
    // The PDF is attached here as well, so the temporary folder has to be cleared on failure just
    // as after a successful send.
    EXPECT_TRUE(TemporarioVazio());
}

// ---- the cancellation and the summaries, through the main component's print object ----------

TEST_F(EventPrint, CancellationFormCarriesBothProtocols) {
    ForceDirectories(host.Dir / "saida/");
    const std::string resposta =
        host.NFe.CancelarNFeEvento(kChave, Protocolo, "Erro de digitacao na nota fiscal", "", 1, "", "");
    ASSERT_TRUE(ContainsText(resposta, "<cStat>135</cStat>")) << resposta;
    const std::string caneve = host.Dir / ("XmlDestinatario/" + kChave + "-caneve.xml");
    // The search starts at the answer, so that an nProt standing before it is not taken for the
    // protocol of the cancellation.
    const std::string protCanc = GetValueTag("nProt", resposta.substr(resposta.find("<retEvento")));
    const std::string pdf = ExportarDocumento(caneve, "RetratoCanc.rtm", "canc.pdf");
    EXPECT_EQ(PdfInfo(pdf).Pages, 1);
    const std::string texto = PdfText(pdf);
    for (const std::string& esperado :
         {std::string("CANCELAMENTO DE NF-e"), Grupos(kChave), Protocolo, protCanc, std::string("110111"),
          std::string("ID110111") + kChave + "01", std::string("Erro de digitacao na nota fiscal"),
          std::string("PROTOCOLO DE AUTORIZAÇÃO DA NF-E"), std::string("PROTOCOLO DO CANCELAMENTO")})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    // If the two protocols were equal, finding both in the text would prove only that one of them
    // was printed.
    EXPECT_NE(Protocolo, protCanc);
    EXPECT_NE(PdfBarcodes(pdf, 1).find(kChave), std::string::npos);
}

// Summaries as the DF-e distribution delivers them.
std::string Resumos(int n) {
    std::string xml = "<retDistDFeInt>";
    // The counter goes into the key, name, value and protocol, so the rows can be told apart.
    // Taking it modulo 10 keeps the day of issue between 10 and 19 however many summaries are
    // asked for.
    for (int i = 1; i <= n; ++i)
        xml += "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + NFeKey(100 + i) +
               "</chNFe><CNPJ>11222333000181</CNPJ><xNome>Fornecedor " + std::to_string(i) +
               " Ltda</xNome><IE>110042490114</IE><dhEmi>2024-05-1" + std::to_string(i % 10) +
               "T10:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>123" + std::to_string(i) +
               ".50</vNF><digVal>bm90IGEgcmVhbCBkaWdlc3QgdmFsdWU=</digVal><dhRecbto>2024-05-10T10:00:05-03:00" +
               "</dhRecbto><nProt>13524000000" + std::to_string(1000 + i) + "</nProt><cSitNFe>1</cSitNFe></resNFe>";
    return xml + "</retDistDFeInt>";
}

TEST_F(EventPrint, SummariesAreATableWithItsHeadingOnEveryPage) {
    ForceDirectories(host.Dir / "saida/");
    const std::string pdf = ExportarDocumento(Resumos(3), "resumo.rtm", "resumo.pdf");
    const TPdfInfo info = PdfInfo(pdf);
    EXPECT_EQ(info.Pages, 1);
    EXPECT_NEAR(info.Width, 842, 1);  // landscape
    const std::string texto = PdfText(pdf);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        for (const std::string& esperado :
             {Grupos(NFeKey(100 + i)).substr(0, 29), "Fornecedor " + std::to_string(i) + " Ltda",
              "1.23" + std::to_string(i) + ",50", "13524000000" + std::to_string(1000 + i)})
            EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
    EXPECT_NE(texto.find("RESUMO DE NF-e"), std::string::npos);
    EXPECT_NE(texto.find("1 - AUTORIZADA"), std::string::npos);
    EXPECT_NE(texto.find("QUANTIDADE DE NF-E: 3"), std::string::npos);

    const std::string muitos = ExportarDocumento(Resumos(60), "resumo.rtm", "muitos.pdf");
    const int paginas = PdfInfo(muitos).Pages;
    ASSERT_GE(paginas, 2);
    int fornecedores = 0;
    for (int p = 1; p <= paginas; ++p) {
        const std::string t = PdfText(muitos, p, p);
        EXPECT_NE(t.find("CHAVE DE ACESSO"), std::string::npos) << p;
        EXPECT_NE(t.find("FOLHA " + std::to_string(p) + "/" + std::to_string(paginas)), std::string::npos) << p;
        // The name occurs once in each summary, so the total over the pages shows whether rows
        // were dropped or repeated at a page break.
        for (size_t q = t.find("Fornecedor "); q != std::string::npos; q = t.find("Fornecedor ", q + 1)) ++fornecedores;
    }
    EXPECT_EQ(fornecedores, 60);

    // A summary text without any summary element is not printed, and no file is written.
    const TRaised r = RaisedBy([&] { ExportarDocumento("<retDistDFeInt><!-- <resNFe> --></retDistDFeInt>", "resumo.rtm", "vazio.pdf"); });
    EXPECT_NE(r.Message.find("Nenhum registro para impressão."), std::string::npos) << r.Message;
    EXPECT_FALSE(FileExists(Saida("vazio.pdf")));
}

}  // namespace
}  // namespace zeb::test
