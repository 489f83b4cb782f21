#include "platform/velkor/VelkorCertificateCache.h"

#include <sys/stat.h>

namespace zeb::velkor {

namespace {

std::string FileStamp(const TCertificateSelection& s) {
    struct stat st {};
    if (s.CertificateType != ctFile || ::stat(s.CertificatePath.c_str(), &st) != 0) return "";
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

bool SameSelection(const TCertificateSelection& a, const TCertificateSelection& b) {
    return a.CertificateType == b.CertificateType && a.CertificateName == b.CertificateName &&
           a.CertificatePath == b.CertificatePath && a.CertificatePassword == b.CertificatePassword &&
           a.Pincode == b.Pincode && a.Pkcs11Module == b.Pkcs11Module;
}

}  // namespace

const TCertificateHandle& TCertificateCache::Get(const TCertificateSelection& selection) {
    std::string stamp = FileStamp(selection);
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
