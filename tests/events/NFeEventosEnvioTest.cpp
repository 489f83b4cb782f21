// The event senders through the main component, as a host uses them, against the
// tax-authority simulator over TLS: what is posted, the logs, the answers and the
// recipient files each answer leaves.
#include <gtest/gtest.h>

#include "core/zebNFeTemplates.h"
#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "tests/e2e/NFeHost.h"
#include "tests/events/EventosTestSupport.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

const std::string kTexto = "Endereco correto: Rua A, 10";

// A host whose note the simulator authorised, with the logs it receives.
class NFeEventosEnvioTest : public ::testing::Test {
protected:
    // The log handler is in place while the note is authorised, so the names gathered by then are
    // cleared at the end. A test sees only the logs of its own calls.
    NFeEventosEnvioTest() {
        host.NFe.OnLogContent = [this](const std::string& nome, const std::string&, const std::string&,
                                       const std::string&) { Logs.push_back(nome); };
        const std::string resposta = host.NFe.ConsultarRecibo(
            ObterNumRecibo(host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(1, 70)), false)));
        // The batch holds a single note, so the protocol number in the answer is that of kChave.
        // The cancellation and the extension request have to quote it.
        Protocolo = TzebEventosXMLUtils::GetValueTag("nProt", resposta);
        Logs.clear();
    }
    std::vector<TSefazRequest> Eventos() const { return host.Sim.Requests(TSefazService::Events); }
    std::string Arquivo(const std::string& sufixo) const { return host.Dir / ("XmlDestinatario/" + kChave + sufixo); }
    // The comparison with a list of one true asks for exactly one result and for it to be valid. A
    // document without a signature fails just as one with a broken signature does.
    bool Confere(const std::string& doc) {
        return sefaz::VerifySignatures(doc, {sefaz::SignaturePath("evento")}, TestPki().File("ca.pem"),
                                       host.Dir.Path()) == std::vector<bool>{true};
    }

    TNFeHost host;
    const std::string kChave = NFeKey(70);
    std::string Protocolo;
    std::vector<std::string> Logs;
};

TEST_F(NFeEventosEnvioTest, CorrectionLetterAndCancellationLeaveTheirRecipientFiles) {
    // "7" is the lot number and 1 the sequence number of the event.
    const std::string cce = host.NFe.EnviarCCe(kChave, kTexto, "", "35", "7", 1, "");
    EXPECT_EQ(Eventos().back().SchemaErrors, "");
    EXPECT_TRUE(ContainsStr(cce, "<cStat>135</cStat>")) << cce;
    // The letter's answer is returned from its result element on, without the SOAP envelope around
    // it.
    EXPECT_TRUE(StartsStr("<nfeResultMsg", cce));
    const std::string doc = ReadFile(Arquivo("-cce.xml"));
    EXPECT_EQ(SchemaCheck(doc, "procCCeNFe_v1.00.xsd"), "") << doc;
    EXPECT_TRUE(Confere(doc));
    EXPECT_EQ(Logs, (std::vector<std::string>{"env-lot", "rec"}));

    int anunciados = 0;
    // The handler holds a reference to the local counter, so it may only fire while this test body
    // runs.
    host.NFe.OnXmlCanDestinatario = [&](const std::string& f) {
        ++anunciados;
        EXPECT_EQ(f, Arquivo("-caneve.xml"));
    };
    // Despite its name, this call sets the status of the next answer, whatever that status is. 155
    // is one that the cancellation accepts: the recipient file is written and announced below.
    host.Sim.RejectNextNote("155", "Cancelamento homologado fora de prazo");
    const std::string canc = host.NFe.CancelarNFeEvento(kChave, Protocolo, "Erro de digitacao na nota", "", 1, "", "");
    EXPECT_EQ(Eventos().back().SchemaErrors, "");
    EXPECT_TRUE(ContainsStr(Eventos().back().Body, "<idLote>1</idLote>"));
    EXPECT_TRUE(ContainsStr(canc, "<cStat>155</cStat>")) << canc;
    const std::string caneve = ReadFile(Arquivo("-caneve.xml"));
    EXPECT_EQ(SchemaCheck(caneve, "procEventoCancNFe_v1.00.xsd"), "") << caneve;
    EXPECT_TRUE(Confere(caneve));
    EXPECT_EQ(anunciados, 1);
    // The cancellation's logs are named after the note's key and not after the lot.
    EXPECT_TRUE(FileExists(host.Dir / ("Log/" + kChave + "-caneve-env.xml")));
    EXPECT_TRUE(FileExists(host.Dir / ("Log/" + kChave + "-caneve-ret.xml")));
}

TEST_F(NFeEventosEnvioTest, AnswersThatLeaveNoFile) {
    // Only 135 counts for the lot senders.
    host.Sim.RejectNextNote("136", "Evento registrado, mas nao vinculado a NF-e");
    // The answer is returned to the caller although it leaves no file. The following calls move on
    // to a new lot number and sequence number each time, so that none repeats an event.
    EXPECT_TRUE(ContainsStr(host.NFe.EnviarCCe(kChave, kTexto, "", "35", "2", 1, ""), "<cStat>136</cStat>"));
    EXPECT_FALSE(FileExists(Arquivo("-cce.xml")));
    // Without the answer log on disk.
    host.NFe.SetSalvarLogsEmDisco(false);
    // The status is 135, which would leave a file otherwise. The only thing changed is the logging
    // to disk, so writing the recipient file depends on it.
    EXPECT_TRUE(ContainsStr(host.NFe.EnviarCCe(kChave, kTexto, "", "35", "3", 2, ""), "<cStat>135</cStat>"));
    EXPECT_FALSE(FileExists(Arquivo("-cce.xml")));
    // Switched on again, or the steps below would leave no file for this reason and not for the
    // one they test.
    host.NFe.SetSalvarLogsEmDisco(true);
    // An answer whose key would lead out of the folder names no file.
    host.Sim.SetNextEventAnswerKey("../../../../../../../../../../../../../../x");
    EXPECT_TRUE(ContainsStr(host.NFe.EnviarCCe(kChave, kTexto, "", "35", "4", 3, ""), "<cStat>135</cStat>"));
    // The one file left is the note's own, written when the fixture had it authorised. The full
    // listing also shows that the hostile key did not lead to a file under another name in this
    // folder.
    EXPECT_EQ(host.Files("XmlDestinatario/"), std::vector<std::string>{kChave + "-nfe.xml"});
    EXPECT_FALSE(FileExists(host.Dir / "x-cce.xml"));
    // An accepted answer whose file cannot be written is still returned; the failure is logged once.
    int erros = 0;
    // The folder for error logs must exist before the failure, as its log file is read at the end.
    ForceDirectories(host.NFe.DiretorioLogErro());
    // The error handler is not part of the host but shared by the program. The one set here refers
    // to a local counter, so the former handler is put back right after the call.
    const TOnErrorEvent anterior = OnError();
    SetOnError([&](EzebException&) { ++erros; });
    // A plain file in the place of a folder makes the recipient folder impossible to create.
    WriteFile(host.Dir / "arquivo", "");
    host.NFe.SetDiretorioXmlDestinatario(host.Dir / "arquivo/dest/");
    const std::string resposta = host.NFe.EnviarCCe(kChave, kTexto, "", "35", "5", 4, "");
    SetOnError(anterior);
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>135</cStat>")) << resposta;
    EXPECT_EQ(erros, 1);
    EXPECT_TRUE(ContainsStr(ReadFile(host.NFe.DiretorioLogErro() + "nfeeventos_exception.log"),
                            "EzebEventoXmlDestinatario"));
}

TEST_F(NFeEventosEnvioTest, ManifestationGoesToTheNationalEnvironment) {
    int anunciados = 0;
    // The handler is set directly on the events component, so that component is configured first.
    host.NFe.AtualizaDadosNFeEventos();
    host.NFe.GetNFeEventos().SetOnXmlManDestinatario([&](const std::string&) { ++anunciados; });
    // For the manifestation 136 is an accepted answer that leaves a file and is announced, whereas
    // the correction letter leaves none for the same status.
    host.Sim.RejectNextNote("136", "Evento registrado, mas nao vinculado a NF-e");
    const std::string resposta =
        host.NFe.EnviarManifestacaoDestinatario(2, kChave, "11222333000181", "", "", 5, "", "35");
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>136</cStat>")) << resposta;
    // The call passes state 35, yet the request is sent to the national section.
    EXPECT_EQ(Eventos().back().Section, "AN");
    EXPECT_EQ(Eventos().back().SchemaErrors, "");
    EXPECT_TRUE(ContainsStr(Eventos().back().Body, "<idLote>1</idLote>"));
    const std::string doc = ReadFile(Arquivo("-ci-mde.xml"));
    EXPECT_EQ(SchemaCheck(doc, "procConfRecebtoNFe_v1.00.xsd"), "") << doc;
    EXPECT_TRUE(Confere(doc));
    EXPECT_EQ(anunciados, 1);
    EXPECT_EQ(Logs, (std::vector<std::string>{"mandest-env", "mandest-ret"}));
    // Counts the requests of all services, so that a refused call cannot have reached any of them.
    const size_t antes = host.Sim.Requests().size();
    // The justification has 17 characters with its blanks but 13 without them: it is the trimmed
    // text that must reach 15. The first two refusals come out as they are, while the wrong check
    // digit of the CNPJ, 180 for 181, is wrapped in the guard's text.
    ExpectRaises({
        {[&] { host.NFe.EnviarManifestacaoDestinatario(5, kChave, "11222333000181", "", "", 1, "", ""); },
         "EzebNFeEventosTipoEventoException", "Tipo do evento inválido.Apenas 1,2,3 e 4 são aceitos"},
        {[&] { host.NFe.EnviarManifestacaoDestinatario(4, kChave, "11222333000181", "  Catorze letra  ", "", 1, "", ""); },
         "EzebNFeEventosJustificativaInvalidException", "Justificativa deve possuir no mínimo 15 caracteres."},
        {[&] { host.NFe.EnviarManifestacaoDestinatario(1, kChave, "11222333000180", "", "", 1, "", ""); },
         "EzebNFeEventosException",
         "Um problema foi encontrado durante o Envio de Manifestação do Destinatário: \"CNPJ é inválido.\""},
    });
    EXPECT_EQ(host.Sim.Requests().size(), antes);
}

TEST_F(NFeEventosEnvioTest, ExtensionRequestAndItsCancellation) {
    // The items are collected in the component first and go out with the next extension request.
    host.NFe.AdicionarItens("1", "5");
    host.NFe.AdicionarItens("2", "7");
    // A failure keeps the items; an answer clears them.
    host.Sim.FailNextRequests(500, 1);
    // The simulator fails exactly one request with status 500, so this attempt is lost and the
    // next one gets through.
    const TRaised falha =
        RaisedBy([&] { host.NFe.EnviarPedidoProrrogacao("1", kChave, Protocolo, "", "35", tEPP1, 1, ""); });
    EXPECT_TRUE(StartsStr("Erro ao enviar o Pedido de Prorrogação: ", falha.Message)) << falha.Message;
    // Configuring the events component again must not drop the pending items; the count below is
    // read after it.
    host.NFe.AtualizaDadosNFeEventos();
    EXPECT_EQ(host.NFe.GetNFeEventos().ItensQuantidade().itens().Count(), 2);
    // The items are not added again: the two that survived the failure are sent now, and the
    // answer empties the list.
    const std::string resposta = host.NFe.EnviarPedidoProrrogacao("2", kChave, Protocolo, "", "35", tEPP1, 1, "");
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>135</cStat>")) << resposta;
    EXPECT_EQ(Eventos().back().SchemaErrors, "");
    EXPECT_EQ(Count(Eventos().back().Body, "<itemPedido numItem="), 2);
    EXPECT_EQ(host.NFe.GetNFeEventos().ItensQuantidade().itens().Count(), 0);
    // An extension request leaves no recipient file even when accepted with 135; only the note's
    // own is there.
    EXPECT_EQ(host.Files("XmlDestinatario/"), std::vector<std::string>{kChave + "-nfe.xml"});
    EXPECT_TRUE(FileExists(host.Dir / "Log/2-eppenv-lot.xml"));

    const std::string cancelamento =
        host.NFe.CancelarPedidoProrrogacao("3", kChave, Protocolo, "", tECPP1, 1, "");
    // Here the whole reply is returned, from its declaration or envelope on, unlike the answer of
    // the correction letter.
    EXPECT_TRUE(StartsStr("<?xml", cancelamento) || StartsStr("<soap", cancelamento)) << cancelamento;
    EXPECT_TRUE(ContainsStr(cancelamento, "<cStat>135</cStat>")) << cancelamento;
    const size_t antes = host.Sim.Requests().size();
    TzebNFeEventos& ev = host.NFe.GetNFeEventos();
    // The lot number is checked before the event, so a bare "<evento/>" is enough. "1ã" would fail
    // the check for digits too; its own message shows that the check for accents comes first.
    ExpectRaises({
        {[&] { ev.CancelarPedidoProrrogacao("12a", "<evento/>"); }, "EzebEventoCheckParams",
         "Numero do Lote deve conter de 1 a 15 dígitos: 12a"},
        {[&] { ev.CancelarPedidoProrrogacao("1ã", "<evento/>"); }, "EzebEventoCheckParams",
         "Numero do Lote não pode conter acento: 1ã"},
        {[&] { ev.EnviarEventoFisco("1", kChave, "", "", nullptr, nullptr, nullptr, nullptr, nullptr, "", "", "", "", "",
                                    "35", "411500", 1, ""); },
         "EzebEventosException", "O evento de resposta do Fisco ao Pedido de Prorrogação não é suportado."},
    });
    EXPECT_EQ(host.Sim.Requests().size(), antes);
}

TEST_F(NFeEventosEnvioTest, LotChecksBeforeAnythingIsLogged) {
    host.NFe.AtualizaDadosNFeEventos();
    TzebNFeEventos& ev = host.NFe.GetNFeEventos();
    // One signed letter serves all the cases below. Building and signing it sends nothing.
    const std::string assinado = ev.AssinarCCe(ev.MontarXmlCCe(kChave, kTexto, "", "35", 1, ""));
    // Failures of the lot checks are wrapped by the main component with its own prefix, but the
    // empty protocol keeps its own class and text. For the size, blanks are added after the signed
    // letter, which leaves the signed content untouched: 600000 characters are reported as 600 KB,
    // so a KB counts 1000 here and the limit of 500 KB is 500000.
    ExpectRaises({
        {[&] { host.NFe.EnviarCCe("1ã", assinado); }, "EzebNFeException",
         "Erro ao enviar CCe: Numero do Lote não pode conter acentos: 1ã"},
        {[&] { host.NFe.EnviarCCe("12a", assinado); }, "EzebNFeException",
         "Erro ao enviar CCe: Numero do Lote deve conter de 1 a 15 dígitos: 12a"},
        {[&] { host.NFe.CancelarNFeEvento(kChave, Protocolo, "Erro de digitacao", "", 1, "", "1ã"); }, "EzebNFeException",
         "Erro ao cancelar NF-e por evento: Numero do Lote não pode conter acento: 1ã"},
        {[&] { host.NFe.CancelarNFeEvento(kChave, "", "Erro de digitacao", "", 1, "", "1"); },
         "EzebNFeEventosNumeroProtException", "Código do Protocolo não pode ser vazio."},
        {[&] { ev.EnviarCCe("1", assinado + std::string(600000 - assinado.size(), ' ')); }, "EzebEventoMaxSizeException",
         "O Lote do Evento possui 600 KB ultrapassando o limite de 500 KB."},
    });
    EXPECT_TRUE(Logs.empty());
    EXPECT_TRUE(Eventos().empty());
    // A signed letter of exactly 500 000 characters passes.
    EXPECT_TRUE(ContainsStr(ev.EnviarCCe("9", assinado + std::string(500000 - assinado.size(), ' ')),
                            "<cStat>135</cStat>"));
    // Without server lists the guard of the web-service requests speaks first.
    host.NFe.SetArquivoServidoresHom("");
    ExpectRaises({{[&] { host.NFe.EnviarCCe("1", assinado); }, "EzebNFeException",
                   "Erro ao enviar CCe: Arquivo de servidores de homologação não informado"}});
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

// The rows whose builders come later, on the events component, with events filled from the
// built-in templates and signed by the base.
TEST_F(NFeEventosEnvioTest, AuthorBlockRowsAndEPECOnTheEventsComponent) {
    host.NFe.AtualizaDadosNFeEventos();
    TzebNFeEventos& ev = host.NFe.GetNFeEventos();
    // The rows below are expected in section "AN", so the national services are chosen before
    // anything is sent.
    ev.ConfigurarWsNacional();
    auto modelo = [](const char* nome) { return TzebNFeTemplates::LoadTemplate(vm60, "AN", nome, nullptr); };
    // The eight values that the three rows have in common, in the order in which the templates ask
    // for them. The identifier joins "ID", the six digits of the type, the 44 of the key and the
    // sequence number in two digits; its "01" has to agree with the "1" at the end.
    auto comum = [&](const std::string& tp) -> std::vector<std::string> {
        return {"ID" + tp + kChave + "01", "91", "2", Tag("CNPJ", "11222333000181"), kChave,
                "2024-01-15T11:00:00-03:00", tp, "1"};
    };
    // Each value takes the place of the first "%s" still left, so order alone decides where it
    // lands. One value too many makes replace throw, as find no longer finds a place; one too few
    // leaves a "%s" in the text.
    auto preencher = [](std::string t, const std::vector<std::string>& valores) {
        for (const std::string& v : valores) t.replace(t.find("%s"), 2, v);
        return t;
    };
    // One row of the table: the event type, its filled content, the sender to call, and then the
    // parts of the log name, the recipient file's suffix and the schema that file must satisfy.
    struct TLinha {
        const char* Codigo;
        std::string Inf;
        std::function<std::string(const std::string&, const std::string&)> Enviar;
        const char *Log, *Arquivo, *Esquema;
    };
    std::vector<std::string> entrega = comum("110130");
    for (const char* v : {"35", "1", "APP-1.0", "2024-01-15T10:00:00-03:00", "12345678909", "Fulano de Tal", "", "",
                          "EfatjsUqKYSrqv18O1FlA3hcIHI=", "2024-01-15T11:00:00-03:00"})
        entrega.push_back(v);
    std::vector<std::string> cancEntrega = comum("110131");
    for (const char* v : {"35", "1", "APP-1.0", "135240000000099"}) cancEntrega.push_back(v);
    std::vector<std::string> ator = comum("110150");
    // Tag yields a std::string, so the plain texts are converted as well: a braced list in a loop
    // needs a single type.
    for (const std::string& v : {std::string("35"), std::string("1"), std::string("APP-1.0"),
                                 Tag("CNPJ", "99888777000142"), std::string("0"), std::string()})
        ator.push_back(v);
    const TLinha linhas[] = {
        {"110130", preencher(modelo("evento_enviocomprovanteentrega.xml"), entrega),
         [&](const std::string& l, const std::string& x) { return ev.EnviarComprovanteEntrega(l, x); }, "cent",
         "-cent.xml", "procEventoEntregaNFe_v1.00.xsd"},
        {"110131", preencher(modelo("evento_cancelacomprovanteentrega.xml"), cancEntrega),
         [&](const std::string& l, const std::string& x) { return ev.CancelarComprovanteEntrega(l, x); }, "canccent",
         "-canccent.xml", "procEventoCancEntregaNFe_v1.00.xsd"},
        {"110150", preencher(modelo("evento_envioatorinteressado.xml"), ator),
         [&](const std::string& l, const std::string& x) { return ev.EnviarAtorInteressado(l, x); }, "atorint",
         "-atorint.xml", "procEventoAtorInteressado_v1.00.xsd"},
    };
    // Raised before each send, so the first row uses lot 21 for its accepted event and 22 for the
    // refused one, the next 23 and 24, and the last 25 and 26.
    int lote = 20;
    for (const TLinha& l : linhas) {
        SCOPED_TRACE(l.Codigo);
        // The component is shared by the rows and would still hold the type of the row before, so
        // this precedes the signing.
        ev.SetTpEvento(l.Codigo);
        // The row's content is wrapped in an outer element before it is signed. The EPEC text
        // further down is passed without one.
        const std::string assinado = ev.AssinarEvento("<e>" + l.Inf + "</e>");
        const std::string numero = std::to_string(++lote);
        const std::string resposta = l.Enviar(numero, assinado);
        EXPECT_EQ(Eventos().back().Section, "AN");
        EXPECT_EQ(Eventos().back().SchemaErrors, "");
        EXPECT_TRUE(ContainsStr(resposta, "<cStat>135</cStat>")) << resposta;
        EXPECT_TRUE(FileExists(host.Dir / ("Log/" + numero + "-" + l.Log + "-env.xml")));
        EXPECT_TRUE(FileExists(host.Dir / ("Log/" + numero + "-" + l.Log + "-ret.xml")));
        const std::string doc = ReadFile(Arquivo(l.Arquivo));
        EXPECT_EQ(SchemaCheck(doc, l.Esquema), "") << doc;
        EXPECT_TRUE(Confere(doc));
        // Another status writes no file.
        DeleteFile(Arquivo(l.Arquivo));
        // The same signed event is sent again under a new lot. The file of the accepted answer was
        // deleted just before, so its absence afterwards proves that the refusal wrote nothing.
        host.Sim.RejectNextNote("573", "Rejeicao: Duplicidade de evento");
        l.Enviar(std::to_string(++lote), assinado);
        EXPECT_FALSE(FileExists(Arquivo(l.Arquivo)));
    }

    // EPEC: the signed lot as it stands; 136 is its accepted answer.
    std::vector<std::string> epec = {"ID110140" + kChave + "01", "2", Tag("CNPJ", "11222333000181"), kChave,
                                     "2024-01-15T11:00:00-03:00", "35", "2024-01-15T10:00:00-03:00", "1",
                                     "111111111111", "SP", Tag("CNPJ", "99888777000142"), "", "100.00", "18.00",
                                     "0.00"};
    ev.SetTpEvento("110140");
    const std::string eventoEpec = ev.AssinarEvento(preencher(modelo("evento_epec.xml"), epec));
    // EnviarEPEC takes no lot number of its own. The 30 is given here inside the lot, and the log
    // checked below is named after it.
    const std::string loteEpec = EnvEvento({eventoEpec}, "30");
    // The component's own schema check is off from here on. The simulator still checks what it
    // receives and must find no errors.
    ev.SetValidarEsquemaAntesEnvio(false);
    // 135 is scripted for one answer only. It leaves no EPEC file, the reverse of the correction
    // letter; the second send gets the simulator's usual 136 and leaves one.
    host.Sim.RejectNextNote("135", "Evento registrado e vinculado a NF-e");
    const std::string sem = ev.EnviarEPEC(loteEpec);
    EXPECT_EQ(Eventos().back().SchemaErrors, "");
    EXPECT_TRUE(ContainsStr(sem, "Envelope")) << sem;  // the whole reply
    EXPECT_FALSE(FileExists(Arquivo("-epec.xml")));
    const std::string com = ev.EnviarEPEC(loteEpec);
    EXPECT_TRUE(ContainsStr(com, "<cStat>136</cStat>")) << com;
    const std::string doc = ReadFile(Arquivo("-epec.xml"));
    EXPECT_EQ(SchemaCheck(doc, "procEPEC_v1.00.xsd"), "") << doc;
    EXPECT_TRUE(Confere(doc));
    EXPECT_TRUE(FileExists(host.Dir / "Log/30-epec-env.xml"));
    // The event is filled in but not signed. It is refused although the schema check is off, so
    // the check for a signature does not depend on that setting.
    ExpectRaises({{[&] { ev.EnviarEPEC(EnvEvento({preencher(modelo("evento_epec.xml"), epec)}, "31")); },
                   "EzebEventoInvalidSigner", "A nota não possui assinatura"}});
}

}  // namespace
}  // namespace zeb::test
