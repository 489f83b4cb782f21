#pragma once
// Protection of stored secrets (passwords in configuration files): AES-256-GCM with a key
// that never sits beside the data, written as "enc1:" + Base64(nonce, cipher text, tag).
#include <string>

namespace zeb::velkor {

// The prefix of a protected text.
extern const char* const kSecretPrefix;

// A key of 32 bytes given by the host; an empty one restores the default: the file named
// by the environment setting ZEB_SECRET_KEY_FILE, else "secret.key" in the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config, "zebnotas/"), created with mode
// 0600 on first use. A key file that others can read or write, or that belongs to another
// user, is refused.
void SetSecretKey(const std::string& key);
std::string SecretKeyFile();  // the file the key comes from when the host gave none

// A new random nonce each time: two protections of one text differ.
std::string Encrypt(const std::string& value);
// A text without the prefix is returned unchanged; a tampered or foreign one raises
// EServerError.
std::string Decrypt(const std::string& value);

}  // namespace zeb::velkor
