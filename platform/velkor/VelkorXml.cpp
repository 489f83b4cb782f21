/*
 * Answers XPath queries and simple tag, attribute and namespace lookups on XML given as text,
 * using libxml2, and returns the results as strings. The lookups reach their tree through TDocRef,
 * which borrows it from a TXPathCache when the text is held there and otherwise parses it for that
 * one call. Evaluate declares the caller's namespaces on a context kept per thread, rewrites the
 * path if a default namespace is among them, and turns the result into strings. Elements become
 * markup through NodeMarkup, which works on a copy and leaves the queried tree unchanged.
 */
#include "platform/velkor/VelkorXml.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cctype>

#include "platform/objects/zebComObj.h"

namespace zeb::velkor {

namespace {

// Prefix that stands for a declared default namespace inside rewritten paths.
const char* const kDefaultPrefix = "zebdefaultns";

struct TXPathCtxDeleter {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct TXPathObjDeleter {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};

std::string ToStr(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }
// The pointer is into the string given, so it is valid only while that string lives; a temporary
// lasts to the end of the full expression.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Takes over a string allocated by libxml2: copies it and frees it. A null pointer gives "".
std::string TakeStr(xmlChar* s) {
    std::string r = ToStr(s);
    xmlFree(s);
    return r;
}

struct TNsDecl {
    std::string Prefix;  // "" for the default namespace
    std::string Uri;
};

// Bytes from 0x80 up count as letters, which keeps the multi-byte characters of UTF-8 names whole.
// The colon is left out, so callers handle prefixes themselves.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.';
}

// 'xmlns:p="uri"' and 'xmlns="uri"' declarations, separated by blanks.
std::vector<TNsDecl> ParseNamespaceDecls(const std::string& text) {
    std::vector<TNsDecl> out;
    // Does not return; the result type is there so that "return fail();" fits the function.
    auto fail = [&]() -> std::vector<TNsDecl> { throw EServerError("Invalid namespace declaration: " + text); };
    size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    for (blanks(); i < text.size(); blanks()) {
        // Traced for xmlns:p="u": the colon is at 5, the prefix "p" at 6, "=" at 7, the quotes at
        // 8 and 10, so the Uri is the one character at 9 and the scan goes on at 11.
        if (text.compare(i, 5, "xmlns") != 0) return fail();
        i += 5;
        TNsDecl d;
        if (i < text.size() && text[i] == ':') {
            size_t from = ++i;
            if (i >= text.size() || !IsNameStart(text[i])) return fail();
            while (i < text.size() && IsNameChar(text[i])) ++i;
            d.Prefix = text.substr(from, i - from);
        }
        blanks();
        if (i >= text.size() || text[i] != '=') return fail();
        ++i;
        blanks();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return fail();
        // The closing quote must be of the kind that opened the value, so the other kind may occur
        // inside it. The text between is taken as it stands, with no entities decoded.
        size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos) return fail();
        d.Uri = text.substr(i + 1, close - i - 1);
        out.push_back(d);
        i = close + 1;
    }
    return out;
}

// --- default namespace: unprefixed element names of a path get kDefaultPrefix -------------

enum TTokKind { tkName, tkStar, tkOperator, tkOpenish, tkAxisSep, tkAt, tkDollar, tkOther };

// Pos is the byte offset in the path, which lets the rewriting insert prefixes into the original
// text. tkOpenish covers "(", "[" and ","; tkOther covers literals, numbers, dots, closing
// brackets and whatever else is left.
struct TToken {
    TTokKind Kind;
    size_t Pos;
    std::string Text;
};

// Splits a path just finely enough to tell element names from the rest; it does not check the
// grammar, which is left to libxml2. Two-character symbols are tried before single ones, so "::"
// and "//" are not cut in half. Words such as "and" or "div" come out as tkName, since only their
// position tells whether they are operators.
std::vector<TToken> Tokenize(const std::string& p) {
    std::vector<TToken> out;
    size_t i = 0;
    auto push = [&](TTokKind k, size_t from, size_t len) {
        out.push_back({k, from, p.substr(from, len)});
        i = from + len;
    };
    while (i < p.size()) {
        unsigned char c = p[i];
        if (std::isspace(c)) { ++i; continue; }
        if (c == '"' || c == '\'') {
            // A quoted literal becomes one token, so that words inside it are not taken for
            // element names. One that is never closed raises.
            size_t end = p.find(static_cast<char>(c), i + 1);
            if (end == std::string::npos) throw EServerError("Invalid XPath: " + p);
            push(tkOther, i, end - i + 1);
        } else if (std::isdigit(c) || (c == '.' && i + 1 < p.size() && std::isdigit(static_cast<unsigned char>(p[i + 1])))) {
            size_t j = i;
            while (j < p.size() && (std::isdigit(static_cast<unsigned char>(p[j])) || p[j] == '.')) ++j;
            push(tkOther, i, j - i);
        } else if (IsNameStart(c)) {
            // "-" and "." belong to names, so "a-b" is one name and not a subtraction.
            size_t j = i;
            while (j < p.size() && IsNameChar(p[j])) ++j;
            // A single colon joins prefix and local part into one token, while "::" ends the name:
            // "p:a" is one token, "child::a" is three.
            if (j + 1 < p.size() && p[j] == ':' && p[j + 1] != ':') {  // prefix:local or prefix:*
                ++j;
                if (p[j] == '*') ++j;
                else while (j < p.size() && IsNameChar(p[j])) ++j;
            }
            push(tkName, i, j - i);
        } else if (p.compare(i, 2, "::") == 0) push(tkAxisSep, i, 2);
        else if (p.compare(i, 2, "//") == 0 || p.compare(i, 2, "!=") == 0 ||
                 p.compare(i, 2, "<=") == 0 || p.compare(i, 2, ">=") == 0) push(tkOperator, i, 2);
        else if (p.compare(i, 2, "..") == 0) push(tkOther, i, 2);
        else if (c == '*') push(tkStar, i, 1);
        else if (c == '@') push(tkAt, i, 1);
        else if (c == '$') push(tkDollar, i, 1);
        else if (c == '(' || c == '[' || c == ',') push(tkOpenish, i, 1);
        else if (std::string("/|+-=<>").find(static_cast<char>(c)) != std::string::npos) push(tkOperator, i, 1);
        else push(tkOther, i, 1);
    }
    return out;
}

// In XPath 1.0 a name without a prefix means an element in no namespace, so a default namespace
// can be matched only through a prefix. For example "//a/b[@c='d']" becomes
// "//zebdefaultns:a/zebdefaultns:b[@c='d']".
std::string QualifyDefaultNamespace(const std::string& path) {
    std::vector<TToken> toks = Tokenize(path);
    std::string out;
    size_t copied = 0;
    bool prevIsOperator = false;  // the preceding token counts as an Operator
    for (size_t k = 0; k < toks.size(); ++k) {
        const TToken& t = toks[k];
        const TToken* prev = k ? &toks[k - 1] : nullptr;
        const TToken* next = k + 1 < toks.size() ? &toks[k + 1] : nullptr;
        // XPath 1.0 lexical rule: after a token that is not @ :: ( [ , or an Operator,
        // a name is an operator name and * the multiplication.
        bool operatorPosition = prev && prev->Kind != tkAt && prev->Kind != tkAxisSep &&
                                prev->Kind != tkOpenish && !prevIsOperator;
        // Traced for "div div div": the first has no token before it and is an element, the second
        // follows a name and is the operator, the third follows an operator and is an element
        // again. The result is "zebdefaultns:div div zebdefaultns:div".
        bool isOperator = false;
        if (t.Kind == tkOperator) isOperator = true;
        else if ((t.Kind == tkName || t.Kind == tkStar) && operatorPosition) isOperator = true;
        // Left without a prefix are operator names, names that already have one, functions and
        // node tests (followed by "("), axis names (followed by "::") and names on the attribute
        // or namespace axis, since a default namespace does not apply to attributes.
        if (t.Kind == tkName && !isOperator && t.Text.find(':') == std::string::npos &&
            !(next && (next->Text == "(" || next->Kind == tkAxisSep)) &&
            !(prev && (prev->Kind == tkAt || prev->Kind == tkDollar)) &&
            !(prev && prev->Kind == tkAxisSep && k >= 2 &&
              (toks[k - 2].Text == "attribute" || toks[k - 2].Text == "namespace"))) {
            // Copies the original text up to the name, blanks included, and then the prefix; the
            // name itself goes out with the next piece or with the tail.
            out += path.substr(copied, t.Pos - copied) + kDefaultPrefix + ":";
            copied = t.Pos;
        }
        prevIsOperator = isOperator;
    }
    return out + path.substr(copied);
}

// --- evaluation ---------------------------------------------------------------------------

class TDocRef {
public:
    // A tree found in the cache is only borrowed, so its entry must stay there while this object
    // is in use. A tree parsed here is held by fOwned and freed with the object. The cache is
    // searched by the full XML text.
    TDocRef(const std::string& xml, const TXPathCache* cache)
        : fDoc(cache ? cache->Find(xml) : nullptr) {
        if (!fDoc) {
            fOwned = ParseXml(xml);
            fDoc = fOwned.get();
        }
    }
    xmlDoc* Doc() const { return fDoc; }
    // Raises instead of returning null, so callers can use the result directly.
    xmlNode* Root() const {
        xmlNode* r = xmlDocGetRootElement(fDoc);
        if (!r) throw EServerError("XML has no document element");
        return r;
    }

private:
    TXmlDocPtr fOwned;
    xmlDoc* fDoc;
};

std::string NodeText(xmlNode* n) { return TakeStr(xmlNodeGetContent(n)); }

// An element gives its markup, or its text if textContent is set. The document node, as selected
// by "/", gives the markup of its root element. Attributes, text and other nodes give their text
// in either case.
std::string ItemOf(xmlNode* n, bool textContent) {
    if (n->type == XML_ELEMENT_NODE && !textContent) return NodeMarkup(n);
    if (n->type == XML_DOCUMENT_NODE && !textContent) {
        xmlNode* r = xmlDocGetRootElement(reinterpret_cast<xmlDoc*>(n));
        return r ? NodeMarkup(r) : "";
    }
    return NodeText(n);
}

// The thread's XPath context, made ready for a query on the document as a new one would
// be: the document and its node as the start, no namespace declared, no state of an earlier
// query. It is kept because a new context registers every XPath function again.
xmlXPathContext* QueryContext(xmlDoc* doc) {
    thread_local std::unique_ptr<xmlXPathContext, TXPathCtxDeleter> kept;
    if (!kept) kept.reset(xmlXPathNewContext(nullptr));
    xmlXPathContext* ctx = kept.get();
    if (!ctx) throw EServerError("out of memory");
    xmlXPathRegisteredNsCleanup(ctx);
    xmlResetError(&ctx->lastError);
    // The context does not own the document, and the pointer stays in it after the query, so the
    // context must not be used again without passing through here.
    ctx->doc = doc;
    ctx->node = reinterpret_cast<xmlNode*>(doc);  // relative paths start at the document
    ctx->namespaces = nullptr;
    ctx->nsNr = 0;
    ctx->contextSize = -1;
    ctx->proximityPosition = -1;
    ctx->xptr = 0;
    ctx->here = nullptr;
    ctx->origin = nullptr;
    ctx->opCount = 0;
    ctx->depth = 0;
    return ctx;
}

std::vector<std::string> Evaluate(const std::string& xml, const std::string& xpath,
                                  const std::string& nsText, bool textContent,
                                  bool firstOnly, const TXPathCache* cache) {
    // Declared before the result object and so destroyed after it: a node set points into this
    // tree.
    TDocRef doc(xml, cache);
    xmlXPathContext* ctx = QueryContext(doc.Doc());
    std::string path = xpath;
    for (const TNsDecl& d : ParseNamespaceDecls(nsText)) {
        std::string prefix = d.Prefix.empty() ? kDefaultPrefix : d.Prefix;
        // Starts from the original xpath and not from path, so a second default declaration does
        // not add the prefix twice; the name declared last is the one in force.
        if (d.Prefix.empty()) path = QualifyDefaultNamespace(xpath);
        if (xmlXPathRegisterNs(ctx, X(prefix), X(d.Uri)) != 0)
            throw EServerError("Invalid namespace declaration: " + nsText);
    }
    // Clears the thread's last error, so that the message read below cannot come from an earlier
    // call.
    xmlResetLastError();
    std::unique_ptr<xmlXPathObject, TXPathObjDeleter> res(xmlXPathEvalExpression(X(path), ctx));
    if (!res) {
        const xmlError* e = xmlGetLastError();
        std::string why = e && e->message ? ToStr(reinterpret_cast<const xmlChar*>(e->message)) : "";
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
        throw EServerError("Invalid XPath: " + xpath + (why.empty() ? "" : " (" + why + ")"));
    }
    std::vector<std::string> out;
    // A false boolean gives no item, which the callers report as "not found". A number or string
    // gives exactly one item whatever its value: "count(//a)" without any such element gives "0"
    // and counts as found.
    switch (res->type) {
        case XPATH_NODESET:
            // An empty node set may come as a null pointer.
            if (res->nodesetval)
                for (int i = 0; i < res->nodesetval->nodeNr; ++i) {
                    out.push_back(ItemOf(res->nodesetval->nodeTab[i], textContent));
                    // Stops before the other nodes are turned into markup, which copies each
                    // subtree.
                    if (firstOnly) break;
                }
            break;
        case XPATH_BOOLEAN:
            if (res->boolval) out.push_back("true");
            break;
        default:
            out.push_back(TakeStr(xmlXPathCastToString(res.get())));
    }
    return out;
}

// A name without a colon matches the local name under any prefix: "a" matches both <a> and <p:a>.
// A name with a colon is compared with the prefix written in the document, not with the namespace
// behind it.
bool SameName(xmlNode* n, const std::string& name) {
    if (name.find(':') == std::string::npos) return ToStr(n->name) == name;
    return n->ns && n->ns->prefix && ToStr(n->ns->prefix) + ":" + ToStr(n->name) == name;
}

// Walks elements in document order; insideParent counts ancestors named parent.
xmlNode* FindTag(xmlNode* n, const std::string& tag, const std::string& parent,
                 int insideParent, int& remaining) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // The counter goes down only when name and parent both fit, because the conditions before
        // it end the test early. It is shared by the whole recursion: with 1 at the start, the
        // first match lowers it to 0 and the second is returned.
        if (SameName(n, tag) && (parent.empty() || insideParent > 0) && remaining-- == 0) return n;
        // The parent may be an ancestor at any depth. An element is counted only for its
        // descendants, so it does not serve as its own parent.
        int inside = insideParent + (!parent.empty() && SameName(n, parent) ? 1 : 0);
        if (xmlNode* hit = FindTag(n->children, tag, parent, inside, remaining)) return hit;
    }
    return nullptr;
}

}  // namespace

// --- cache --------------------------------------------------------------------------------

void TXPathCache::Add(const std::string& xml) noexcept {
    // Counts how often the same text was added, so each Add needs its own Remove. Text that does
    // not parse, or an exception, leaves no entry; queries on that text then parse it themselves
    // and report the error.
    try {
        auto it = fDocs.find(xml);
        if (it != fDocs.end()) {
            ++it->second.Count;
            return;
        }
        TXmlDocPtr doc = TakeHandedOnXml(xml);
        if (!doc) doc = TryParseXml(xml);
        if (!doc) return;
        fDocs[xml] = TEntry{std::shared_ptr<xmlDoc>(doc.release(), TXmlDocDeleter()), 1};
    } catch (...) {
    }
}

void TXPathCache::Remove(const std::string& xml) noexcept {
    auto it = fDocs.find(xml);
    // The tree leaves the cache when the count reaches zero: after two Adds, the first Remove
    // keeps it and the second erases it. A text without an entry is ignored.
    if (it != fDocs.end() && --it->second.Count <= 0) fDocs.erase(it);
}

// The cache keeps ownership; the pointer must not be used after the Remove that erases the entry.
xmlDoc* TXPathCache::Find(const std::string& xml) const {
    auto it = fDocs.find(xml);
    return it == fDocs.end() ? nullptr : it->second.Doc.get();
}

// --- operations ---------------------------------------------------------------------------

bool IsValidXml(const std::string& xml) { return TryParseXml(xml) != nullptr; }

bool XPathSelectSingleNode(const std::string& aXml, const std::string& aXpath,
                           std::string& aValue, const std::string& aNamespace,
                           bool aTextContent, const TXPathCache* cache) {
    // Cleared first, so that the value is empty both when nothing is found and when the evaluation
    // raises.
    aValue.clear();
    std::vector<std::string> r = Evaluate(aXml, aXpath, aNamespace, aTextContent, true, cache);
    if (r.empty()) return false;
    // The value may be "" here as well, as for an empty attribute; only the return value tells
    // that from no match.
    aValue = r.front();
    return true;
}

bool XPathSelectNodes(const std::string& aXml, const std::string& aXpath,
                      std::vector<std::string>& aNodes, const std::string& aNamespace,
                      bool aTextContent, const TXPathCache* cache) {
    aNodes.clear();
    aNodes = Evaluate(aXml, aXpath, aNamespace, aTextContent, false, cache);
    return !aNodes.empty();
}

std::string GetXMLNamespace(const std::string& aXml, const TXPathCache* cache) {
    TDocRef doc(aXml, cache);
    xmlNode* root = doc.Root();
    // The namespace the root element itself is in, whether through a prefix or as the default;
    // namespaces that are merely declared on it do not count.
    return root->ns ? ToStr(root->ns->href) : "";
}

std::string GetNodeBaseName(const std::string& aXml, const TXPathCache* cache) {
    TDocRef doc(aXml, cache);
    return ToStr(doc.Root()->name);
}

std::string GetXMLAttributeByIndex(const std::string& aXml, const std::string& aNamespace,
                                   int aIndex, const TXPathCache* cache) {
    // The result is dropped; the call is made so that an invalid declaration raises.
    ParseNamespaceDecls(aNamespace);  // same declarations as the XPath calls accept
    TDocRef doc(aXml, cache);
    int i = 0;
    // The index counts from 0 over the root's attributes in document order. Namespace declarations
    // are not in this list: in <a xmlns="u" b="1"> index 0 is b. A negative index or one past the
    // end gives "".
    for (xmlAttr* a = doc.Root()->properties; a; a = a->next, ++i)
        if (i == aIndex) return TakeStr(xmlNodeListGetString(doc.Doc(), a->children, 1));
    return "";
}

std::string GetValueTag(const std::string& aTag, const std::string& aXml,
                        const std::string& aParentTag, int aIndex, const TXPathCache* cache) {
    // Returns before the XML is looked at, so malformed text does not raise in this case.
    if (aTag.empty() || aIndex < 0) return "";
    TDocRef doc(aXml, cache);
    int remaining = aIndex;
    // The search starts at the root with no parent counted, so the root can match only when no
    // parent tag is asked for.
    xmlNode* hit = FindTag(doc.Root(), aTag, aParentTag, 0, remaining);
    // A tag that is missing and a tag that is empty both give "".
    return hit ? NodeText(hit) : "";
}

namespace {

// A namespace name as attribute text: "<" and the white space that parsing would fold as
// references. An "&" stays: the parser keeps it as the reference "&#38;" in the name.
std::string EscapeNamespaceName(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

// libxml2's dump writes namespace names as they are held (quotes aside), so the copy's
// are escaped first.
void EscapeNamespaceDeclarations(xmlNode* node) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // nsDef lists only what this element declares. Elements and attributes point to these
        // records and not to the name text, so changing a record once reaches all of its users.
        for (xmlNs* ns = n->nsDef; ns; ns = ns->next) {
            const std::string href = ToStr(ns->href);
            const std::string escaped = EscapeNamespaceName(href);
            if (escaped == href) continue;
            xmlFree(const_cast<xmlChar*>(ns->href));
            // The name is owned by the tree and freed with it, so the replacement has to come from
            // libxml2's allocator too.
            ns->href = xmlStrdup(X(escaped));
            if (!ns->href) throw EServerError("out of memory");
        }
        EscapeNamespaceDeclarations(n->children);
    }
}

}  // namespace

std::string NodeMarkup(xmlNode* node) {
    // A copy in a document of its own: libxml2's copy declares on the copy's top element,
    // with its own prefix, every namespace that the subtree uses but that was declared above
    // the node. No reconciliation afterwards: it would invent "default:" prefixes for an
    // inner element that redeclares the default namespace, which plain-text readers of the
    // markup cannot find.
    TXmlDocPtr doc(xmlNewDoc(X("1.0")));
    xmlNode* copy = doc ? xmlDocCopyNode(node, doc.get(), 1) : nullptr;
    if (!copy) throw EServerError("out of memory");
    // From here on the copy belongs to doc and is freed with it, including when the steps below
    // raise.
    xmlDocSetRootElement(doc.get(), copy);
    // Done on the copy only: in the source tree, which may be a cached one, escaped names would no
    // longer equal those that later queries declare.
    EscapeNamespaceDeclarations(copy);
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) throw EServerError("out of memory");
    // Level 0 and format 0: no indentation or line breaks are added, so the white space stays that
    // of the source.
    xmlNodeDump(buf, doc.get(), copy, 0, 0);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                    static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

}  // namespace zeb::velkor
