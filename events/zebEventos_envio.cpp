// Sending of the event lots, the SOAP post, the recipient document and the note query.
#include <chrono>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "events/zebEventos.h"
#include "events/zebEventosXML.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const std::string kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";

// The telemetry name of an event code.
std::string NomeOperacao(const std::string& aTpEvento) {
    // Pairs of event code and name. Several codes share a name, so the telemetry groups them:
    // 210200, 210210 and 210220 are counted together.
    static const char* const kNomes[][2] = {
        {"210200", "ManifestacaoDestinatario"}, {"210210", "ManifestacaoDestinatario"},
        {"210220", "ManifestacaoDestinatario"}, {"110111", "CancelarNFeEvento"},
        {"111500", "EnvioPedidoProrrogacao"},   {"111501", "EnvioPedidoProrrogacao"},
        {"111502", "CancelarPedidoProrrogacao"}, {"111503", "CancelarPedidoProrrogacao"}};
    for (const auto& n : kNomes)
        if (aTpEvento == n[0]) return n[1];
    // A code outside the table, such as 110110, gives an empty name. That affects telemetry only;
    // the lot is sent all the same.
    return "";
}

// Steady clock, for differences only: setting the system clock does not disturb them.
long long Milissegundos() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Adds the current log folder, so the callers in this class need not pass it.
void TzebEventos::Log(const std::string& aConteudo, const std::string& aSufixo, const std::string& aId,
                      const std::string& aArquivo) {
    Utils().Log(aConteudo, aSufixo, aId, aArquivo, DiretorioLog());
}

// The common path of EnviarEvento and CancelarEvento. aNumLote goes into the lot, while aIdLog
// only names the logs; the two differ for a cancellation. The answer is returned whatever its
// status, so the caller has to read cStat to learn whether the event was accepted.
std::string TzebEventos::Enviar(const std::string& aNumLote, const std::string& aIdLog,
                                const std::string& aTemplateLote, const std::string& aComando,
                                const std::string& aEventos, const std::string& aSufixoEnvio,
                                const std::string& aSufixoRetorno, const std::string& aOperacao) {
    // The lot number is the request's idLote and names its logs: checked before anything else.
    ChecarNumeroLote(aNumLote, "Numero do Lote não pode conter acento: %s");
    // The lot number fills the first placeholder and the events the second. The XML declaration is
    // removed because the lot is later put inside an envelope, and a declaration is allowed only
    // at the very start of a document.
    const std::string lote =
        TzebEventosXMLUtils::RemoveHeaderXml(Format(LoadTemplate(aTemplateLote), {aNumLote, aEventos}));
    // Works on the final text, before it is escaped. If it raises, the lot is neither logged nor
    // sent.
    ValidarLoteParaEnvio(lote, aComando);
    // Written before the post, so the signed events are on record even when no answer arrives. The
    // recipient document is later built from such a send log.
    Log(lote, aSufixoEnvio, aIdLog, Utils().GetLogFileName(aSufixoEnvio, aIdLog));
    const long long inicio = Milissegundos();
    // Only the posted copy is escaped; the log above keeps readable XML. The SOAP wrapping is
    // taken off here, so the log and the caller both get the inner answer.
    const std::string resposta = TzebEventosXMLUtils::Eventos_DesenveloparSOAP(EnviarPorSoap(Utils().Escape(lote)));
    SendTelemetryTiming(aOperacao, std::to_string(Milissegundos() - inicio), "SEFAZ");
    // The lot has a cStat of its own ahead of those of the events, and GetValueTag takes the first
    // it finds. Cutting out infEvento first keeps the lot status from being reported as the
    // event's. With several events, the first one is reported.
    const std::string ret = TzebEventosXMLUtils::GetValueTag("infEvento", resposta);
    SendTelemetryCommunicationResult(aOperacao, TzebEventosXMLUtils::GetValueTag("cStat", ret),
                                     TzebEventosXMLUtils::GetValueTag("xMotivo", ret));
    Log(resposta, aSufixoRetorno, aIdLog, "");
    return resposta;
}

std::string TzebEventos::EnviarEvento(const std::string& aNumLote, const std::string& aTemplateLote,
                                      const std::string& aComando, const std::string& aEventos,
                                      const std::string& aSufixoEnvio, const std::string& aSufixoRetorno) {
    // The lot number serves as the log id too. Empty suffixes fall back to "env-lot" and "rec".
    return Enviar(aNumLote, aNumLote, aTemplateLote, aComando, aEventos,
                  aSufixoEnvio.empty() ? "env-lot" : aSufixoEnvio, aSufixoRetorno.empty() ? "rec" : aSufixoRetorno,
                  NomeOperacao(ObterTpEvento()));
}

// Same path as EnviarEvento, but the logs are filed under the note's key instead of the lot
// number, and failures are gathered into one exception type.
std::string TzebEventos::CancelarEvento(const std::string& aNumLote, const std::string& aChaveNFe,
                                        const std::string& aEvento, const std::string& aSufixoEnvio,
                                        const std::string& aSufixoRetorno) {
    std::string motivo;
    try {
        return Enviar(aNumLote, aChaveNFe, "evento_enviocancelar.xml", "ENVIOCANCEVENTO", aEvento,
                      aSufixoEnvio.empty() ? "caneve-env" : aSufixoEnvio,
                      aSufixoRetorno.empty() ? "caneve-ret" : aSufixoRetorno, "CancelarNFeEvento");
    } catch (const Exception& e) {
        // The message is only kept here and raised once below. Callers therefore cannot tell a
        // validation error from a failed post by type, only by the text behind the prefix.
        // Anything thrown that matches neither handler passes through unchanged.
        motivo = e.Message();
    } catch (const std::exception& e) {
        motivo = e.what();
    }
    throw EzebNFeException("Erro ao cancelar NF-e por evento: " + motivo, DiretorioLogErro());
}

// ---- posting -----------------------------------------------------------------------------

std::string TzebEventos::EnveloparSoapEnvio(const std::string& aXml) {
    const std::string envelope = LoadTemplate("envio.soap");
    // Below vm60 the state code comes first and the lot second, as the template's placeholders
    // expect. Unlike EnvelopeNacional, the choice depends on the version alone.
    return VersaoManual() == vm60 ? Format(envelope, {aXml}) : Format(envelope, {CodigoUF(), aXml});
}

std::string TzebEventos::EnviarPorSoap(const std::string& aXml) { return EnviarPorSoap(aXml, "nfeRecepcaoEvento"); }

// aXml goes into the envelope as it is, so the caller escapes it first, as Enviar does. aServico
// matters only below vm60, and only when no nfeRecepcaoEvento3 address is found.
std::string TzebEventos::EnviarPorSoap(const std::string& aXml, const std::string& aServico) {
    const std::string envelope = EnveloparSoapEnvio(aXml);
    const bool vm60Atual = VersaoManual() == vm60;
    const std::string servico = vm60Atual ? "NFeRecepcaoEvento4" : "RecepcaoEvento";
    // A state may set its own namespace in the servers file; an empty entry means the standard
    // one. The override reaches only the namespace argument: the action below stays built from the
    // standard prefix.
    const std::string ns =
        GetServersIni().ReadString(UFWS(), "TargetNamespaceCCe", "").empty()
            ? kWsdl + servico
            : GetServersIni().ReadString(UFWS(), "TargetNamespaceCCe", "");
    // Called from within postar, so a repeated post looks the address up again rather than reusing
    // the first result.
    auto endereco = [&] {
        if (vm60Atual) return ObterEnderecoWS("nfeRecepcaoEvento4");
        return ChecarEnderecoWs("nfeRecepcaoEvento3") ? ObterEnderecoWS("nfeRecepcaoEvento3")
                                                      : ObterEnderecoWS(aServico);
    };
    auto postar = [&] {
        return Gov().PostSOAP(endereco(), envelope, kWsdl + servico + "/nfeRecepcaoEvento", "nfeRecepcaoEventoResult",
                              ns);
    };
    try {
        return postar();
    } catch (const Exception& e) {
        // Only a 404 leads to a second attempt. Other errors, a timeout for instance, go on to the
        // caller with their original type, since a bare throw rethrows the same object.
        if (e.Message().find("Not Found (404)") == std::string::npos) throw;
    }
    // Stands outside the try, so there is one retry at most: a second 404 reaches the caller. The
    // envelope is the one built at the start, so both attempts send identical text.
    return postar();
}

// ---- recipient document ------------------------------------------------------------------

std::string TzebEventos::GerarXMLEventoDestinatario(const std::string& aIdEvento, const std::string& aLogEnvio,
                                                    const std::string& aLogConsRec, const std::string& aSalvarComo,
                                                    const std::string& aTemplate) {
    if (aLogConsRec.empty()) throw EzebEventoCheckParams("Log de consulta não informado", DiretorioLogErro());
    if (aLogEnvio.empty()) throw EzebEventoCheckParams("Log de envio do evento não informado", DiretorioLogErro());
    TzebEventosXmlDestinatario destinatario;
    // The builder is given the template's content, not its name, so the name must be resolved
    // here.
    destinatario.SetTemplate(LoadTemplate(aTemplate.empty() ? "envioxml_dest.xml" : aTemplate));
    destinatario.SetIdEvento(aIdEvento);
    destinatario.SetDiretorioXmlDestinatario(Utils().ExpandPath(DiretorioXmlDestinatario()));
    destinatario.SetDiretorioLog(Utils().ExpandPath(DiretorioLog()));
    // Turns a name, a path or plain XML into the content. It is kept in a variable because the
    // validity test below needs the text as well.
    const std::string envio = TzebEventosXMLLogs::LoadLog(aLogEnvio, DiretorioLog());
    destinatario.SetLogEnvio(envio);
    destinatario.SetLogConsRec(TzebEventosXMLLogs::LoadLog(aLogConsRec, DiretorioLog()));
    destinatario.SetSalvarComo(aSalvarComo);
    // Must come before GerarXmlDestinatario, which may write the target file: a broken send log
    // then leaves no document behind.
    if (!Utils().IsValidXml(envio))
        throw EzebEventoRetException("O log de envio do evento está inválido ou não foi possível encontrá-lo", "");
    return destinatario.GerarXmlDestinatario();
}

// ---- note query --------------------------------------------------------------------------

std::string TzebEventos::ConsultarNFe(const std::string& aChave) {
    // A text that comes back unchanged has no accents.
    if (Utils().RemoveAccents(aChave) != aChave)
        throw EzebEventoCheckParams("ID da Nota não pode conter acentos: %s", {aChave}, DiretorioLogErro());
    // Blanks pass the accent test, so an empty or blank key needs this test of its own.
    if (Trim(aChave).empty()) throw EzebEventoCheckParams("Favor Informar Chave da NFe.", DiretorioLogErro());
    const std::string pedido = TzebEventosXMLUtils::RemoveHeaderXml(
        Format(LoadTemplate("pedido_consultanf.xml"), {GetTipoAmbiente(Ambiente()), aChave}));
    ValidarXmlEvento(pedido, "CONSULTANF");
    Log(pedido, "ped-sit", aChave, "");
    const std::string arquivo = Utils().GetLogFileName("sit", aChave);
    // The answer is not unwrapped as in Enviar; it is logged and returned as the post gives it.
    const std::string resposta = EnviarConsultaSoap(pedido);
    Log(resposta, "sit", aChave, arquivo);
    return resposta;
}

std::string TzebEventos::EnveloparConsultaSoap(const std::string& aPedido) {
    const std::string envelope = LoadTemplate("pedido_consultanf.soap");
    if (VersaoManual() == vm60) return Format(envelope, {aPedido});
    // An access key starts with the two digits of the issuing state, and Copy counts from 1: a key
    // beginning "3524" gives "35". The header thus names the state of the note, not the configured
    // one.
    return Format(envelope, {Copy(TzebEventosXMLUtils::GetValueTag("chNFe", aPedido), 1, 2), aPedido});
}

std::string TzebEventos::EnviarConsultaSoap(const std::string& aPedido) {
    // The vm60 action is the one the authority publishes for its protocol query.
    const bool vm60Atual = VersaoManual() == vm60;
    const std::string acao = vm60Atual ? kWsdl + "NFeConsultaProtocolo4/nfeConsultaNF" : kWsdl + "NfeConsulta2/nfeConsultaNF2";
    return Gov().PostSOAP(ObterEnderecoWS("NfeConsulta2"), EnveloparConsultaSoap(aPedido), acao,
                          "nfeConsultaNF2Result", kWsdl + "NfeConsulta2");
}

}  // namespace zeb
