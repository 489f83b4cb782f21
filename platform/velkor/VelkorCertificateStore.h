#pragma once
// The certificate operations of the server's main object on the configured certificate,
// and the folder stores.
//
// A folder store is a folder of PKCS#12 files ("*.p12", "*.pfx"): ctMemory is the user's
// store, ctLocalMachine the machine's; ctSmartCard lists the tokens' certificates (see
// VelkorSmartCard.h) and removes none; every other kind lists and removes in the user's.
// Folders: the host's setting, else the environment settings ZEB_CERT_STORE_USER and
// ZEB_CERT_STORE_MACHINE, else "~/.config/zebnotas/certs/" and "/etc/zebnotas/certs/".
// The password of a store file is the protected text (Encrypt) in the file beside it named
// like it plus ".pass"; without one, the selection's CertificatePassword. A file that
// cannot be opened so is not part of the store. A certificate is found by its name (the
// subject CN); the name is compared, never made into a path.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/zebDateUtils.h"
#include "platform/velkor/VelkorCertificates.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// A folder of a store kind, with trailing "/"; "" restores the default.
std::string StoreFolder(int certificateType);
void SetStoreFolder(int certificateType, const std::string& folder);

// The server is checking a certificate: its name.
using TOnCheckCertificate = std::function<void(const std::string& aCertificateName)>;

class TCertificateStore {
public:
    explicit TCertificateStore(TCertificateSelection selection = {});

    const TCertificateSelection& Selection() const { return fSelection; }
    void SetSelection(const TCertificateSelection& selection) { fSelection = selection; }
    std::string Folder() const;  // the store of the selection's kind

    // Names (CN) of the store's certificates, sorted; "name=serial" (upper-case hex).
    std::vector<std::string> ListCertificates() const;
    std::vector<std::string> ListCertificatesWithSerial() const;
    // Removes the store's certificates of that name; false when there is none.
    bool RemoveCertificate(const std::string& name) const;
    // Puts a PKCS#12 file into the store (its password protected beside it); returns the
    // certificate's name. Raises as OpenPkcs12File does.
    std::string AddCertificate(const std::string& path, const std::string& password) const;
    // Opens the certificate of that name; the newest when several have it.
    std::unique_ptr<TCertificateHandle> Open(const std::string& name) const;

    // Dates of the configured certificate, local time.
    TDateTime CertificateValidFrom() const;
    TDateTime CertificateExpiration() const;
    // Name of the certificate in a PKCS#12 file; both empty: the configured certificate's.
    std::string CertificateNameByPath(const std::string& path, const std::string& password) const;
    // Raises EServerError when the configured certificate cannot sign: a missing file, a
    // wrong password, a key that does not match, outside its validity (by Now()), or
    // without digital-signature usage. OnCheckCertificate is fired with the name of the
    // certificate once it is opened.
    void CheckCertificate() const;
    // The same check of a certificate already opened for the selection.
    void CheckCertificate(const TCertificateHandle& certificate) const;

    TOnCheckCertificate OnCheckCertificate;

private:
    TCertificateSelection fSelection;
};

}  // namespace zeb::velkor
