// E-mail to the recipient through the loopback SMTP sink: the recipient files attached
// byte for byte, the note's DANFE as a PDF, and no copy left behind.
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/e2e/NFeHost.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/zebTestSmtpSink.h"

namespace zeb::test {
namespace {

// Sends mail from a host to a sink on the loopback address and takes the received message apart
// again. The fixture points the mail settings at its sink; a test then puts a document in
// XmlDestinatario/ or names its own files, calls a send method and compares attachment names and
// contents. Before mailing, each test sets CAFile to the test PKI's CA, as the settings require
// TLS. Anexos expects exactly one message in the fixture's sink, so a test may send there only
// once.
const char kPara[] = "cliente@destino.com.br";

class MailRecipient : public ::testing::Test {
protected:
    void SetUp() override {
        UsarSmtpSink(host.NFe, sink.Port(), kPara, "Sua NF-e");
        host.NFe.SetDiretorioTemporario(host.Dir / "Temp/");
        // Without the PDF a message carries just the XML; the test that wants the printed document
        // turns it on again.
        host.NFe.SetAnexarDanfePDF(false);
    }
    // The attachments of the only message received: file name -> content.
    std::vector<std::pair<std::string, std::string>> Anexos() const {
        std::vector<std::pair<std::string, std::string>> out;
        // An ASSERT macro can be used only in a function returning void, so the count is an EXPECT
        // and the empty check protects m[0].
        const std::vector<TSmtpMessage> m = sink.Messages();
        EXPECT_EQ(m.size(), 1u);
        if (m.empty()) return out;
        EXPECT_EQ(m[0].Recipients, std::vector<std::string>{kPara});
        for (const TPart& p : Parts(m[0].Data)) {
            // The searched text is 10 characters long, so the name starts at f + 10 and runs to
            // the next quote: for danfe.pdf that quote is at f + 19, which gives 9 characters.
            // Parts without a file name, such as the message text, are skipped.
            const size_t f = p.Headers.find("filename=\"");
            if (f != std::string::npos)
                out.emplace_back(p.Headers.substr(f + 10, p.Headers.find('"', f + 10) - f - 10), p.Body);
        }
        return out;
    }
    // Nothing left in the temporary folder, files or folders.
    bool TemporarioVazio() const {
        return ListDirectory(host.Dir / "Temp/", "*", true).empty() && ListDirectory(host.Dir / "Temp/", "*").empty();
    }

    TNFeHost host;
    TSmtpSink sink;
};

TEST_F(MailRecipient, TheNotesRecipientFileIsAttachedAsItIs) {
    // The note has to be signed, sent and its receipt queried before its recipient file can be
    // read below.
    const std::string envio = host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(1, 70)), false);
    const std::string recibo = ObterNumRecibo(envio);
    host.NFe.ConsultarRecibo(recibo);
    // CAFile is a single setting of the host, so it is changed only after the last call to the
    // simulator.
    host.NFe.GetGov().Configure("CAFile", TestPki().File("ca.pem"));
    const std::string key = NFeKey(70);
    const std::string arquivo = host.Read("XmlDestinatario/" + key + "-nfe.xml");
    ASSERT_FALSE(arquivo.empty());

    struct TCaso {
        const char* Nome;
        // Both ways must yield the same bytes: with empty names, and with the logs of batch 1 and
        // of its receipt.
        std::string LogEnvio, LogRecibo;
    } const casos[] = {{"from the recipient folder", "", ""},
                       {"built from the logs", "1-env-lot.xml", recibo + "-pro-rec.xml"}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // A sink for each case keeps the count at one message and leaves the fixture's sink empty
        // for the PDF part, where Anexos counts again.
        TSmtpSink sinkDoCaso;
        host.NFe.EmailSettings().SetPorta(sinkDoCaso.Port());
        host.NFe.EnviarNotaDestinatario(key, c.LogEnvio, c.LogRecibo);
        ASSERT_EQ(sinkDoCaso.Messages().size(), 1u);
        std::vector<std::string> nomes;
        for (const TPart& p : Parts(sinkDoCaso.Messages()[0].Data))
            if (p.Headers.find("filename=\"" + key + "-nfe.xml\"") != std::string::npos) {
                nomes.push_back(key + "-nfe.xml");
                EXPECT_EQ(p.Body, arquivo);
            }
        // Without this count a message lacking the file would pass, as the comparison in the loop
        // would not run.
        EXPECT_EQ(nomes.size(), 1u);
        EXPECT_TRUE(TemporarioVazio());
    }

    // The printed document goes beside it: the note's DANFE as a PDF, even after an HTML
    // export on the same print object.
    host.NFe.EmailSettings().SetPorta(sink.Port());
    host.NFe.SetAnexarDanfePDF(true);
    host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
    host.NFe.ExportarDanfe("0000", arquivo, "", 2, host.Dir / "antes.html", false);
    host.NFe.EnviarNotaDestinatario(key, "", "");
    const auto anexos = Anexos();
    // This must stop the test on failure, because both elements are indexed below.
    ASSERT_EQ(anexos.size(), 2u);
    EXPECT_EQ(anexos[0], std::make_pair(key + "-nfe.xml", arquivo));
    EXPECT_EQ(anexos[1].first, key + ".pdf");
    WriteFile(host.Dir / "anexo.pdf", anexos[1].second);
    std::string grupos;
    // The DANFE prints the key in groups of four: 44 digits become 11 groups separated by single
    // spaces, with none in front. The barcode holds it unbroken.
    for (size_t i = 0; i < key.size(); i += 4) grupos += (i ? " " : "") + key.substr(i, 4);
    EXPECT_NE(PdfText(host.Dir / "anexo.pdf").find(grupos), std::string::npos);
    EXPECT_NE(PdfBarcodes(host.Dir / "anexo.pdf", 1).find(key), std::string::npos);
    EXPECT_TRUE(TemporarioVazio());
}

TEST_F(MailRecipient, TheCancellationDocumentIsAttachedAndTheCopyRemovedEvenOnFailure) {
    host.NFe.GetGov().Configure("CAFile", TestPki().File("ca.pem"));
    const std::string key = NFeKey(71);
    // A bare element is enough, since the file is attached as it stands. The closing line break
    // belongs to the bytes compared.
    const std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><procEventoNFe versao=\"1.00\"/>\r\n";
    WriteFile(host.Dir / ("XmlDestinatario/" + key + "-caneve.xml"), doc);

    // The address is now missing both in the settings and in the call. The document does exist, so
    // the address is the only reason for the refusal.
    host.NFe.EmailSettings().SetEmailDestinatario("");
    const TRaised r = RaisedBy([&] { host.NFe.EnviarNotaCanceladaDestinatario(key, "", "", ""); });
    EXPECT_EQ(r.ClassName, "EzebNFeEnviarNotaCanceladaDestinatario");
    EXPECT_EQ(r.Message, "O endereço de email do destinatário deve ser preenchido antes de executar o envio.");
    EXPECT_TRUE(TemporarioVazio());
    EXPECT_TRUE(sink.Messages().empty());

    // The address given in the call is enough, although the one in the settings is still empty.
    host.NFe.EnviarNotaCanceladaDestinatario(key, "", "", kPara);
    EXPECT_EQ(Anexos(), (std::vector<std::pair<std::string, std::string>>{{key + "-caneve.xml", doc}}));
    EXPECT_TRUE(TemporarioVazio());
}

TEST_F(MailRecipient, ACancellationDocumentThatCannotBeCopiedSendsNothing) {
    host.NFe.GetGov().Configure("CAFile", TestPki().File("ca.pem"));
    const std::string key = NFeKey(72);
    // A file that exists but cannot be read (reading it fails with an I/O error).
    ASSERT_TRUE(ForceDirectories(host.Dir / "XmlDestinatario/"));
    // The link opens but its first read fails, because nothing is mapped at address 0. Taking away
    // the read permission would not stop a test run as root.
    ASSERT_EQ(::symlink("/proc/self/mem", (host.Dir / ("XmlDestinatario/" + key + "-can.xml")).c_str()), 0);
    const TRaised r = RaisedBy([&] { host.NFe.EnviarNotaCanceladaDestinatario(key, "", "", kPara); });
    // Any exception will do here; what counts is that no mail and no partial copy remain.
    EXPECT_FALSE(r.ClassName.empty());
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_TRUE(TemporarioVazio());
}

TEST_F(MailRecipient, FilesTheHostNamesAreSentInOrder) {
    host.NFe.GetGov().Configure("CAFile", TestPki().File("ca.pem"));
    const std::string pdf = host.Dir / "danfe.pdf", outro = host.Dir / "boleto.txt";
    WriteFile(pdf, "%PDF-1.4 danfe");
    WriteFile(outro, "boleto");
    // An extra file alone is not enough, one missing name in the comma-separated list stops the
    // whole mail, and nota.xml was not created. Had one of these calls sent a mail, the count in
    // Anexos below would fail.
    ExpectRaises({
        {[&] { host.NFe.EnviarNotaDestinatarioAnexos("", "", outro); }, "EzebCheckParams",
         "É necessário informar pelo menos um arquivo para Anexar no Email"},
        {[&] { host.NFe.EnviarNotaDestinatarioAnexos(pdf, "", outro + ",/nao/existe.txt"); }, "EzebNFeCheckParams",
         "Arquivo /nao/existe.txt não encontrado para anexar ao email."},
        {[&] { host.NFe.EnviarNotaDestinatarioAnexos("", host.Dir / "nota.xml", ""); },
         "EzebFileNotFoundException", nullptr},
    });
    // The PDF comes first and the extra file after it, each under its bare file name without the
    // folder.
    host.NFe.EnviarNotaDestinatarioAnexos(pdf, "", outro);
    EXPECT_EQ(Anexos(), (std::vector<std::pair<std::string, std::string>>{{"danfe.pdf", "%PDF-1.4 danfe"},
                                                                          {"boleto.txt", "boleto"}}));
}

}  // namespace
}  // namespace zeb::test
