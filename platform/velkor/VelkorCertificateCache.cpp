#include "platform/velkor/VelkorCertificateCache.h"

#include <sys/stat.h>

#include "platform/velkor/VelkorCertificateStore.h"

namespace zeb::velkor {

namespace {

// The state of what the certificate is read from: the file, or the store's folder (a
// certificate put in or taken out changes it).
std::string FileStamp(const TCertificateSelection& s) {
    std::string path;
    if (s.CertificateType == ctFile) path = s.CertificatePath;
    else if (s.CertificateType == ctMemory || s.CertificateType == ctLocalMachine)
        path = TCertificateStore(s).Folder();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return "";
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
