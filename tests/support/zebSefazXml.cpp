/*
 * Thin wrappers that turn libxml2, zlib and OpenSSL calls into functions on std::string and owned
 * documents. ParseXml or CopyToDocument yields a document that frees itself; the lookup functions
 * walk its nodes and return pointers that are valid as long as that document lives. SchemaErrors
 * validates with a schema from a process-wide cache, which threads share under its mutex. The gzip
 * and Base64 functions work on plain byte strings.
 */
#include "zebSefazXml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlschemastypes.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <mutex>

namespace zeb::test::sefaz {

namespace {

const char* Name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// libxml2 callback for schema parsing and validation; userData must be the std::string that
// gathers the messages. The limit is tested before appending: with 390 characters collected, one
// more message still goes in whole and later ones are dropped.
void CollectError(void* userData, xmlErrorPtr error) {
    auto* errors = static_cast<std::string*>(userData);
    if (!error || !error->message || errors->size() > 400) return;
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    if (!errors->empty()) *errors += "; ";
    *errors += "line " + std::to_string(error->line) + ": " + message;
}

// Frees the schemas when the static in Cache() is destroyed at process exit, so callers of
// LoadSchema borrow the pointer and must not free it.
struct TSchemaCache {
    std::mutex Mutex;
    std::map<std::string, xmlSchemaPtr> Schemas;  // kept for the life of the process
    ~TSchemaCache() {
        for (auto& entry : Schemas) xmlSchemaFree(entry.second);
    }
};

TSchemaCache& Cache() {
    static TSchemaCache cache;
    return cache;
}

xmlSchemaPtr LoadSchema(const std::string& file, std::string& errors) {
    TSchemaCache& cache = Cache();
    // Held while parsing too, so two threads asking for the same file cannot both parse it and
    // overwrite each other's entry.
    std::lock_guard<std::mutex> lock(cache.Mutex);
    auto found = cache.Schemas.find(file);
    if (found != cache.Schemas.end()) return found->second;
    static std::once_flag once;
    std::call_once(once, [] { xmlSchemaInitTypes(); });
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(file.c_str());
    if (!parser) return nullptr;
    xmlSchemaSetParserStructuredErrors(parser, CollectError, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // A failed parse is not stored, so the next call reads the file again and collects its errors
    // anew.
    if (schema) cache.Schemas[file] = schema;
    return schema;
}

}  // namespace

TXmlDocPtr ParseXml(const std::string& text, std::string* error) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return nullptr;
    TXmlDocPtr doc(xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "message.xml",
                                     nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Copied before the context is freed, because lastError.message belongs to it.
    std::string reason = ctxt->lastError.message ? ctxt->lastError.message : "not well-formed";
    xmlFreeParserCtxt(ctxt);
    // An internal subset means the text had a DOCTYPE; the document is dropped even when it is
    // well-formed.
    if (doc && doc->intSubset) {
        doc.reset();
        reason = "a document type declaration is not accepted";
    }
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        if (error) *error = reason;
        return nullptr;
    }
    return doc;
}

TXmlDocPtr CopyToDocument(const xmlNode* element) {
    TXmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // The 1 asks for a deep copy with attributes, namespaces and children; the document owns it
    // after the next line.
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), doc.get(), 1);
    xmlDocSetRootElement(doc.get(), copy);
    return doc;
}

std::string Serialize(xmlDoc* doc) {
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and format 0 add no indentation, so the text between elements stays as it was.
    xmlNodeDump(buffer, doc, xmlDocGetRootElement(doc), 0, 0);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                    static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return out;
}

// A null localName or ns matches anything; a given ns also rejects an element without a namespace.
bool IsElement(const xmlNode* node, const char* localName, const char* ns) {
    if (!node || node->type != XML_ELEMENT_NODE) return false;
    if (localName && std::strcmp(Name(node), localName) != 0) return false;
    if (!ns) return true;
    return node->ns && node->ns->href && std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0;
}

std::vector<xmlNode*> ChildElements(const xmlNode* parent, const char* localName) {
    std::vector<xmlNode*> out;
    if (!parent) return out;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (IsElement(c, localName)) out.push_back(c);
    return out;
}

xmlNode* FirstChild(const xmlNode* parent, const char* localName) {
    if (!parent) return nullptr;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (IsElement(c, localName)) return c;
    return nullptr;
}

// Depth-first search that tests a child before going below it, but not the start node itself. For
// a(b(c), c) it returns the c inside b, although the other c is nearer to the root.
xmlNode* FindDescendant(const xmlNode* node, const char* localName, const char* ns) {
    if (!node) return nullptr;
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (IsElement(c, localName, ns)) return c;
        if (xmlNode* below = FindDescendant(c, localName, ns)) return below;
    }
    return nullptr;
}

std::string Text(const xmlNode* node) {
    if (!node) return "";
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return out;
}

std::string ChildText(const xmlNode* parent, const char* localName) {
    return Text(FirstChild(parent, localName));
}

std::string Attribute(const xmlNode* element, const char* name) {
    if (!element) return "";
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

std::string SchemaErrors(xmlDoc* doc, const std::string& xsdFile) {
    std::string errors;
    xmlSchemaPtr schema = LoadSchema(xsdFile, errors);
    if (!schema) return "the schema " + xsdFile + " could not be read: " + errors;
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(ctxt, CollectError, &errors);
    int rc = xmlSchemaValidateDoc(ctxt, doc);
    xmlSchemaFreeValidCtxt(ctxt);
    if (rc == 0) return "";
    // A non-zero code can come without a message, and "" would then read as valid.
    return errors.empty() ? "invalid" : errors;
}

std::string Gzip(const std::string& data) {
    z_stream z{};
    // Adding 16 to the window bits selects the gzip wrapper. The deflateBound size below leaves
    // room to finish in a single deflate call.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool Gunzip(const std::string& data, std::string& out, size_t maxSize) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    out.clear();
    char chunk[16384];
    int rc = Z_OK;
    // The size is checked after each chunk, so out can pass maxSize by at most 16384 bytes before
    // the data is rejected. Input that stops early ends in Z_BUF_ERROR and gives false; out then
    // keeps the part already unpacked.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
        if (out.size() > maxSize || (rc == Z_BUF_ERROR && z.avail_in == 0)) rc = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

std::string Base64Encode(const std::string& data) {
    // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
    // appends: 4 bytes need 4 * 2 + 1 = 9, and n is 8.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace zeb::test::sefaz
