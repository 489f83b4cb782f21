#pragma once
// A PKCS#11 module loaded into the process, its tokens, sessions and objects, and an
// OpenSSL key whose private operations the token performs (the key never leaves it).
// Every failure raises EServerError; no PIN ever reaches a message.
#include <openssl/evp.h>
#include <p11-kit-1/p11-kit/pkcs11.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zeb::velkor {

// The module path: the setting, else ZEB_PKCS11_MODULE, else the system's p11-kit proxy
// (which reaches every module registered with p11-kit).
std::string Pkcs11ModulePath(const std::string& setting);

// "CKR_PIN_INCORRECT", or the hexadecimal code of an unnamed result.
std::string Pkcs11ResultName(CK_RV rv);

class TPkcs11Module {
public:
    // The module of that path, loaded and initialised once while anyone holds it. Only an
    // absolute path to a file is loaded.
    static std::shared_ptr<TPkcs11Module> Acquire(const std::string& path);
    ~TPkcs11Module();
    TPkcs11Module(const TPkcs11Module&) = delete;
    TPkcs11Module& operator=(const TPkcs11Module&) = delete;

    const std::string& Path() const { return fPath; }
    CK_FUNCTION_LIST* F() const { return fF; }
    // Calls on one session must not overlap: every session user holds this.
    std::recursive_mutex& Mutex() { return fMutex; }
    // Raises "<what> failed: CKR_..." unless rv is CKR_OK.
    void Check(CK_RV rv, const std::string& what) const;
    // Per slot, a digest of the PIN that this process logged in with (login is shared by
    // every session of the process on a token). Guarded by Mutex().
    std::map<CK_SLOT_ID, std::string>& Logins() { return fLogins; }

private:
    TPkcs11Module(std::string path, CK_FUNCTION_LIST* f, bool initialised);

    std::string fPath;
    CK_FUNCTION_LIST* fF;
    bool fInitialised;  // C_Initialize was ours: C_Finalize at the end
    std::recursive_mutex fMutex;
    std::map<CK_SLOT_ID, std::string> fLogins;
};

// A token present in a slot (an uninitialised token does not count).
struct TPkcs11Token {
    CK_SLOT_ID Slot = 0;
    std::string Label, Serial;  // blanks trimmed
    CK_FLAGS Flags = 0;
};
std::vector<TPkcs11Token> PresentTokens(TPkcs11Module& module);
CK_FLAGS TokenFlags(TPkcs11Module& module, CK_SLOT_ID slot);
bool TokenHasMechanism(TPkcs11Module& module, CK_SLOT_ID slot, CK_MECHANISM_TYPE mechanism);

// A session on a token, closed when the object goes.
class TPkcs11Session {
public:
    TPkcs11Session(std::shared_ptr<TPkcs11Module> module, CK_SLOT_ID slot);
    ~TPkcs11Session();
    TPkcs11Session(const TPkcs11Session&) = delete;
    TPkcs11Session& operator=(const TPkcs11Session&) = delete;

    TPkcs11Module& Module() const { return *fModule; }
    CK_SLOT_ID Slot() const { return fSlot; }
    CK_SESSION_HANDLE Handle() const { return fHandle; }

    std::vector<CK_OBJECT_HANDLE> Find(std::vector<CK_ATTRIBUTE> pattern) const;
    // The attribute's value; empty when the object has none or hides it.
    std::vector<unsigned char> Attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;
    // C_Login as the user; returns the token's result unchanged (pin null: the reader's
    // own PIN pad).
    CK_RV Login(const std::string* pin) const;
    CK_RV Logout() const;

private:
    std::shared_ptr<TPkcs11Module> fModule;
    CK_SLOT_ID fSlot;
    CK_SESSION_HANDLE fHandle = 0;
};

// An RSA key (public values n and e) whose private operations the token performs with
// the private key object: PKCS#1 v1.5 signatures (CKM_RSA_PKCS) and raw RSA (CKM_RSA_X_509,
// for PSS padding made by OpenSSL). The key holds the session.
EVP_PKEY* NewTokenRsaKey(std::unique_ptr<TPkcs11Session> session, CK_OBJECT_HANDLE privateKey,
                         EVP_PKEY* publicKey);

}  // namespace zeb::velkor
