/*
 * Turns a text into an authenticated, prefixed form and back, using AES-256-GCM from OpenSSL.
 * Encrypt and Decrypt both ask Key() for the 32 key bytes: the key set by the host wins, otherwise
 * the key file is read, after being created if it is missing and its path was not set explicitly.
 * The host's key is the one piece of state kept in memory, and gMutex covers it together with the
 * look-up and creation of the file. Key() returns a copy, so the cipher work runs outside the
 * lock.
 */
#include "platform/velkor/VelkorSecrets.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorUserDirs.h"

namespace zeb::velkor {

// Encrypt writes this text and Decrypt tests for it, so changing it would make texts stored
// earlier come back undeciphered, as if they had never been protected.
const char* const kSecretPrefix = "enc1:";

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
// The bytes under the Base64 are nonce, cipher text, tag. A text of 5 bytes gives 12 + 5 + 16 = 33
// bytes, hence 44 Base64 characters and 49 with the prefix.
constexpr size_t kTagSize = 16;

std::mutex gMutex;
std::string gHostKey;  // guarded by gMutex

// Closes the descriptor on every way out of a scope, exceptions included; a negative value means
// that open failed and there is nothing to close.
struct TFd {
    int fd;
    ~TFd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string ReadKeyFile(const std::string& path) {
    // O_NOFOLLOW makes a symbolic link at the end of the path fail to open. The checks below use
    // fstat on this descriptor, so they concern the very file that is read, even if the path is
    // replaced meanwhile.
    TFd f{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (f.fd < 0) throw EServerError("The secret key file cannot be opened: " + path);
    struct stat st {};
    if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EServerError("The secret key file is not a regular file: " + path);
    if (st.st_uid != geteuid())
        throw EServerError("The secret key file belongs to another user: " + path);
    // The mask covers the permission bits of group and others: 0600 & 077 is 0 and passes, 0640 &
    // 077 is 040 and is refused.
    if (st.st_mode & 077)
        throw EServerError("The secret key file may be read by others (it must have mode 0600): " + path);
    // One byte more than a key, so that a longer file is noticed: a key followed by a line feed
    // reads as 33 bytes and is refused instead of being cut to 32.
    std::string key(kKeySize + 1, '\0');
    ssize_t n = ::read(f.fd, key.data(), key.size());
    if (n != static_cast<ssize_t>(kKeySize))
        throw EServerError("The secret key file does not hold a key of 32 bytes: " + path);
    key.resize(kKeySize);
    return key;
}

// A new key file, written whole under a temporary name and linked into place, so a
// concurrent process either sees no file or the complete one of whoever came first.
void CreateKeyFile(const std::string& path) {
    std::string dir = ExtractFilePath(path);
    if (!ForceDirectories(dir, 0700)) throw EServerError("The folder of the secret key cannot be made: " + dir);
    std::string key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
        throw EServerError("No random data for a new secret key");
    // The process id keeps two processes from using the same temporary name. It lies in the
    // target's folder because a hard link cannot cross file systems.
    std::string temp = path + ".new-" + std::to_string(getpid());
    {
        TFd f{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (f.fd < 0) throw EServerError("The secret key file cannot be created: " + path);
        // The data is flushed before the link below, so the final name does not appear ahead of
        // the key's bytes.
        bool ok = ::write(f.fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(f.fd) == 0;
        if (!ok) {
            ::unlink(temp.c_str());
            throw EServerError("The secret key file cannot be written: " + path);
        }
    }
    // Unlike a rename, link never replaces an existing file. EEXIST counts as success, since Key()
    // then reads the key of whoever came first; errno is tested here because the unlink that
    // follows may change it.
    bool linked = ::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST;
    ::unlink(temp.c_str());
    if (!linked) throw EServerError("The secret key file cannot be created: " + path);
}

std::string Key() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gHostKey.empty()) return gHostKey;
    std::string path = SecretKeyFile();
    const char* fromEnv = std::getenv("ZEB_SECRET_KEY_FILE");
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present and is then refused by
    // ReadKeyFile.
    if (::lstat(path.c_str(), &st) != 0) {
        // A path set explicitly is never filled with a new key, which could not open the texts
        // protected with the intended one.
        if (fromEnv && *fromEnv) throw EServerError("The secret key file set by ZEB_SECRET_KEY_FILE does not exist: " + path);
        CreateKeyFile(path);
    }
    // Read on every use: the checks of owner and mode hold for the key actually used.
    return ReadKeyFile(path);
}

struct TCipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using TCipherPtr = std::unique_ptr<EVP_CIPHER_CTX, TCipherDeleter>;

const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

std::string ToBase64(const std::string& bytes) {
    // The extra byte takes the terminating zero that EVP_EncodeBlock writes but does not count: 33
    // bytes need 4 * 11 + 1 = 45, cut back to 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(U(out), U(bytes), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) throw EServerError("The protected text is damaged");
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(U(out), U(text), static_cast<int>(text.size()));
    if (n < 0) throw EServerError("The protected text is damaged");
    // EVP_DecodeBlock counts padding as zero bytes, so they are taken off here: "QQ==" decodes to
    // 3 bytes, less 2 for the padding, which leaves 1.
    size_t pad = text.empty() ? 0 : (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace

void SetSecretKey(const std::string& key) {
    // Checked before anything is stored, so a refused key leaves the current one in force.
    if (!key.empty() && key.size() != kKeySize) throw EServerError("The secret key must have 32 bytes");
    std::lock_guard<std::mutex> lock(gMutex);
    gHostKey = key;
}

std::string SecretKeyFile() {
    const char* fromEnv = std::getenv("ZEB_SECRET_KEY_FILE");
    if (fromEnv && *fromEnv) return fromEnv;
    return UserConfigDir() + "secret.key";
}

std::string Encrypt(const std::string& value) {
    std::string key = Key();
    std::string nonce(kNonceSize, '\0');
    if (RAND_bytes(U(nonce), kNonceSize) != 1) throw EServerError("No random data to protect the text");
    TCipherPtr ctx(EVP_CIPHER_CTX_new());
    std::string cipher(value.size(), '\0'), tag(kTagSize, '\0');
    int len = 0, fin = 0;
    // GCM keeps the length, so the cipher buffer is as long as the text. The tag can be fetched
    // only after the final step has succeeded.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key), U(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), U(cipher), &len, U(value), static_cast<int>(value.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), U(cipher) + len, &fin) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, U(tag)) == 1;
    if (!ok) throw EServerError("The text cannot be protected");
    return kSecretPrefix + ToBase64(nonce + cipher + tag);
}

std::string Decrypt(const std::string& value) {
    const std::string prefix = kSecretPrefix;
    // A value shorter than the prefix simply compares as different, so an empty text is returned
    // as it is.
    if (value.compare(0, prefix.size(), prefix) != 0) return value;
    std::string raw = FromBase64(value.substr(prefix.size()));
    // The least length is 12 + 16 = 28 bytes, which is a protected empty text. Without this test
    // the subtractions below would wrap around.
    if (raw.size() < kNonceSize + kTagSize) throw EServerError("The protected text is damaged");
    std::string key = Key();
    std::string nonce = raw.substr(0, kNonceSize);
    std::string tag = raw.substr(raw.size() - kTagSize);
    std::string cipher = raw.substr(kNonceSize, raw.size() - kNonceSize - kTagSize);
    std::string plain(cipher.size(), '\0');
    TCipherPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    // The tag must be set before the final step, which compares it and fails on a mismatch. Until
    // then the content of plain is unverified, so it is returned only when the whole chain
    // succeeded.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key), U(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), U(plain), &len, U(cipher), static_cast<int>(cipher.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, U(tag)) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), U(plain) + len, &fin) == 1;
    if (!ok) throw EServerError("The protected text was changed or was protected with another key");
    return plain;
}

}  // namespace zeb::velkor
