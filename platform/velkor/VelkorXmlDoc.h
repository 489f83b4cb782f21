#pragma once
// Hardened XML parsing: every parse of outside text in the system goes through here.
// No network, no DTD loading, no entity substitution, libxml2's default size limits; a
// document that declares an entity is refused as soon as the declaration is read.
#include <libxml/tree.h>

#include <memory>
#include <string>

namespace zeb::velkor {

struct TXmlDocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocDeleter>;

// Raises EServerError with libxml2's message (and line) for text that is not well-formed
// or that declares entities.
TXmlDocPtr ParseXml(const std::string& text);
// nullptr instead of raising.
TXmlDocPtr TryParseXml(const std::string& text);
// As ParseXml, with each short text kept inside its node instead of in an allocation of
// its own: a large document parses and frees faster. libxml2 frees and rewrites such
// nodes like any other.
TXmlDocPtr ParseXmlCompact(const std::string& text);
// A document parsed from a text, handed on within the thread to the next reader of that
// same text, so that it is parsed once (a SOAP answer, read by the post and then by the
// caller's queries). One small document is kept at most; a larger text is not kept.
void HandOnParsedXml(const std::string& text, TXmlDocPtr doc) noexcept;
// The document handed on for exactly this text, else nullptr; the hand-on ends either way.
TXmlDocPtr TakeHandedOnXml(const std::string& text) noexcept;
// Once per process: libxml2 initialised.
void InitXml();

}  // namespace zeb::velkor
