/*
 * Turns a certificate selection into an opened certificate with its private key. OpenCertificate
 * picks the source by kind: a path goes straight to OpenPkcs12File, a name goes to the folder
 * store, which opens its candidates with OpenPkcs12File too, and a card goes to the token code. A
 * PKCS#12 file is read, its password is tested, and only then is it parsed, so that a wrong
 * password and an unsupported format give different messages. The small readers for name, serial
 * and dates work on any X509 and serve the store as well.
 */
#include "platform/velkor/VelkorCertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <sys/stat.h>

#include <ctime>
#include <mutex>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorSmartCard.h"

namespace zeb::velkor {

namespace {

struct TPkcs12Deleter {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
using TPkcs12Ptr = std::unique_ptr<PKCS12, TPkcs12Deleter>;

// A certificate and key held in memory (opened from a PKCS#12 file).
class TOwnedCertificate : public TCertificateHandle {
public:
    // Takes over the caller's references without adding its own, so the caller must not free them.
    // Each pointer may be null, which the free functions in the destructor accept.
    TOwnedCertificate(X509* cert, EVP_PKEY* key, STACK_OF(X509)* chain)
        : fCert(cert), fKey(key), fChain(chain) {}
    ~TOwnedCertificate() override {
        X509_free(fCert);
        EVP_PKEY_free(fKey);
        sk_X509_pop_free(fChain, X509_free);
    }
    TOwnedCertificate(const TOwnedCertificate&) = delete;
    TOwnedCertificate& operator=(const TOwnedCertificate&) = delete;

    X509* Certificate() const override { return fCert; }
    EVP_PKEY* PrivateKey() const override { return fKey; }
    // The pointers are borrowed: they are valid only while this handle lives and must not be freed
    // by the caller.
    std::vector<X509*> Chain() const override {
        std::vector<X509*> out;
        for (int i = 0; fChain && i < sk_X509_num(fChain); ++i) out.push_back(sk_X509_value(fChain, i));
        return out;
    }

private:
    X509* fCert;
    EVP_PKEY* fKey;
    STACK_OF(X509)* fChain;
};

// Old PKCS#12 files (RC2, 3DES) need OpenSSL's legacy provider; it is loaded on the
// first such file only, keeping the default provider.
bool LoadLegacyProvider() {
    static std::once_flag once;
    static OSSL_PROVIDER* legacy = nullptr;  // kept loaded for the life of the process
    // The 1 keeps the fallback providers. Without it, loading a provider explicitly stops OpenSSL
    // from loading the default one by itself, and ordinary algorithms would be missing. The
    // attempt is made once; a failure is remembered as null.
    std::call_once(once, [] { legacy = OSSL_PROVIDER_try_load(nullptr, "legacy", 1); });
    return legacy != nullptr;
}

TPkcs12Ptr ReadPkcs12(const std::string& path) {
    struct stat st {};
    // A folder or device is refused here as well; a symbolic link to a regular file passes, since
    // stat follows it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EServerError("Certificate file not found: " + path);
    BIO* bio = BIO_new_file(path.c_str(), "rb");
    if (!bio) throw EServerError("Certificate file cannot be read: " + path);
    TPkcs12Ptr p12(d2i_PKCS12_bio(bio, nullptr));
    // Freed before the null test, so the failure path releases it too.
    BIO_free(bio);
    if (!p12) {
        ERR_clear_error();
        throw EServerError("Not a PKCS#12 certificate file: " + path);
    }
    return p12;
}

// The password as OpenSSL takes it: an empty one may have been written as no password.
const char* MacPassword(PKCS12* p12, const std::string& password, bool& ok) {
    // Success is reported through ok because null is also a valid result, meaning "no password".
    // The returned pointer points into password, which must outlive its use.
    ok = true;
    // Without a MAC there is nothing to test the password against, so it is passed on and a wrong
    // one shows only when parsing fails.
    if (!PKCS12_mac_present(p12)) return password.c_str();
    if (PKCS12_verify_mac(p12, password.c_str(), static_cast<int>(password.size()))) return password.c_str();
    // PKCS#12 derives different keys from an empty password and from an absent one, so "" failing
    // does not rule out null.
    if (password.empty() && PKCS12_verify_mac(p12, nullptr, 0)) return nullptr;
    ok = false;
    return nullptr;
}

bool ParsePkcs12(PKCS12* p12, const char* password, X509** cert, EVP_PKEY** key,
                 STACK_OF(X509)** chain) {
    // A failed parse leaves no key or certificate in the outputs, so the caller can try again with
    // the same pointers.
    if (PKCS12_parse(p12, password, key, cert, chain)) return true;
    ERR_clear_error();
    return false;
}

}  // namespace

std::string CertificateCommonName(X509* certificate) {
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate) : nullptr;
    // Starting at -1 searches from the first entry, so a subject with several common names gives
    // the first.
    int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0) return "";
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    // Converts from whichever ASN.1 string type the certificate uses. The buffer is allocated by
    // OpenSSL and its length is taken from the result, not from a terminator.
    int len = ASN1_STRING_to_UTF8(&utf8, data);
    if (len < 0) return "";
    std::string name(reinterpret_cast<char*>(utf8), static_cast<size_t>(len));
    OPENSSL_free(utf8);
    return name;
}

std::string CertificateSerial(X509* certificate) {
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr);
    // Digits come in whole bytes: serial 10 gives "0A" and 2748 gives "0ABC". Names of stored
    // files are built from this text, so changing its form would change where a certificate is
    // saved.
    char* hex = bn ? BN_bn2hex(bn) : nullptr;
    std::string serial = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(bn);
    return serial;
}

static TDateTime LocalTime(const ASN1_TIME* time) {
    struct tm utc {};
    if (!time || ASN1_TIME_to_tm(time, &utc) != 1) throw EServerError("The certificate has an invalid date");
    // Certificate times are UTC, so timegm is needed; mktime would read them as local time and
    // shift the result. With a local zone three hours behind, 23:30 becomes 20:30.
    time_t seconds = timegm(&utc);
    struct tm local {};
    localtime_r(&seconds, &local);
    // struct tm counts years from 1900 and months from 0: 130 and 0 become 2030 and 1.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, 0);
}

TDateTime CertificateNotBefore(X509* certificate) { return LocalTime(X509_get0_notBefore(certificate)); }
TDateTime CertificateNotAfter(X509* certificate) { return LocalTime(X509_get0_notAfter(certificate)); }

std::string TCertificateHandle::Name() const { return CertificateCommonName(Certificate()); }

std::unique_ptr<TCertificateHandle> OpenPkcs12File(const std::string& path,
                                                   const std::string& password) {
    TPkcs12Ptr p12 = ReadPkcs12(path);
    bool passwordOk = false;
    const char* pass = MacPassword(p12.get(), password, passwordOk);
    if (!passwordOk) {
        ERR_clear_error();
        throw EServerError("Invalid certificate password for " + path);
    }
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    STACK_OF(X509)* chain = nullptr;
    // The legacy provider is loaded only after the first parse fails. Where the file has a MAC,
    // the password is already known to be right by then.
    bool parsed = ParsePkcs12(p12.get(), pass, &cert, &key, &chain) ||
                  (LoadLegacyProvider() && ParsePkcs12(p12.get(), pass, &cert, &key, &chain));
    if (!parsed) throw EServerError("The certificate file cannot be opened (unsupported format): " + path);
    // The handle takes ownership before the checks below, so each throw frees the certificate, key
    // and chain.
    auto handle = std::make_unique<TOwnedCertificate>(cert, key, chain);
    // OpenSSL takes as the certificate the one that matches the key; other certificates
    // land in the chain.
    bool othersOnly = !cert && key && !handle->Chain().empty();
    if (!key) throw EServerError("The certificate file holds no private key: " + path);
    // A key beside two unrelated certificates gives a null cert and a chain of two; othersOnly
    // reports that as a mismatch instead of as a file without a certificate.
    if (othersOnly || (cert && !X509_check_private_key(cert, key))) {
        ERR_clear_error();
        throw EServerError("The private key does not match the certificate in " + path);
    }
    if (!cert) throw EServerError("The certificate file holds no certificate: " + path);
    return handle;
}

namespace {

// Works on its own copy, so the caller's selection keeps its kind; the password goes along as the
// fallback for store files.
TCertificateSelection UserStoreSelection(TCertificateSelection selection) {
    selection.CertificateType = ctMemory;
    return selection;
}

}  // namespace

// The folder store's Open reads files directly and never calls back here, so the two cannot loop.
// An empty name is refused there for the folder kinds.
std::unique_ptr<TCertificateHandle> OpenCertificate(const TCertificateSelection& selection) {
    switch (selection.CertificateType) {
        case ctFile:
            if (!selection.CertificatePath.empty())
                return OpenPkcs12File(selection.CertificatePath, selection.CertificatePassword);
            // A file kind with only a name: the name is looked up in the user's store, the
            // store that this kind's "CURRENT_USER_STORE" names.
            if (selection.CertificateName.empty()) throw EServerError("No certificate file is set");
            return TCertificateStore(UserStoreSelection(selection)).Open(selection.CertificateName);
        case ctMemory:
        case ctLocalMachine:
            return TCertificateStore(selection).Open(selection.CertificateName);
        case ctActiveDirectory:
            throw EServerError("Certificates from the Active Directory are not supported on this platform");
        case ctSmartCard:
            return TSmartCardStore(selection).Open(selection.CertificateName);
        default:
            throw EServerError("Unknown certificate type " + std::to_string(selection.CertificateType));
    }
}

}  // namespace zeb::velkor
