// The recipient documents of cancellations (old layout and event), manifestations and
// voided ranges, and the two free functions that load the logs and the template, pick the
// builder and save its document. The request and answer go into the template without XML
// declaration and without line breaks.
#include "core/zebNFeException.h"
#include "core/zebNFeTemplates.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "core/zebNFeXMLLogs.h"
#include "core/zebNFeXmlDestinatario.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The messages kept here are each thrown by more than one builder; a text that belongs to a single
// builder is written at its throw.
const char kSoNumeros[] = "A Chave deve ser composta apenas por Números";
const char kSemTemplate[] = "O arquivo de template não foi configurado.";
const char kPedidoCancInvalido[] = "O conteúdo do Log de pedido de Cancelamento é inválido.";
const char kRetornoCancInvalido[] = "O conteúdo do Log de Retorno de Cancelamento é inválido.";
const char kIdCancDiferente[] = "ID informado não confere com a chave do log de pedido de cancelamento.";
const char kChaveCancDiferente[] =
    "A chave do log de pedido de cancelamento não confere com a chave do log de retorno de cancelamento.";
const char kNaoCancelamento[] = "Não se trata de cancelamento de NF-e homologado.";

// Works on its own copy, which lets a caller pass a field and later assign the result to that same
// field.
std::string SemDeclaracao(std::string aXml) {
    for (const char* declaracao : {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"}) {
        // The match is literal and can be anywhere in the text, so a declaration spelled in
        // another way (single quotes, say) stays. One pass removes at most one copy of each
        // spelling.
        const size_t p = aXml.find(declaracao);
        if (p != std::string::npos) aXml.erase(p, std::string(declaracao).size());
    }
    // Only CR LF pairs go; a lone LF is kept.
    return ReplaceAll(aXml, "\r\n", "");
}

// Markup of the first element of that local name; "" when there is none.
std::string Elemento(const std::string& aXml, const std::string& aNome) {
    // local-name() makes the search blind to namespaces and prefixes, so the element is found
    // whether or not the log declares a default namespace. A failed lookup becomes "", which
    // callers treat as "not there".
    std::string no;
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return u.XPathSelectSingleNode(aXml, "//*[local-name()='" + aNome + "']", no, "", false);
    }) ? no : "";
}

// The Id attribute of the first element of that local name; "" when there is none.
std::string IdDe(const std::string& aXml, const std::string& aNome) {
    // The parentheses make [1] choose the first such element of the whole document. If that one
    // has no Id the result is "", even when a later one has it.
    std::string id;
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return u.XPathSelectSingleNode(aXml, "(//*[local-name()='" + aNome + "'])[1]/@Id", id, "", true);
    }) ? id : "";
}

// Text of the first cStat inside the first element of that name.
std::string CStatDe(const std::string& aXml, const std::string& aPai) {
    // Naming the parent matters because an answer can hold other cStat values outside the element
    // that reports on this request.
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) { return u.GetValueTag("cStat", aXml, aPai, 0); });
}

// The request element's Id is "ID" + the given Id (which may carry the "ID" already); the
// whole attribute is compared, without regard to letter case.
template <class E>
void ChecarId(const std::string& aId, bool aPrefixoSemCaixa, const std::string& aPedido,
              const std::string& aElemento, const char* aMensagem, const std::string& aPathLog) {
    // An Id given with its document prefix, such as "NFe35...", gets its own message; other stray
    // characters are left to the comparison below.
    if (StartsStr("N", aId)) throw E(kSoNumeros, aPathLog);
    // With aPrefixoSemCaixa an Id starting with "id" counts as already prefixed. Without it,
    // "id110111..." would become "IDid110111..." and fail the comparison.
    const bool temPrefixo = aPrefixoSemCaixa ? ContainsText(aId, "ID") : aId.find("ID") != std::string::npos;
    const std::string esperado = temPrefixo ? aId : "ID" + aId;
    // The expected value always holds at least "ID", so a request with no Id attribute cannot
    // match it. An empty aId is refused by its own test.
    if (aId.empty() || !SameText(IdDe(aPedido, aElemento), esperado)) throw E(aMensagem, aPathLog);
}

// Compares the note key in both texts, so that the answer given to one note is not joined to the
// request of another.
template <class E>
void ChecarChaves(const std::string& aPedido, const std::string& aRetorno, const char* aMensagem,
                  const std::string& aPathLog) {
    if (GetValueTag("chNFe", aPedido) != GetValueTag("chNFe", aRetorno)) throw E(aMensagem, aPathLog);
}

// The template is looked at last, after the Id and status checks, so those errors are reported
// first. The argument order is fixed by the template: request, then answer.
template <class E>
std::string Preencher(const std::string& aTemplate, const std::string& aPedido, const std::string& aRetorno,
                      const std::string& aPathLog) {
    if (aTemplate.empty()) throw E(kSemTemplate, aPathLog);
    return Format(aTemplate, {aPedido, aRetorno});
}

}  // namespace

// ---- cancellation, old layout ---------------------------------------------------------------

void TzebNFeXmlCancelamentoDestinatario::SetLogPedCanc(const std::string& v) {
    // The test runs on the cleaned text and the field is assigned only after it passes, so a
    // refused log leaves the previous one in place. FPathLog goes into the exception and must be
    // set before this call.
    const std::string log = SemDeclaracao(v);
    if (log.find("infCanc") == std::string::npos)
        throw EzebNFeNotaCanceladaDestinatario(kPedidoCancInvalido, FPathLog);
    FPedido = log;
}

// Same pattern as the request setter, looking for the old layout's answer element.
void TzebNFeXmlCancelamentoDestinatario::SetLogRetCanc(const std::string& v) {
    const std::string log = SemDeclaracao(v);
    if (log.find("retCancNFe") == std::string::npos)
        throw EzebNFeNotaCanceladaDestinatario(kRetornoCancInvalido, FPathLog);
    FRetorno = log;
}

// Checks run from identity to outcome: the Id against the request, the request's key against the
// answer's, then the status. Nothing is filled in until all have passed.
std::string TzebNFeXmlCancelamentoDestinatario::GerarXmlCancelamentoDestinatario() {
    using E = EzebNFeNotaCanceladaDestinatario;
    ChecarId<E>(FIdNFe, false, FPedido, "infCanc", kIdCancDiferente, FPathLog);
    ChecarChaves<E>(FPedido, FRetorno, kChaveCancDiferente, FPathLog);
    const std::string cStat = GetValueTag("cStat", FRetorno);
    // 101 and 151 are the two answers taken as a homologated cancellation; any other value, or
    // none, is refused.
    if (cStat != "101" && cStat != "151") throw E(kNaoCancelamento, FPathLog);
    // Passes the stored texts through the setters again, repeating the content checks. The
    // argument refers to the very field being set, which works because the setter builds a
    // separate string before assigning.
    SetLogPedCanc(FPedido);
    SetLogRetCanc(FRetorno);
    return Preencher<E>(FTemplate, FPedido, FRetorno, FPathLog);
}

// ---- cancellation event ---------------------------------------------------------------------

void TzebNFeEventoXmlCancelamentoDestinatario::SetLogPedCanc(const std::string& v) {
    // Cleaning comes before the search, so a CR LF between the tpEvento tag and its number does
    // not hide it. The tag is compared in lower case, while "infEvento" must match exactly.
    const std::string log = SemDeclaracao(v);
    if (log.find("infEvento") == std::string::npos ||
        LowerCase(log).find("<tpevento>110111</tpevento>") == std::string::npos)
        throw EzebNFeNotaCanceladaDestinatario(kPedidoCancInvalido, FPathLog);
    FPedido = log;
}

void TzebNFeEventoXmlCancelamentoDestinatario::SetLogRetCanc(const std::string& v) {
    // Cuts the answer down to its retEvento element. GerarXmlCancelamentoDestinatario calls this
    // again with the stored element, so GetRetEvento has to accept a bare retEvento as well as a
    // whole answer.
    const std::string log = SemDeclaracao(GetRetEvento(v, FPathLog));
    if (log.find("retEvento") == std::string::npos)
        throw EzebNFeNotaCanceladaDestinatario(kRetornoCancInvalido, FPathLog);
    FRetorno = log;
}

std::string TzebNFeEventoXmlCancelamentoDestinatario::GerarXmlCancelamentoDestinatario() {
    using E = EzebNFeNotaCanceladaDestinatario;
    // For a given Id "110111" + key + "01", the infEvento of the request must carry "ID110111" +
    // key + "01".
    ChecarId<E>(FIdNFe, false, FPedido, "infEvento", kIdCancDiferente, FPathLog);
    ChecarChaves<E>(FPedido, FRetorno, kChaveCancDiferente, FPathLog);
    const std::string cStat = CStatDe(FRetorno, "retEvento");
    // The accepted pair differs from the manifestation's: 155 passes here and 136 does not.
    if (cStat != "135" && cStat != "155") throw E(kNaoCancelamento, FPathLog);
    SetLogPedCanc(FPedido);
    SetLogRetCanc(FRetorno);
    return Preencher<E>(FTemplate, FPedido, FRetorno, FPathLog);
}

// ---- recipient manifestation ----------------------------------------------------------------

void TzebNFeEventoXmlManifestacaoDestinatario::SetLogPedMan(const std::string& v) {
    // FTipoEvento is part of the searched text: with "210210" the request must hold
    // <tpEvento>210210</tpEvento>, in any letter case. Changing the type after this call makes the
    // repeated check in the build fail.
    const std::string log = SemDeclaracao(v);
    if (!ContainsText(log, "infEvento") || !ContainsText(log, "<tpevento>" + FTipoEvento + "</tpevento>"))
        throw EzebNFeEnviarManifestacaoDestinatario("O conteúdo do Log de pedido de Manifestação é inválido.",
                                                    FPathLog);
    FPedido = log;
}

void TzebNFeEventoXmlManifestacaoDestinatario::SetLogRetMan(const std::string& v) {
    // As with the cancellation event, this also runs on its own earlier result during the build.
    const std::string log = SemDeclaracao(GetRetEvento(v, FPathLog));
    if (!ContainsText(log, "retEvento"))
        throw EzebNFeEnviarManifestacaoDestinatario("O conteúdo do Log de Retorno de Manifestação é inválido.",
                                                    FPathLog);
    FRetorno = log;
}

// Errors found here carry aPathLog, but those thrown by the two setters, including when they are
// called again below, carry the PathLog property. Set both to the same folder to keep the error
// logs together.
std::string TzebNFeEventoXmlManifestacaoDestinatario::GerarXmlManifestacaoDestinatario(
    const std::string& aPathLog) {
    using E = EzebNFeEnviarManifestacaoDestinatario;
    ChecarId<E>(FIdNFe, true, FPedido, "infEvento",
                "ID informado não confere com a chave do log de pedido de manifestação.", aPathLog);
    ChecarChaves<E>(FPedido, FRetorno,
                    "A chave do log de pedido de manifestação não confere com a chave do log de "
                    "retorno de manifestação.",
                    aPathLog);
    const std::string cStat = CStatDe(FRetorno, "retEvento");
    if (cStat != "135" && cStat != "136") throw E("Não se trata de um manifesto de destinatário.", aPathLog);
    SetLogPedMan(FPedido);
    SetLogRetMan(FRetorno);
    return Preencher<E>(FTemplate, FPedido, FRetorno, aPathLog);
}

// ---- voided range ---------------------------------------------------------------------------

std::string TzebNFeInutilizacaoDestinatario::GerarXmlInutilizacaoDestinatario(const std::string& aPathLog) {
    using E = EzebNFeNotaCanceladaDestinatario;
    // The setters of this builder only store, so all checking and cleaning happens in this method.
    ChecarId<E>(FIdInut, false, FLogPedInut, "infInut",
                "ID informado não confere com a chave do log de pedido de Inutilização.", aPathLog);
    if (CStatDe(FLogRetInut, "retInutNFe") != "102")
        throw E("Não se trata de uma inutilização de faixa homologada.", aPathLog);
    // From here on the fields are overwritten with the cleaned texts. The request goes in whole,
    // while the answer is reduced to its retInutNFe element, dropping whatever envelope the log
    // has around it.
    FLogPedInut = SemDeclaracao(FLogPedInut);
    const std::string retorno = Elemento(FLogRetInut, "retInutNFe");
    if (retorno.empty()) throw EzebEventoRetException("Não foi possível encontrar a tag RetInut do XML.", aPathLog);
    FLogRetInut = SemDeclaracao(retorno);
    return Preencher<E>(FTemplate, FLogPedInut, FLogRetInut, aPathLog);
}

// ---- free functions -------------------------------------------------------------------------

namespace {

// The two loaded texts; neither is blank once CarregarEntradas has returned them.
struct TEntradas {
    std::string Pedido, Retorno;
};

// Both logs loaded (a file name in the log folder or the content); the request must be XML.
TEntradas CarregarEntradas(const std::string& aPedido, const std::string& aRetorno,
                           const std::string& aDiretorioLog, const char* aNome, const std::string& aPathLog) {
    using E = EzebNFeNotaCanceladaDestinatario;
    // Emptiness is tested before validity so that a blank request gets the clearer message.
    TEntradas e{TzebNFeXMLLogs::LoadLog(aPedido, aDiretorioLog), ""};
    if (Trim(e.Pedido).empty()) throw E(Format("O log de pedido de %s não pode ser vazio.", {aNome}), aPathLog);
    if (!nfeutils::ComGovUtils([&](TzebGovUtils& u) { return u.IsValidXml(e.Pedido); }))
        throw E(Format("O log de pedido de %s deve ser um Xml válido.", {aNome}), aPathLog);
    // A blank argument is not handed to LoadLog and ends in the "vazio" error below. The answer is
    // not tested as XML here, only the request is.
    e.Retorno = Trim(aRetorno).empty() ? "" : TzebNFeXMLLogs::LoadLog(aRetorno, aDiretorioLog);
    if (Trim(e.Retorno).empty())
        throw E(Format("O log de retorno de %s não pode ser vazio.", {aNome}), aPathLog);
    return e;
}

std::string CarregarTemplate(TVersaoManual aVersao, const std::string& aDiretorioTemplates,
                             const std::string& aUF, const std::string& aNome, const std::string& aPathLog) {
    // From vm50a on the templates folder is not consulted at all, so a file placed there has no
    // effect for those versions.
    if (aVersao >= vm50a) return TzebNFeTemplates::LoadTemplate(aVersao, aUF, aNome, nullptr);
    // Folder "/tpl", UF "SP" and name "cancxml_dest.xml" give "/tpl/SP/cancxml_dest.xml".
    const std::string arquivo =
        IncludeTrailingPathDelimiter(ExpandPath(IncludeTrailingPathDelimiter(aDiretorioTemplates) + aUF + "/")) +
        aNome;
    if (!FileExists(arquivo))
        throw EzebTemplateNotFoundException("Arquivo de template não encontrado: %s", {arquivo}, aPathLog);
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) { return u.LoadFromFile(arquivo); });
}

// The path is expanded first, so a relative name also yields a folder, which is created when it
// does not exist.
void Salvar(const std::string& aDocumento, const std::string& aSalvarComo) {
    if (aSalvarComo.empty()) return;
    const std::string arquivo = ExpandPath(aSalvarComo);
    const std::string pasta = ExtractFilePath(arquivo);
    if (!pasta.empty() && !DirectoryExists(pasta)) ForceDirectories(pasta);
    nfeutils::ComGovUtils([&](TzebGovUtils& u) { u.SaveToFile(aDocumento, arquivo); });
}

}  // namespace

// aIDNFe is the bare key. The event branch wraps it, so an "ID" in front would land in the middle
// of the event Id and fail the check; the old layout accepts either form.
std::string GerarXMLCancelamentoDestinatario(
    const std::string& aIDNFe, const std::string& aLogPedCanc, const std::string& aLogRetCanc,
    const std::string& aDiretorioLog, const std::string& aDiretorioTemplates, const std::string& aUF,
    const std::string& /*aDiretorioXmlDestinatario*/, const std::string& aSalvarComo,
    TVersaoManual aVersaoManual, const std::string& aPathLog) {
    const TEntradas e = CarregarEntradas(aLogPedCanc, aLogRetCanc, aDiretorioLog, "cancelamento", aPathLog);
    std::string documento;
    // The request itself decides the layout: any evento element in it selects the event builder.
    // Only that element is passed on, without the lot around it.
    if (const std::string evento = Elemento(e.Pedido, "evento"); !evento.empty()) {
        TzebNFeEventoXmlCancelamentoDestinatario b;
        // The path goes first because the log setters can throw and put it in their exceptions.
        // The template is loaded after them, so a bad log is reported before a missing template.
        b.SetPathLog(aPathLog);
        b.SetLogPedCanc(evento);
        b.SetLogRetCanc(e.Retorno);
        b.SetTemplate(CarregarTemplate(aVersaoManual, aDiretorioTemplates, aUF, "eventoxml_dest.xml", aPathLog));
        b.SetIdNFe("110111" + aIDNFe + "01");
        documento = b.GerarXmlCancelamentoDestinatario();
    } else {
        TzebNFeXmlCancelamentoDestinatario b;
        b.SetPathLog(aPathLog);
        b.SetLogPedCanc(e.Pedido);
        b.SetLogRetCanc(e.Retorno);
        b.SetTemplate(CarregarTemplate(aVersaoManual, aDiretorioTemplates, aUF, "cancxml_dest.xml", aPathLog));
        b.SetIdNFe(aIDNFe);
        documento = b.GerarXmlCancelamentoDestinatario();
    }
    // Reached only when the builder succeeded; a refused pair of logs throws earlier and writes no
    // file.
    Salvar(documento, aSalvarComo);
    return documento;
}

std::string GerarXmlInutilizacaoDestinatario(
    const std::string& aIdInut, const std::string& aLogPedInut, const std::string& aLogRetInut,
    const std::string& aDiretorioLog, const std::string& aDiretorioTemplates, const std::string& aUF,
    const std::string& /*aDiretorioXmlDestinatario*/, const std::string& aSalvarComo,
    TVersaoManual aVersaoManual, const std::string& aPathLog) {
    const TEntradas e = CarregarEntradas(aLogPedInut, aLogRetInut, aDiretorioLog, "inutilização", aPathLog);
    // These setters check nothing, so their order is free, and a missing template is reported
    // before any mismatch in the logs, the reverse of the cancellation.
    TzebNFeInutilizacaoDestinatario b;
    b.SetLogPedInut(e.Pedido);
    b.SetLogRetInut(e.Retorno);
    b.SetTemplate(CarregarTemplate(aVersaoManual, aDiretorioTemplates, aUF, "inutxml_dest.xml", aPathLog));
    b.SetIdInut(aIdInut);
    const std::string documento = b.GerarXmlInutilizacaoDestinatario(aPathLog);
    Salvar(documento, aSalvarComo);
    return documento;
}

}  // namespace zeb
