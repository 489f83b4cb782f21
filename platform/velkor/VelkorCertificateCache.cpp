#include "platform/velkor/VelkorCertificateCache.h"

#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorFiles.h"

namespace zeb::velkor {

namespace {

// The state of what the certificate is read from: the file, or the store's folder (a
// certificate put in or taken out changes it).
std::string SourceStamp(const TCertificateSelection& s) {
    if (s.CertificateType == ctFile) return FileStamp(s.CertificatePath);
    if (s.CertificateType == ctMemory || s.CertificateType == ctLocalMachine)
        return FileStamp(TCertificateStore(s).Folder());
    return "";
}

bool SameSelection(const TCertificateSelection& a, const TCertificateSelection& b) {
    return a.CertificateType == b.CertificateType && a.CertificateName == b.CertificateName &&
           a.CertificatePath == b.CertificatePath && a.CertificatePassword == b.CertificatePassword &&
           a.Pincode == b.Pincode && a.Pkcs11Module == b.Pkcs11Module;
}

}  // namespace

const TCertificateHandle& TCertificateCache::Get(const TCertificateSelection& selection) {
    std::string stamp = SourceStamp(selection);
    if (!fCertificate || !SameSelection(selection, fSelection) || stamp != fStamp) {
        fCertificate.reset();
        fCertificate = OpenCertificate(selection);
        fSelection = selection;
        fStamp = stamp;
    }
    return *fCertificate;
}

void TCertificateCache::Clear() { fCertificate.reset(); }

}  // namespace zeb::velkor
