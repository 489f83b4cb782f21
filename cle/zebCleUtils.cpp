/*
 * Selects nodes from a batch by XPath, cuts values out of XML text and converts between raw and
 * escaped markup. getNotaXPath indexes the result of getNotasXPath, which like GetNumNotas runs
 * its query through Selecionar. Failed selections end there as empty results, while a missing
 * template file raises.
 */
#include "cle/zebCleUtils.h"

#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const std::string kNfx = std::string("xmlns:nfx=\"") + kNFeNamespace + "\"";

// The name is pasted into an XPath expression, so anything but a plain unprefixed name could
// change the query: "a9" passes, "9a" and "nfx:a" do not.
bool EhNomeXml(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter = std::isalpha(c) || c == '_';
        if (!(letter || (i > 0 && (std::isdigit(c) || c == '-' || c == '.')))) return false;
    }
    return true;
}

TStringList Selecionar(const std::string& aLote, const std::string& aElemento) {
    TStringList nodes;
    TzebGovUtils utils;
    // A failed selection must not pass on nodes it had already added.
    if (!utils.XPathSelectNodes(aLote, ".//nfx:" + aElemento, nodes, kNfx, false)) nodes.Clear();
    return nodes;
}

// Replaces each pair in order.
std::string Substituir(std::string text, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (const auto& [de, para] : pairs) text = StringReplace(text, de, para, true);
    return text;
}

}  // namespace

std::string TzebCLeXMLUtils::getNotaXPath(int Index, const std::string& aElemento, const std::string& aLote) {
    return nfeutils::Item(getNotasXPath(aElemento, aLote), Index);
}

std::vector<std::string> TzebCLeXMLUtils::getNotasXPath(const std::string& aElemento, const std::string& aLote) {
    if (!EhNomeXml(aElemento)) return {};
    try {
        return Selecionar(aLote, aElemento).Items();
    } catch (const Exception&) {
        return {};
    }
}

int TzebCLeXMLUtils::GetNumNotas(const std::string& aLote) {
    try {
        return Selecionar(aLote, "enviCLe").Count();
    } catch (const Exception&) {
        return 0;
    }
}

std::string TzebCLeXMLUtils::GetValueTag(const std::string& aTag, const std::string& aTxt) {
    const std::string abre = "<" + aTag + ">";
    const size_t p = aTxt.find(abre);
    const size_t e = aTxt.find("</" + aTag + ">");
    // With aTag "a", the text "<a>xy</a>" gives p = 0 and e = 5, so two characters are taken from
    // position 3. The last test covers a closing tag before the opening one, where the length
    // would wrap around as size_t. An opening tag with attributes is not found.
    if (p == std::string::npos || e == std::string::npos || e < p + abre.size()) return "";
    return aTxt.substr(p + abre.size(), e - p - abre.size());
}

std::string TzebCLeXMLUtils::RemoveHeaderXml(const std::string& aXml) {
    TzebGovUtils utils;
    std::string raiz;
    return utils.XPathSelectSingleNode(aXml, "*", raiz, "", false) ? raiz : "";
}

std::string TzebCLeXMLUtils::EscapeXml(const std::string& aXML) {
    // The ampersand goes first; done last, it would turn the "&lt;" made from "<" into "&amp;lt;".
    return Substituir(aXML, {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}});
}

std::string TzebCLeXMLUtils::UnEscapeXml(const std::string& aXML) {
    // The ampersand goes last, so "&amp;lt;" becomes "&lt;" and is not decoded a second time to
    // "<".
    return Substituir(aXML, {{"&apos;", "'"}, {"&quot;", "\""}, {"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}});
}

std::string TzebCLeXMLUtils::ExtractEscapedContent(const std::string& aXML) {
    static const std::string kCData = "<![CDATA[";
    if (size_t p = aXML.find(kCData); p != std::string::npos) {
        std::string resto = aXML.substr(p + kCData.size());
        // Without "]]>" find gives npos and the whole rest is kept. CDATA content is not
        // unescaped.
        return resto.substr(0, resto.find("]]>"));
    }
    if (size_t p = aXML.find("&lt;"); p != std::string::npos) {
        // The escaped document runs up to the next raw "<", where the carrier's own markup
        // resumes; without one the whole rest is decoded.
        std::string resto = aXML.substr(p);
        return UnEscapeXml(resto.substr(0, resto.find('<')));
    }
    return aXML;
}

std::string TzebCLeXMLUtils::LoadTemplate(const std::string& aXMLFileName) {
    if (!FileExists(aXMLFileName))
        throw zebCLeException::EzebTemplateNotFoundException("Arquivo de template não encontrado: %s",
                                                             {aXMLFileName});
    TzebGovUtils utils;
    return utils.RemoveAccents(utils.LoadFromFile(aXMLFileName));
}

namespace zebCleUtils {

std::string TipoCertificadoToString(TCertificadoKind Kind) { return ::zeb::TipoCertificadoToString(Kind); }

// The ::zeb:: qualification is needed: the plain name would find this function and call itself
// without end.
TCertificadoKind StrToTipoCertificado(const std::string& Value) { return ::zeb::StrToTipoCertificado(Value); }

}  // namespace zebCleUtils

}  // namespace zeb
