#pragma once
// A SoftHSM token made at test time in the build's test tmp, with its own configuration
// (SOFTHSM2_CONF points at it while the object lives), holding the test signer's key and
// certificate (make-test-pki.sh: signer.key, signer.pem) under CKA_ID 01.
#include <string>

#include "zebTestSupport.h"

namespace zeb::test {

struct TSoftHsmOptions {
    bool WithToken = true;      // false: only SoftHSM's free, uninitialised slot
    std::string Mechanisms;     // SoftHSM's slots.mechanisms; "" = all
};

class TSoftHsmToken {
public:
    static constexpr const char* kLabel = "ZEB TESTE";
    static constexpr const char* kPin = "4321";
    static constexpr const char* kSoPin = "87654321";

    explicit TSoftHsmToken(const TSoftHsmOptions& options = {});
    ~TSoftHsmToken();  // restores SOFTHSM2_CONF
    TSoftHsmToken(const TSoftHsmToken&) = delete;
    TSoftHsmToken& operator=(const TSoftHsmToken&) = delete;

    static std::string Module();  // the SoftHSM PKCS#11 module
    const std::string& ConfigFile() const { return fConfig; }
    // Runs pkcs11-tool on the token with its arguments; returns its exit status.
    int Tool(const std::vector<std::string>& arguments, std::string* output = nullptr) const;

private:
    TTempDir fDir;
    std::string fConfig;
    std::string fPreviousConfig;
    bool fHadPreviousConfig = false;
};

}  // namespace zeb::test
