// The checks of the request operations that hold before anything is posted, the
// schema-version check, the e-mail test and the obsolete cancellation.
#include <gtest/gtest.h>

#include "tests/core/NFeComponentTest.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestSchemas.h"
#include "tests/support/zebTestSmtpSink.h"

namespace zeb::test {
namespace {

// Gives each test a fully configured component: state, CNPJ, test certificate, server list and
// schema folder, with the generated files under the base folder. Tests change only what they
// examine.
class NFeOperacoesTest : public NFeComponentTest {
protected:
    void SetUp() override {
        NFeComponentTest::SetUp();
        nfe = std::make_unique<TzebNFe>();
        nfe->SetUF("SP");
        nfe->SetCNPJ("11222333000181");
        nfe->SetTipoCertificado(ckFile);
        nfe->SetCaminhoCertificado(TestPki().File("signer.p12"));
        nfe->SetSenhaCertificado(TestPki().Password);
        // The section for SP exists but is empty, so the list names no service for it.
        WriteFile(Base() + "servidores.ini", "[SP]\n");
        nfe->SetArquivoServidoresHom(Base() + "servidores.ini");
        nfe->SetDiretorioEsquemas(MakeSchemaFolder(Base()));
    }
    void TearDown() override {
        // Destroys the component before the base fixture is torn down, the reverse of the order in
        // SetUp.
        nfe.reset();
        NFeComponentTest::TearDown();
    }
    std::unique_ptr<TzebNFe> nfe;
};

TEST_F(NFeOperacoesTest, ChecksBeforeAnythingIsPosted) {
    const std::string nota = BuildNFe(NFeKey(1));  // carries a (stand-in) signature
    struct TCase {
        const char* Name;
        std::function<void(TzebNFe&)> Call;
        const char* Class;
        std::string Message;
    };
    // Receipts of 14 and 16 digits sit on both sides of the required 15. "../../../etc/x1" has
    // exactly 15 characters, so it is refused for not being digits rather than for its length.
    // With an accented letter the accent message is the one reported. The key of 43 is a full key
    // without its first digit, and a batch of only a space and a line break counts as not filled
    // in.
    const TCase cases[] = {
        {"receipt of 14", [](TzebNFe& n) { n.ConsultarRecibo("12345678901234"); },
         "EzebNFeCheckParams", "Número do Recibo deve ter exatamente 15 dígitos: 12345678901234"},
        {"receipt of 16", [](TzebNFe& n) { n.ConsultarRecibo("1234567890123456"); },
         "EzebNFeCheckParams", "Número do Recibo deve ter exatamente 15 dígitos: 1234567890123456"},
        {"receipt with accents", [](TzebNFe& n) { n.ConsultarRecibo("12345678901234á"); },
         "EzebNFeCheckParams", "Número do Recibo não pode conter acentos: 12345678901234á"},
        {"receipt naming a path", [](TzebNFe& n) { n.ConsultarRecibo("../../../etc/x"  "1"); },
         "EzebNFeCheckParams", "Número do Recibo deve ter exatamente 15 dígitos: ../../../etc/x1"},
        {"key of 43", [](TzebNFe& n) { n.ConsultarNF(NFeKey(1).substr(1)); }, "EzebNFeCheckParams",
         "ID da Nota deve conter exatamente 44 dígitos: " + NFeKey(1).substr(1)},
        {"blank batch", [](TzebNFe& n) { n.EnviarNF("1", " \r\n", false); }, "EzebNFeCheckParams",
         "Favor preencher o parâmetro aLoteNotas"},
        {"unsigned batch", [](TzebNFe& n) { n.EnviarNF("1", BuildNFeBatch(1), false); },
         "EzebSignatureException", "A nota não possui assinatura"},
        {"empty batch size", [](TzebNFe& n) { n.ValidarTamanhoArquivoEnvio(""); },
         "EzebNFeMaxSizeException", "O Lote de NFes informado está vazio"},
        {"synchronous with two notes", [&](TzebNFe& n) { n.EnviarNFSincrono("1", nota + nota, false); },
         "EzebNFeCheckParams", "O lote de notas para envio síncrono deve conter somente uma NF-e"},
        {"synchronous below 5.0a",
         [&](TzebNFe& n) {
             // Lowers the version inside the call, after the loop has set vm60, because this
             // refusal depends on the version alone; the note itself is a single one.
             n.SetVersaoManual(vm50);
             n.EnviarNFSincrono("1", nota, false);
         },
         "EzebNFeException",
         "Só é possível fazer o envio síncrono de NF-e com versão manual 5.0a ou superior."},
        {"obsolete cancellation", [](TzebNFe& n) { n.CancelarNF(NFeKey(1), "1", "x"); },
         "EzebNFeDeprecatedException",
         "O método CancelarNF está obsoleto. Utilize: CancelarNFeEvento"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reset for every case, so that the case that lowers the version cannot affect the one
        // after it.
        nfe->SetVersaoManual(vm60);
        const TRaised f = RaisedBy([&] { c.Call(*nfe); });
        EXPECT_EQ(f.ClassName, c.Class);
        EXPECT_EQ(f.Message, c.Message);
    }
    // The folder is tested first so that a missing one is not listed. Either way, none of the
    // refused calls may leave an XML file there.
    EXPECT_TRUE(!DirectoryExists(Base() + "Log/") || ListDirectory(Base() + "Log/", "*.xml").empty());
}

TEST_F(NFeOperacoesTest, SchemaVersionMustFitTheManualVersion) {
    struct TCase {
        TVersaoManual Manual;
        const char* Esquema;
        std::string Message;
    };
    // An empty message means the schema is accepted. A refusal must list the schemas that fit the
    // version: vm60 takes the pl_009 group and vm50a the pl_008 group, so pl_008i2 fails with the
    // first and pl_009 with the second.
    const TCase cases[] = {
        {vm60, "pl_009k", ""},
        {vm60, "pl_008i2",
         "Versão esquema não condiz com a versão manual definida, utilize ( pl_009, pl_009g, "
         "pl_009i, pl_009j, pl_009k )."},
        {vm50a, "pl_009", "Versão esquema não condiz com a versão manual definida, utilize ( "
                          "pl_008a, pl_008b, pl_008c, pl_008d, pl_008e, pl_008f, pl_008g, pl_008h, "
                          "pl_008i, pl_008i1, pl_008i2 )."},
        {vm30, "pl_005f", ""},
        {vm202a, "pl_006e", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Esquema);
        nfe->SetVersaoManual(c.Manual);
        EXPECT_EQ(RaisedBy([&] { nfe->ChecarVersaoEsquema(c.Esquema); }).Message, c.Message);
    }
    // Runs with vm202a, left by the last case. Only the fact that something is raised is checked,
    // not the class or the text.
    EXPECT_NE(RaisedBy([&] { nfe->ChecarVersaoEsquema("pl_010"); }).ClassName, "");
}

TEST_F(NFeOperacoesTest, EmailTestSendsTheTestMessageAndKeepsTheSettings) {
    TSmtpSink sink;
    TzebEmailSettings& e = nfe->EmailSettings();
    e.SetAssunto("Assunto do host");
    e.SetMensagem("Mensagem do host");
    e.SetPorta(sink.Port());
    e.SetUsuario("remetente");
    e.SetSenha("s3nha-secreta");
    e.SetAutenticacao(true);
    e.SetUseTLS(utUseRequireTLS);
    e.SetEmailRemetente("emissor@empresa.com.br");
    e.SetEmailDestinatario("cliente@destino.com.br");
    nfe->GetGov().Configure("CAFile", TestPki().File("ca.pem"));

    // The server name is still unset here. The failure comes back as a text instead of an
    // exception, and an empty result, as in the second call, means success.
    EXPECT_EQ(nfe->TestarEmailConfig(),
              "Erro ao testar configurações de email: O campo ServidorSmtp da configuração de "
              "e-mail está vazio.");
    e.SetServidorSmtp("127.0.0.1");
    EXPECT_EQ(nfe->TestarEmailConfig(), "");
    // One message in total also shows that the failed first attempt sent nothing.
    ASSERT_EQ(sink.Messages().size(), 1u);
    const std::string data = sink.Messages()[0].Data;
    // Finds the blank line that ends the headers of the base64 part; the body runs from there to
    // the next part delimiter. The slice still contains the line breaks around the encoded text,
    // so the decoder has to skip them.
    const size_t corpo = data.find("\r\n\r\n", data.find("Content-Transfer-Encoding: base64"));
    ASSERT_NE(corpo, std::string::npos) << data;
    EXPECT_EQ(Base64Decode(data.substr(corpo, data.find("--=_part", corpo) - corpo)),
              "Se você recebeu este email é porque suas configurações estão corretas!");
    EXPECT_EQ(sink.Messages()[0].Recipients, std::vector<std::string>{"cliente@destino.com.br"});
    // The test message has its own body, yet the subject and text set by the host must be
    // unchanged afterwards.
    EXPECT_EQ(e.GetAssunto(), "Assunto do host");
    EXPECT_EQ(e.GetMensagem(), "Mensagem do host");
}

}  // namespace
}  // namespace zeb::test
