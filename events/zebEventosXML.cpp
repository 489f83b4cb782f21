/*
 * Reads events, answers and logs as XML text and combines an accepted event with its answer in the
 * recipient document. Structured searches are XPath queries run through ComGovUtils, while simple
 * values are cut out by exact tag text. For the recipient document, the signed events come from
 * the sending log, one is chosen by Id or note key, its answer is found by comparing infEvento
 * values, and both fill the template. The infEvento elements of the last lot are kept for each
 * thread, so counting and reading by index share one selection.
 */
#include "events/zebEventosXML.h"

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "core/zebNFeXMLLogs.h"
#include "core/zebNFeXmlDestinatario.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

using nfeutils::ComGovUtils;
using nfeutils::Item;

std::vector<std::string> SelectNodes(const std::string& aXml, const std::string& aXpath,
                                     const std::string& aNamespace) {
    TStringList nodes;
    ComGovUtils([&](TzebGovUtils& u) { return u.XPathSelectNodes(aXml, aXpath, nodes, aNamespace, false); });
    return nodes.Items();
}

std::string SelectFirst(const std::string& aXml, const std::string& aXpath, const std::string& aNamespace,
                        bool aTexto = false) {
    std::string value;
    const bool achou = ComGovUtils(
        [&](TzebGovUtils& u) { return u.XPathSelectSingleNode(aXml, aXpath, value, aNamespace, aTexto); });
    // A failed search gives an empty string whatever the call left in value, so callers see "not
    // found" and "found but empty" alike.
    return achou ? value : "";
}

// Replaces each pair in order, every occurrence.
std::string ReplaceInOrder(std::string s, std::initializer_list<std::pair<const char*, const char*>> pares) {
    for (const auto& [de, para] : pares) s = ReplaceAll(s, de, para);
    return s;
}

// Given to LoadLog as the action for a missing log. It differs from LogEnvioNaoEncontrado in the
// exception type that callers can catch.
void LogNaoExiste(const std::string& aLog) {
    throw EzebEventoLogNotFoundException("Arquivo de Log %s não existe.", {aLog}, "");
}

void LogEnvioNaoEncontrado(const std::string& aLog) {
    throw EzebEventoFileNotFoundException("Arquivo de Log:  %s não encontrado.", {aLog}, "");
}

using TEvUtils = TzebEventosXMLUtils;

// The infEvento elements of a lot. A lot's events are read one by one by index, each read
// with the whole lot: the selection of the last lot is kept, so that reading all n events
// selects once instead of n times.
const std::vector<std::string>& InfEventos(const std::string& aLote) {
    // 4 << 20 is 4194304 bytes. A larger lot is still read correctly, but it is selected again on
    // every call so that its text is not held in memory.
    constexpr size_t kMaiorGuardado = 4 << 20;
    thread_local std::string tLote;
    thread_local std::vector<std::string> tEventos;
    // A separate flag is needed because tLote starts out empty: without it, an empty lot would
    // look like one already selected.
    thread_local bool tGuardado = false;
    if (tGuardado && tLote == aLote) return tEventos;
    // Matching by local name finds the element in any namespace or none. The result goes into a
    // local first, so a search that raises leaves the kept lot and its events in agreement.
    std::vector<std::string> eventos = SelectNodes(aLote, "//*[local-name()=\"infEvento\"]", "");
    tGuardado = aLote.size() <= kMaiorGuardado;
    tLote = tGuardado ? aLote : std::string();
    tEventos = std::move(eventos);
    // The reference stays good only until the next call on this thread that selects again; copy
    // what must live longer.
    return tEventos;
}

}  // namespace

// ---- TzebEventosXMLUtils ---------------------------------------------------------------

int TzebEventosXMLUtils::ObterNumEventos(const std::string& aLote) {
    return static_cast<int>(InfEventos(aLote).size());
}

std::string TzebEventosXMLUtils::ObterEvento(int aIndex, const std::string& aLote) {
    // Indexes start at 0 and follow the same selection that ObterNumEventos counts.
    return Item(InfEventos(aLote), aIndex);
}

std::string TzebEventosXMLUtils::getNotaXPath(int Index, const std::string& aElemento, const std::string& aLote) {
    // The nfx prefix is bound by the namespace declaration, so elements outside the NF-e namespace
    // are not found. Nothing is kept between calls: each index selects again.
    return Item(SelectNodes(aLote, ".//nfx:" + aElemento, kNFeNamespaceDecl), Index);
}

// Plain text search for the first opening and first closing tag. A tag with attributes does not
// match, and a missing element and an empty one both give "". For "<a>12</a>" the opening is at 0
// and the closing at 5, so 5 - 0 - 3 = 2 characters are taken from 3.
std::string TzebEventosXMLUtils::GetValueTag(const std::string& aTag, const std::string& aTxt) {
    const std::string inicio = "<" + aTag + ">", fim = "</" + aTag + ">";
    const size_t i = aTxt.find(inicio), f = aTxt.find(fim);
    // A closing tag that comes before the end of the opening one would make the length below wrap
    // around, so it counts as not found.
    if (i == std::string::npos || f == std::string::npos || f < i + inicio.size()) return "";
    return aTxt.substr(i + inicio.size(), f - i - inicio.size());
}

std::string TzebEventosXMLUtils::GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho,
                                                  const std::string& aXML) {
    // The child is sought only within the parent's content, so a tag of the same name elsewhere is
    // not picked up. A missing parent leaves nothing to search.
    return GetValueTag(aTagFilho, GetValueTag(aTagPai, aXML));
}

// Selecting the root element leaves the XML declaration behind.
std::string TzebEventosXMLUtils::RemoveHeaderXml(const std::string& aXml) { return SelectFirst(aXml, "*", ""); }

// Returns the first element inside the SOAP body. Whatever goes wrong, or when the text is no
// envelope, the input comes back unchanged, so callers can pass an answer that is already
// unwrapped.
std::string TzebEventosXMLUtils::Eventos_DesenveloparSOAP(const std::string& aXML) {
    try {
        const std::string raiz = SelectFirst(aXML, "*", "");
        if (raiz.empty()) return aXML;
        // The namespace is taken from the root itself and bound to the prefix soap, so the SOAP
        // version and the prefix the server chose do not matter.
        const std::string ns = ComGovUtils([&](TzebGovUtils& u) { return u.GetNodeNamespaceURI(raiz); });
        // The namespace goes into a declaration: a quote would end its value early.
        if (ns.find_first_of("\"<&") != std::string::npos) return aXML;
        const std::string corpo =
            SelectFirst(aXML, "./soap:Envelope/soap:Body/*", Format("xmlns:soap=\"%s\"", {ns}));
        return corpo.empty() ? aXML : corpo;
    } catch (const std::exception&) {
        return aXML;
    }
}

std::string TzebEventosXMLUtils::EscapeXml(const std::string& aXML) {
    // The "&" must go first: later it would also hit the entities just written, turning "&lt;"
    // into "&amp;lt;".
    return ReplaceInOrder(aXML, {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}});
}

std::string TzebEventosXMLUtils::UnEscapeXml(const std::string& aXML) {
    // The "&amp;" must go last: earlier, "&amp;lt;" would become "&lt;" and then "<", undoing two
    // levels of escaping instead of one.
    return ReplaceInOrder(aXML, {{"&apos;", "'"}, {"&quot;", "\""}, {"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}});
}

// Gets a document carried as text inside another. A CDATA section takes precedence over escaped
// markup, and text with neither is returned as it is.
std::string TzebEventosXMLUtils::ExtractEscapedContent(const std::string& aXML) {
    const size_t cdata = aXML.find("<![CDATA[");
    if (cdata != std::string::npos) {
        // Skips the 9 characters of the opening marker. Without an end marker, the rest of the
        // text is taken.
        const std::string resto = aXML.substr(cdata + 9);
        return resto.substr(0, resto.find("]]>"));
    }
    const size_t escapado = aXML.find("&lt;");
    if (escapado != std::string::npos) {
        const std::string resto = aXML.substr(escapado);
        // The escaped part ends at the next real "<", which belongs to the wrapper:
        // "<r>&lt;a/&gt;</r>" is cut to "&lt;a/&gt;" and becomes "<a/>".
        return UnEscapeXml(resto.substr(0, resto.find('<')));
    }
    return aXML;
}

// Tests only that a Signature element with content is present; the signature itself is not
// verified.
bool TzebEventosXMLUtils::IsSignedXml(const std::string& aXml) {
    return !ComGovUtils([&](TzebGovUtils& u) { return u.GetValueTag("Signature", aXml, "", 0); }).empty();
}

std::string TzebEventosXMLUtils::LoadTemplate(const std::string& aXMLFileName) {
    return ComGovUtils([&](TzebGovUtils& u) {
        const std::string arquivo = u.ExpandPath(aXMLFileName);
        if (!FileExists(arquivo))
            throw EzebTemplateNotFoundException("Arquivo de template não encontrado: %s", {arquivo}, "");
        return u.RemoveAccents(u.LoadFromFile(arquivo));
    });
}

// Compares the whole text with a pattern where "#" is a digit, "&" a lower-case and "@" an
// upper-case letter from a to z; other characters stand for themselves. "@@-##" accepts "SP-35"
// but neither "sp-35" nor "SP-351". The three signs cannot be asked for literally.
bool TzebEventosXMLUtils::SeguePadrao(const std::string& aStr, const std::string& aPadrao) {
    const std::vector<std::string> texto = Utf8Chars(aStr), padrao = Utf8Chars(aPadrao);
    if (texto.size() != padrao.size()) return false;
    // Characters of more than one byte are refused here, so accented letters do not count as
    // letters of the range.
    auto entre = [](const std::string& c, char de, char ate) { return c.size() == 1 && c[0] >= de && c[0] <= ate; };
    for (size_t i = 0; i < texto.size(); ++i) {
        const std::string& p = padrao[i];
        const bool ok = p == "#"   ? entre(texto[i], '0', '9')
                        : p == "&" ? entre(texto[i], 'a', 'z')
                        : p == "@" ? entre(texto[i], 'A', 'Z')
                                   : texto[i] == p;
        if (!ok) return false;
    }
    return true;
}

// ---- TzebEventosXMLLogs ----------------------------------------------------------------

std::string TzebEventosXMLLogs::LoadLog(const std::string& aLog, const std::string& aLogDir) {
    return TzebNFeXMLLogs::LoadLog(aLog, aLogDir, LogNaoExiste);
}

std::vector<std::string> TzebEventosXMLLogs::EventosAssinadosLogEnvio(const std::string& aLogEnvio,
                                                                     const std::string& aLogDir) {
    // The argument is either the log's text or its name. The comparison ignores case, so the usual
    // spelling "Id=" is also recognised as text.
    const std::string log = ContainsText(aLogEnvio, "<infEvento ID=") ? aLogEnvio : LoadLog(aLogEnvio, aLogDir);
    return SelectNodes(log, ".//nfx:evento", kNFeNamespaceDecl);
}

std::string TzebEventosXMLLogs::AchaEventosAssinadaLogEnvio(const std::string& aLogEnvio,
                                                            const std::string& aLogDir) {
    return Item(EventosAssinadosLogEnvio(aLogEnvio, aLogDir), 0);
}

std::string TzebEventosXMLLogs::AchaInfChaveLogConsRec(const std::string& aIdEvento,
                                                       const std::string& aLogConsRecibo,
                                                       const std::string& aLogDir) {
    for (const std::string& ret :
         SelectNodes(LoadLog(aLogConsRecibo, aLogDir), ".//nfx:retEnvEvento", kNFeNamespaceDecl))
        if (ContainsText(ret, aIdEvento)) return ret;
    return "";
}

std::string TzebEventosXMLLogs::getIDNotaXPath(const std::string& aXmlNota, bool aLiteralNFE) {
    return TzebNFeXmlUtils::getIDNotaXPath(aXmlNota, aLiteralNFE);
}

void TzebEventosXMLLogs::ListaChavesLogEnv(const std::string& aLogEnv, TStringList* aListOut,
                                           const std::string& aLogDir) {
    if (!aListOut) throw EzebEventoCheckParams("Lista não foi instanciada.", "");
    const std::string log = TzebNFeXMLLogs::LoadLog(aLogEnv, aLogDir, LogEnvioNaoEncontrado);
    // A name that named no file comes back as itself: there is no log to read.
    if (log.find('<') == std::string::npos) LogEnvioNaoEncontrado(aLogEnv);
    // Keys are collected in a list of their own, so a search that raises leaves the caller's list
    // as it was. On success they are added after whatever it already holds.
    TStringList chaves;
    ComGovUtils([&](TzebGovUtils& u) {
        return u.XPathSelectNodes(log, ".//nfx:infEvento/nfx:chNFe", chaves, kNFeNamespaceDecl, true);
    });
    for (int i = 0; i < chaves.Count(); ++i) aListOut->Add(chaves[i]);
}

// ---- TzebEventosXmlDestinatario --------------------------------------------------------

namespace {

// The values of infEvento that pair an event with its answer.
struct TChaveEvento {
    std::string Id, chNFe, tpEvento, nSeqEvento;
};

// Works on an event and on an answer alike, since both hold an infEvento. The values come from the
// first one, and any that is absent is left empty.
TChaveEvento ChaveEvento(const std::string& aXml) {
    const std::string inf = SelectFirst(aXml, ".//nfx:infEvento", kNFeNamespaceDecl);
    return {SelectFirst(aXml, ".//nfx:infEvento/@Id", kNFeNamespaceDecl, true), TEvUtils::GetValueTag("chNFe", inf), TEvUtils::GetValueTag("tpEvento", inf),
            TEvUtils::GetValueTag("nSeqEvento", inf)};
}

// Sequence numbers compare as numbers: "1" and "01" are the same event.
bool MesmaSequencia(const std::string& a, const std::string& b) {
    // Without a non-zero digit the search gives npos, which min turns into the length, so "0",
    // "00" and "" all reduce to "". "010" becomes "10".
    auto semZeros = [](const std::string& s) { return s.substr(std::min(s.find_first_not_of('0'), s.size())); };
    return semZeros(a) == semZeros(b);
}

}  // namespace

// Finds the answer with the same key, event type and sequence; the Id is not compared. When none
// agrees, the first answer is taken, so a result does not prove a match.
std::string TzebEventosXMLLogs::RetEventoDoEvento(const std::string& aResposta, const std::string& aEventoAssinado) {
    const TChaveEvento chave = ChaveEvento(aEventoAssinado);
    const std::vector<std::string> respostas = SelectNodes(aResposta, ".//nfx:retEvento", kNFeNamespaceDecl);
    for (const std::string& r : respostas) {
        const TChaveEvento c = ChaveEvento(r);
        if (c.chNFe == chave.chNFe && c.tpEvento == chave.tpEvento && MesmaSequencia(c.nSeqEvento, chave.nSeqEvento))
            return r;
    }
    return Item(respostas, 0);
}

std::string TzebEventosXMLLogs::IdDoEvento(const std::string& aXml) { return ChaveEvento(aXml).Id; }

std::string TzebEventosXmlDestinatario::GerarXmlDestinatario() {
    // The document is returned whether or not it is also saved; saving depends on the target name
    // alone.
    const std::string xml = MontarXmlDestinatario(GetIdEvento());
    SalvarEmArquivo(xml);
    return xml;
}

std::string TzebEventosXmlDestinatario::MontarXmlDestinatario(const std::string& aIdEvento) {
    const std::vector<std::string> eventos =
        TzebEventosXMLLogs::EventosAssinadosLogEnvio(GetLogEnvio(), GetDiretorioLog());
    if (eventos.empty())
        throw EzebEventoXmlDestinatario("Evento Id: %s não encontrada no Log : %s ", {aIdEvento, GetLogEnvio()},
                                        "");
    // The first event of the log is the default: it stays chosen when the Id is empty or matches
    // nothing.
    std::string evento = eventos.front();
    for (const std::string& e : eventos) {
        const TChaveEvento c = ChaveEvento(e);
        // The Id may be given in full, without its leading "ID", or as the note's key. With a key
        // shared by several events, the first in the log is used.
        if (!aIdEvento.empty() && (c.Id == aIdEvento || c.Id == "ID" + aIdEvento || c.chNFe == aIdEvento)) {
            evento = e;
            break;
        }
    }
    // The answer is passed on as XML text and is not loaded from a file, unlike the sending log,
    // which may be a name.
    const std::string resposta = TzebEventosXMLLogs::RetEventoDoEvento(GetLogConsRec(), evento);
    // The template must take the event first and the answer second.
    return Format(GetTemplate(), {evento, resposta});
}

void TzebEventosXmlDestinatario::SalvarEmArquivo(const std::string& aXML) {
    // Without a target name neither the file is written nor the handler called. Otherwise the
    // handler runs after the save, so a save that raises is not announced.
    if (GetSalvarComo().empty()) return;
    SalvarXmlDestinatarioEmArquivo(aXML, GetSalvarComo());
    if (fOnGenerateXMLDestinatario) fOnGenerateXMLDestinatario(GetSalvarComo(), aXML);
}

}  // namespace zeb
