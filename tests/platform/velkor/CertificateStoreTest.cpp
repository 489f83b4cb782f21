/*
 * Checks the certificate stores, which are folders of PKCS#12 files with optional password files
 * beside them, and the checks on a selected certificate. The fixture gives each test its own user
 * and machine folder and a key for stored passwords, all set through free functions rather than on
 * the store object. Tests then add, list, open and remove certificates by name and compare the
 * outcome with the files on disk or with the openssl tool. Expected failures go through MessageOf,
 * which turns an EServerError into its text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <set>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorSecrets.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

using test::OpensslDate;
using test::TestPki;

// These are the full certificate names that the stores list and look up, not file names.
const std::string kSigner = "EMPRESA TESTE:12345678000195";
const std::string kNoSign = "SEM ASSINATURA:12345678000195";

TCertificateSelection Selection(int type, const std::string& name = "", const std::string& file = "",
                                const std::string& password = "") {
    TCertificateSelection s;
    s.CertificateType = type;
    s.CertificateName = name;
    // An empty file name stays empty, so a store selection does not end up pointing into the PKI
    // folder.
    s.CertificatePath = file.empty() ? "" : TestPki().File(file);
    s.CertificatePassword = password;
    return s;
}

// Returns an empty text when nothing is thrown, so a search for the expected words fails then too.
// Other exception types pass through to the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EServerError& e) {
        return e.Message();
    }
    return "";
}

// Stores in fresh folders, with a host key for the stored passwords.
class CertificateStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be in place before AddCertificate stores a password.
        SetSecretKey(std::string(32, 'k'));
        SetStoreFolder(ctMemory, fUser.Path());
        SetStoreFolder(ctLocalMachine, fMachine.Path());
    }
    // Runs even after a fatal assertion, so folders, key and clock do not carry over into the next
    // test.
    void TearDown() override {
        SetStoreFolder(ctMemory, "");
        SetStoreFolder(ctLocalMachine, "");
        SetSecretKey("");
        SetClock({});
    }
    // GoogleTest builds a new fixture for each test, so these folders are new each time, and they
    // are destroyed only after TearDown.
    test::TTempDir fUser, fMachine;
};

TEST_F(CertificateStore, ListsOpensAndRemovesByNameOnly) {
    TCertificateStore store(Selection(ctMemory));
    EXPECT_EQ(store.AddCertificate(TestPki().File("signer.p12"), TestPki().Password), kSigner);
    EXPECT_EQ(store.AddCertificate(TestPki().File("nosign.p12"), TestPki().Password), kNoSign);
    // A file without its password is not part of the store.
    test::WriteFile(fUser / "stray.p12", test::ReadFile(TestPki().File("expired.p12")));
    EXPECT_EQ(store.ListCertificates(), (std::vector<std::string>{kSigner, kNoSign}));
    auto withSerial = store.ListCertificatesWithSerial();
    ASSERT_EQ(withSerial.size(), 2u);
    std::string serial;
    test::RunProcess({"openssl", "x509", "-noout", "-serial", "-in", TestPki().File("signer.pem")}, &serial);
    // Each entry is the name, one separating character and the serial, so cutting the name's
    // length plus 1 leaves the serial as openssl prints it.
    EXPECT_EQ("serial=" + withSerial[0].substr(kSigner.size() + 1) + "\n", serial);

    auto cert = OpenCertificate(Selection(ctMemory, kSigner));
    EXPECT_EQ(cert->Name(), kSigner);
    EXPECT_NE(MessageOf([] { OpenCertificate(Selection(ctMemory, "NOBODY")); }).find("not found"), std::string::npos);

    // Taken before the attempts, so that a single deleted file or password shows up afterwards.
    std::vector<std::string> before = ListDirectory(fUser.Path(), "*");
    std::string fileName = ListDirectory(fUser.Path(), "*.p12")[0];
    // Paths, patterns, the file's own name and the first part of a certificate name must all miss;
    // only the complete certificate name matches.
    for (const std::string& name : std::vector<std::string>{"", "/", "..", "../*", "*", "*.p12", fileName,
                                                             fUser / fileName, "EMPRESA TESTE"})
        EXPECT_FALSE(store.RemoveCertificate(name)) << name;
    EXPECT_EQ(ListDirectory(fUser.Path(), "*"), before);

    EXPECT_TRUE(store.RemoveCertificate(kNoSign));
    EXPECT_EQ(store.ListCertificates(), std::vector<std::string>{kSigner});
    // Two passwords were stored and the stray file never had one, so a single one is left.
    EXPECT_EQ(ListDirectory(fUser.Path(), "*.pass").size(), 1u) << "its password went with it";
    EXPECT_FALSE(store.RemoveCertificate(kNoSign));
}

TEST_F(CertificateStore, MachineStoreIsItsOwnFolder) {
    // No stored password: the selection's is used.
    test::WriteFile(fMachine / "a.pfx", test::ReadFile(TestPki().File("signer.p12")));
    TCertificateStore machine(Selection(ctLocalMachine, "", "", TestPki().Password));
    EXPECT_EQ(machine.Folder(), fMachine.Path());
    EXPECT_EQ(machine.ListCertificates(), std::vector<std::string>{kSigner});
    EXPECT_TRUE(TCertificateStore(Selection(ctMemory)).ListCertificates().empty());
    // A clear password beside a store file is not accepted.
    test::WriteFile(fMachine / "a.pfx.pass", TestPki().Password);
    // The same object now lists nothing: the folder is read again, and a password file that cannot
    // be used is not passed over in favour of the selection's password, which would still fit.
    EXPECT_TRUE(machine.ListCertificates().empty());
}

TEST_F(CertificateStore, CheckNamesEachProblem) {
    // The first four cases name a file in the PKI folder. The last asks for the signer in the user
    // store, which is empty in this test.
    struct Case {
        TCertificateSelection selection;
        std::string message;
    } cases[] = {
        {Selection(ctFile, "", "missing.p12", TestPki().Password), "not found"},
        {Selection(ctFile, "", "signer.p12", "errada"), "Invalid certificate password"},
        {Selection(ctFile, "", "expired.p12", TestPki().Password), "expired on"},
        {Selection(ctFile, "", "nosign.p12", TestPki().Password), "does not allow digital signatures"},
        {Selection(ctMemory, kSigner), "not found in the store"},
    };
    std::set<std::string> messages;
    for (const auto& c : cases) {
        std::string m = MessageOf([&] { TCertificateStore(c.selection).CheckCertificate(); });
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        messages.insert(m);
    }
    // A set drops repeats, so equal sizes prove that no two problems give the same message.
    EXPECT_EQ(messages.size(), std::size(cases));

    TCertificateStore good(Selection(ctFile, "", "signer.p12", TestPki().Password));
    std::vector<std::string> fired;
    good.OnCheckCertificate = [&](const std::string& name) { fired.push_back(name); };
    EXPECT_NO_THROW(good.CheckCertificate());
    // The callback gets the certificate's name, once for the one check that passed.
    EXPECT_EQ(fired, std::vector<std::string>{kSigner});
    // Moves the clock to a day before the signer becomes valid. The object that has just passed
    // must now fail, so the date is compared again on each check.
    SetClock([] { return EncodeDate(2019, 6, 1); });
    EXPECT_NE(MessageOf([&] { good.CheckCertificate(); }).find("not valid before"), std::string::npos);
}

TEST_F(CertificateStore, DatesAndNamesMatchOpenssl) {
    // The expired certificate is included because reading its dates and name must work even when a
    // check would refuse it.
    for (const std::string name : {"signer", "expired"}) {
        TCertificateStore store(Selection(ctFile, "", name + ".p12", TestPki().Password));
        std::string pem = TestPki().File(name + ".pem");
        // Both sides are floating-point dates worked out separately, so they are compared with a
        // small tolerance.
        EXPECT_NEAR(store.CertificateExpiration().Value(), OpensslDate(pem, "-enddate").Value(), 1e-6) << name;
        EXPECT_NEAR(store.CertificateValidFrom().Value(), OpensslDate(pem, "-startdate").Value(), 1e-6) << name;
    }
    TCertificateStore configured(Selection(ctFile, "", "expired.p12", TestPki().Password));
    EXPECT_EQ(configured.CertificateNameByPath(TestPki().File("signer.p12"), TestPki().Password), kSigner);
    // Empty arguments fall back to the configured file. That file differs from the signer, so the
    // name shows which one was read.
    EXPECT_EQ(configured.CertificateNameByPath("", ""), "EMPRESA VENCIDA:12345678000195");
    // With a path given, the password passed along with it is used; the configured one would have
    // opened this file.
    EXPECT_NE(MessageOf([&] { configured.CertificateNameByPath(TestPki().File("signer.p12"), "x"); })
                  .find("Invalid certificate password"),
              std::string::npos);
}

}  // namespace
}  // namespace zeb::velkor
