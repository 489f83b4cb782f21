/*
 * Drives certificate listing, XML signing and a TLS client login with a SoftHSM token in the place
 * of a smart card. Each test creates the token object first and then works from a Card()
 * selection, so module path, PIN and certificate name agree with what the token holds. Card states
 * such as a locked or expired PIN are produced by patching the module's function table for the
 * length of one case. OpenFailure() turns the resulting exceptions into text that can be compared.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorPkcs11.h"
#include "platform/velkor/VelkorSigner.h"
#include "platform/velkor/VelkorSoap.h"
#include "tests/support/zebTestHttpServer.h"
#include "tests/support/zebTestSoftHsm.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

using test::TestPki;
using test::TSoftHsmOptions;
using test::TSoftHsmToken;

const std::string kName = "EMPRESA TESTE:12345678000195";
// The quotes belong to the constant because the messages under test print the token label inside
// quotes.
const std::string kLabel = "\"ZEB TESTE\"";
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

// Names the module explicitly, so neither ZEB_PKCS11_MODULE nor the proxy decides which token is
// used. Tests change single fields of the returned selection to make it fail.
TCertificateSelection Card(const std::string& pin = TSoftHsmToken::kPin) {
    TCertificateSelection s;
    s.CertificateType = ctSmartCard;
    s.CertificateName = kName;
    s.Pincode = pin;
    s.Pkcs11Module = TSoftHsmToken::Module();
    return s;
}

std::string Note(int number) {
    // Adding 100 keeps the number part three digits wide: note 1 gives 101, and 31 + 3 + 10 digits
    // make a 44-digit key. That width holds up to number 899.
    std::string key = "3524011234567800019555001000000" + std::to_string(100 + number) + "1000000010";
    return "<NFe xmlns=\"" + kNs + "\"><infNFe versao=\"4.00\" Id=\"NFe" + key +
           "\"><ide><cUF>35</cUF><nNF>" + std::to_string(number) + "</nNF></ide></infNFe></NFe>";
}

// Must give the same text as the Id attribute written by Note(), since the signer looks the
// element up by it. Change the two together.
std::string NoteId(int number) { return "NFe3524011234567800019555001000000" + std::to_string(100 + number) + "1000000010"; }

// Lets xmlsec1 judge the signature, so a mistake shared by the product's signing and checking code
// cannot pass. Its text goes to output for the failure message.
bool Verifies(const std::string& xml, std::string* output) {
    test::TTempDir tmp;
    test::WriteFile(tmp / "note.xml", xml);
    // Without a DTD nothing marks Id as an ID attribute; this option does, so that the signature's
    // reference to the note can be resolved.
    return test::RunProcess({"xmlsec1", "--verify", "--trusted-pem", TestPki().File("ca.pem"), "--id-attr:Id",
                             kNs + ":infNFe", tmp / "note.xml"},
                            output) == 0;
}

// An unexpected success yields "(opened)", which matches none of the expected messages, so the
// comparison fails with a readable value.
std::string OpenFailure(const TCertificateSelection& selection) {
    try {
        OpenCertificate(selection);
    } catch (const EServerError& e) {
        return e.what();
    }
    return "(opened)";
}

// Makes the real SoftHSM module answer as a card in another state would: its function
// list is the one every user of the module calls through.
class TTokenStateInjection {
public:
    // C_Login is replaced only for a result other than CKR_OK; otherwise the token's real login
    // runs. The hooks have no context argument, so their settings travel through statics, and two
    // injections alive at once would overwrite each other's.
    TTokenStateInjection(CK_FLAGS extraFlags, CK_RV loginResult) {
        fLib = dlopen(TSoftHsmToken::Module().c_str(), RTLD_NOW);
        auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(fLib, "C_GetFunctionList"));
        getList(&fList);
        // Copied before the first write to the table, so that one assignment in the destructor
        // undoes both hooks.
        fSaved = *fList;
        gExtraFlags = extraFlags;
        gLoginResult = loginResult;
        gTokenInfo = fSaved.C_GetTokenInfo;
        gLogin = fSaved.C_Login;
        fList->C_GetTokenInfo = &TokenInfo;
        if (loginResult != CKR_OK) fList->C_Login = &Login;
    }
    // The table is restored before the library is released, because fList points into the library
    // and may be invalid afterwards.
    ~TTokenStateInjection() {
        *fList = fSaved;
        dlclose(fLib);
    }

private:
    // Asks the real module first and only adds flags to a successful answer. Uninitialized slots,
    // such as the spare one SoftHSM lists, keep their own flags.
    static CK_RV TokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info) {
        CK_RV rv = gTokenInfo(slot, info);
        if (rv == CKR_OK && (info->flags & CKF_TOKEN_INITIALIZED)) info->flags |= gExtraFlags;
        return rv;
    }
    // Answers without calling the module, so the PIN never reaches the token and its retry count
    // stays as it was.
    static CK_RV Login(CK_SESSION_HANDLE, CK_USER_TYPE, unsigned char*, CK_ULONG) { return gLoginResult; }

    static inline CK_FLAGS gExtraFlags = 0;
    static inline CK_RV gLoginResult = CKR_OK;
    static inline CK_C_GetTokenInfo gTokenInfo = nullptr;
    static inline CK_C_Login gLogin = nullptr;
    void* fLib = nullptr;
    CK_FUNCTION_LIST* fList = nullptr;
    CK_FUNCTION_LIST fSaved {};
};

TEST(SmartCard, ListsChecksAndDatesTheTokenCertificate) {
    TSoftHsmToken token;
    // The key file holds the same certificate as the token, which gives the expected serial and
    // dates without writing them out here.
    auto file = OpenPkcs12File(TestPki().File("signer.p12"), TestPki().Password);
    TCertificateStore store(Card());
    EXPECT_EQ(store.ListCertificates(), std::vector<std::string>{kName});
    EXPECT_EQ(store.ListCertificatesWithSerial(),
              std::vector<std::string>{kName + "=" + CertificateSerial(file->Certificate())});
    EXPECT_EQ(store.CertificateValidFrom(), CertificateNotBefore(file->Certificate()));
    EXPECT_EQ(store.CertificateExpiration(), CertificateNotAfter(file->Certificate()));
    std::string checked;
    store.OnCheckCertificate = [&](const std::string& name) { checked = name; };
    EXPECT_NO_THROW(store.CheckCertificate());
    EXPECT_EQ(checked, kName);
    // Removal from a card is refused by returning false, not by an exception, and the certificate
    // must still be listed afterwards.
    EXPECT_FALSE(store.RemoveCertificate(kName));
    EXPECT_EQ(store.ListCertificates().size(), 1u);
}

TEST(SmartCard, DefaultModuleIsTheP11KitProxyWhichReachesTheToken) {
    TSoftHsmToken token;
    ::unsetenv("ZEB_PKCS11_MODULE");
    // An empty setting resolves to the environment variable and, when that is unset, to the proxy.
    // The variable is cleared first so that one inherited from the shell cannot decide the result.
    std::string proxy = Pkcs11ModulePath("");
    EXPECT_NE(proxy.find("p11-kit-proxy.so"), std::string::npos) << proxy;
    TCertificateSelection viaProxy = Card();
    viaProxy.Pkcs11Module = "";
    auto names = TCertificateStore(viaProxy).ListCertificates();
    // The proxy gathers tokens from the modules configured on the machine, so the name has to be
    // among those listed, not the only one.
    EXPECT_NE(std::find(names.begin(), names.end(), kName), names.end());
    ::setenv("ZEB_PKCS11_MODULE", TSoftHsmToken::Module().c_str(), 1);
    EXPECT_EQ(Pkcs11ModulePath(""), TSoftHsmToken::Module());
    EXPECT_EQ(Pkcs11ModulePath("/opt/card/module.so"), "/opt/card/module.so");
    ::unsetenv("ZEB_PKCS11_MODULE");
}

TEST(SmartCard, NoteSignedOnTheTokenVerifiesAndIsTheSignersOwnSignature) {
    TSoftHsmToken token;
    TSignerSettingsData settings;
    settings.XmlElement = "infNFe";
    settings.Certificate = Card();
    TXmlSigner signer;
    std::string output;
    for (int number : {1, 2}) {  // the second note reuses the logged-in token
        std::string signedNote = signer.SignXmlById(Note(number), NoteId(number), settings);
        EXPECT_TRUE(Verifies(signedNote, &output)) << output;
        // PKCS#1 v1.5 signatures are deterministic: the same as with the key file.
        TSignerSettingsData file = settings;
        file.Certificate = {};
        file.Certificate.CertificatePath = TestPki().File("signer.p12");
        file.Certificate.CertificatePassword = TestPki().Password;
        // The whole signed text is compared, so digest, canonical form and embedded certificate
        // must agree as well as the signature value.
        EXPECT_EQ(signedNote, TXmlSigner().SignXmlById(Note(number), NoteId(number), file));
    }
}

TEST(SmartCard, SoapPostAuthenticatesWithTheTokensCertificate) {
    // A token without raw RSA cannot make the PSS signature of TLS 1.3.
    for (const char* mechanisms : {"", "-CKM_RSA_X_509"}) {
        SCOPED_TRACE(mechanisms);
        // A leading minus is SoftHSM's notation for every mechanism except those named, so the
        // second token lacks raw RSA and the handshake must still succeed.
        TSoftHsmToken token(TSoftHsmOptions {true, mechanisms});
        test::THttpTestServer server([](const test::THttpRequest&) {
            return test::HttpReply(200, "<retorno>ok</retorno>", {{"Content-Type", "application/soap+xml"}});
        });
        THttpSettingsData http;
        http.Certificate = Card();
        http.CAFile = TestPki().File("ca.pem");
        http.Timeout = 10000;
        EXPECT_EQ(PostSOAP(server.Url("/ws"), "<env/>", "urn:acao", "", "", http), "<retorno>ok</retorno>");
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        // The reply alone would not prove that a client certificate was presented; the subject
        // seen by the server does.
        EXPECT_NE(requests[0].ClientSubject.find("CN=" + kName), std::string::npos) << requests[0].ClientSubject;
    }
}

TEST(SmartCard, WrongPinIsRefusedWithoutBeingRetriedAndLeavesTheTokenUsable) {
    TSoftHsmToken token;
    std::string first = OpenFailure(Card("0000"));
    EXPECT_EQ(first, "Wrong PIN for the smart card " + kLabel);
    // The same PIN again must be refused from memory, without a login, because each wrong login
    // brings a card closer to locking.
    std::string second = OpenFailure(Card("0000"));
    EXPECT_NE(second.find("already refused by the smart card " + kLabel), std::string::npos) << second;
    for (const std::string& message : {first, second}) {
        EXPECT_EQ(message.find("0000"), std::string::npos);
        EXPECT_EQ(message.find(TSoftHsmToken::kPin), std::string::npos);
    }
    std::string flags;
    token.Tool({"-L"}, &flags);
    EXPECT_EQ(flags.find("locked"), std::string::npos) << flags;
    // The remembered refusal applies to the wrong PIN only: the right one must work straight after
    // it.
    auto opened = OpenCertificate(Card());
    EXPECT_EQ(opened->Name(), kName);
}

// One row of the table below: change edits a valid selection, while extraFlags and loginResult set
// the injected card state. With 0 and CKR_OK the real module's answers stand.
struct TFailureCase {
    const char* what;
    bool withToken;
    std::function<void(TCertificateSelection&)> change;
    CK_FLAGS extraFlags;
    CK_RV loginResult;
    std::string message;  // expected start of the message
};

TEST(SmartCard, EachUnusableCardStateHasItsOwnMessage) {
    auto pin = [](const char* p) { return [p](TCertificateSelection& s) { s.Pincode = p; }; };
    auto none = [](TCertificateSelection&) {};
    const std::string locked = "The smart card " + kLabel + " is locked: its PIN was refused too many times";
    // The wrong PINs differ from row to row, so a refusal remembered from one row cannot answer
    // for another.
    const TFailureCase cases[] = {
        {"no token", false, none, 0, CKR_OK,
         "No smart card or token is present (PKCS#11 module " + TSoftHsmToken::Module() + ")"},
        {"name on no token", true, [](TCertificateSelection& s) { s.CertificateName = "OUTRA EMPRESA"; }, 0, CKR_OK,
         "Certificate \"OUTRA EMPRESA\" not found on the smart card(s) " + kLabel},
        {"no PIN", true, pin(""), 0, CKR_OK, "No PIN is set for the smart card " + kLabel},
        {"locked before login", true, pin("1111"), CKF_USER_PIN_LOCKED, CKR_OK, locked},
        {"locked at login", true, pin("2222"), 0, CKR_PIN_LOCKED, locked},
        {"last try left", true, pin("3333"), CKF_USER_PIN_FINAL_TRY, CKR_PIN_INCORRECT,
         "Wrong PIN for the smart card " + kLabel + "; one more wrong PIN locks it"},
        {"PIN expired", true, pin("5555"), 0, CKR_PIN_EXPIRED, "The PIN of the smart card " + kLabel + " has expired"},
        {"module not a file", true, [](TCertificateSelection& s) { s.Pkcs11Module = "/nonexistent/pkcs11.so"; }, 0,
         CKR_OK, "The PKCS#11 module is not a file"},
        {"module without path", true, [](TCertificateSelection& s) { s.Pkcs11Module = "libsofthsm2.so"; }, 0, CKR_OK,
         "The PKCS#11 module is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSoftHsmToken token(TSoftHsmOptions {c.withToken, ""});
        TCertificateSelection selection = Card();
        c.change(selection);
        // Declared after the token and therefore destroyed before it, so the token is torn down
        // with the module's real functions back in place.
        TTokenStateInjection injection(c.extraFlags, c.loginResult);
        std::string message = OpenFailure(selection);
        // A search limited to position 0 is a starts-with test; whatever follows the expected text
        // is left open.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // An empty PIN is skipped because searching for an empty string succeeds at position 0 and
        // would fail the check.
        if (!selection.Pincode.empty()) {
            EXPECT_EQ(message.find(selection.Pincode), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace zeb::velkor
