// The national queries of the event base: the retired list of addressed notes, the DF-e
// distribution and the NF-e download. Each is checked, logged and posted to its own service;
// the answer is returned as the post gives it.
#include <chrono>

#include "binding/NFeVelkor_TLB.h"
#include "events/zebEventos.h"
#include "events/zebEventosXML.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The service name is appended directly, so the closing slash has to stay: "NfeConsultaDest" must
// give ".../wsdl/NfeConsultaDest".
const std::string kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";

// Uses the steady clock, so a change of the system time during a post cannot make a duration
// negative. The number has no meaning as a date; it serves only for differences.
long long Milissegundos() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One post: server-list key, WSDL service, operation of the action ("" for the bare
// service namespace) and result element.
struct TPostNacional {
    const char* Chave;
    const char* Servico;
    // Must point to a string, even an empty one: Postar reads its first character to decide on the
    // form of the action.
    const char* Operacao;
    const char* Resultado;
};

const TPostNacional kPostConsultaDest{"nfeConsultaNFDest", "NfeConsultaDest", "nfeConsultaNFDest",
                                      "nfeConsultaNFDestResult"};
const TPostNacional kPostDownload{"NFeDownloadNf", "NfeDownloadNF", "nfeDownloadNF", "nfeDownloadNFResult"};
// The distribution's action: below vm60 the bare service namespace; from vm60 the
// operation the authority publishes for it.
TPostNacional PostDFe(const char* aChave, bool aVm60) {
    // Below vm60 the action is just ".../wsdl/NFeDistribuicaoDFe"; from vm60 it is
    // ".../wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse". The result element is the same in both
    // cases.
    return {aChave, "NFeDistribuicaoDFe", aVm60 ? "nfeDistDFeInteresse" : "", "nfeDistDFeInteresseResult"};
}

}  // namespace

// What differs between the three queries. The member pointers let Consultar run one fixed sequence
// for them, so a new query needs a new record and its two methods, not another copy of the
// sequence.
struct TzebEventos::TConsultaNacional {
    const char* Operacao;  // name given to the telemetry hooks
    const char* SufixoEnvio;
    const char* SufixoRetorno;
    // Returns nothing, so raising is its only way to stop the query.
    void (TzebEventos::*Checar)(const std::string&);
    std::string (TzebEventos::*Postar)(const std::string&);
};

// The sequence is check, log the request, post, report, log the answer. An exception in the check
// leaves no log and sends nothing; one in the post leaves the request log but neither telemetry
// nor an answer log.
std::string TzebEventos::Consultar(const TConsultaNacional& aConsulta, const std::string& aXml,
                                   const std::string& aSufixoEnvio, const std::string& aSufixoRetorno) {
    const std::string envio = aSufixoEnvio.empty() ? aConsulta.SufixoEnvio : aSufixoEnvio;
    const std::string retorno = aSufixoRetorno.empty() ? aConsulta.SufixoRetorno : aSufixoRetorno;
    (this->*aConsulta.Checar)(aXml);
    // Logged before the post so that a failed post still leaves a trace of what was sent. The same
    // suffix and id go to the name and to the entry, which keeps the two in step.
    Log(aXml, envio, "1", Utils().GetLogFileName(envio, "1"));
    const long long inicio = Milissegundos();
    // Address lookup and envelope building happen inside this call, so the measured time includes
    // them as well as the transfer.
    const std::string resposta = (this->*aConsulta.Postar)(aXml);
    SendTelemetryTiming(aConsulta.Operacao, std::to_string(Milissegundos() - inicio), "SEFAZ");
    // The status is read for telemetry alone. It does not decide the flow: a refusal by the
    // service comes back to the caller as a normal return, not as an exception.
    const std::string ret = TzebEventosXMLUtils::GetValueTag("retEvento", resposta);
    SendTelemetryCommunicationResult(aConsulta.Operacao, TzebEventosXMLUtils::GetValueTag("cStat", ret),
                                     TzebEventosXMLUtils::GetValueTag("xMotivo", ret));
    Log(resposta, retorno, "", "");
    return resposta;
}

std::string TzebEventos::ConsultarEvento(const std::string& aXml, const std::string& aSufixoEnvio,
                                         const std::string& aSufixoRetorno) {
    static const TConsultaNacional consulta{"ConsultarEvento", "cons-env", "cons-ret",
                                            &TzebEventos::ValidarLoteParaConsultaDestinadas,
                                            &TzebEventos::ConsultarPorSoap};
    return Consultar(consulta, aXml, aSufixoEnvio, aSufixoRetorno);
}

std::string TzebEventos::ConsultarDFe(const std::string& aXml, const std::string& aSufixoEnvio,
                                      const std::string& aSufixoRetorno) {
    static const TConsultaNacional consulta{"ConsultarDFe", "env-dfe", "ret-dfe", &TzebEventos::ValidarLoteParaDFe,
                                            &TzebEventos::ConsultarDFePorSoap};
    return Consultar(consulta, aXml, aSufixoEnvio, aSufixoRetorno);
}

std::string TzebEventos::DownloadNFeEvento(const std::string& aXml, const std::string& aSufixoEnvio,
                                           const std::string& aSufixoRetorno) {
    static const TConsultaNacional consulta{"DownloadNFeEvento", "down-env", "down-ret",
                                            &TzebEventos::ValidarLoteParaDownloadNFe,
                                            &TzebEventos::DownloadNFeSoap};
    return Consultar(consulta, aXml, aSufixoEnvio, aSufixoRetorno);
}

// ---- envelopes ---------------------------------------------------------------------------

std::string TzebEventos::EnvelopeNacional(const char* aTemplate, const std::string& aXml) {
    // vm60 states use the form without header; the national environment keeps the form
    // whose header names its code ("91"), as every form below vm60 does.
    const std::string envelope = LoadTemplate(aTemplate);
    // The number of values has to fit the template form: one for the form without header, two for
    // the other. With vm60, a UF of "SP" takes the first branch and "AN" the second.
    if (VersaoManual() == vm60 && GetUF() != "AN") return Format(envelope, {aXml});
    return Format(envelope, {CodigoUF(), aXml});
}

std::string TzebEventos::EnveloparConsultaDestSoap(const std::string& aXml) {
    return EnvelopeNacional("consulta_dest.soap", aXml);
}

std::string TzebEventos::EnveloparDownloadSoap(const std::string& aXml) {
    return EnvelopeNacional("evento_downloadNFe.soap", aXml);
}

std::string TzebEventos::EnveloparConsultaDFeSoap(const std::string& aXml) {
    // No state code goes into this envelope in any version, which is why both distribution posts
    // can share it.
    return Format(LoadTemplate("consulta_dfe.soap"), {aXml});
}

// ---- posts -------------------------------------------------------------------------------

namespace {

std::string Postar(TzebVelkor& aGov, const std::string& aEndereco, const std::string& aEnvelope,
                   const TPostNacional& aPost) {
    const std::string ns = kWsdl + aPost.Servico;
    // An empty operation leaves the namespace itself as action, without a trailing slash.
    const std::string acao = *aPost.Operacao ? ns + "/" + aPost.Operacao : ns;
    return aGov.PostSOAP(aEndereco, aEnvelope, acao, aPost.Resultado, ns);
}

}  // namespace

std::string TzebEventos::ConsultarPorSoap(const std::string& aXml) {
    // C++ leaves the order in which these arguments are evaluated open, so the address lookup and
    // the envelope must not depend on each other.
    return Postar(Gov(), ObterEnderecoWS(kPostConsultaDest.Chave), EnveloparConsultaDestSoap(aXml),
                  kPostConsultaDest);
}

std::string TzebEventos::ConsultarDFePorSoap(const std::string& aXml) {
    // The version is read on each call, so a changed setting takes effect with the next query.
    const TPostNacional post = PostDFe("nfeConsultaDFe", VersaoManual() == vm60);
    return Postar(Gov(), ObterEnderecoWS(post.Chave), EnveloparConsultaDFeSoap(aXml), post);
}

std::string TzebEventos::DistribuicaoDFePorSoap(const std::string& aXml) {
    // Asks for the operation form whatever the manual version is, and looks its address up under a
    // key of its own; otherwise the same as ConsultarDFePorSoap.
    const TPostNacional post = PostDFe("nfeDistDFeInteresse", true);
    return Postar(Gov(), ObterEnderecoWS(post.Chave), EnveloparConsultaDFeSoap(aXml), post);
}

std::string TzebEventos::DownloadNFeSoap(const std::string& aXml) {
    // Blanks and line breaks around the request are cut before it is placed in the envelope; the
    // log written by Consultar keeps the text as it was given.
    return Postar(Gov(), ObterEnderecoWS(kPostDownload.Chave), EnveloparDownloadSoap(Trim(aXml)), kPostDownload);
}

}  // namespace zeb
