// The binding objects against the real server: registration, settings that live in the
// main object, SOAP over the loopback HTTPS server, log events, and a note signed,
// validated and posted end to end.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "BindingFakeServerTest.h"
#include "platform/velkor/VelkorServer.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestHttpServer.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

// Namespace-scope strings are initialised in the order they are written, and kRetEnvi below is
// built from kNs at start-up, so kNs has to stay above it.
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4";
// Must match the subject of the certificate in signer.p12: the check event reports this name, and
// the HTTPS server has to find it in the client certificate's subject.
const char kSignerName[] = "EMPRESA TESTE:12345678000195";

// The values the server's capabilities read.
template <class Object, class Intf>
auto& ValuesOf(const std::shared_ptr<Intf>& intf) {
    // The cast gives null when the interface is implemented by another class, such as a fake, and
    // the throw then ends the test instead of dereferencing null. The local pointer is gone on
    // return, so the reference is valid only while the main object still holds the settings.
    auto object = std::dynamic_pointer_cast<Object>(intf);
    if (!object) throw Exception("not the real server's settings object");
    return object->Data();
}

// The certificate and trust of the test PKI, set as a holder sets them.
void UseTestCertificate(TzebVelkor& gov) {
    // One PKCS#12 file serves both roles, signing XML and identifying the client in the TLS
    // handshake, but each settings object keeps its own copy of type, path and password, so all
    // three are set twice.
    const std::string p12 = TestPki().File("signer.p12");
    gov.SignerSettings()->SetCertificateType(velkor::ctFile);
    gov.SignerSettings()->SetCertificatePath(p12);
    gov.SignerSettings()->SetCertificatePassword(TestPki().Password);
    gov.HttpSettings()->SetCertificateType(velkor::ctFile);
    gov.HttpSettings()->SetCertificatePath(p12);
    gov.HttpSettings()->SetCertificatePassword(TestPki().Password);
    // Without a trust anchor the loopback server's certificate is refused and a post raises
    // EServerError, as the `untrusting` object further down shows.
    gov.Configure("CAFile", TestPki().File("ca.pem"));
}

// The body goes in as it is, without escaping, so it must already be well-formed XML. This also
// keeps a signed note unchanged inside the request.
std::string SoapEnvelope(const std::string& body) {
    return "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap12:Body><nfeDadosMsg xmlns=\"" + kWsdl + "\">" + body +
           "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

// Tests compare the result of PostSOAP with this whole string, envelope included, so any change
// here alters both what the server sends and what is expected back.
std::string SoapReply(const std::string& result) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<nfeResultMsg xmlns=\"" + kWsdl + "\">" + result +
           "</nfeResultMsg></soap:Body></soap:Envelope>";
}

const std::string kRetEnvi = "<retEnviNFe xmlns=\"" + kNs +
                             "\" versao=\"4.00\"><cStat>103</cStat>"
                             "<xMotivo>Lote recebido com sucesso</xMotivo></retEnviNFe>";

// The SOAP action is the WSDL namespace plus the operation name, while the last two arguments name
// the reply element and its namespace, matching what SoapReply builds. The default body is enough
// for tests that look only at transport behaviour.
std::string Post(TzebVelkor& gov, const std::string& url, const std::string& body = "<x/>") {
    return gov.PostSOAP(url, SoapEnvelope(body), kWsdl + "/nfeAutorizacaoLote", "nfeResultMsg",
                        kWsdl);
}

TEST(VelkorServer, TheServerIsRegisteredWhenLoadedAndFoundAgainOnceRegisteredAgain) {
    for (const char* id : {CLASS_zebVelkor, CLASS_zebGovUtils, CLASS_SignerSettings,
                           CLASS_PrintSettings, CLASS_HttpSettings, CLASS_EmailSettings,
                           CLASS_InvokeOptions})
        EXPECT_TRUE(IsComClassRegistered(id)) << id;

    // Created while the class is still registered, yet the first call below fails once it is
    // removed: the component looks up its server on first use, not in its constructor.
    TzebVelkor gov;
    {
        // A null factory makes TScopedClass remove the registration and keep the old factory,
        // which its destructor puts back at the closing brace.
        TScopedClass missing(CLASS_zebVelkor, nullptr);
        EXPECT_THROW(gov.Version(), EServerError);
        EXPECT_FALSE(gov.Connected());
    }  // registered again
    // The same component object is asked again, so an earlier failed creation must not be
    // remembered: the next call has to look the class up afresh.
    EXPECT_EQ(gov.Version(), velkor::kServerVersion);
    EXPECT_TRUE(gov.Connected());

    // A settings class on its own is a server object of its own.
    THttpSettings http;
    http.SetTimeout(1234);
    EXPECT_EQ(http.Timeout(), 1234);
    // The options are fetched by two separate calls, so the second must reach the same state that
    // the first one wrote, not a new object with defaults.
    http.InvokeOptions()->SetNoSOAPActionHeader(true);
    EXPECT_TRUE(http.InvokeOptions()->NoSOAPActionHeader());
    EXPECT_EQ(gov.HttpSettings()->Timeout(), 0) << "not the main object's settings";
}

// Every setting the main component pushes before each use of the server, in its order, then
// the e-mail and print settings its holders write: each is accepted, read back unchanged and
// lands in the values the capabilities read.
TEST(VelkorServer, EverySettingTheComponentsPushIsAcceptedAndKept) {
    // Nothing is signed, sent or printed in this test, so the proxy, the paths and the certificate
    // kind need not fit together; they are just distinct values to recognise later.
    TzebVelkor gov;
    TzebGovUtils utils;
    const std::string p12 = TestPki().File("signer.p12"), pw = TestPki().Password;

    gov.SignerSettings()->SetAllowedTransformations(3);
    gov.HttpSettings()->SetPincode("4321");
    gov.SignerSettings()->SetPincode("4321");
    gov.HttpSettings()->SetProxy("127.0.0.1:3128");
    gov.SignerSettings()->SetCertificateType(velkor::ctLocalMachine);
    gov.HttpSettings()->SetCertificateType(velkor::ctLocalMachine);
    gov.SignerSettings()->SetAllowedElementsFile("/opt/zeb/Templates/elementospermitidos.bin");
    gov.HttpSettings()->SetIgnoreInvalidCertificates(true);
    gov.HttpSettings()->SetSecuredConnection(true);
    gov.HttpSettings()->SetTimeout(15000);
    gov.HttpSettings()->SetProxyPassword("proxy-secret");
    gov.HttpSettings()->SetProxyUser("proxy-user");
    utils.SetSaveLogToFile(false);
    gov.HttpSettings()->SetCertificatePath(p12);
    gov.SignerSettings()->SetCertificatePath(p12);
    gov.HttpSettings()->SetCertificateName(kSignerName);
    gov.SignerSettings()->SetCertificateName(kSignerName);
    gov.HttpSettings()->SetCertificatePassword(pw);
    gov.SignerSettings()->SetCertificatePassword(pw);
    gov.SetDiagnosticMode(false);
    // Configure answers with the value now in force, so the setting is checked at once through its
    // return value rather than in the read-back part.
    EXPECT_EQ(gov.Configure("HttpLibs", "wininet,sbb"), "wininet,sbb");
    gov.SignerSettings()->SetXmlElement("infEvento");

    // The pointer is used only for writing. The checks further down call EmailSettings() again,
    // which would give defaults if each call made a new object.
    auto mail = gov.EmailSettings();
    mail->SetSenderEmail("nfe@empresa.com.br");
    mail->SetServer("127.0.0.1");
    mail->SetLogin("nfe");
    mail->SetPassword("mail-secret");
    mail->SetSubject("Nota fiscal");
    mail->SetMessage("Segue a nota.");
    mail->SetPort(2525);
    mail->SetAuthentication(true);
    mail->SetBCC("arquivo@empresa.com.br");
    mail->SetCC("copia@empresa.com.br");
    mail->SetTimeout(30);
    mail->SetisContentHTML(true);
    mail->SetUseSecureBlackBox(true);
    mail->SetQtdeTentativasEmail(3);
    mail->SetUseTLS(velkor::etStartTls);

    auto print = gov.PrintSettings();
    print->SetCopies(2);
    print->SetReportDuplex(0);
    print->SetLogo("/opt/zeb/logo.png");
    print->SetRTMFile("/opt/zeb/Templates/Danfe/CCe.rtm");
    print->SetPrinterName("PDF");
    print->SetSaveAs("/tmp/cce.pdf");
    print->SetXML("<procEventoNFe/>");
    print->SetParams("Logo=1");
    print->SetDataSources("evento");
    print->SetReportFormat(2);

    // Read back through new calls: the objects live inside the main object.
    const auto& s = ValuesOf<velkor::TVelkorSignerSettings>(gov.SignerSettings());
    EXPECT_EQ(s.AllowedTransformations, 3);
    EXPECT_EQ(s.AllowedElementsFile, "/opt/zeb/Templates/elementospermitidos.bin");
    EXPECT_EQ(s.XmlElement, "infEvento");
    EXPECT_EQ(s.Certificate.Pincode, "4321");
    EXPECT_EQ(s.Certificate.CertificateType, velkor::ctLocalMachine);
    EXPECT_EQ(s.Certificate.CertificatePath, p12);
    EXPECT_EQ(s.Certificate.CertificateName, kSignerName);
    EXPECT_EQ(s.Certificate.CertificatePassword, pw);
    // Reads the same value through the interface getter as well, so that the getter and the
    // structure used by the capabilities cannot drift apart.
    EXPECT_EQ(gov.SignerSettings()->CertificateName(), kSignerName);

    const auto& h = ValuesOf<velkor::TVelkorHttpSettings>(gov.HttpSettings());
    EXPECT_EQ(h.Certificate.Pincode, "4321");
    EXPECT_EQ(h.Proxy, "127.0.0.1:3128");
    EXPECT_EQ(h.Certificate.CertificateType, velkor::ctLocalMachine);
    EXPECT_TRUE(h.IgnoreInvalidCertificates);
    EXPECT_TRUE(h.SecuredConnection);
    EXPECT_EQ(h.Timeout, 15000);
    EXPECT_EQ(h.ProxyPassword, "proxy-secret");
    EXPECT_EQ(h.ProxyUser, "proxy-user");
    EXPECT_EQ(h.Certificate.CertificatePath, p12);
    EXPECT_EQ(h.Certificate.CertificateName, kSignerName);
    EXPECT_EQ(h.Certificate.CertificatePassword, pw);
    EXPECT_EQ(gov.HttpSettings()->CertificatePath(), p12);
    EXPECT_EQ(gov.HttpSettings()->CertificatePassword(), pw);
    EXPECT_EQ(gov.HttpSettings()->CertificateName(), kSignerName);

    EXPECT_FALSE(utils.SaveLogToFile());
    EXPECT_FALSE(gov.DiagnosticMode());

    const auto& m = ValuesOf<velkor::TVelkorEmailSettings>(gov.EmailSettings());
    EXPECT_EQ(m.SenderEmail, "nfe@empresa.com.br");
    EXPECT_EQ(m.Server, "127.0.0.1");
    EXPECT_EQ(m.Login, "nfe");
    EXPECT_EQ(m.Password, "mail-secret");
    EXPECT_EQ(m.Subject, "Nota fiscal");
    EXPECT_EQ(m.Message, "Segue a nota.");
    EXPECT_EQ(m.Port, 2525);
    EXPECT_TRUE(m.Authentication);
    EXPECT_EQ(m.BCC, "arquivo@empresa.com.br");
    EXPECT_EQ(m.CC, "copia@empresa.com.br");
    EXPECT_EQ(m.Timeout, 30);
    EXPECT_TRUE(m.isContentHTML);
    EXPECT_TRUE(m.UseSecureBlackBox);
    EXPECT_EQ(m.QtdeTentativasEmail, 3);
    EXPECT_EQ(m.UseTLS, velkor::etStartTls);

    const auto& r = ValuesOf<velkor::TVelkorPrintSettings>(gov.PrintSettings());
    EXPECT_EQ(r.Copies, 2);
    EXPECT_EQ(r.Logo, "/opt/zeb/logo.png");
    EXPECT_EQ(r.PrinterName, "PDF");
    EXPECT_EQ(r.SaveAs, "/tmp/cce.pdf");
    EXPECT_EQ(r.DataSources, "evento");
    EXPECT_EQ(r.ReportFormat, 2);
    // These three are read through the interface getters instead of the values structure, again by
    // way of a fresh PrintSettings() call.
    EXPECT_EQ(gov.PrintSettings()->RTMFile(), "/opt/zeb/Templates/Danfe/CCe.rtm");
    EXPECT_EQ(gov.PrintSettings()->XML(), "<procEventoNFe/>");
    EXPECT_EQ(gov.PrintSettings()->Params(), "Logo=1");
}

TEST(VelkorServer, ReportsAndUnusedOperationsRaiseAClearError) {
    TzebVelkor gov;
    TzebGovUtils utils;
    // Each case pairs a call with the exact text expected, which carries the operation's own name,
    // so a stub reporting another operation's name would fail.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { gov.SignMessage("x"); }, "SignMessage is not supported by this server"},
        {[&] { gov.TelemetryPing(); }, "TelemetryPing is not supported by this server"},
        {[&] { utils.BrowseDialog("t"); }, "BrowseDialog is not supported by this server"},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL
            // would leave the whole test at the first one.
            ADD_FAILURE() << "no error: " << message;
        } catch (const EServerError& e) {
            EXPECT_EQ(e.Message(), message);
            // The literal is an unsigned int, and the cast gives it the signed type used for the
            // comparison. Where long has 64 bits the value stays positive, 2147500033.
            EXPECT_EQ(e.ErrorCode(), static_cast<long>(0x80004001));
        }
    }
    // The report actions are built: without settings each names what is missing.
    for (const auto& call : std::vector<std::function<void()>>{[&] { gov.PrintReport(); }, [&] { gov.PreviewReport(); },
                                                                [&] { gov.EditReport(); }, [&] { gov.ExportReport(); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const EServerError& e) {
            EXPECT_EQ(e.Message(), "Modelo de relatório não informado.");
        }
    }
}

TEST(VelkorServer, TheTimeoutSetThroughOneCallIsSeenByTheNextPost) {
    // While `slow` is set the server answers only after the test (the server's stop ends the
    // wait). Under load the short time-out may expire before the request even arrives, so the
    // switch is turned off by the test rather than by counting requests.
    std::atomic<bool> slow{true};
    // The handler refers to `slow`, which is declared before the server and so is destroyed after
    // it. It is atomic because the handler reads it while the test's own thread is inside a post
    // or changing it.
    THttpTestServer server([&](const THttpRequest&) {
        return HttpReply(200, SoapReply(kRetEnvi), {{"Content-Type", "application/soap+xml"}},
                         slow ? 60000 : 0);
    });
    TzebVelkor gov;
    UseTestCertificate(gov);

    // The settings object is fetched, changed and dropped here. Post then goes through the main
    // object, so the 200 ms apply only if the main object kept the change.
    gov.HttpSettings()->SetTimeout(200);
    auto start = std::chrono::steady_clock::now();
    try {
        Post(gov, server.Url("/ws/NFeAutorizacao4.asmx"));
        FAIL() << "the short time-out did not apply";
    } catch (const EServerError& e) {
        // The time-out may end the transfer during the TLS handshake on a loaded machine.
        const std::string& m = e.Message();
        EXPECT_TRUE(m.find("timed out") != std::string::npos || m.find("timeout") != std::string::npos) << m;
    }
    // The limit lies well above the 200 ms time-out, to allow for a loaded machine, and far below
    // the server's 60000 ms delay, so passing means that the client gave up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));

    // Has to come before the second post: with the delay still on, the reply would take 60000 ms
    // and the new 10000 ms limit would expire first.
    slow = false;
    gov.HttpSettings()->SetTimeout(10000);
    EXPECT_EQ(Post(gov, server.Url("/ws/NFeAutorizacao4.asmx")), SoapReply(kRetEnvi));
    EXPECT_EQ(gov.HttpSettings()->LastResponse(), SoapReply(kRetEnvi));
}

TEST(VelkorServer, AFailedPostRaisesTheServersMessageAndLeavesNoReply) {
    THttpTestServer server([](const THttpRequest&) { return HttpReply(404, "<html>no</html>"); });
    TzebVelkor gov;
    UseTestCertificate(gov);
    std::string reply;
    try {
        // When Post throws, the assignment never happens, so `reply` keeps its initial empty value
        // for the check after the handler.
        reply = Post(gov, server.Url("/ws/missing.asmx"));
        FAIL() << "a 404 did not raise";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.Message(), "Not Found (404)");
        // The reported class name differs from the C++ type being caught, and code that shows or
        // logs the class name depends on this text.
        EXPECT_EQ(e.ClassName(), "EOleException");
    }
    EXPECT_EQ(reply, "");
    EXPECT_EQ(gov.HttpSettings()->LastResponse(), "");
    // Exactly one request reached the server, so a 404 is not tried again behind the caller's
    // back.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(VelkorServer, TrustAnchorsMayComeFromTheEnvironment) {
    THttpTestServer server([](const THttpRequest&) { return HttpReply(200, SoapReply(kRetEnvi)); });
    // The variable must be set before Connect and is removed right after it. The post further down
    // still succeeds, so the path has been taken over by the time Connect returns.
    setenv("ZEB_CA_FILE", TestPki().File("ca.pem").c_str(), 1);
    TzebVelkor gov;
    gov.Connect();
    unsetenv("ZEB_CA_FILE");
    gov.HttpSettings()->SetCertificatePath(TestPki().File("signer.p12"));
    gov.HttpSettings()->SetCertificatePassword(TestPki().Password);
    EXPECT_EQ(Post(gov, server.Url("/ws")), SoapReply(kRetEnvi));

    // Created after the variable is gone and given the same client certificate but no CAFile. Its
    // failure therefore comes from the missing trust anchor, not from the certificate it presents.
    TzebVelkor untrusting;
    untrusting.HttpSettings()->SetCertificatePath(TestPki().File("signer.p12"));
    untrusting.HttpSettings()->SetCertificatePassword(TestPki().Password);
    EXPECT_THROW(Post(untrusting, server.Url("/ws")), EServerError);
}

using TRecord = std::vector<std::string>;

TEST(VelkorServer, LogEventsOfTheUtilityObjectAndTheCertificateCheckEvent) {
    TTempDir dir;
    TzebGovUtils utils;
    std::vector<TRecord> got;
    // Both handlers add to one list, so the comparison covers the order of the events as well as
    // their arguments.
    utils.OnLog = [&](TzebGovUtils*, const std::string& n, const std::string& id, const std::string& f) {
        got.push_back({"Log", n, id, f});
    };
    utils.OnLogContent = [&](TzebGovUtils*, const std::string& n, const std::string& id,
                             const std::string& f, const std::string& c) {
        got.push_back({"Content", n, id, f, c});
    };
    // Asked for in advance so the expected name can be written down. Log is then given an empty
    // file name and has to arrive at this same name from the suffix and the id.
    const std::string name = utils.GetLogFileName("env-lot", "35240111");
    utils.SetSaveLogToFile(true);
    utils.Log("<enviNFe/>", "env-lot", "35240111", "", dir.Path());
    // The two events differ in their file argument: the first carries the full path of the saved
    // file, the second just the name together with the content.
    EXPECT_EQ(got, (std::vector<TRecord>{{"Log", "env-lot", "35240111", dir / name},
                                         {"Content", "env-lot", "35240111", name, "<enviNFe/>"}}));
    EXPECT_EQ(ReadFile(dir / name), "<enviNFe/>");

    got.clear();
    // With saving off, no OnLog event is expected, since no file was written, but the content
    // event still comes. It carries the caller's file name unchanged.
    utils.SetSaveLogToFile(false);
    utils.Log("<retEnviNFe/>", "ret-lot", "35240111", "given.xml", dir.Path());
    EXPECT_EQ(got, (std::vector<TRecord>{
                       {"Content", "ret-lot", "35240111", "given.xml", "<retEnviNFe/>"}}));

    TzebVelkor gov;
    std::vector<std::string> checked;
    // Attached before the certificate is set, so the single entry expected at the end covers the
    // settings calls too: together with CheckCertificate they may raise the event just once.
    gov.OnCheckCertificate = [&](TzebVelkor*, const std::string& n) { checked.push_back(n); };
    UseTestCertificate(gov);
    gov.CheckCertificate();
    EXPECT_EQ(checked, std::vector<std::string>{kSignerName});
}

// The note without the stand-in signature of the fixture.
std::string UnsignedNote(const std::string& key) {
    std::string note = BuildNFe(key);
    // Cuts from the opening tag through the end of the closing one, which is 12 characters long:
    // with the tags at 100 and 300 it erases 212 characters from 100. The note must contain a
    // signature, because erase throws when the start was not found.
    const size_t from = note.find("<Signature"), to = note.find("</Signature>");
    return note.erase(from, to + std::string("</Signature>").size() - from);
}

bool XmlsecVerifies(const std::string& xml) {
    TTempDir tmp;
    WriteFile(tmp / "nfe.xml", xml);
    std::string out;
    // A separate tool checks the signature, so a mistake shared by our own signing and verifying
    // code cannot hide. The --id-attr option declares Id on infNFe as an identifier; without it
    // xmlsec1 could not resolve the signature's reference, as no DTD says so. It must be installed
    // on the machine.
    int rc = RunProcess({"xmlsec1", "--verify", "--trusted-pem", TestPki().File("ca.pem"),
                         "--id-attr:Id", kNs + ":infNFe", tmp / "nfe.xml"},
                        &out);
    EXPECT_EQ(rc, 0) << out;
    return rc == 0;
}

TEST(VelkorServer, ANoteIsSignedValidatedAndPostedThroughTheBinding) {
    const std::string key = NFeKey(42);
    TzebVelkor gov;
    TzebGovUtils utils;
    UseTestCertificate(gov);
    // The element name and the id passed to SignXmlById both point at the same infNFe element,
    // whose Id is "NFe" followed by the access key.
    gov.SignerSettings()->SetXmlElement("infNFe");

    const std::string signedNote = gov.SignXmlById(UnsignedNote(key), "NFe" + key);
    EXPECT_TRUE(XmlsecVerifies(signedNote));

    const std::string batch = BuildEnviNFe({signedNote}, "42");
    const std::string xsd = ReferenceSchemaDir() + "enviNFe_v4.00.xsd";
    // A valid document gives an empty result and empties the error text, while an invalid one
    // raises an error and leaves its reasons in ValidatorErrors, as the next check expects.
    EXPECT_EQ(utils.ValidateSchema(batch, kNs, xsd), "");
    EXPECT_EQ(utils.ValidatorErrors(), "");

    // The schema refuses the note without its signature.
    EXPECT_THROW(utils.ValidateSchema(BuildEnviNFe({UnsignedNote(key)}), kNs, xsd), EServerError);
    EXPECT_NE(utils.ValidatorErrors(), "");

    THttpTestServer server([](const THttpRequest&) {
        return HttpReply(200, SoapReply(kRetEnvi), {{"Content-Type", "application/soap+xml"}});
    });
    EXPECT_EQ(Post(gov, server.Url("/ws/NFeAutorizacao4.asmx"), batch), SoapReply(kRetEnvi));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The server saw the client certificate during the handshake, which shows that the HTTP
    // settings, not just the signer settings, were used for the post.
    EXPECT_NE(requests[0].ClientSubject.find(kSignerName), std::string::npos);
    // The signed note has to arrive character for character, since reformatting inside the signed
    // element would change its digest and break the signature.
    EXPECT_NE(requests[0].Body.find(signedNote), std::string::npos);
    std::string cStat;
    // The reply puts cStat in a default namespace, and an unprefixed name in XPath 1.0 matches
    // only elements without one, hence the nfx prefix bound in the fourth argument.
    EXPECT_TRUE(utils.XPathSelectSingleNode(SoapReply(kRetEnvi), "//nfx:cStat", cStat,
                                            "xmlns:nfx=\"" + kNs + "\"", true));
    EXPECT_EQ(cStat, "103");
}

}  // namespace
}  // namespace zeb::test
