#pragma once
// Enveloped XML signature of one element by its Id, in the form the tax authority
// verifies: inclusive C14N 1.0, RSA-SHA1, SHA-1 digest, the signer's certificate only.
#include <memory>
#include <string>

#include "platform/velkor/VelkorCertificateCache.h"
#include "platform/velkor/VelkorCertificates.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// The Signature start tag of every signature made here, as callers look for it.
extern const char* const kSignatureStartTag;

// Initialises the XML signature library once; EServerError when it cannot be.
void InitXmlsec();
// The library's first message since the last ClearXmlsecError of this thread.
void ClearXmlsecError();
std::string XmlsecError();

class TXmlSigner {
public:
    // certificates: the opened certificate kept by the server object; nullptr: its own.
    explicit TXmlSigner(TCertificateCache* certificates = nullptr);
    ~TXmlSigner();
    TXmlSigner(const TXmlSigner&) = delete;
    TXmlSigner& operator=(const TXmlSigner&) = delete;

    // The whole document with the element settings.XmlElement whose Id is id signed; the
    // Signature is the last element of the element's parent. Formatting between tags is dropped first,
    // and the result is UTF-8 without declaration and without any line break (a line
    // break inside a text is written as a character reference). A note of a batch is
    // signed by one call per Id. Raises EServerError when the Id is not on exactly one
    // element, the element is not the one named, or the certificate cannot sign.
    std::string SignXmlById(const std::string& document, const std::string& id,
                            const TSignerSettingsData& settings);

    // Signs with an already opened certificate.
    std::string SignXmlById(const std::string& document, const std::string& id,
                            const std::string& element, const TCertificateHandle& certificate);

private:
    TCertificateCache fOwnCertificates;
    TCertificateCache* fCertificates;
};

}  // namespace zeb::velkor
