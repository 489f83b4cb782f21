#pragma once
// The smart-card store (ctSmartCard): the certificates on the tokens that a PKCS#11
// module presents. The module is the selection's Pkcs11Module (see Pkcs11ModulePath). A
// certificate is found by its name (the subject CN) on any present token, the newest when
// several have it; its private key (same CKA_ID, else same modulus) stays on the token.
//
// The PIN is the selection's Pincode (empty: the reader's PIN pad, when it has one). It is
// presented once per opening and never logged or put in a message. A PIN that a token
// refused is not presented to that token again in this process, so that a wrong stored
// PIN cannot lock the card by being retried at every operation.
#include <memory>
#include <string>
#include <vector>

#include "platform/velkor/VelkorCertificates.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

class TSmartCardStore {
public:
    explicit TSmartCardStore(TCertificateSelection selection);

    // Names (CN) of the certificates on the present tokens, sorted; "name=serial".
    std::vector<std::string> ListCertificates() const;
    std::vector<std::string> ListCertificatesWithSerial() const;
    // Logs in to the token holding the certificate of that name. Raises EServerError for
    // no token present, a name on no token, no PIN, a wrong PIN, a locked token, a token
    // without the certificate's private key.
    std::unique_ptr<TCertificateHandle> Open(const std::string& name) const;

private:
    TCertificateSelection fSelection;
};

}  // namespace zeb::velkor
