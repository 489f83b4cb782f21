/*
 * Checks how OpenCertificate reads a PKCS#12 file named in a selection and how it refuses one it
 * cannot use. The good files must give a name, a certificate and the private key that belongs to
 * it. Each refusal must arrive as an EServerError whose text tells the cause. Most inputs come
 * from the test PKI, and WritePkcs12 builds the ones with a foreign or absent key.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorCertificates.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

using test::TestPki;

// Only the fields for a file are set; the rest keep their defaults.
TCertificateSelection FileSelection(const std::string& file, const std::string& password) {
    TCertificateSelection s;
    s.CertificateType = ctFile;
    s.CertificatePath = file;
    s.CertificatePassword = password;
    return s;
}

TEST(CertificateFile, OpensCurrentAndLegacyFilesWithMatchingKey) {
    for (const char* file : {"signer.p12", "signer-legacy.p12"}) {
        SCOPED_TRACE(file);
        auto cert = OpenCertificate(FileSelection(TestPki().File(file), TestPki().Password));
        // The fatal form ends the test here, before the lines below use the pointer.
        ASSERT_NE(cert, nullptr);
        EXPECT_EQ(cert->Name(), "EMPRESA TESTE:12345678000195");
        ASSERT_NE(cert->PrivateKey(), nullptr);
        // OpenSSL returns 1 only when the public key in the certificate fits the private key.
        EXPECT_EQ(X509_check_private_key(cert->Certificate(), cert->PrivateKey()), 1);
    }
    auto withChain = OpenCertificate(FileSelection(TestPki().File("signer.p12"), TestPki().Password));
    // The chain holds the issuer alone, without the signer's own certificate; the size must be
    // checked before element 0 is read.
    ASSERT_EQ(withChain->Chain().size(), 1u);
    EXPECT_EQ(CertificateCommonName(withChain->Chain()[0]), "AC TESTE RAIZ");
}

TEST(CertificateFile, EachFailureHasItsOwnMessage) {
    test::TTempDir tmp;
    test::WriteFile(tmp / "garbage.p12", "not a certificate");
    struct Case {
        std::string path, password, message;
    } cases[] = {
        {tmp / "missing.p12", "1234", "not found"},
        {TestPki().File("signer.p12"), "wrong", "Invalid certificate password"},
        {TestPki().File("signer-legacy.p12"), "", "Invalid certificate password"},
        {tmp / "garbage.p12", "1234", "Not a PKCS#12"},
        {"", "", "No certificate file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            OpenCertificate(FileSelection(c.path, c.password));
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "opened";
        } catch (const EServerError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
            // An empty password has to be skipped, because find reports an empty text at position
            // 0 of every message.
            if (!c.password.empty()) {
                EXPECT_EQ(e.Message().find(c.password), std::string::npos) << "password shown";
            }
        }
    }
}

// A PKCS#12 file put together by hand, as OpenSSL's export refuses a key that is not
// the certificate's.
void WritePkcs12(const std::string& out, const std::string& certPem, const std::string& keyPem,
                 const char* password) {
    BIO* cb = BIO_new_file(certPem.c_str(), "r");
    X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    BIO_free(cb);
    // Both stacks start as null, which tells OpenSSL to create them on the first add.
    STACK_OF(PKCS7)* safes = nullptr;
    STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
    // A fatal assertion only leaves this function, not the calling test, and it compiles only
    // because the function returns void.
    ASSERT_NE(PKCS12_add_cert(&bags, cert), nullptr);
    // An empty key path leaves the key out, which gives a file with a certificate only.
    if (!keyPem.empty()) {
        BIO* kb = BIO_new_file(keyPem.c_str(), "r");
        EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
        BIO_free(kb);
        // The key is stored encrypted in its bag, so the original can be freed right after.
        ASSERT_NE(PKCS12_add_key(&bags, key, 0, PKCS12_DEFAULT_ITER, NID_aes_256_cbc, password), nullptr);
        EVP_PKEY_free(key);
    }
    // -1 asks for no encryption of this safe; the key is already encrypted in its own bag.
    ASSERT_TRUE(PKCS12_add_safe(&safes, bags, -1, 0, nullptr));
    PKCS12* p12 = PKCS12_add_safes(safes, 0);
    // The MAC covers the packed safes, so it comes last. It makes the password check out, which
    // leaves the key as the reason for refusal. A length of -1 means a terminated string, and the
    // null salt lets OpenSSL make one.
    ASSERT_TRUE(PKCS12_set_mac(p12, password, -1, nullptr, 0, PKCS12_DEFAULT_ITER, nullptr));
    BIO* ob = BIO_new_file(out.c_str(), "wb");
    i2d_PKCS12_bio(ob, p12);
    // Freeing the BIO flushes and closes the file, which must happen before the caller opens it.
    BIO_free(ob);
    PKCS12_free(p12);
    // The PKCS12 object holds its own encoded copy, so the stacks and their elements are still
    // freed here.
    sk_PKCS7_pop_free(safes, PKCS7_free);
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
    X509_free(cert);
}

TEST(CertificateFile, KeyMissingOrOfAnotherCertificateIsRefused) {
    test::TTempDir tmp;
    const auto& pki = TestPki();
    // The certificate and the key come from different pairs, and each is valid by itself.
    WritePkcs12(tmp / "mixed.p12", pki.File("signer.pem"), pki.File("server.key"), "x");
    WritePkcs12(tmp / "nokey.p12", pki.File("signer.pem"), "", "x");
    for (auto [file, message] : {std::pair{"mixed.p12", "does not match"}, {"nokey.p12", "no private key"}}) {
        try {
            OpenCertificate(FileSelection(tmp / file, "x"));
            ADD_FAILURE() << file << " opened";
        } catch (const EServerError& e) {
            EXPECT_NE(e.Message().find(message), std::string::npos) << e.Message();
        }
    }
}

TEST(CertificateFile, UnsupportedKindsAreRefusedClearly) {
    // Only the type is set, so the refusal has to come from the kind and not from an absent path.
    // A kind with a name of its own and an undefined number get different messages.
    struct Case {
        int type;
        const char* message;
    } cases[] = {{ctActiveDirectory, "not supported"}, {99, "Unknown"}};
    for (const auto& c : cases) {
        TCertificateSelection s;
        s.CertificateType = c.type;
        try {
            OpenCertificate(s);
            ADD_FAILURE() << c.type;
        } catch (const EServerError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
}  // namespace zeb::velkor
