#pragma once
// libxml2, zlib and Base64 helpers of the tax-authority simulator, kept apart from the
// system's own XML code so that the simulator judges requests on its own.
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace zeb::test::sefaz {

struct TXmlDocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocDeleter>;

// Parses without network access, entity expansion or DTDs; nullptr and the reason on failure.
TXmlDocPtr ParseXml(const std::string& text, std::string* error = nullptr);
// A new document whose root is a copy of the element, with the namespaces it uses.
TXmlDocPtr CopyToDocument(const xmlNode* element);
// The document's root element as markup, without XML declaration.
std::string Serialize(xmlDoc* doc);

bool IsElement(const xmlNode* node, const char* localName, const char* ns = nullptr);
std::vector<xmlNode*> ChildElements(const xmlNode* parent, const char* localName = nullptr);
xmlNode* FirstChild(const xmlNode* parent, const char* localName = nullptr);
// First element of that name below the node, in document order.
xmlNode* FindDescendant(const xmlNode* node, const char* localName, const char* ns = nullptr);
std::string Text(const xmlNode* node);  // "" for nullptr
std::string ChildText(const xmlNode* parent, const char* localName);
std::string Attribute(const xmlNode* element, const char* name);

// "" when the document is valid against the schema file, else the first errors. Each schema
// is parsed once per process.
std::string SchemaErrors(xmlDoc* doc, const std::string& xsdFile);

// gzip; Gunzip returns false for damaged data or output above maxSize.
std::string Gzip(const std::string& data);
bool Gunzip(const std::string& data, std::string& out, size_t maxSize);
std::string Base64Encode(const std::string& data);

}  // namespace zeb::test::sefaz
