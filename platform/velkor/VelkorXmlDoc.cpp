#include "platform/velkor/VelkorXmlDoc.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <mutex>

#include "platform/objects/zebComObj.h"

namespace zeb::velkor {

namespace {

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

}  // namespace

void InitXml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

static TXmlDocPtr Parse(const std::string& text, std::string* error) {
    InitXml();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr,
                                    "UTF-8", kParseOptions);
    bool hasEntities = doc && doc->intSubset &&
                       (doc->intSubset->entities != nullptr || doc->intSubset->pentities != nullptr);
    if (doc && hasEntities) {
        xmlFreeDoc(doc);
        doc = nullptr;
        if (error) *error = "XML with entity declarations is refused";
    } else if (!doc && error) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        *error = e && e->message ? std::string(e->message) : "XML is not well-formed";
        while (!error->empty() && (error->back() == '\n' || error->back() == '\r')) error->pop_back();
        if (e) *error += " (line " + std::to_string(e->line) + ")";
    }
    xmlFreeParserCtxt(ctxt);
    return TXmlDocPtr(doc);
}

TXmlDocPtr ParseXml(const std::string& text) {
    std::string error;
    TXmlDocPtr doc = Parse(text, &error);
    if (!doc) throw EServerError("Invalid XML: " + error);
    return doc;
}

TXmlDocPtr TryParseXml(const std::string& text) { return Parse(text, nullptr); }

}  // namespace zeb::velkor
