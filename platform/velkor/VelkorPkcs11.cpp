// The token-backed key is an RSA key with its own method: OpenSSL 3 still runs such keys
// (as it runs engine keys) and calls the method for every private operation.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/velkor/VelkorPkcs11.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "platform/objects/zebComObj.h"

namespace zeb::velkor {

namespace {

// One row of the table that Pkcs11ResultName searches; a code without a row is shown as a
// hexadecimal number.
struct TResultName {
    CK_RV Rv;
    const char* Name;
};

const TResultName kResultNames[] = {
    {CKR_OK, "CKR_OK"},
    {CKR_GENERAL_ERROR, "CKR_GENERAL_ERROR"},
    {CKR_FUNCTION_FAILED, "CKR_FUNCTION_FAILED"},
    {CKR_ARGUMENTS_BAD, "CKR_ARGUMENTS_BAD"},
    {CKR_DEVICE_ERROR, "CKR_DEVICE_ERROR"},
    {CKR_DEVICE_MEMORY, "CKR_DEVICE_MEMORY"},
    {CKR_DEVICE_REMOVED, "CKR_DEVICE_REMOVED"},
    {CKR_KEY_HANDLE_INVALID, "CKR_KEY_HANDLE_INVALID"},
    {CKR_KEY_TYPE_INCONSISTENT, "CKR_KEY_TYPE_INCONSISTENT"},
    {CKR_KEY_FUNCTION_NOT_PERMITTED, "CKR_KEY_FUNCTION_NOT_PERMITTED"},
    {CKR_MECHANISM_INVALID, "CKR_MECHANISM_INVALID"},
    {CKR_DATA_LEN_RANGE, "CKR_DATA_LEN_RANGE"},
    {CKR_PIN_INCORRECT, "CKR_PIN_INCORRECT"},
    {CKR_PIN_INVALID, "CKR_PIN_INVALID"},
    {CKR_PIN_LEN_RANGE, "CKR_PIN_LEN_RANGE"},
    {CKR_PIN_EXPIRED, "CKR_PIN_EXPIRED"},
    {CKR_PIN_LOCKED, "CKR_PIN_LOCKED"},
    {CKR_SESSION_CLOSED, "CKR_SESSION_CLOSED"},
    {CKR_SESSION_COUNT, "CKR_SESSION_COUNT"},
    {CKR_SESSION_HANDLE_INVALID, "CKR_SESSION_HANDLE_INVALID"},
    {CKR_TOKEN_NOT_PRESENT, "CKR_TOKEN_NOT_PRESENT"},
    {CKR_TOKEN_NOT_RECOGNIZED, "CKR_TOKEN_NOT_RECOGNIZED"},
    {CKR_USER_ALREADY_LOGGED_IN, "CKR_USER_ALREADY_LOGGED_IN"},
    {CKR_USER_NOT_LOGGED_IN, "CKR_USER_NOT_LOGGED_IN"},
    {CKR_USER_PIN_NOT_INITIALIZED, "CKR_USER_PIN_NOT_INITIALIZED"},
    {CKR_USER_TYPE_INVALID, "CKR_USER_TYPE_INVALID"},
    {CKR_CRYPTOKI_NOT_INITIALIZED, "CKR_CRYPTOKI_NOT_INITIALIZED"},
    {CKR_CRYPTOKI_ALREADY_INITIALIZED, "CKR_CRYPTOKI_ALREADY_INITIALIZED"},
};

// Where Debian and others put the p11-kit proxy module.
const char* const kProxyCandidates[] = {
#if defined(__x86_64__)
    "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so",
#elif defined(__aarch64__)
    "/usr/lib/aarch64-linux-gnu/p11-kit-proxy.so",
#elif defined(__i386__)
    "/usr/lib/i386-linux-gnu/p11-kit-proxy.so",
#endif
    "/usr/lib64/p11-kit-proxy.so",
    "/usr/lib/p11-kit-proxy.so",
};

// stat follows symbolic links, so a link to a regular file passes; a missing path or a folder does
// not.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// PKCS#11 text fields have a fixed size, are padded with blanks and carry no closing NUL, so the
// size must be passed in. "AB  " gives "AB"; leading blanks stay.
std::string Trimmed(const unsigned char* text, size_t size) {
    std::string s(reinterpret_cast<const char*>(text), size);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

std::mutex gModulesMutex;
// Weak pointers, so the map itself keeps no module initialised: the module is finalised when its
// last user lets go. The key is the path as given, so two spellings of one path are two entries.
std::map<std::string, std::weak_ptr<TPkcs11Module>> gModules;  // guarded by gModulesMutex

CK_FUNCTION_LIST* LoadModule(const std::string& path) {
    if (path.empty() || path[0] != '/' || !IsFile(path))
        throw EServerError("The PKCS#11 module is not a file (an absolute path is needed): " + path);
    // The library stays loaded for the life of the process: modules keep process-wide
    // state that outlives C_Finalize.
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // Read once into a variable, because dlerror clears its message when it is called.
        const char* why = ::dlerror();
        throw EServerError("The PKCS#11 module cannot be loaded: " + path + (why ? std::string(" (") + why + ")" : ""));
    }
    // Any shared library can get this far; only one that exports this function and returns a
    // function list is accepted.
    auto getList = reinterpret_cast<CK_C_GetFunctionList>(::dlsym(lib, "C_GetFunctionList"));
    CK_FUNCTION_LIST* f = nullptr;
    if (!getList || getList(&f) != CKR_OK || !f)
        throw EServerError("Not a PKCS#11 module: " + path);
    return f;
}

}  // namespace

// The hexadecimal form takes the lowest four bits first and puts each digit in front: 0x1A yields
// "A", then "1A". This also covers vendor codes that the table does not list.
std::string Pkcs11ResultName(CK_RV rv) {
    for (const auto& r : kResultNames)
        if (r.Rv == rv) return r.Name;
    static const char* const digits = "0123456789ABCDEF";
    std::string hex;
    for (CK_RV v = rv; v; v >>= 4) hex.insert(hex.begin(), digits[v & 0xF]);
    return "0x" + (hex.empty() ? std::string("0") : hex);
}

// The setting wins over the environment variable, and that over the first proxy file found.
// Neither of the first two is tested for existence here; LoadModule does that.
std::string Pkcs11ModulePath(const std::string& setting) {
    if (!setting.empty()) return setting;
    const char* env = std::getenv("ZEB_PKCS11_MODULE");
    if (env && *env) return env;
    for (const char* candidate : kProxyCandidates)
        if (IsFile(candidate)) return candidate;
    // No candidate exists, but a path is still returned, so that loading it fails with an error
    // that names a file.
    return kProxyCandidates[0];
}

// One object per path while somebody holds it. The lock covers the lookup, the load and
// C_Initialize together, so two threads cannot both initialise the same path.
std::shared_ptr<TPkcs11Module> TPkcs11Module::Acquire(const std::string& path) {
    std::lock_guard<std::mutex> lock(gModulesMutex);
    // A new entry and one whose module is gone both lock to null and lead to a fresh load. The
    // lookup creates the entry, and a failed load leaves it empty for the next call.
    if (auto held = gModules[path].lock()) return held;
    CK_FUNCTION_LIST* f = LoadModule(path);
    CK_C_INITIALIZE_ARGS args {};
    // No mutex callbacks are given; the flag tells the module to use the operating system's own
    // locks when several threads call it.
    args.flags = CKF_OS_LOCKING_OK;
    CK_RV rv = f->C_Initialize(&args);
    // "Already initialised" means that other code in this process did it. The module is usable
    // then, but fInitialised becomes false.
    if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED)
        throw EServerError("The PKCS#11 module " + path + " cannot be initialised: " + Pkcs11ResultName(rv));
    std::shared_ptr<TPkcs11Module> module(new TPkcs11Module(path, f, rv == CKR_OK));
    gModules[path] = module;
    return module;
}

TPkcs11Module::TPkcs11Module(std::string path, CK_FUNCTION_LIST* f, bool initialised)
    : fPath(std::move(path)), fF(f), fInitialised(initialised) {}

TPkcs11Module::~TPkcs11Module() {
    // Finalising ends the module for the whole process, so it is left alone when this object did
    // not initialise it. Sessions hold a shared pointer to the module and are therefore closed
    // before this runs.
    if (fInitialised) fF->C_Finalize(nullptr);
}

// Turns a result code into an exception; what is the start of the message, as in "Reading the
// token failed: CKR_DEVICE_REMOVED".
void TPkcs11Module::Check(CK_RV rv, const std::string& what) const {
    if (rv != CKR_OK) throw EServerError(what + " failed: " + Pkcs11ResultName(rv) + " (PKCS#11 module " + fPath + ")");
}

// Lists only slots that hold an initialised token. The mutex is recursive, so a caller that
// already holds it for a longer sequence can call this too.
std::vector<TPkcs11Token> PresentTokens(TPkcs11Module& module) {
    std::lock_guard<std::recursive_mutex> lock(module.Mutex());
    CK_ULONG count = 0;
    // The first call, without a buffer, only asks for the number of slots; the second fills the
    // list.
    module.Check(module.F()->C_GetSlotList(CK_TRUE, nullptr, &count), "Listing the card readers");
    std::vector<CK_SLOT_ID> slots(count);
    if (count) module.Check(module.F()->C_GetSlotList(CK_TRUE, slots.data(), &count), "Listing the card readers");
    // A card may have been pulled out between the two calls, so the list is cut to the count of
    // the second. If more slots appeared than fit, the second call fails and Check raises.
    slots.resize(count);
    std::vector<TPkcs11Token> tokens;
    for (CK_SLOT_ID slot : slots) {
        CK_TOKEN_INFO info {};
        // An unreadable or uninitialised token is passed over, so that one bad card does not hide
        // the others.
        if (module.F()->C_GetTokenInfo(slot, &info) != CKR_OK || !(info.flags & CKF_TOKEN_INITIALIZED)) continue;
        tokens.push_back({slot, Trimmed(info.label, sizeof info.label),
                          Trimmed(info.serialNumber, sizeof info.serialNumber), info.flags});
    }
    return tokens;
}

// Reads the flags anew, since those about the PIN can change after a login attempt. Unlike the
// listing above, a failure raises.
CK_FLAGS TokenFlags(TPkcs11Module& module, CK_SLOT_ID slot) {
    std::lock_guard<std::recursive_mutex> lock(module.Mutex());
    CK_TOKEN_INFO info {};
    module.Check(module.F()->C_GetTokenInfo(slot, &info), "Reading the token");
    return info.flags;
}

// Any failure counts as "no", including a token that has been removed.
bool TokenHasMechanism(TPkcs11Module& module, CK_SLOT_ID slot, CK_MECHANISM_TYPE mechanism) {
    std::lock_guard<std::recursive_mutex> lock(module.Mutex());
    CK_MECHANISM_INFO info {};
    return module.F()->C_GetMechanismInfo(slot, mechanism, &info) == CKR_OK;
}

TPkcs11Session::TPkcs11Session(std::shared_ptr<TPkcs11Module> module, CK_SLOT_ID slot)
    : fModule(std::move(module)), fSlot(slot) {
    std::lock_guard<std::recursive_mutex> lock(fModule->Mutex());
    // CKF_SERIAL_SESSION is mandatory, and without CKF_RW_SESSION the session is read-only. When
    // Check raises here, the destructor does not run, which is right because no session was
    // opened.
    fModule->Check(fModule->F()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &fHandle),
                   "Opening a session on the token");
}

TPkcs11Session::~TPkcs11Session() {
    std::lock_guard<std::recursive_mutex> lock(fModule->Mutex());
    // The result is ignored: a destructor must not throw, and the card may be gone already.
    fModule->F()->C_CloseSession(fHandle);
}

// Returns the objects that match all attributes of the pattern; an empty pattern matches every
// object visible to the session. It is taken by value because the interface wants non-const
// attributes.
std::vector<CK_OBJECT_HANDLE> TPkcs11Session::Find(std::vector<CK_ATTRIBUTE> pattern) const {
    std::lock_guard<std::recursive_mutex> lock(fModule->Mutex());
    CK_FUNCTION_LIST* f = fModule->F();
    fModule->Check(f->C_FindObjectsInit(fHandle, pattern.data(), pattern.size()), "Searching the token");
    std::vector<CK_OBJECT_HANDLE> found;
    // Results come in batches until one is empty: 70 objects arrive as 32, 32, 6 and then 0.
    CK_OBJECT_HANDLE batch[32];
    CK_ULONG n = 0;
    CK_RV rv;
    while ((rv = f->C_FindObjects(fHandle, batch, 32, &n)) == CKR_OK && n > 0) found.insert(found.end(), batch, batch + n);
    // Runs before rv is checked, because a session allows one search at a time and a search left
    // open after an error would block the next.
    f->C_FindObjectsFinal(fHandle);
    fModule->Check(rv, "Searching the token");
    return found;
}

// Asks for the length with a null pointer, then fetches the value. An attribute that is missing,
// sensitive or empty gives an empty vector, so callers cannot tell these cases apart.
std::vector<unsigned char> TPkcs11Session::Attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const {
    std::lock_guard<std::recursive_mutex> lock(fModule->Mutex());
    CK_ATTRIBUTE a {type, nullptr, 0};
    if (fModule->F()->C_GetAttributeValue(fHandle, object, &a, 1) != CKR_OK ||
        a.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return {};
    std::vector<unsigned char> value(a.ulValueLen);
    a.pValue = value.data();
    if (fModule->F()->C_GetAttributeValue(fHandle, object, &a, 1) != CKR_OK) return {};
    // The token may report a shorter length on the second call than on the first.
    value.resize(a.ulValueLen);
    return value;
}

// Returns the raw code instead of raising, so the caller can tell a wrong PIN from
// CKR_USER_ALREADY_LOGGED_IN. A null pin asks the token to take the PIN on its own reader or
// keypad. By the standard, the login holds for all sessions of the process on that token.
CK_RV TPkcs11Session::Login(const std::string* pin) const {
    std::lock_guard<std::recursive_mutex> lock(fModule->Mutex());
    auto* text = pin ? reinterpret_cast<unsigned char*>(const_cast<char*>(pin->data())) : nullptr;
    return fModule->F()->C_Login(fHandle, CKU_USER, text, pin ? pin->size() : 0);
}

CK_RV TPkcs11Session::Logout() const {
    std::lock_guard<std::recursive_mutex> lock(fModule->Mutex());
    return fModule->F()->C_Logout(fHandle);
}

// ---- the token-backed RSA key ----

namespace {

// Hangs on the RSA object as extra data and is owned by it. The session inside keeps the module
// initialised for as long as the key lives.
struct TTokenKey {
    std::unique_ptr<TPkcs11Session> Session;
    CK_OBJECT_HANDLE Key;
};

int TokenKeyIndex() {
    // Reserved once for the process; storing, signing and freeing must all use the same index.
    static const int index = RSA_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// OpenSSL calls this for an RSA signature. With PKCS#1 padding the token adds the padding itself;
// with no padding the block already has full length and goes through the raw mechanism. Errors go
// to OpenSSL's queue with -1, since an exception must not cross its C code.
int TokenPrivateEncrypt(int flen, const unsigned char* from, unsigned char* to, RSA* rsa, int padding) {
    auto* key = static_cast<TTokenKey*>(RSA_get_ex_data(rsa, TokenKeyIndex()));
    CK_MECHANISM mechanism {padding == RSA_PKCS1_PADDING ? CKM_RSA_PKCS : CKM_RSA_X_509, nullptr, 0};
    if (!key || (padding != RSA_PKCS1_PADDING && padding != RSA_NO_PADDING)) {
        ERR_raise_data(ERR_LIB_RSA, RSA_R_UNKNOWN_PADDING_TYPE, "the token signs PKCS#1 v1.5 or raw blocks only");
        return -1;
    }
    TPkcs11Module& module = key->Session->Module();
    // Held across C_SignInit and C_Sign, because they form one operation on the session and
    // another thread's call in between would break it.
    std::lock_guard<std::recursive_mutex> lock(module.Mutex());
    CK_SESSION_HANDLE session = key->Session->Handle();
    // On input the room in the output buffer, 256 bytes for a 2048-bit key; C_Sign replaces it
    // with the length of the signature.
    CK_ULONG size = static_cast<CK_ULONG>(RSA_size(rsa));
    CK_RV rv = module.F()->C_SignInit(session, &mechanism, key->Key);
    if (rv == CKR_OK)
        rv = module.F()->C_Sign(session, const_cast<unsigned char*>(from), static_cast<CK_ULONG>(flen), to, &size);
    if (rv != CKR_OK) {
        ERR_raise_data(ERR_LIB_RSA, ERR_R_OPERATION_FAIL, "the token refused to sign: %s", Pkcs11ResultName(rv).c_str());
        return -1;
    }
    return static_cast<int>(size);
}

int TokenPrivateDecrypt(int, const unsigned char*, unsigned char*, RSA*, int) {
    ERR_raise_data(ERR_LIB_RSA, ERR_R_OPERATION_FAIL, "the token key is used for signing only");
    return -1;
}

// Runs when the last reference to the RSA object goes. Deleting the extra data closes the session;
// on a key that never got any, the delete does nothing. The default finish must still run for what
// OpenSSL itself attached.
int TokenFinish(RSA* rsa) {
    delete static_cast<TTokenKey*>(RSA_get_ex_data(rsa, TokenKeyIndex()));
    RSA_set_ex_data(rsa, TokenKeyIndex(), nullptr);
    auto base = RSA_meth_get_finish(RSA_PKCS1_OpenSSL());
    return base ? base(rsa) : 1;
}

const RSA_METHOD* TokenRsaMethod() {
    static RSA_METHOD* method = [] {
        // A copy of the default method, so public operations stay with OpenSSL and only the
        // private ones and the clean-up are replaced. It lives as long as the process, because
        // keys keep a pointer to it.
        RSA_METHOD* m = RSA_meth_dup(RSA_PKCS1_OpenSSL());
        RSA_meth_set1_name(m, "zeb PKCS#11 token key");
        RSA_meth_set_priv_enc(m, TokenPrivateEncrypt);
        RSA_meth_set_priv_dec(m, TokenPrivateDecrypt);
        RSA_meth_set_finish(m, TokenFinish);
        return m;
    }();
    return method;
}

}  // namespace

// Builds a key with the public numbers of publicKey and a private side that leads to the token. It
// takes over the session, only reads publicKey and returns a key that the caller must free, which
// closes the session.
EVP_PKEY* NewTokenRsaKey(std::unique_ptr<TPkcs11Session> session, CK_OBJECT_HANDLE privateKey,
                         EVP_PKEY* publicKey) {
    BIGNUM *n = nullptr, *e = nullptr;
    if (!EVP_PKEY_get_bn_param(publicKey, OSSL_PKEY_PARAM_RSA_N, &n) ||
        !EVP_PKEY_get_bn_param(publicKey, OSSL_PKEY_PARAM_RSA_E, &e)) {
        // Only n can be set here, when reading e failed. The error queue is cleared so that a
        // later OpenSSL call does not report this failure.
        BN_free(n);
        ERR_clear_error();
        throw EServerError("The certificate on the token has no RSA public key");
    }
    // xmlsec takes an RSA key as private only when it has d. The token holds the real
    // one; this placeholder is never used, since every private operation goes to the token.
    BIGNUM* placeholder = BN_new();
    RSA* rsa = RSA_new();
    EVP_PKEY* pkey = EVP_PKEY_new();
    // RSA_set0_key stands last because it takes over the three numbers only when it succeeds.
    // Whatever failed in this chain, they still belong to this function and are freed below.
    if (!placeholder || !BN_one(placeholder) || !rsa || !pkey || !RSA_set_method(rsa, TokenRsaMethod()) ||
        !RSA_set0_key(rsa, n, e, placeholder)) {
        BN_free(n);
        BN_free(e);
        BN_free(placeholder);
        RSA_free(rsa);
        EVP_PKEY_free(pkey);
        ERR_clear_error();
        throw EServerError("Out of memory for the token key");
    }
    // Tells OpenSSL that the private part is held outside this object.
    RSA_set_flags(rsa, RSA_FLAG_EXT_PKEY);
    // From here on the RSA object owns the session, so the RSA_free below also closes it through
    // TokenFinish.
    RSA_set_ex_data(rsa, TokenKeyIndex(), new TTokenKey {std::move(session), privateKey});
    // On success pkey owns rsa and must be the only one to free it; on failure both are still
    // separate.
    if (EVP_PKEY_assign_RSA(pkey, rsa) != 1) {
        RSA_free(rsa);
        EVP_PKEY_free(pkey);
        ERR_clear_error();
        throw EServerError("The token key cannot be made");
    }
    return pkey;
}

}  // namespace zeb::velkor
