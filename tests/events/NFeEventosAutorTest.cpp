// The events with an author block, built by the events component and sent to the national
// environment of the simulator: the delivery proof, its cancellation and the interested party.
#include <gtest/gtest.h>

#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "tests/e2e/NFeHost.h"
#include "tests/events/EventosTestSupport.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

// A time without an offset, 19 characters long; it serves as event time and, in several calls, as
// delivery time.
const std::string kDh = "2024-01-15T11:00:00";

// The events component of a host, set for the national environment.
class NFeEventosAutorTest : public ::testing::Test {
protected:
    // The order matters to the tests: the host's data is passed on first, and the national
    // environment is set last, so it is what the direct calls through Ev() use.
    NFeEventosAutorTest() {
        host.NFe.AtualizaDadosNFeEventos();
        Ev().ConfigurarWsNacional();
    }
    TzebNFeEventos& Ev() { return host.NFe.GetNFeEventos(); }
    // Sends a proof with the arguments that don't vary held fixed. The longitude follows the
    // latitude, so a call gives both coordinates or neither.
    std::string Entrega(const std::string& versao, const std::string& doc, const std::string& nome,
                        const std::string& entrega, const std::string& imagem, const std::string& lat = "") {
        return Ev().EnviarComprovanteEntrega(kChave, "91", kDh, "1", "35", entrega, versao, "1", "", doc, nome, lat,
                                             lat.empty() ? "" : "-46.633308", imagem, 1);
    }
    // The name is made of the key and a suffix for the kind of event. Two events of one kind for
    // the same key share a path, so the file has to be checked before the next one is sent.
    std::string Arquivo(const std::string& sufixo) const { return host.Dir / ("XmlDestinatario/" + kChave + sufixo); }
    // Checks the filed document, not the returned answer: it must fit the schema and carry exactly
    // one signature, which verifies against the test authority.
    void Arquivado(const std::string& sufixo, const std::string& esquema) {
        const std::string doc = ReadFile(Arquivo(sufixo));
        EXPECT_EQ(SchemaCheck(doc, esquema), "") << doc;
        EXPECT_EQ(sefaz::VerifySignatures(doc, {sefaz::SignaturePath("evento")}, TestPki().File("ca.pem"),
                                          host.Dir.Path()),
                  std::vector<bool>{true});
    }
    // What the openssl command makes of the key followed by the text.
    std::string Oraculo(const std::string& texto) {
        std::string saida;
        // An independent calculation to compare the component with: SHA-1 over the key and the
        // text with nothing between them, then Base64 of the 20 raw bytes, 28 characters on one
        // line. Hashing the hexadecimal form instead would give a different result.
        EXPECT_EQ(RunProcess({"bash", "-c", "openssl dgst -sha1 -binary | base64 -w0"}, &saida, kChave + texto), 0);
        return saida;
    }

    TNFeHost host;
    const std::string kChave = NFeKey(60);
};

TEST_F(NFeEventosAutorTest, DeliveryProof) {
    const std::string imagem = host.Dir / "foto.jpg";
    WriteFile(imagem, "imagem");
    // The lengths sit just outside the limits: 21 where 20 is the most, 1 where 2 is the least, 61
    // where 60 is the most. A single space counts as not filled in. The last case breaks three
    // rules at once and expects the message about the document, which fixes the order of the
    // checks.
    ExpectRaises({
        {[&] { Entrega(std::string(21, 'v'), "12345678909", "Fulano de Tal", kDh, imagem); }, "EzebEventoCheckParams",
         "O Tamanho do campo Versão Aplicativo deve ser de 1 a 20."},
        {[&] { Entrega("1.0", "1", "Fulano de Tal", kDh, imagem); }, "EzebEventoCheckParams",
         "O Tamanho do campo Documento de Identificação do assinante deve ser de 2 a 20."},
        {[&] { Entrega("1.0", "12345678909", std::string(61, 'n'), kDh, imagem); }, "EzebEventoCheckParams",
         "O Tamanho do campo Nome do assinante deve ser de 2 a 60."},
        {[&] { Entrega("1.0", "12345678909", "Fulano de Tal", "ontem", imagem); }, "EzebEventoCheckParams",
         "Data/Hora da entrega inválida"},
        {[&] { Entrega("1.0", "12345678909", "Fulano de Tal", " ", imagem); }, "EzebEventoCheckParams",
         "Favor preencher a Data da Entrega do Comprovante."},
        {[&] { Entrega("1.0", "12345678909", "Fulano de Tal", kDh, " "); }, "EzebEventoCheckParams",
         "Favor preencher o caminho da imagem capturada do comprovante de entrega."},
        {[&] { Entrega("1.0", "1", std::string(61, 'n'), kDh, " "); }, "EzebEventoCheckParams",
         "O Tamanho do campo Documento de Identificação do assinante deve ser de 2 a 20."},
    });
    // Refused arguments must stop before anything is sent, so the simulator has seen no event
    // request.
    EXPECT_TRUE(host.Sim.Requests(TSefazService::Events).empty());

    const std::string resposta = Entrega("APP-1.0", "12345678909", "Fulano & Filhos", "2024-01-15T10:00:00", imagem);
    // Copied, so the checks below keep referring to this request after another one is sent.
    const TSefazRequest pedido = host.Sim.Requests(TSefazService::Events).back();
    EXPECT_EQ(pedido.Section, "AN");
    EXPECT_EQ(pedido.SchemaErrors, "");
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>135</cStat>")) << resposta;
    // Without coordinates the element is left out altogether, not sent empty.
    EXPECT_FALSE(ContainsStr(pedido.Body, "latGPS"));
    // The time of the hash is taken from the event time, so the two texts must be identical,
    // offset included.
    EXPECT_EQ(TzebEventosXMLUtils::GetValueTag("dhHashComprovante", pedido.Body),
              TzebEventosXMLUtils::GetValueTag("dhEvento", pedido.Body));
    for (const char* elemento : {"dhEntrega", "nDoc", "xNome", "verAplic"})
        EXPECT_FALSE(TzebEventosXMLUtils::GetValueTag(elemento, pedido.Body).empty()) << elemento;
    // The ampersand given in the name has to arrive escaped, or the request would not be
    // well-formed XML.
    EXPECT_TRUE(ContainsStr(pedido.Body, "<xNome>Fulano &amp; Filhos</xNome>"));
    Arquivado("-cent.xml", "procEventoEntregaNFe_v1.00.xsd");
    // The lot number leads the log's name: lot 1 gives 1-cent-env.xml.
    EXPECT_TRUE(FileExists(host.Dir / "Log/1-cent-env.xml"));
    // With coordinates both elements are there.
    Entrega("APP-1.0", "12345678909", "Fulano de Tal", kDh, imagem, "-23.550520");
    EXPECT_TRUE(ContainsStr(host.Sim.Requests(TSefazService::Events).back().Body, "<latGPS>-23.550520</latGPS>"));
}

TEST_F(NFeEventosAutorTest, TheHashCoversTheKeyAndTheImagesMimeBase64) {
    const std::string curta = host.Dir / "curta.bin", longa = host.Dir / "longa.bin";
    std::string bytes57, bytes200;
    // Multiplying by 7 runs past 255 and wraps, so the bytes include zero and values above 127.
    // Reading the image as text, or stopping at a zero byte, would change the hash.
    for (int i = 0; i < 57; ++i) bytes57 += static_cast<char>(i * 7);
    for (int i = 0; i < 200; ++i) bytes200 += static_cast<char>(255 - i);
    WriteFile(curta, bytes57);
    WriteFile(longa, bytes200);
    auto mime = [](const std::string& arquivo) {
        std::string b64;
        // Builds the expected text with outside tools: lines of 76 characters joined by a carriage
        // return and line feed, with none after the last line. The file's path reaches the script
        // as $0, the first argument after it.
        RunProcess({"bash", "-c", "base64 -w76 \"$0\" | awk 'NR > 1 { printf \"\\r\\n\" } { printf \"%s\", $0 }'",
                    arquivo},
                   &b64);
        return b64;
    };
    // 57 bytes are 19 groups of three and give exactly 76 characters, one full line with no break.
    // The 200 bytes give 268 characters, which take four lines and so three breaks; these breaks
    // are part of what is hashed.
    EXPECT_EQ(mime(curta).size(), 76u);
    EXPECT_TRUE(ContainsStr(mime(longa), "\r\n"));
    EXPECT_EQ(Ev().HashComprovante(kChave, curta), Oraculo(mime(curta)));
    EXPECT_EQ(Ev().HashComprovante(kChave, longa), Oraculo(mime(longa)));
    // An argument that names no file is hashed as the text itself. That lets a caller pass ready
    // Base64, but a mistyped path also produces a hash without raising.
    EXPECT_EQ(Ev().HashComprovante(kChave, "/nao/existe.jpg"), Oraculo("/nao/existe.jpg"));
    EXPECT_EQ(Ev().HashComprovante(kChave, "aW1hZ2Vt"), Oraculo("aW1hZ2Vt"));
}

TEST_F(NFeEventosAutorTest, CancellationOfTheDeliveryProof) {
    auto cancelar = [&](const std::string& protocolo) {
        return Ev().CancelarComprovanteEntrega("2", kChave, protocolo, "91", kDh, "35", "APP-1.0", "1", "", 1);
    };
    // Fourteen digits, one short of the required length.
    ExpectRaises({{[&] { cancelar("13524000000000"); }, "EzebEventoCheckParams",
                   "O Tamanho do campo Protocolo de autorização do evento de entrega deve conter exatamente 15 "
                   "dígitos."}});
    // Fifteen letters pass the length check and are refused by the schema before any post.
    const TRaised r = RaisedBy([&] { cancelar("ABCDEFGHIJKLMNO"); });
    EXPECT_EQ(r.ClassName, "EzebSchemaValidationException") << r.Message;
    // Both refusals, by length and by schema, came before any request was sent.
    EXPECT_TRUE(host.Sim.Requests(TSefazService::Events).empty());
    EXPECT_TRUE(ContainsStr(cancelar("135240000000099"), "<cStat>135</cStat>"));
    EXPECT_EQ(host.Sim.Requests(TSefazService::Events).back().SchemaErrors, "");
    // This log starts with 2, the lot number that the lambda passes first.
    EXPECT_TRUE(FileExists(host.Dir / "Log/2-canccent-env.xml"));
    Arquivado("-canccent.xml", "procEventoCancEntregaNFe_v1.00.xsd");
}

TEST_F(NFeEventosAutorTest, InterestedParty) {
    auto enviar = [&](const std::string& autorizado, const std::string& tpAutorizacao) {
        return Ev().EnviarAtorInteressado(kChave, "91", kDh, "3", "35", autorizado, "1", tpAutorizacao, "APP-1.0", 1,
                                          "");
    };
    // One case per rule, in turn: blank, fourteen characters with a letter among them, and twelve
    // digits, which is neither of the two accepted lengths.
    ExpectRaises({
        {[&] { enviar(" ", "0"); }, "EzebEventoCheckParams", "Favor preencher CNPJ/CPF do Autorizado."},
        {[&] { enviar("9988877700014a", "0"); }, "EzebEventoCheckParams",
         "CNPJ/CPF do Autorizado deve conter apenas números."},
        {[&] { enviar("998887770001", "0"); }, "EzebEventoCheckParams",
         "CNPJ do Autorizado deve conter 14 dígitos ou 11 dígitos quando for CPF."},
    });
    struct TCaso {
        const char* Autorizado;
        const char* TpAutorizacao;
        const char* AutXML;
        bool CondUso;
    } const casos[] = {{"99888777000142", "1", "<autXML><CNPJ>99888777000142</CNPJ></autXML>", true},
                       {"12345678909", "0", "<autXML><CPF>12345678909</CPF></autXML>", false}};
    // The length of the number chooses the element: 14 digits become CNPJ, 11 become CPF. The
    // conditions of use go along with authorization 1 and are absent with 0.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Autorizado);
        EXPECT_TRUE(ContainsStr(enviar(c.Autorizado, c.TpAutorizacao), "<cStat>135</cStat>"));
        const TSefazRequest pedido = host.Sim.Requests(TSefazService::Events).back();
        EXPECT_EQ(pedido.SchemaErrors, "");
        EXPECT_TRUE(ContainsStr(pedido.Body, c.AutXML)) << pedido.Body;
        EXPECT_EQ(ContainsStr(pedido.Body, "<xCondUso>"), c.CondUso);
        // Checked inside the loop because both rounds file their document under the same name.
        Arquivado("-atorint.xml", "procEventoAtorInteressado_v1.00.xsd");
    }
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

// The main component sends them to the national environment, each failure with its prefix.
TEST_F(NFeEventosAutorTest, TheMainComponentSendsThemToTheNationalEnvironment) {
    // The component is set to a state on purpose: the request must still arrive at section AN, so
    // the routing can't come from the state setting.
    host.NFe.SetUF("SP");
    const std::string imagem = host.Dir / "foto.jpg";
    WriteFile(imagem, "imagem");
    EXPECT_TRUE(ContainsStr(host.NFe.EnviarComprovanteEntrega(kChave, "91", kDh, "4", "35", kDh, "APP-1.0", "",
                                                              "12345678909", "Fulano de Tal", "", "", imagem, 1,
                                                              tacEmitente),
                            "<cStat>135</cStat>"));
    EXPECT_EQ(host.Sim.Requests(TSefazService::Events).back().Section, "AN");
    Arquivado("-cent.xml", "procEventoEntregaNFe_v1.00.xsd");
    // The argument order reaches the recorded event.
    EXPECT_TRUE(ContainsStr(host.NFe.CancelarComprovanteEntrega("5", kChave, "135240000000099", "91", "35", "APP-2.0",
                                                                kDh, "", 2, tacEmitente),
                            "<cStat>135</cStat>"));
    // The arguments differ from one another, with lot 5, sequence 2 and version APP-2.0, so two
    // swapped in the call would leave one of the parts below missing. The enum tacEmitente has to
    // appear as author type 1.
    const std::string cancelamento = host.Sim.Requests(TSefazService::Events).back().Body;
    for (const char* parte : {"<nProtEvento>135240000000099</nProtEvento>", "<verAplic>APP-2.0</verAplic>",
                              "<cOrgaoAutor>35</cOrgaoAutor>", "<nSeqEvento>2</nSeqEvento>", "<tpAutor>1</tpAutor>",
                              "<idLote>5</idLote>"})
        EXPECT_TRUE(ContainsStr(cancelamento, parte)) << parte;
    EXPECT_TRUE(ContainsStr(host.NFe.EnviarAtorInteressado(kChave, "91", kDh, "6", "35", "99888777000142", "APP-1.0",
                                                           1, taiTransportador, tEAIPermite, ""),
                            "<cStat>135</cStat>"));
    // The enum values are checked as the codes sent: taiTransportador as 3 and tEAIPermite as 1.
    const std::string ator = host.Sim.Requests(TSefazService::Events).back().Body;
    EXPECT_TRUE(ContainsStr(ator, "<tpAutor>3</tpAutor>")) << ator;
    EXPECT_TRUE(ContainsStr(ator, "<tpAutorizacao>1</tpAutorizacao>")) << ator;
    // Makes just the next request fail with status 500, so it has to be set right before the call
    // it is meant for.
    host.Sim.FailNextRequests(500, 1);
    const TRaised r = RaisedBy([&] {
        host.NFe.EnviarComprovanteEntrega(kChave, "91", kDh, "7", "35", kDh, "APP-1.0", "", "12345678909",
                                          "Fulano de Tal", "", "", imagem, 2, tacEmitente);
    });
    EXPECT_EQ(r.ClassName, "EzebNFeException");
    // The failure comes out as the main component's own exception type, with a prefix naming the
    // operation that failed.
    EXPECT_TRUE(StartsStr("Erro ao enviar o Comprovante Entrega: ", r.Message)) << r.Message;
    // These are the short forms, which take a lot number and ready XML. The first message shows
    // how the text is built: the operation's prefix followed by the message of the inner check,
    // here on the accented lot number.
    ExpectRaises({{[&] { host.NFe.EnviarAtorInteressado("1ã", "<evento/>"); }, "EzebNFeException",
                   "Erro ao enviar o Ator Interessado: Numero do Lote não pode conter acentos: 1ã"},
                  {[&] { host.NFe.CancelarComprovanteEntrega("1", ""); }, "EzebNFeException", nullptr}});
}

}  // namespace
}  // namespace zeb::test
