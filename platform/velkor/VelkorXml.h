#pragma once
// XML helpers of the server's utility object: well-formedness, XPath with the namespace
// declarations as callers write them, namespaces and attributes of a document's element,
// and the element-name lookup of a value. Every parse is the hardened one (VelkorXmlDoc).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/velkor/VelkorXmlDoc.h"

namespace zeb::velkor {

// Parsed documents kept for repeated queries on the same text (registered and dropped by
// the caller; a text registered twice needs two removals).
class TXPathCache {
public:
    // Never raises: a text that does not parse is simply not kept.
    void Add(const std::string& xml) noexcept;
    void Remove(const std::string& xml) noexcept;
    void Clear() noexcept { fDocs.clear(); }
    xmlDoc* Find(const std::string& xml) const;  // nullptr when not kept

private:
    struct TEntry {
        std::shared_ptr<xmlDoc> Doc;
        int Count = 0;
    };
    std::map<std::string, TEntry> fDocs;
};

bool IsValidXml(const std::string& xml);

// Evaluates aXpath on the document of aXml. aNamespace holds declarations as written in
// markup: 'xmlns:nfx="uri"', 'xmlns:soap="uri"', or a default 'xmlns="uri"' (unprefixed
// element names in the path then stand for that namespace); several may be given,
// separated by blanks. Each match is its text content (aTextContent) or its markup, which
// declares every namespace the node uses and parses on its own. Attributes and text nodes
// give their value. Raises EServerError for invalid XML, XPath or declarations.
bool XPathSelectSingleNode(const std::string& aXml, const std::string& aXpath,
                           std::string& aValue, const std::string& aNamespace,
                           bool aTextContent, const TXPathCache* cache = nullptr);
bool XPathSelectNodes(const std::string& aXml, const std::string& aXpath,
                      std::vector<std::string>& aNodes, const std::string& aNamespace,
                      bool aTextContent, const TXPathCache* cache = nullptr);

// Namespace URI of the document element ("" when it has none).
std::string GetXMLNamespace(const std::string& aXml, const TXPathCache* cache = nullptr);
// Local name of the document element.
std::string GetNodeBaseName(const std::string& aXml, const TXPathCache* cache = nullptr);
// Value of the document element's aIndex-th attribute (0 first); "" when it has fewer.
// aNamespace is accepted as callers pass it; attributes are counted in document order.
std::string GetXMLAttributeByIndex(const std::string& aXml, const std::string& aNamespace,
                                   int aIndex, const TXPathCache* cache = nullptr);
// Text of the aIndex-th element (0 first, document order) named aTag, in any namespace
// and whatever attributes it carries; only those inside an element named aParentTag when
// that is not empty. "" when there is no such element. A name with a prefix ("ds:X")
// is compared with the qualified name.
std::string GetValueTag(const std::string& aTag, const std::string& aXml,
                        const std::string& aParentTag, int aIndex,
                        const TXPathCache* cache = nullptr);

// Markup of one node that parses on its own: the namespaces it and its subtree use are
// declared on it; no XML declaration.
std::string NodeMarkup(xmlNode* node);

}  // namespace zeb::velkor
