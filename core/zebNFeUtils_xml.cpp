// XPath readers of notes, events and attributes, through the server's utility object.
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Path of every element of that local name, in any namespace.
std::string ElementsNamed(const std::string& localName) {
    return "//*[local-name()='" + localName + "']";
}

// A name that can be placed in a path literal: no quote can end the literal early. No
// element or attribute name of a document contains one.
bool IsLiteralName(const std::string& name) {
    return !name.empty() && name.find_first_of("'\"") == std::string::npos;
}

std::vector<std::string> SelectNodes(const std::string& aXml, const std::string& aXpath,
                                     const std::string& aNamespace, bool aTextContent) {
    TStringList nodes;
    nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return u.XPathSelectNodes(aXml, aXpath, nodes, aNamespace, aTextContent);
    });
    return nodes.Items();
}

// Whether the path matches; the first match in aValue.
bool SelectSingle(const std::string& aXml, const std::string& aXpath,
                  const std::string& aNamespace, bool aTextContent, std::string& aValue) {
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return u.XPathSelectSingleNode(aXml, aXpath, aValue, aNamespace, aTextContent);
    });
}

// The first match, or "" when there is none.
std::string SelectSingle(const std::string& aXml, const std::string& aXpath,
                         const std::string& aNamespace, bool aTextContent) {
    std::string value;
    return SelectSingle(aXml, aXpath, aNamespace, aTextContent, value) ? value : "";
}

}  // namespace

std::string nfeutils::IdInfNFe(const std::string& aXml) {
    const std::string tag = StartTagAsElement(aXml, "infNFe");
    if (tag.empty()) return "";
    // A note being signed is read twice: the Id of the last start tag read is kept.
    thread_local std::string ultimaTag, ultimoId;
    if (tag == ultimaTag) return ultimoId;
    std::string id;
    try {
        id = SelectSingle(tag, "/*/@Id", "", true);
    } catch (const Exception&) {
        id = "";
    }
    ultimaTag = tag;
    ultimoId = id;
    return id;
}

std::string ObterNotaID(const std::string& aXml) {
    const std::string id = nfeutils::IdInfNFe(aXml);
    return StartsStr("NFe", id) ? Copy(id, 4, 44) : "";
}

std::string TzebNFeXmlUtils::getNotaXPath(int Index, const std::string& aLote, bool bolAprovada) {
    return nfeutils::Item(getNotasXPath(aLote, bolAprovada), Index);
}

std::vector<std::string> TzebNFeXmlUtils::getNotasXPath(const std::string& aLote, bool bolAprovada) {
    try {
        return SelectNodes(aLote, ElementsNamed(bolAprovada ? "nfeProc" : "infNFe"), "", false);
    } catch (const Exception&) {
        return {};
    }
}

int TzebNFeXmlUtils::GetNumNotasXPath(const std::string& aLote) {
    return static_cast<int>(SelectNodes(aLote, ElementsNamed("infNFe"), "", false).size());
}

std::string TzebNFeXmlUtils::getIDNotaXPath(const std::string& aXml, bool aLiteralNFE) {
    try {
        const std::string id = SelectSingle(aXml, ".//nfx:infNFe/@Id", kNFeNamespaceDecl, true);
        return aLiteralNFE ? id : Copy(id, 4, 48);
    } catch (const Exception&) {
        return "";
    }
}

std::string TzebNFeXmlUtils::GetXMLAttribute(const std::string& aXml, const std::string& aTag,
                                             const std::string& aAtributo,
                                             const std::string& aDiretorioLogErro) {
    if (!IsLiteralName(aTag) || !IsLiteralName(aAtributo)) return "";
    const std::string path =
        "(" + ElementsNamed(aTag) + ")[1]/@*[local-name()='" + aAtributo + "']";
    try {
        return SelectSingle(aXml, path, "", true);
    } catch (const Exception&) {
        throw EzebNFeException("Problema ao localizar o atributo : %s  na tag: %s do Xml",
                               {aAtributo, aTag}, aDiretorioLogErro);
    }
}

std::string GetRetEvento(const std::string& aXml, const std::string& aDiretorioLogErro) {
    const std::string ret = SelectSingle(aXml, ElementsNamed("retEvento"), "", false);
    if (ret.empty())
        throw EzebEventoRetException("Não foi possível encontrar a tag RetEvento do XML.",
                                     aDiretorioLogErro);
    return ret;
}

std::string GetReferenceInfo(const std::string& aXml, const std::string& aDiretorioLogErro) {
    std::string id;
    if (!SelectSingle(aXml, "//@Id", "", true, id))
        throw EzebNFeException("Campo Id não encontrado para nota fiscal", aDiretorioLogErro);
    return id;
}

// The text from the first "<?" to the first "?>", each of its occurrences, until none is left.
std::string SemInstrucoesXml(std::string aXml) {
    for (;;) {
        const int i = Pos("<?", aXml);
        const int j = Pos("?>", aXml);
        if (i == 0 || j == 0 || j < i) return aXml;
        aXml = StringReplace(aXml, Copy(aXml, i, j - i + 2), "", rfReplaceAll | rfIgnoreCase);
    }
}

std::string EscapeXml(const std::string& aXml) {
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) { return u.Escape(aXml); });
}

}  // namespace zeb
