/*
 * Tests how secrets are sealed as text and opened again, and where the key comes from: the host
 * through SetSecretKey, a file named in the environment, or a file created under the user's home.
 * The environment and the host key are shared by the whole process, so the fixture saves or clears
 * them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorSecrets.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

// Each test gets its own home and no key setting; the host key is cleared.
class Secrets : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "ZEB_SECRET_KEY_FILE"}) {
            const char* v = std::getenv(name);
            // An optional tells an unset variable from an empty one, so TearDown can unset the
            // former instead of leaving it defined but empty.
            fSaved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("HOME", fHome.Path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("ZEB_SECRET_KEY_FILE");
        SetSecretKey("");
    }
    void TearDown() override {
        for (const auto& [name, v] : fSaved) v ? setenv(name.c_str(), v->c_str(), 1) : unsetenv(name.c_str());
        SetSecretKey("");
    }
    test::TTempDir fHome;
    std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

TEST_F(Secrets, RoundTripsAndNeverRepeats) {
    for (const std::string text : {"", "senha123", "Conceição ção ñ € 𝄞"}) {
        std::string sealed = Encrypt(text);
        EXPECT_EQ(sealed.rfind("enc1:", 0), 0u);
        // An empty string is found in every text, so the check makes sense only for the others.
        if (!text.empty()) {
            EXPECT_EQ(sealed.find(text), std::string::npos);
        }
        EXPECT_EQ(Decrypt(sealed), text);
        // Sealing the same text twice must differ, or equal passwords could be recognised by their
        // sealed form.
        EXPECT_NE(Encrypt(text), sealed);
    }
    // Text without the "enc1:" prefix counts as not sealed and comes back unchanged.
    EXPECT_EQ(Decrypt("plain password"), "plain password");
}

TEST_F(Secrets, KeyFileIsCreatedPrivateInTheUsersConfiguration) {
    // The first Encrypt creates the key file, so it has to run before the file is examined.
    std::string sealed = Encrypt("x");
    std::string file = fHome / ".config/zebnotas/secret.key";
    EXPECT_EQ(SecretKeyFile(), file);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(Decrypt(sealed), "x");  // the same key is read back
}

TEST_F(Secrets, TamperedOrForeignTextRaises) {
    std::string sealed = Encrypt("segredo");
    std::string flipped = sealed;
    // The prefix takes positions 0 to 4, so 8 is the fourth character of the sealed part. Swapping
    // between two letters guarantees a change whatever stood there.
    flipped[8] = flipped[8] == 'A' ? 'B' : 'A';
    for (const std::string& bad : {flipped, sealed.substr(0, sealed.size() - 4), std::string("enc1:"),
                                   std::string("enc1:@@@@")})
        EXPECT_THROW(Decrypt(bad), EServerError) << bad;
    SetSecretKey(std::string(32, 'k'));
    EXPECT_THROW(Decrypt(sealed), EServerError) << "another key";
    EXPECT_EQ(Decrypt(Encrypt("host")), "host");
    EXPECT_THROW(SetSecretKey("short"), EServerError);
}

TEST_F(Secrets, KeyFileFromTheEnvironmentMustBePrivate) {
    std::string file = fHome / "service.key";
    test::WriteFile(file, std::string(32, 's'));
    setenv("ZEB_SECRET_KEY_FILE", file.c_str(), 1);
    // Each of these modes lets the group or others read the key, and one such bit is enough to
    // refuse it. chmod sets the modes exactly, without regard to the umask.
    for (mode_t mode : {0644, 0640, 0604, 0660}) {
        chmod(file.c_str(), mode);
        EXPECT_THROW(Encrypt("x"), EServerError) << std::oct << mode;
    }
    chmod(file.c_str(), 0600);
    EXPECT_EQ(Decrypt(Encrypt("x")), "x");
    setenv("ZEB_SECRET_KEY_FILE", (fHome / "missing.key").c_str(), 1);
    EXPECT_THROW(Encrypt("x"), EServerError) << "a set but missing file is not invented";
}

}  // namespace
}  // namespace zeb::velkor
