// The event request base through a small subclass, with the main component's server
// objects, against the tax-authority simulator over TLS.
#include <gtest/gtest.h>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeTemplates.h"
#include "events/zebEventos.h"
#include "events/zebEventosXML.h"
#include "platform/runtime/zebIniFiles.h"
#include "tests/e2e/NFeHost.h"
#include "tests/events/EventosTestSupport.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

using U = TzebEventosXMLUtils;

// The base with a fixed event code.
class TEventosTeste : public TzebEventos {
public:
    using TzebEventos::TzebEventos;
    // Reads the field at each call, so a test can switch the event type on an object that is
    // already configured.
    std::string ObterTpEvento() override { return TpEvento; }
    // The default matches the correction letters of DuasCartas, whose Ids begin with "ID110110".
    // Tests of other event types set it before they sign or send.
    std::string TpEvento = "110110";
};

const std::string kChave = NFeKey(81);

// A host's main component against the simulator, and the base configured as the main
// component configures the events component.
class EventosBaseTest : public ::testing::Test {
protected:
    // The base receives addresses of objects inside host, so host must already be built; the
    // declaration order of the members ensures this.
    EventosBaseTest() : ev(&host.NFe.GetGov(), &host.NFe.GetGovUtils(), nullptr) { Configurar(vm60); }
    // Tests call this again to change the version. It overwrites the state and web-service state
    // set earlier but leaves the operating mode alone, so a test that changed the mode has to
    // reset it itself.
    void Configurar(TVersaoManual versao) {
        ev.SetVersaoManual(versao);
        ev.SetUF("SP");
        ev.SetUFWS("SP");
        ev.SeCNPJ("11222333000181");
        ev.SetAmbiente(akHomologacao);
        // Both lists are given at once; the environment set just above decides which is read, here
        // the first.
        ev.SetArquivoServidoresHom(host.Sim.ServersFile());
        ev.SetArquivoServidoresProd(host.Sim.ServersFile(true));
        ev.SetDiretorioLog(host.Dir / "Log/");
        ev.SetDiretorioXmlDestinatario(host.Dir / "XmlDestinatario/");
        // The schema folder follows the version, while the templates further down come from the
        // vm50 folder in both cases.
        const std::string pasta = versao == vm60 ? "vm60" : "vm50a";
        ev.SetDiretorioEsquemas(MakeSchemaFolder(host.Dir.Path(), pasta) + pasta + "/");
        ev.SetDiretorioTemplates(SourceDir() + "templates/vm50/");
    }
    // Two correction letters of the key, as the builders hand them to the signer.
    std::string DuasCartas() {
        // Two events with sequence numbers 1 and 2 for the same key. The words "endereco" and
        // "telefone" differ on purpose: tests use "telefone" to find or recognise the second one.
        return "<eventos>" + InfEventoCCe(kChave, 1, "Correcao do endereco do destinatario") +
               InfEventoCCe(kChave, 2, "Correcao do telefone do destinatario") + "</eventos>";
    }
    std::string Enviar(const std::string& eventos, const std::string& lote = "1") {
        return ev.EnviarEvento(lote, "evento_envio.xml", "ENVIOCCE", eventos, "", "");
    }
    // The simulator's answer to a lot that skips the schema check of the base.
    std::string EventosDoSimulador(const std::string& eventos) {
        // EnviarEvento checks the schema before it posts, so a faulty lot would never leave the
        // client. Posting through the main component's own object, with only the envelope taken
        // from the base, lets the simulator be the one to judge it.
        return host.NFe.GetGov().PostSOAP(host.Sim.Url("SP", TSefazService::Events),
                                          ev.EnveloparSoapEnvio(EnvEvento({eventos}, "9")),
                                          "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento",
                                          "nfeRecepcaoEventoResult",
                                          "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4");
    }
    // The whole history for the event service, including posts that were answered with a scripted
    // failure. Tests compare its size before and after a step to count the attempts.
    std::vector<TSefazRequest> Eventos() const { return host.Sim.Requests(TSefazService::Events); }
    bool ExisteLog(const std::string& nome) const { return FileExists(host.Dir / ("Log/" + nome)); }

    // Must stay declared before ev: members are built in this order and destroyed in reverse, and
    // ev holds pointers into host.
    TNFeHost host;
    TEventosTeste ev;
};

TEST_F(EventosBaseTest, SigningGivesOneVerifiableEventPerInfEvento) {
    const std::string assinados = ev.AssinarEvento(DuasCartas());
    const std::string lote = EnvEvento({assinados});
    // One path per event, numbered from 1, so each signature is verified separately and reports
    // its own result.
    const std::vector<std::string> caminhos{sefaz::SignaturePath("evento", 1), sefaz::SignaturePath("evento", 2)};
    EXPECT_EQ(sefaz::VerifySignatures(lote, caminhos, TestPki().File("ca.pem"), host.Dir.Path()),
              (std::vector<bool>{true, true}));
    // One byte changed in the second event breaks only the second signature.
    std::string alterado = lote;
    // Turns "telefone" into "Telefone". The length is unchanged and the change falls inside the
    // second infEvento, which only the second signature covers.
    alterado.replace(alterado.find("telefone"), 1, "T");
    EXPECT_EQ(sefaz::VerifySignatures(alterado, caminhos, TestPki().File("ca.pem"), host.Dir.Path()),
              (std::vector<bool>{true, false}));
    EXPECT_EQ(U::ObterNumEventos(lote), 2);
    EXPECT_LT(assinados.find("ID110110" + kChave + "01"), assinados.find("ID110110" + kChave + "02"));
    EXPECT_TRUE(ValidaAssinatura(assinados));
    // The signed text is placed inside envEvento, where an XML declaration would not be allowed.
    EXPECT_EQ(assinados.find("<?xml"), std::string::npos);
    EXPECT_EQ(assinados.find('\r'), std::string::npos);
    EXPECT_TRUE(StartsStr("<evento", assinados));
    ExpectRaises({
        {[&] { ev.AssinarEvento(""); }, "EzebEventoCheckParams",
         "Não foi possível Assinar o evento, o arquivo informado está vazio"},
        {[&] { ev.AssinarEvento("<eventos><infEvento>"); }, "EzebEventoCheckParams",
         "Não foi possível Assinar o evento, o arquivo ou seu conteúdo está inválido."},
    });
    EXPECT_EQ(ev.GerarIdEvento(kChave, 1), "ID110110" + kChave + "01");
    // The parts add up to 54: eight characters for "ID110110", 44 for the key and two for the
    // sequence number. A number below ten is padded, as the "01" above shows.
    EXPECT_EQ(ev.GerarIdEvento(kChave, 12).size(), 54u);
    // With two events in the text the Id of the first is returned, preceded by "#" as in a
    // reference within the same document.
    EXPECT_EQ(ev.ObterValorIdEvento(assinados), "#ID110110" + kChave + "01");
    ExpectRaises({{[&] { ev.ObterValorIdEvento("<a/>"); }, "EzebEventosException",
                   "Campo \"Id\" não encontrado para nota fiscal"}});
}

TEST_F(EventosBaseTest, SignatureBlanksAreRemovedUntilNoneAreAdjacent) {
    // Blanks disappear in pairs. The four between "ab" and "cd" vanish completely, while three
    // before "e" lose one pair and leave a single blank. KeyInfo is treated in the same way, and
    // text without a signature comes back unchanged.
    struct TCaso {
        std::string Entrada, Esperado;
    } const casos[] = {
        {"<SignatureValue>ab    cd   e</SignatureValue><KeyInfo>x  y</KeyInfo>",
         "<SignatureValue>abcd e</SignatureValue><KeyInfo>xy</KeyInfo>"},
        {"<SignatureValue></SignatureValue>", "<SignatureValue></SignatureValue>"},
        {"<a>sem assinatura</a>", "<a>sem assinatura</a>"},
    };
    for (const TCaso& c : casos) EXPECT_EQ(ev.RemoveEspacosAssinatura(c.Entrada), c.Esperado) << c.Entrada;
}

TEST_F(EventosBaseTest, ALotReachesTheSimulatorInBothEnvelopeForms) {
    for (TVersaoManual versao : {vm60, vm50a}) {
        SCOPED_TRACE(VersaoManualToStr(versao));
        Configurar(versao);
        // The log files are named after the lot. With one number for both passes, the files of the
        // first would satisfy the log checks of the second.
        const std::string lote = versao == vm60 ? "1" : "2";
        const std::string resposta = Enviar(ev.AssinarEvento(DuasCartas()), lote);
        const TSefazRequest pedido = Eventos().back();
        EXPECT_EQ(pedido.SchemaErrors, "");
        EXPECT_EQ(pedido.Section, "SP");
        // Only the older envelope carries the state code in its header, 35 for SP; the vm60 form
        // sends none.
        EXPECT_EQ(pedido.HeaderCUF, versao == vm60 ? "" : "35");
        EXPECT_EQ(pedido.Action, versao == vm60
                                     ? "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento"
                                     : "http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento/nfeRecepcaoEvento");
        EXPECT_EQ(SchemaCheck(pedido.Answer, "retEnvEvento_v1.00.xsd"), "") << pedido.Answer;
        EXPECT_TRUE(StartsStr("<nfeResultMsg", resposta)) << resposta;
        // One status per event, so both letters of the lot were registered.
        EXPECT_EQ(Count(resposta, "<cStat>135</cStat>"), 2) << resposta;
        EXPECT_TRUE(ExisteLog(lote + "-env-lot.xml"));
        EXPECT_TRUE(ExisteLog(lote + "-rec.xml"));
    }
    // Two versions times two letters. The same letters are counted again in the second pass.
    EXPECT_EQ(host.Sim.RegisteredEvents().size(), 4u);
}

TEST_F(EventosBaseTest, FailedPostsAndChecksBeforeThePost) {
    const std::string eventos = ev.AssinarEvento(DuasCartas());
    // A 404 is repeated once.
    host.Sim.FailNextRequests(404, 1);
    EXPECT_TRUE(ContainsStr(Enviar(eventos, "3"), "<cStat>135</cStat>"));
    EXPECT_EQ(Eventos().size(), 2u);
    // Two failures cover the attempt and its only repeat, so the error reaches the caller and the
    // total rises from two to four.
    host.Sim.FailNextRequests(404, 2);
    TRaised r = RaisedBy([&] { Enviar(eventos, "4"); });
    EXPECT_TRUE(ContainsStr(r.Message, "Not Found (404)")) << r.Message;
    EXPECT_EQ(Eventos().size(), 4u);
    // Any other failure is not repeated; the request log stays and no answer log is written.
    host.Sim.FailNextRequests(500, 1);
    r = RaisedBy([&] { Enviar(eventos, "5"); });
    EXPECT_TRUE(ContainsStr(r.Message, "(500)")) << r.Message;
    // Just one more than before, which shows that the 500 was not tried again.
    EXPECT_EQ(Eventos().size(), 5u);
    EXPECT_TRUE(ExisteLog("5-env-lot.xml"));
    EXPECT_FALSE(ExisteLog("5-rec.xml"));
    // A reply that is not SOAP comes back as it is.
    host.Sim.SetNextRawBody("Servico em manutencao");
    EXPECT_EQ(Enviar(eventos, "6"), "Servico em manutencao");

    // The calls below must fail on the client's side; the count is compared at the end to prove
    // that none of them reached the simulator.
    const size_t antes = Eventos().size();
    // One of the cases points the schema folder at a path that does not exist, so the valid one is
    // kept and put back before the lot number checks. Otherwise those could fail for the wrong
    // reason.
    const std::string esquemas = ev.DiretorioEsquemas();
    ExpectRaises({
        {[&] { Enviar(DuasCartas(), "7"); }, "EzebEventoInvalidSigner", "A nota não possui assinatura"},
        {[&] { ev.EnviarEvento("7", "evento_envio.xml", "SEMCOMANDO", eventos, "", ""); },
         "EzebSchemaValidationException", "Não foi encontrado mapeamento de XSD para o comando SEMCOMANDO "},
        {[&] {
             ev.SetDiretorioEsquemas(host.Dir / "nenhum/");
             Enviar(eventos, "7");
         },
         "EzebSchemaValidationException",
         ("Arquivo " + host.Dir / "nenhum/Mapping.txt" + " utilizado na validação de esquema, não foi encontrado")
             .c_str()},
    });
    ev.SetDiretorioEsquemas(esquemas);
    // Lot numbers: accents, then 1 to 15 digits, before anything is logged.
    ExpectRaises({
        {[&] { Enviar(eventos, "1ã"); }, "EzebEventoCheckParams", "Numero do Lote não pode conter acento: 1ã"},
        {[&] { Enviar(eventos, "12a"); }, "EzebEventoCheckParams", "Numero do Lote deve conter de 1 a 15 dígitos: 12a"},
        {[&] { Enviar(eventos, "1234567890123456"); }, "EzebEventoCheckParams",
         "Numero do Lote deve conter de 1 a 15 dígitos: 1234567890123456"},
    });
    EXPECT_EQ(Eventos().size(), antes);
    // Lot 7 was refused for its signature, its command and its schema folder in turn, and none of
    // these refusals left a request log.
    EXPECT_FALSE(ExisteLog("7-env-lot.xml"));
    EXPECT_FALSE(ExisteLog("12a-env-lot.xml"));
}

TEST_F(EventosBaseTest, EndpointBySectionOfTheMode) {
    // The modes moSVCAN and moSVCRS determine the section by themselves: moSVCRS gives SVCRS for
    // RS and for SP alike. In moNormal and moEPEC the section is the configured state, as MG
    // shows.
    struct TCaso {
        TModoOperacao Modo;
        const char* UFWS;
        const char* Secao;
    } const casos[] = {{moNormal, "SP", "SP"}, {moSVCAN, "SP", "SVCAN"}, {moSVCRS, "RS", "SVCRS"},
                       {moSVCRS, "SP", "SVCRS"}, {moEPEC, "MG", "MG"}};
    for (const TCaso& c : casos) {
        ev.SetModoOperacao(c.Modo);
        ev.SetUFWS(c.UFWS);
        EXPECT_EQ(ev.ObterEnderecoWS("nfeRecepcaoEvento4"), host.Sim.Url(c.Secao, TSefazService::Events)) << c.Secao;
        // Asks only whether the key exists for the current section; no request is sent.
        EXPECT_TRUE(ev.ChecarEnderecoWs("nfeRecepcaoEvento3"));
        EXPECT_FALSE(ev.ChecarEnderecoWs("semServico"));
    }
    // After the national set-up the post goes to AN, and the older envelope carries 91.
    ev.SetModoOperacao(moNormal);
    Configurar(vm50a);
    // Has to follow Configurar, which sets the web-service state back to SP.
    ev.ConfigurarWsNacional();
    Enviar(ev.AssinarEvento(DuasCartas()), "8");
    EXPECT_EQ(Eventos().back().Section, "AN");
    EXPECT_EQ(Eventos().back().HeaderCUF, "91");
    // Without "nfeRecepcaoEvento3" the older versions post to the service's own key.
    host.Sim.OmitServerListKey("nfeRecepcaoEvento3");
    // The list is requested again after the key was dropped, so the file in use no longer has it.
    ev.SetArquivoServidoresHom(host.Sim.ServersFile(true));
    EXPECT_FALSE(ev.ChecarEnderecoWs("nfeRecepcaoEvento3"));
    Enviar(ev.AssinarEvento(DuasCartas()), "9");
    // The post still arrives and passes the schema check, although the lookup of the older key has
    // just failed.
    EXPECT_EQ(Eventos().back().SchemaErrors, "");

    const std::string arquivo = host.Sim.ServersFile(true);
    ExpectRaises({
        {[&] { ev.ObterEnderecoWS("nfeRecepcaoEvento3"); }, "EzebEventosAddressException",
         ("Servidor para nfeRecepcaoEvento3 não definido no arquivo: " + arquivo).c_str()},
        {[&] {
             ev.SetArquivoServidoresHom(host.Dir / "naoha.ini");
             ev.ObterEnderecoWS("nfeRecepcaoEvento4");
         },
         "EzebFileNotFoundException",
         ("O arquivo de servidores informado não existe: " + host.Dir / "naoha.ini").c_str()},
    });
    // A change of environment switches the file at the next lookup.
    WriteFile(host.Dir / "prod.ini", "[AN]\nnfeRecepcaoEvento4=https://127.0.0.1:1/AN/prod.asmx\n");
    // This file has only an [AN] section. That is enough because the national set-up is still in
    // force, and the address is merely looked up, never contacted.
    ev.SetArquivoServidoresProd(host.Dir / "prod.ini");
    ev.SetAmbiente(akProducao);
    EXPECT_EQ(ev.ObterEnderecoWS("nfeRecepcaoEvento4"), "https://127.0.0.1:1/AN/prod.asmx");
    // Confirms that the open list itself was exchanged, not just the path setting.
    EXPECT_EQ(ev.GetServersIni().FileName(), host.Dir / "prod.ini");
}

TEST_F(EventosBaseTest, SizeLimitCountsCharacters) {
    // The limit is in thousands of characters and is inclusive: 500 allows exactly 500000.
    EXPECT_TRUE(ev.ValidarTamanhoArquivoEnvio(std::string(500000, 'a'), 500));
    // In UTF-8 "ç" takes two bytes, so this text has 500001 bytes but 500000 characters. A check
    // by byte length would refuse it.
    EXPECT_TRUE(ev.ValidarTamanhoArquivoEnvio(std::string(499999, 'a') + "ç", 500));
    // One character too many. The size is reported in thousands with a decimal comma, so 500001
    // reads 500,001.
    ExpectRaises({{[&] { ev.ValidarTamanhoArquivoEnvio(std::string(500001, 'a'), 500); },
                   "EzebEventoMaxSizeException", "O Lote do Evento possui 500,001 KB ultrapassando o limite de 500 KB."}});
}

TEST_F(EventosBaseTest, CancellationLogsByKeyAndWrapsItsFailures) {
    // Set before signing and sending, to agree with the type in the Id and in the template values
    // below.
    ev.TpEvento = "110111";
    const std::string id = "ID110111" + kChave + "01";
    // The values fill the template by position, so their order has to follow its placeholders.
    const std::string inf = Format(TzebNFeTemplates::LoadTemplate(vm60, "SP", "evento_cancelar.xml", nullptr),
                                   {id, "35", "2", "<CNPJ>11222333000181</CNPJ>", kChave, "2024-01-15T11:00:00-03:00",
                                    "110111", "1", "135240000000001", "Cancelamento por erro de digitacao"});
    const std::string evento = ev.AssinarEvento("<eventos>" + inf + "</eventos>");
    const std::string resposta = ev.CancelarEvento("1", kChave, evento, "", "");
    EXPECT_EQ(Eventos().back().SchemaErrors, "");
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>135</cStat>")) << resposta;
    // Unlike the correction letters, whose logs carry the lot number, cancellation names its files
    // by the key of the note.
    EXPECT_TRUE(ExisteLog(kChave + "-caneve-env.xml"));
    EXPECT_TRUE(ExisteLog(kChave + "-caneve-ret.xml"));
    host.Sim.FailNextRequests(500, 1);
    const TRaised r = RaisedBy([&] { ev.CancelarEvento("2", kChave, evento, "", ""); });
    // Whatever goes wrong inside leaves as this one class with a fixed prefix. The lot number
    // check shows it too: its usual message appears behind the prefix, and its own class is no
    // longer visible.
    EXPECT_EQ(r.ClassName, "EzebNFeException");
    EXPECT_TRUE(StartsStr("Erro ao cancelar NF-e por evento: ", r.Message)) << r.Message;
    ExpectRaises({{[&] { ev.CancelarEvento("1ã", kChave, evento, "", ""); }, "EzebNFeException",
                   "Erro ao cancelar NF-e por evento: Numero do Lote não pode conter acento: 1ã"}});
}

TEST_F(EventosBaseTest, RecipientDocumentFromTheLogsOfASentLot) {
    // Must come first: this post writes 1-env-lot.xml and 1-rec.xml, from which the recipient's
    // document is put together.
    Enviar(ev.AssinarEvento(DuasCartas()), "1");
    const std::string arquivo = host.Dir / "XmlDestinatario/cce.xml";
    ForceDirectories(host.Dir / "XmlDestinatario/");
    // The Id ending in "02" picks the second letter out of the lot, which is why the text is
    // expected to contain "telefone".
    const std::string doc = ev.GerarXMLEventoDestinatario("ID110110" + kChave + "02", "1-env-lot.xml", "1-rec.xml",
                                                          arquivo, "eventoxml_dest.xml");
    EXPECT_EQ(SchemaCheck(doc, "procCCeNFe_v1.00.xsd"), "") << doc;
    // The event is lifted out of its lot into another document, and its signature must survive the
    // move.
    EXPECT_EQ(sefaz::VerifySignatures(doc, {sefaz::SignaturePath("evento")}, TestPki().File("ca.pem"), host.Dir.Path()),
              std::vector<bool>{true});
    EXPECT_TRUE(ContainsStr(doc, "telefone"));
    // The file gets a closing line break that the returned string lacks.
    EXPECT_EQ(ReadFile(arquivo), doc + "\r\n");
    // The order of the checks is visible here: with both log names empty, the answer log is
    // reported, and the request log only once the other is given. A name that is given but has no
    // file raises a different class.
    ExpectRaises({
        {[&] { ev.GerarXMLEventoDestinatario("x", "", "", arquivo, ""); }, "EzebEventoCheckParams",
         "Log de consulta não informado"},
        {[&] { ev.GerarXMLEventoDestinatario("x", "", "1-rec.xml", arquivo, ""); }, "EzebEventoCheckParams",
         "Log de envio do evento não informado"},
        {[&] { ev.GerarXMLEventoDestinatario("x", "falta-env-lot.xml", "1-rec.xml", arquivo, ""); },
         "EzebEventoRetException", "O log de envio do evento está inválido ou não foi possível encontrá-lo"},
    });
}

TEST_F(EventosBaseTest, NoteQueryOfAnAuthorisedNote) {
    // Read from the inside out: the note is built, signed and sent, its receipt number is taken
    // from the reply, and the receipt is queried. The simulator then knows note 90 as authorised.
    host.NFe.ConsultarRecibo(ObterNumRecibo(host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(1, 90)), false)));
    const std::string chave = NFeKey(90);
    const std::string resposta = ev.ConsultarNFe(chave);
    const TSefazRequest pedido = host.Sim.Requests(TSefazService::ProtocolQuery).back();
    EXPECT_EQ(pedido.SchemaErrors, "");
    EXPECT_EQ(pedido.Answer.empty(), false);
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>100</cStat>")) << resposta;
    EXPECT_TRUE(ExisteLog(chave + "-ped-sit.xml"));
    // The answer log holds exactly the text returned to the caller.
    EXPECT_EQ(ReadFile(host.Dir / ("Log/" + chave + "-sit.xml")), resposta);
    // Both bad keys, the accented one and the one made only of blanks, must be refused before a
    // request is made.
    const size_t antes = host.Sim.Requests().size();
    ExpectRaises({
        {[&] { ev.ConsultarNFe("3524ção"); }, "EzebEventoCheckParams", "ID da Nota não pode conter acentos: 3524ção"},
        {[&] { ev.ConsultarNFe("  "); }, "EzebEventoCheckParams", "Favor Informar Chave da NFe."},
    });
    EXPECT_EQ(host.Sim.Requests().size(), antes);
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

TEST_F(EventosBaseTest, TheSimulatorRegistersAndScriptsAsTheAuthority) {
    // The extension request is checked on its detEvento, as its schema declares only that.
    ev.TpEvento = "111500";
    // Builds and signs a request around the given items. The Id uses sequence 01 each time, so the
    // two requests below differ only in their content.
    auto pedido = [&](const std::string& itens) {
        const std::string inf =
            Format(TzebNFeTemplates::LoadTemplate(vm60, "SP", "evento_pedidoprorrogacao.xml", nullptr),
                   {"ID111500" + kChave + "01", "35", "2", "<CNPJ>11222333000181</CNPJ>", kChave,
                    "2024-01-15T11:00:00-03:00", "111500", "1", "135240000000001", itens});
        return ev.AssinarEvento("<eventos>" + inf + "</eventos>");
    };
    EXPECT_TRUE(ContainsStr(ev.EnviarEvento("1", "evento_envio.xml", "ENVIAPEDIDOPRORROGACAO",
                                            pedido("<itemPedido numItem=\"1\"><qtdeItem>5</qtdeItem></itemPedido>"), "",
                                            ""),
                            "<cStat>135</cStat>"));
    // The item lacks qtdeItem. It is sent past the client's own schema check so that the 215 comes
    // from the simulator.
    const std::string sem = pedido("<itemPedido numItem=\"1\"></itemPedido>");
    EXPECT_TRUE(ContainsStr(EventosDoSimulador(sem), "<cStat>215</cStat>"));

    // Scripted statuses: 155 is registered with a protocol, 573 is a refusal.
    const std::string cartas = ev.AssinarEvento(DuasCartas());
    const size_t registrados = host.Sim.RegisteredEvents().size();
    // The two scripted statuses queue up and are used one per event, so a single lot with two
    // letters consumes both.
    host.Sim.RejectNextNote("155", "Cancelamento homologado fora de prazo");
    host.Sim.RejectNextNote("573", "Rejeicao: Duplicidade de evento");
    const std::string resposta = Enviar(cartas, "2");
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>155</cStat>")) << resposta;
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>573</cStat>")) << resposta;
    // One protocol for two answers: the accepted event has it and the refused one does not. The
    // registry likewise grows by one and not by two.
    EXPECT_EQ(Count(resposta, "<nProt>"), 1) << resposta;
    EXPECT_EQ(host.Sim.RegisteredEvents().size(), registrados + 1);

    // The order of the answers and their key, as a test asks.
    host.Sim.ReverseNextEventAnswer();
    // The second letter is answered first, so a client cannot rely on position and has to match
    // answers by sequence number.
    const std::string invertida = Enviar(cartas, "3");
    EXPECT_LT(invertida.find("<nSeqEvento>2</nSeqEvento>"), invertida.find("<nSeqEvento>1</nSeqEvento>"));
    host.Sim.SetNextEventAnswerKey(NFeKey(5));
    // Both answers of the lot carry the foreign key, although the events sent were for kChave.
    EXPECT_EQ(Count(Enviar(cartas, "4"), "<chNFe>" + NFeKey(5) + "</chNFe>"), 2);
    // Runs over all event posts of this test, so the refused, reversed and re-keyed answers must
    // fit the schema as well.
    for (const TSefazRequest& r : Eventos()) EXPECT_EQ(SchemaCheck(r.Answer, "retEnvEvento_v1.00.xsd"), "") << r.Answer;
}

}  // namespace
}  // namespace zeb::test
