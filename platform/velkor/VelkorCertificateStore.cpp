/*
 * Runs a certificate store out of a plain folder: a list, lookup or removal reads the folder anew,
 * opens the PKCS#12 files in it and compares subject names, so no index has to be kept in step.
 * The selection decides the folder and the fallback password, while smart card listings go to the
 * token code. The validity dates and checks start from OpenCertificate, which comes back to Open
 * here for the kinds kept in a folder. The two host folder settings are shared by the whole
 * process under one mutex.
 */
#include "platform/velkor/VelkorCertificateStore.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorSecrets.h"
#include "platform/velkor/VelkorSmartCard.h"
#include "platform/velkor/VelkorUserDirs.h"

namespace zeb::velkor {

namespace {

std::mutex gFolderMutex;
std::string gUserFolder, gMachineFolder;  // host settings, guarded by gFolderMutex

const char* const kPasswordSuffix = ".pass";

bool IsMachine(int certificateType) { return certificateType == ctLocalMachine; }

// One openable certificate file of a store.
struct TStoreEntry {
    std::string File;
    std::unique_ptr<TCertificateHandle> Certificate;
};

struct TStoreContents {
    std::vector<TStoreEntry> Entries;
    int Unreadable = 0;  // files that did not open with their password
};

// For "a.p12" the sidecar is "a.p12.pass". The fallback is used only when the sidecar does not
// exist; one that exists but cannot be used raises instead of trying the fallback.
std::string StoredPassword(const std::string& file, const std::string& fallback) {
    std::string sidecar = file + kPasswordSuffix;
    if (!FileExists(sidecar)) return fallback;
    // Line breaks at the end are cut before decryption, so a sidecar saved with a final newline
    // gives the same protected text as one without.
    std::string text = LoadFileToString(sidecar);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Only a protected password is taken: a clear one beside the key would defeat it.
    if (text.rfind(kSecretPrefix, 0) != 0) throw EServerError("The password file is not protected: " + sidecar);
    return Decrypt(text);
}

// The folder must end with its delimiter, because file names are appended to it directly. Each
// call decrypts the files again, so its cost grows with the folder.
TStoreContents ReadStore(const std::string& folder, const std::string& fallbackPassword) {
    TStoreContents store;
    std::vector<std::string> names = ListDirectory(folder, "*.p12");
    for (const auto& n : ListDirectory(folder, "*.pfx")) names.push_back(n);
    for (const auto& name : names) {
        std::string file = folder + name;
        try {
            // An Exception from the sidecar or from the PKCS#12 file only raises the count, so one
            // bad file does not hide the others.
            store.Entries.push_back({file, OpenPkcs12File(file, StoredPassword(file, fallbackPassword))});
        } catch (const Exception&) {
            ++store.Unreadable;
        }
    }
    return store;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

void Require(bool ok, const std::string& message) {
    if (!ok) throw EServerError(message);
}

}  // namespace

std::string StoreFolder(int certificateType) {
    {
        std::lock_guard<std::mutex> lock(gFolderMutex);
        const std::string& host = IsMachine(certificateType) ? gMachineFolder : gUserFolder;
        // The text is copied out while the lock is held, since SetStoreFolder may replace it from
        // another thread.
        if (!host.empty()) return host;
    }
    const char* env = std::getenv(IsMachine(certificateType) ? "ZEB_CERT_STORE_MACHINE" : "ZEB_CERT_STORE_USER");
    // A variable that is set but empty counts as not set.
    if (env && *env) return IncludeTrailingPathDelimiter(FixPathDelimiters(env));
    return IsMachine(certificateType) ? std::string("/etc/zebnotas/certs/") : UserConfigDir() + "certs/";
}

// An empty folder stays empty instead of getting a delimiter, because StoreFolder takes any
// non-empty text as the host's setting and would no longer reach the environment or the default.
void SetStoreFolder(int certificateType, const std::string& folder) {
    std::string value = folder.empty() ? "" : IncludeTrailingPathDelimiter(FixPathDelimiters(folder));
    std::lock_guard<std::mutex> lock(gFolderMutex);
    (IsMachine(certificateType) ? gMachineFolder : gUserFolder) = value;
}

TCertificateStore::TCertificateStore(TCertificateSelection selection) : fSelection(std::move(selection)) {}

std::string TCertificateStore::Folder() const { return StoreFolder(fSelection.CertificateType); }

std::vector<std::string> TCertificateStore::ListCertificates() const {
    if (fSelection.CertificateType == ctSmartCard) return TSmartCardStore(fSelection).ListCertificates();
    std::vector<std::string> names;
    // The loop's reference to Entries keeps the whole temporary result alive until the loop ends.
    // Two files with the same name give two lines.
    for (const auto& e : ReadStore(Folder(), fSelection.CertificatePassword).Entries)
        names.push_back(e.Certificate->Name());
    return Sorted(names);
}

std::vector<std::string> TCertificateStore::ListCertificatesWithSerial() const {
    if (fSelection.CertificateType == ctSmartCard) return TSmartCardStore(fSelection).ListCertificatesWithSerial();
    std::vector<std::string> lines;
    for (const auto& e : ReadStore(Folder(), fSelection.CertificatePassword).Entries)
        lines.push_back(e.Certificate->Name() + "=" + CertificateSerial(e.Certificate->Certificate()));
    return Sorted(lines);
}

// Only files that open can match, so a file with an unknown password is never removed here. When
// several match and one cannot be deleted, the ones before it are already gone.
bool TCertificateStore::RemoveCertificate(const std::string& name) const {
    bool removed = false;
    // A smart card's certificates are managed with the card's own tools.
    if (name.empty() || fSelection.CertificateType == ctSmartCard) return false;
    for (const auto& e : ReadStore(Folder(), fSelection.CertificatePassword).Entries) {
        if (e.Certificate->Name() != name) continue;
        Require(DeleteFile(e.File), "The certificate file cannot be removed: " + e.File);
        // The sidecar goes after its certificate, so a failed delete above leaves the pair usable.
        // The result is ignored because a file opened with the fallback password has no sidecar.
        DeleteFile(e.File + kPasswordSuffix);
        removed = true;
    }
    return removed;
}

std::string TCertificateStore::AddCertificate(const std::string& path, const std::string& password) const {
    // Opening the source first means a wrong password or a broken file raises before anything is
    // written to the store.
    auto cert = OpenPkcs12File(path, password);
    std::string folder = Folder();
    Require(ForceDirectories(folder, 0700), "The certificate store folder cannot be made: " + folder);
    // The stored file is named by the serial number: hexadecimal digits only.
    std::string target = folder + CertificateSerial(cert->Certificate()) + ".p12";
    // The password is written before the certificate, so a reader that finds the new .p12 also
    // finds its sidecar. A serial of 0A1B gives "0A1B.p12" and "0A1B.p12.pass"; adding the same
    // certificate again writes to the same two paths.
    SaveStringToFile(target + kPasswordSuffix, Encrypt(password), 0600);
    SaveStringToFile(target, LoadFileToString(path), 0600);
    return cert->Name();
}

std::unique_ptr<TCertificateHandle> TCertificateStore::Open(const std::string& name) const {
    Require(!name.empty(), "No certificate name is set");
    std::string folder = Folder();
    TStoreContents store = ReadStore(folder, fSelection.CertificatePassword);
    // Points into store.Entries, which does not change size during the loop, so the pointer stays
    // valid until the handle is moved out.
    std::unique_ptr<TCertificateHandle>* best = nullptr;
    for (auto& e : store.Entries) {
        if (e.Certificate->Name() != name) continue;
        // The newest is the one that expires last. The comparison is strict, so among equal expiry
        // dates the first one read is kept: with 1, 3 and 3 years left, the second entry wins.
        if (!best || CertificateNotAfter(e.Certificate->Certificate()) > CertificateNotAfter((*best)->Certificate()))
            best = &e.Certificate;
    }
    if (best) return std::move(*best);
    // The count lets the user tell a name that is really absent from one that may sit in a file
    // with the wrong password.
    std::string note = store.Unreadable ? " (" + std::to_string(store.Unreadable) +
                                              " file(s) of the store could not be opened with their password)"
                                        : "";
    throw EServerError("Certificate \"" + name + "\" not found in the store " + folder + note);
}

TDateTime TCertificateStore::CertificateValidFrom() const {
    // The temporary handle lives until the end of the full expression, so the X509 it owns is
    // still there while the date is read.
    return CertificateNotBefore(OpenCertificate(fSelection)->Certificate());
}

TDateTime TCertificateStore::CertificateExpiration() const {
    return CertificateNotAfter(OpenCertificate(fSelection)->Certificate());
}

std::string TCertificateStore::CertificateNameByPath(const std::string& path, const std::string& password) const {
    // Both must be empty to mean the configured certificate; a password without a path still goes
    // to the file opener.
    if (path.empty() && password.empty()) return OpenCertificate(fSelection)->Name();
    return OpenPkcs12File(FixPathDelimiters(path), password)->Name();
}

void TCertificateStore::CheckCertificate() const { CheckCertificate(*OpenCertificate(fSelection)); }

void TCertificateStore::CheckCertificate(const TCertificateHandle& cert) const {
    std::string name = cert.Name();
    // Fired before the tests, so the host hears the name even when the check then fails.
    if (OnCheckCertificate) OnCheckCertificate(name);
    X509* x509 = cert.Certificate();
    bool matches = cert.PrivateKey() && X509_check_private_key(x509, cert.PrivateKey()) == 1;
    // A failed key comparison leaves entries in the thread's OpenSSL error queue; they are cleared
    // before Require can throw, or a later OpenSSL call could report them as its own.
    ERR_clear_error();
    Require(matches, "The private key does not match the certificate \"" + name + "\"");
    TDateTime now = Now();
    const char* picture = "dd/mm/yyyy hh:nn:ss";
    // Both dates are local time like Now(), so they compare directly. Both ends are inclusive.
    TDateTime from = CertificateNotBefore(x509), until = CertificateNotAfter(x509);
    // The dates are formatted only for the message of a failed check.
    if (!(now >= from))
        throw EServerError("The certificate \"" + name + "\" is not valid before " + FormatDateTime(picture, from));
    if (!(now <= until))
        throw EServerError("The certificate \"" + name + "\" expired on " + FormatDateTime(picture, until));
    // A certificate without the key usage extension is unrestricted and passes; one that has the
    // extension must include the digital signature bit.
    bool hasUsage = (X509_get_extension_flags(x509) & EXFLAG_KUSAGE) != 0;
    Require(!hasUsage || (X509_get_key_usage(x509) & KU_DIGITAL_SIGNATURE) != 0,
            "The certificate \"" + name + "\" does not allow digital signatures");
}

}  // namespace zeb::velkor
