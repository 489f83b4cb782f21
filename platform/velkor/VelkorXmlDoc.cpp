#include "platform/velkor/VelkorXmlDoc.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <mutex>

#include "platform/objects/zebComObj.h"

namespace zeb::velkor {

namespace {

constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_BIG_LINES;

const char* const kEntityRefused = "XML with entity declarations is refused";

// SAX hook: the first entity declaration stops the parse, before any reference to it
// can be expanded or any external resource named by it can be touched.
void RefuseEntity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ctxt->_private = const_cast<char*>(kEntityRefused);
    xmlStopParser(ctxt);
}

void RefuseUnparsedEntity(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*,
                          const xmlChar*) {
    RefuseEntity(ctx, nullptr, 0, nullptr, nullptr, nullptr);
}

std::string LastError(xmlParserCtxtPtr ctxt) {
    if (ctxt->_private) return static_cast<const char*>(ctxt->_private);
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    std::string error = e && e->message ? std::string(e->message) : "XML is not well-formed";
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    if (e) error += " (line " + std::to_string(e->line) + ")";
    return error;
}

}  // namespace

void InitXml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

static TXmlDocPtr Parse(const std::string& text, std::string* error, int extraOptions = 0) {
    InitXml();
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "XML text too large";
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    ctxt->sax->entityDecl = RefuseEntity;
    ctxt->sax->unparsedEntityDecl = RefuseUnparsedEntity;
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr,
                                    "UTF-8", kParseOptions | extraOptions);
    bool refused = ctxt->_private != nullptr ||
                   (doc && doc->intSubset &&
                    (doc->intSubset->entities != nullptr || doc->intSubset->pentities != nullptr));
    if (doc && (refused || !ctxt->wellFormed)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc && error) *error = refused ? kEntityRefused : LastError(ctxt);
    xmlFreeParserCtxt(ctxt);
    return TXmlDocPtr(doc);
}

static TXmlDocPtr ParseOrRaise(const std::string& text, int extraOptions) {
    std::string error;
    TXmlDocPtr doc = Parse(text, &error, extraOptions);
    if (!doc) throw EServerError("Invalid XML: " + error);
    return doc;
}

TXmlDocPtr ParseXml(const std::string& text) { return ParseOrRaise(text, 0); }

TXmlDocPtr TryParseXml(const std::string& text) { return Parse(text, nullptr); }

TXmlDocPtr ParseXmlCompact(const std::string& text) { return ParseOrRaise(text, XML_PARSE_COMPACT); }

namespace {

constexpr size_t kMaxHandedOnBytes = 1u << 20;

struct THandedOn {
    std::string Text;
    TXmlDocPtr Doc;
};

THandedOn& HandedOn() {
    thread_local THandedOn handedOn;
    return handedOn;
}

}  // namespace

void HandOnParsedXml(const std::string& text, TXmlDocPtr doc) noexcept {
    THandedOn& slot = HandedOn();
    slot.Doc.reset();
    slot.Text.clear();
    if (!doc || text.size() > kMaxHandedOnBytes) return;
    try {
        slot.Text = text;
        slot.Doc = std::move(doc);
    } catch (...) {  // without memory for the copy nothing is handed on
        slot.Text.clear();
    }
}

TXmlDocPtr TakeHandedOnXml(const std::string& text) noexcept {
    THandedOn& slot = HandedOn();
    TXmlDocPtr doc = std::move(slot.Doc);
    const bool same = doc && slot.Text == text;
    slot.Text.clear();
    return same ? std::move(doc) : nullptr;
}

}  // namespace zeb::velkor
