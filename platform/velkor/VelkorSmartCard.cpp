/*
 * Finds X.509 certificates on PKCS#11 smart cards and opens one of them with its private key,
 * which stays on the card. Both listing and opening begin with the module named in the selection,
 * the tokens present and ReadCertificates; listing stops there, without a login. Open goes on to
 * pick a certificate by common name, log in, look up the matching key and wrap both in a
 * TTokenCertificate. The order matters: cards commonly hide private keys until the login. Two
 * records outlast a single call: the module's table of logins by slot, and a process-wide set of
 * refused PINs that stops a wrong PIN from using up the card's tries.
 */
#include "platform/velkor/VelkorSmartCard.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorPkcs11.h"

namespace zeb::velkor {

namespace {

struct TX509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};
using TX509Ptr = std::unique_ptr<X509, TX509Deleter>;

// A certificate found on a token.
struct TTokenEntry {
    TPkcs11Token Token;
    TX509Ptr Certificate;
    // When this is empty, FindPrivateKey goes straight to comparing moduli.
    std::vector<unsigned char> Id;  // CKA_ID, which its key shares
};

// An opened smart-card certificate: the key object signs on the token.
class TTokenCertificate : public TCertificateHandle {
public:
    // Takes over one reference to key, which the destructor gives back; copying is deleted because
    // two owners would free it twice.
    TTokenCertificate(TX509Ptr cert, std::vector<TX509Ptr> chain, EVP_PKEY* key, bool pss)
        : fCert(std::move(cert)), fChain(std::move(chain)), fKey(key), fPss(pss) {}
    ~TTokenCertificate() override { EVP_PKEY_free(fKey); }
    TTokenCertificate(const TTokenCertificate&) = delete;
    TTokenCertificate& operator=(const TTokenCertificate&) = delete;

    X509* Certificate() const override { return fCert.get(); }
    EVP_PKEY* PrivateKey() const override { return fKey; }
    // The pointers are borrowed, like those of Certificate and PrivateKey: they hold only while
    // this object lives.
    std::vector<X509*> Chain() const override {
        std::vector<X509*> out;
        for (const auto& c : fChain) out.push_back(c.get());
        return out;
    }
    bool SupportsPss() const override { return fPss; }

private:
    TX509Ptr fCert;
    std::vector<TX509Ptr> fChain;
    EVP_PKEY* fKey;
    bool fPss;
};

// How a refused login reads; the card's label is put between the two parts.
struct TLoginRefusal {
    CK_RV Rv;
    const char* Before;
    const char* After;
};

const char* const kLocked = " is locked: its PIN was refused too many times; unlock it with its PUK";

// RefusalMessage takes the first row with the result code; a code without a row is reported by its
// PKCS#11 name. The texts are appended as they are, so an unused part must be "" and not null.
const TLoginRefusal kLoginRefusals[] = {
    {CKR_PIN_INCORRECT, "Wrong PIN for the smart card ", ""},
    {CKR_PIN_LEN_RANGE, "Wrong PIN for the smart card ", " (the card does not accept its length)"},
    {CKR_PIN_INVALID, "Wrong PIN for the smart card ", " (the card does not accept its characters)"},
    {CKR_PIN_LOCKED, "The smart card ", kLocked},
    {CKR_PIN_EXPIRED, "The PIN of the smart card ", " has expired; change it with the card's own tool"},
    {CKR_USER_PIN_NOT_INITIALIZED, "The smart card ", " has no user PIN yet"},
    {CKR_TOKEN_NOT_PRESENT, "The smart card ", " was removed"},
    {CKR_DEVICE_REMOVED, "The smart card ", " was removed"},
};

bool IsWrongPin(CK_RV rv) { return rv == CKR_PIN_INCORRECT || rv == CKR_PIN_LEN_RANGE || rv == CKR_PIN_INVALID; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// flagsAfter are the token's flags read after the refusal. They come first because a card may
// answer "incorrect" to the very try that locks it. For a card "A", CKR_PIN_INCORRECT with the
// final-try flag gives: Wrong PIN for the smart card "A"; one more wrong PIN locks it.
std::string RefusalMessage(CK_RV rv, const std::string& label, CK_FLAGS flagsAfter) {
    if (IsWrongPin(rv) && (flagsAfter & CKF_USER_PIN_LOCKED)) return "The smart card " + Quoted(label) + kLocked;
    for (const auto& r : kLoginRefusals) {
        if (r.Rv != rv) continue;
        std::string note = IsWrongPin(rv) && (flagsAfter & CKF_USER_PIN_FINAL_TRY) ? "; one more wrong PIN locks it" : "";
        return r.Before + Quoted(label) + r.After + note;
    }
    return "Login to the smart card " + Quoted(label) + " failed: " + Pkcs11ResultName(rv);
}

// PINs refused by a token, as salted digests (the PIN itself is not kept).
std::mutex gRefusedMutex;
// Entries are only added, so a refused PIN stays barred for that card until the process ends,
// whichever store object presents it.
std::set<std::string> gRefused;  // guarded by gRefusedMutex

// The slot is left out, so a refusal follows the card into another reader.
std::string PinDigest(const TPkcs11Module& module, const TPkcs11Token& token, const std::string& pin) {
    // Made once per process: equal input must give equal digests on every call, or neither the
    // refused set nor the login table would match.
    static const std::string salt = [] {
        unsigned char bytes[32] = {};
        if (RAND_bytes(bytes, sizeof bytes) != 1) ERR_clear_error();
        return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
    }();
    // The zero bytes keep neighbouring fields apart: serial "12" with label "3" must not read like
    // serial "1" with label "23".
    std::string material = salt + module.Path() + '\0' + token.Serial + '\0' + token.Label + '\0' + pin;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), digest);
    // The joined text contains the PIN in clear, so it is overwritten before its memory is
    // released.
    OPENSSL_cleanse(material.data(), material.size());
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

bool WasRefused(const std::string& digest) {
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    return gRefused.count(digest) != 0;
}

void Refused(const std::string& digest) {
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    gRefused.insert(digest);
}

void Require(bool ok, const std::string& message) {
    if (!ok) throw EServerError(message);
}

// Logs the session's token in with the PIN (empty: the reader's PIN pad).
void LogIn(const TPkcs11Session& session, const TPkcs11Token& token, const std::string& pin) {
    TPkcs11Module& module = session.Module();
    // Held to the end, so that the state read, the login and the entry in Logins belong together
    // when several threads use the module.
    std::lock_guard<std::recursive_mutex> lock(module.Mutex());
    CK_FLAGS flags = TokenFlags(module, token.Slot);
    // A token that needs no login never has its PIN looked at, not even a wrong one.
    if (!(flags & CKF_LOGIN_REQUIRED)) return;
    Require(!(flags & CKF_USER_PIN_LOCKED), "The smart card " + Quoted(token.Label) + kLocked);
    bool pinPad = (flags & CKF_PROTECTED_AUTHENTICATION_PATH) != 0;
    Require(!pin.empty() || pinPad, "No PIN is set for the smart card " + Quoted(token.Label));
    // An empty PIN gets a digest too: it marks a PIN pad login in the table, which a later call
    // with a typed PIN does not match.
    std::string digest = PinDigest(module, token, pin);
    Require(pin.empty() || !WasRefused(digest),
            "The PIN was already refused by the smart card " + Quoted(token.Label) +
                "; it is not presented again, so that the card does not lock. Set the right PIN");
    const std::string* given = pin.empty() ? nullptr : &pin;
    CK_RV rv = session.Login(given);
    if (rv == CKR_USER_ALREADY_LOGGED_IN) {
        // This process is logged in already; only with the same PIN is that enough.
        if (!pin.empty() && module.Logins()[token.Slot] == digest) return;
        // PKCS#11 keeps one login state per token for all sessions of a process, so a different
        // PIN is only checked after a logout. The same happens with an empty PIN: the PIN pad asks
        // again.
        session.Logout();
        rv = session.Login(given);
    }
    if (rv == CKR_OK) {
        module.Logins()[token.Slot] = digest;
        return;
    }
    module.Logins().erase(token.Slot);
    // A refusal at the PIN pad is not recorded, as the digest would stand for the empty PIN and
    // not for what was typed.
    if (IsWrongPin(rv) && given) Refused(digest);
    // Read afresh, since the flags from before the login cannot tell whether this try was the
    // last. If the read fails, 0 leaves out the hints about locking.
    CK_TOKEN_INFO info {};
    CK_FLAGS after = module.F()->C_GetTokenInfo(token.Slot, &info) == CKR_OK ? info.flags : 0;
    throw EServerError(RefusalMessage(rv, token.Label, after));
}

// Each token gets a session that lasts for its turn of the loop. CA certificates stored on a card
// are returned as well, which ChainOnToken relies on.
std::vector<TTokenEntry> ReadCertificates(const std::shared_ptr<TPkcs11Module>& module,
                                          const std::vector<TPkcs11Token>& tokens) {
    CK_OBJECT_CLASS cls = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE type = CKC_X_509;
    std::vector<TTokenEntry> entries;
    for (const auto& token : tokens) {
        TPkcs11Session session(module, token.Slot);
        for (CK_OBJECT_HANDLE object : session.Find({{CKA_CLASS, &cls, sizeof cls}, {CKA_CERTIFICATE_TYPE, &type, sizeof type}})) {
            std::vector<unsigned char> der = session.Attribute(object, CKA_VALUE);
            const unsigned char* p = der.data();
            TX509Ptr cert(der.empty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(der.size())));
            ERR_clear_error();
            // An object that does not parse as X.509 is skipped, so one bad entry does not hide
            // the others.
            if (cert) entries.push_back({token, std::move(cert), session.Attribute(object, CKA_ID)});
        }
    }
    return entries;
}

// The issuers of the certificate among the others on its token.
std::vector<TX509Ptr> ChainOnToken(const TTokenEntry& leaf, const std::vector<TTokenEntry>& entries) {
    std::vector<TX509Ptr> chain;
    X509* current = leaf.Certificate.get();
    // Ends at a self-issued certificate. With leaf, intermediate and root on the card, the chain
    // is intermediate, root: the leaf is not part of it. The limit of 8 also ends the walk when
    // two certificates name each other as issuer.
    while (chain.size() < 8 && X509_NAME_cmp(X509_get_subject_name(current), X509_get_issuer_name(current)) != 0) {
        auto issuer = std::find_if(entries.begin(), entries.end(), [&](const TTokenEntry& e) {
            return e.Token.Slot == leaf.Token.Slot && X509_check_issued(e.Certificate.get(), current) == X509_V_OK;
        });
        if (issuer == entries.end() || issuer->Certificate.get() == current) break;
        // The entries keep their own reference; this one lets the chain outlive them.
        X509_up_ref(issuer->Certificate.get());
        chain.emplace_back(issuer->Certificate.get());
        current = issuer->Certificate.get();
    }
    return chain;
}

// Big-endian without leading zeros; empty when the key is not RSA.
std::vector<unsigned char> Modulus(X509* cert) {
    BIGNUM* n = nullptr;
    std::vector<unsigned char> out;
    if (EVP_PKEY_get_bn_param(X509_get0_pubkey(cert), OSSL_PKEY_PARAM_RSA_N, &n)) {
        out.resize(static_cast<size_t>(BN_num_bytes(n)));
        BN_bn2bin(n, out.data());
    }
    BN_free(n);
    ERR_clear_error();
    return out;
}

// The private key of the certificate: the one with its CKA_ID, else the one with its modulus.
CK_OBJECT_HANDLE FindPrivateKey(const TPkcs11Session& session, const TTokenEntry& entry) {
    CK_OBJECT_CLASS cls = CKO_PRIVATE_KEY;
    std::vector<unsigned char> id = entry.Id;
    if (!id.empty()) {
        auto keys = session.Find({{CKA_CLASS, &cls, sizeof cls}, {CKA_ID, id.data(), id.size()}});
        if (!keys.empty()) return keys.front();
    }
    std::vector<unsigned char> modulus = Modulus(entry.Certificate.get());
    for (CK_OBJECT_HANDLE key : session.Find({{CKA_CLASS, &cls, sizeof cls}})) {
        // Some tokens pad the modulus with leading zeros: 00 C1 5A has to become C1 5A to equal
        // the form Modulus returns.
        std::vector<unsigned char> n = session.Attribute(key, CKA_MODULUS);
        while (!n.empty() && n.front() == 0) n.erase(n.begin());
        // Without the check for empty, a certificate with no RSA modulus would match a key whose
        // modulus is empty too.
        if (!modulus.empty() && n == modulus) return key;
    }
    throw EServerError("The smart card " + Quoted(entry.Token.Label) + " holds no private key for the certificate " +
                       Quoted(CertificateCommonName(entry.Certificate.get())));
}

std::shared_ptr<TPkcs11Module> ModuleOf(const TCertificateSelection& selection) {
    return TPkcs11Module::Acquire(Pkcs11ModulePath(selection.Pkcs11Module));
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TSmartCardStore::TSmartCardStore(TCertificateSelection selection) : fSelection(std::move(selection)) {}

// Needs no PIN. Names found twice are listed twice, and with no token present the list is empty,
// where Open raises an error.
std::vector<std::string> TSmartCardStore::ListCertificates() const {
    auto module = ModuleOf(fSelection);
    std::vector<std::string> names;
    for (const auto& e : ReadCertificates(module, PresentTokens(*module))) names.push_back(CertificateCommonName(e.Certificate.get()));
    return Sorted(names);
}

std::vector<std::string> TSmartCardStore::ListCertificatesWithSerial() const {
    auto module = ModuleOf(fSelection);
    std::vector<std::string> lines;
    for (const auto& e : ReadCertificates(module, PresentTokens(*module)))
        lines.push_back(CertificateCommonName(e.Certificate.get()) + "=" + CertificateSerial(e.Certificate.get()));
    return Sorted(lines);
}

std::unique_ptr<TCertificateHandle> TSmartCardStore::Open(const std::string& name) const {
    Require(!name.empty(), "No certificate name is set");
    auto module = ModuleOf(fSelection);
    std::vector<TPkcs11Token> tokens = PresentTokens(*module);
    Require(!tokens.empty(), "No smart card or token is present (PKCS#11 module " + module->Path() + ")");
    std::vector<TTokenEntry> entries = ReadCertificates(module, tokens);
    // Points into entries, which must stay unchanged until the handle is built.
    const TTokenEntry* best = nullptr;
    for (const auto& e : entries) {
        if (CertificateCommonName(e.Certificate.get()) != name) continue;
        // A renewed certificate often sits beside the old one under the same name: the one that
        // expires last wins, and on a tie the first found stays.
        if (!best || CertificateNotAfter(e.Certificate.get()) > CertificateNotAfter(best->Certificate.get())) best = &e;
    }
    if (!best) {
        std::string labels;
        for (const auto& t : tokens) labels += (labels.empty() ? "" : ", ") + Quoted(t.Label);
        throw EServerError("Certificate " + Quoted(name) + " not found on the smart card(s) " + labels);
    }
    X509* cert = best->Certificate.get();
    // Checked before the login, so an unusable certificate costs no PIN try.
    Require(EVP_PKEY_is_a(X509_get0_pubkey(cert), "RSA"),
            "The certificate " + Quoted(name) + " on the smart card has no RSA key; only RSA keys are supported");
    auto session = std::make_unique<TPkcs11Session>(module, best->Token.Slot);
    LogIn(*session, best->Token, fSelection.Pincode);
    CK_OBJECT_HANDLE key = FindPrivateKey(*session, *best);
    // The session goes with the key, because the object handle was found through it and signing
    // needs it later.
    EVP_PKEY* pkey = NewTokenRsaKey(std::move(session), key, X509_get0_pubkey(cert));
    // The entry frees its own reference on return, so the handle needs another.
    X509_up_ref(cert);
    // PSS is reported only where the token offers raw RSA, which accepts a block that was padded
    // outside the card.
    return std::make_unique<TTokenCertificate>(TX509Ptr(cert), ChainOnToken(*best, entries), pkey,
                                               TokenHasMechanism(*module, best->Token.Slot, CKM_RSA_X_509));
}

}  // namespace zeb::velkor
