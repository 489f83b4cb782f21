#pragma once
// The certificate stores: a selection of the settings gives a certificate with its
// private key, for signing and for the TLS client certificate.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/zebDateUtils.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// An opened certificate. The key may live on a token: use it only through OpenSSL.
class TCertificateHandle {
public:
    virtual ~TCertificateHandle() = default;
    virtual X509* Certificate() const = 0;
    virtual EVP_PKEY* PrivateKey() const = 0;
    // Intermediate certificates that came with it (may be empty).
    virtual std::vector<X509*> Chain() const = 0;
    // Whether the key makes RSA-PSS signatures (TLS 1.3 needs them); a token without raw
    // RSA makes PKCS#1 v1.5 signatures only.
    virtual bool SupportsPss() const { return true; }
    std::string Name() const;  // subject CN
};

// Opens the selected certificate; raises EServerError with a clear message for a missing
// file, a wrong password or PIN, a name not in the store or an unsupported kind.
std::unique_ptr<TCertificateHandle> OpenCertificate(const TCertificateSelection& selection);

// Opens a PKCS#12 file with its password (old RC2/3DES files through OpenSSL's legacy
// provider). Raises EServerError for a missing or unreadable file, a wrong password, a
// file without key or certificate, and a key that does not belong to the certificate.
std::unique_ptr<TCertificateHandle> OpenPkcs12File(const std::string& path,
                                                   const std::string& password);

// Facts of a certificate.
std::string CertificateCommonName(X509* certificate);  // "" without CN
std::string CertificateSerial(X509* certificate);      // upper-case hexadecimal
TDateTime CertificateNotBefore(X509* certificate);     // local time
TDateTime CertificateNotAfter(X509* certificate);      // local time

}  // namespace zeb::velkor
