/*
 * Builds a private SoftHSM token in a temporary folder and takes it down again. The constructor
 * writes a configuration, points SOFTHSM2_CONF at it, then lets softhsm2-util, openssl and
 * pkcs11-tool fill the token. These child processes inherit the variable, so it must be set before
 * the first of them runs. It is process-wide, so two tokens alive at once must go in the reverse
 * order of their making.
 */
#include "zebTestSoftHsm.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zeb::test {

namespace {

void Run(const std::vector<std::string>& argv) {
    std::string out;
    if (RunProcess(argv, &out) != 0) throw std::runtime_error(argv[0] + " failed: " + out);
}

}  // namespace

std::string TSoftHsmToken::Module() { return "/usr/lib/softhsm/libsofthsm2.so"; }

TSoftHsmToken::TSoftHsmToken(const TSoftHsmOptions& options) : fDir("softhsm") {
    const char* previous = std::getenv("SOFTHSM2_CONF");
    fHadPreviousConfig = previous != nullptr;
    if (previous) fPreviousConfig = previous;
    std::filesystem::create_directory(fDir / "tokens");
    fConfig = fDir / "softhsm2.conf";
    WriteFile(fConfig, "directories.tokendir = " + fDir / "tokens" +
                           "\nobjectstore.backend = file\nlog.level = ERROR\nslots.removable = false\n"
                           "slots.mechanisms = " + (options.Mechanisms.empty() ? "ALL" : options.Mechanisms) + "\n");
    ::setenv("SOFTHSM2_CONF", fConfig.c_str(), 1);
    if (!options.WithToken) return;
    const TTestPki& pki = TestPki();
    Run({"softhsm2-util", "--init-token", "--free", "--label", kLabel, "--so-pin", kSoPin, "--pin", kPin});
    Run({"softhsm2-util", "--import", pki.File("signer.key"), "--token", kLabel, "--label", "signer", "--id", "01",
         "--pin", kPin});
    // pkcs11-tool gets the certificate as DER, under the same ID and label as the imported key, so
    // that a PKCS#11 client can pair the two.
    Run({"openssl", "x509", "-in", pki.File("signer.pem"), "-outform", "DER", "-out", fDir / "signer.der"});
    std::string out;
    if (Tool({"--login", "--pin", kPin, "--write-object", fDir / "signer.der", "--type", "cert", "--id", "01",
              "--label", "signer"}, &out) != 0)
        throw std::runtime_error("pkcs11-tool failed: " + out);
}

TSoftHsmToken::~TSoftHsmToken() {
    // An unset variable is not the same as an empty one, so the flag decides between restoring and
    // removing. fDir is deleted only after this body has run.
    if (fHadPreviousConfig)
        ::setenv("SOFTHSM2_CONF", fPreviousConfig.c_str(), 1);
    else
        ::unsetenv("SOFTHSM2_CONF");
}

int TSoftHsmToken::Tool(const std::vector<std::string>& arguments, std::string* output) const {
    std::vector<std::string> argv = {"pkcs11-tool", "--module", Module(), "--token-label", kLabel};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, output);
}

}  // namespace zeb::test
