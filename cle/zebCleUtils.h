#pragma once
// XML text functions of the CL-e and the certificate-kind texts. Each call that needs the
// server's utilities creates its own utility object and frees it before returning, so
// nothing is shared between calls or threads.
#include <string>
#include <vector>

#include "core/zebNFeType.h"

namespace zeb {

class TzebCLeXMLUtils {
public:
    TzebCLeXMLUtils() = delete;

    // Markup of the node at the zero-based index of ".//nfx:" + aElemento in aLote; "" when
    // the selection fails, is empty, has no such index or aElemento is not an XML name.
    static std::string getNotaXPath(int Index, const std::string& aElemento, const std::string& aLote);
    // Markup of every such node in document order, from one reading of aLote; none where
    // getNotaXPath gives "".
    static std::vector<std::string> getNotasXPath(const std::string& aElemento, const std::string& aLote);
    // Number of enviCLe elements in aLote; 0 when the selection fails.
    static int GetNumNotas(const std::string& aLote);
    // Plain text search between "<tag>" and "</tag>"; "" when either is missing.
    static std::string GetValueTag(const std::string& aTag, const std::string& aTxt);
    // Markup of the document element (no declaration); "" when there is none.
    static std::string RemoveHeaderXml(const std::string& aXml);
    static std::string EscapeXml(const std::string& aXML);
    static std::string UnEscapeXml(const std::string& aXML);
    // The payload of an answer element carrying a document as CDATA or as escaped markup;
    // any other text unchanged.
    static std::string ExtractEscapedContent(const std::string& aXML);
    // The file's text with accents removed; a missing file raises
    // zebCLeException::EzebTemplateNotFoundException.
    static std::string LoadTemplate(const std::string& aXMLFileName);
};

// Same names as the NF-e units' functions, with the same texts.
namespace zebCleUtils {
std::string TipoCertificadoToString(TCertificadoKind Kind);
TCertificadoKind StrToTipoCertificado(const std::string& Value);
}  // namespace zebCleUtils

}  // namespace zeb
