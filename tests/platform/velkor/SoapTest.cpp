/*
 * Posts SOAP requests to local test servers and checks both ends: the text or error the caller
 * gets and the requests and connections the server recorded. Settings start from
 * SignerHttpSettings(), which succeeds against the default server, and tests then alter the fields
 * they are about. Post() and PostSOAP() cover single requests, while a TVelkorServer object shows
 * when a connection is kept for the next one. Refusals are expected as EServerError with the cause
 * in the message.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorServer.h"
#include "platform/velkor/VelkorSoap.h"
#include "platform/velkor/VelkorTrustStore.h"
#include "tests/support/zebTestHttpServer.h"
#include "tests/support/zebTestSmtpSink.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

using test::THttpRequest;
using test::THttpResponse;
using test::THttpServerOptions;
using test::THttpTestServer;
using test::TestPki;

// The handlers never look at this request; it matters only that it arrives byte for byte.
const char kEnvelope[] =
    "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
    "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>43</cUF><xServ>STATUS</xServ>"
    "</consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>";
const char kNamespace[] = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";
// SOAP 1.2 has no SOAPAction header, so this value is expected inside the Content-Type header, as
// its action parameter.
const char kAction[] = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";

// The prefix here is soap where the request has soap12. Both stand for the same namespace, so
// reading a reply must not depend on the prefix.
std::string Reply(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// The result element holds a child element and no text of its own, so the post is expected to hand
// back this reply whole.
const std::string kStatusReply = Reply(
    "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
    "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo></retConsStatServ>"
    "</nfeResultMsg>");

const std::string kFaultReply = Reply(
    "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
    "<soap:Text xml:lang=\"pt\">Servidor indisponivel para a UF</soap:Text></soap:Reason>"
    "</soap:Fault>");

// The time-out is in milliseconds: 10 seconds leave a loaded machine enough time for the TLS
// handshake.
THttpSettingsData SignerHttpSettings() {
    THttpSettingsData s;
    s.Certificate.CertificateType = ctFile;
    s.Certificate.CertificatePath = TestPki().File("signer.p12");
    s.Certificate.CertificatePassword = TestPki().Password;
    s.CAFile = TestPki().File("ca.pem");
    s.Timeout = 10000;
    return s;
}

// The default result element does not occur in kStatusReply, so tests that leave it out expect the
// complete reply.
std::string Post(const std::string& url, const THttpSettingsData& settings,
                 const std::string& resultElement = "nfeStatusServicoNFResult") {
    return PostSOAP(url, kEnvelope, kAction, resultElement, kNamespace, settings);
}

TEST(SoapPost, ReachesServerWithClientCertificateAndReturnsTheAnswer) {
    THttpTestServer server([](const THttpRequest&) {
        return test::HttpReply(200, kStatusReply,
                               {{"Content-Type", "application/soap+xml; charset=utf-8"}});
    });
    // The first name is absent from the reply, the second is present but holds only elements. Both
    // must lead to the whole reply.
    for (const char* resultElement : {"nfeStatusServicoNFResult", "nfeResultMsg"}) {
        SCOPED_TRACE(resultElement);
        std::string result = Post(server.Url("/ws/NfeStatusServico4.asmx"), SignerHttpSettings(),
                                  resultElement);
        EXPECT_EQ(result, kStatusReply);
    }
    auto requests = server.Requests();
    // Stops the test here on a wrong count, since indexing an empty list below would be undefined.
    ASSERT_EQ(requests.size(), 2u);
    const THttpRequest& r = requests[0];
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/ws/NfeStatusServico4.asmx");
    EXPECT_EQ(r.Header("Content-Type"),
              std::string("application/soap+xml; charset=utf-8; action=\"") + kAction + "\"");
    EXPECT_EQ(r.Body, kEnvelope);
    EXPECT_NE(r.ClientSubject.find("CN=EMPRESA TESTE:12345678000195"), std::string::npos)
        << r.ClientSubject;
}

TEST(SoapPost, TrustsTheCaFileOrTheCaFolderBesidesTheSystemStore) {
    THttpTestServer server([](const THttpRequest&) { return test::HttpReply(200, kStatusReply); });
    test::TTempDir folder;
    test::WriteFile(folder / "ac-teste.pem", test::ReadFile(TestPki().File("ca.pem")));
    // OpenSSL finds certificates in a CA folder by names made from the subject hash. The rehash
    // creates those names; the .pem file alone would not be found.
    ASSERT_EQ(test::RunProcess({"openssl", "rehash", folder.Path()}), 0);
    THttpSettingsData byFolder = SignerHttpSettings();
    // With the file setting empty, the folder is the only place from which the test CA can be
    // trusted.
    byFolder.CAFile.clear();
    byFolder.CAPath = folder.Path();
    EXPECT_EQ(Post(server.Url("/ws"), byFolder), kStatusReply);
    THttpSettingsData unreadable = SignerHttpSettings();
    // A CA file that cannot be read must stop the post and be named in the error, not be passed
    // over in favour of the system store.
    unreadable.CAFile = folder / "missing.pem";
    try {
        Post(server.Url("/ws"), unreadable);
        // Reached only if nothing was thrown. It records a failure without throwing, so the catch
        // below cannot hide it.
        ADD_FAILURE() << "no error";
    } catch (const EServerError& e) {
        EXPECT_NE(e.Message().find("missing.pem"), std::string::npos) << e.Message();
    }
}

TEST(SoapPost, ResultIsTheTextOfTheResultElementOrTheWholeReply) {
    const std::string inner = "<retConsCad versao=\"2.00\"><cStat>111</cStat></retConsCad>";
    const std::string escaped =
        "&lt;retConsCad versao=\"2.00\"&gt;&lt;cStat&gt;111&lt;/cStat&gt;&lt;/retConsCad&gt;";
    const std::string ns = kNamespace;
    // A result counts only when it is text: escaped markup and CDATA both come back as inner,
    // whereas real child elements give the whole reply. The namespace takes part in the match, so
    // the R of urn:x holding "no" is passed over and "yes" is returned.
    struct Case {
        const char* name;
        std::string reply;
        std::string expected;  // "" = the whole reply
    } cases[] = {
        {"escaped markup", Reply("<R xmlns=\"" + ns + "\">" + escaped + "</R>"), inner},
        {"CDATA", Reply("<R xmlns=\"" + ns + "\"><![CDATA[" + inner + "]]></R>"), inner},
        {"element children", Reply("<R xmlns=\"" + ns + "\">" + inner + "</R>"), ""},
        {"other namespace first",
         Reply("<R xmlns=\"urn:x\">no</R><R xmlns=\"" + ns + "\">yes</R>"), "yes"},
        {"no result element", Reply("<Other>text</Other>"), ""},
        {"not XML", "Service Unavailable", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoapReplyResult(c.reply, "R", ns), c.expected.empty() ? c.reply : c.expected);
    }
    try {
        // The function sees the body and no HTTP status, so the Fault element itself has to
        // trigger the error, with its Reason text as the message.
        SoapReplyResult(kFaultReply, "R", ns);
        ADD_FAILURE() << "a Fault in a 200 reply must raise";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.Message(), "Servidor indisponivel para a UF");
    }
}

// A row pairs one server and reply with one change to valid settings. The message is searched for
// as a substring, so an empty one accepts any EServerError text.
struct Refusal {
    const char* name;
    THttpServerOptions server;
    THttpResponse response;
    std::function<void(THttpSettingsData&)> adjust;
    std::string message;       // part of the error text
    bool reachesHandler;       // whether the request got through TLS to the handler
};

TEST(SoapPost, RefusalsRaiseWithTheirReason) {
    auto noChange = [](THttpSettingsData&) {};
    THttpResponse notFound = test::HttpReply(404, "<html>nope</html>");
    THttpResponse fault =
        test::HttpReply(500, kFaultReply, {{"Content-Type", "application/soap+xml"}});
    THttpResponse redirect = test::HttpReply(302, "", {{"Location", "/elsewhere"}});
    // The slow server would answer long after the client's time-out: a post that ends well
    // before that answer was given up by the client. (Bounds far from the time-out itself,
    // so that a loaded machine does not fail the case.)
    constexpr auto kServerDelay = std::chrono::seconds(30);
    constexpr int kTimeoutMs = 3000;  // time for the TLS handshake under load, then the wait
    // The server takes its delay in milliseconds, so 30 seconds are passed as 30000.
    THttpResponse slow = test::HttpReply(
        200, kStatusReply, {}, static_cast<int>(std::chrono::milliseconds(kServerDelay).count()));
    Refusal cases[] = {
        {"untrusted server certificate", test::UntrustedHttpsOptions(), {}, noChange,
         "certificate", false},
        {"invalid certificates are never ignored", test::UntrustedHttpsOptions(), {},
         [](THttpSettingsData& s) { s.IgnoreInvalidCertificates = true; }, "certificate", false},
        {"test CA not trusted without the CA file", {}, {},
         [](THttpSettingsData& s) { s.CAFile.clear(); }, "certificate", false},
        {"client without certificate", {}, {},
         [](THttpSettingsData& s) { s.Certificate.CertificatePath.clear(); }, "", false},
        {"404", {}, notFound, noChange, "Not Found (404)", true},
        {"500 with SOAP Fault", {}, fault, noChange, "Servidor indisponivel para a UF", true},
        {"redirect not followed", {}, redirect, noChange, "Found (302)", true},
        {"server that never answers", {}, slow,
         [](THttpSettingsData& s) { s.Timeout = kTimeoutMs; }, "timed out", true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        THttpResponse response = c.response;
        THttpTestServer server([response](const THttpRequest&) { return response; }, c.server);
        THttpSettingsData settings = SignerHttpSettings();
        c.adjust(settings);
        // The steady clock is not moved by system time adjustments, which would upset the bounds
        // below.
        auto start = std::chrono::steady_clock::now();
        try {
            Post(server.Url("/ws/NfeStatusServico4.asmx"), settings);
            ADD_FAILURE() << "no error";
        } catch (const EServerError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Half the delay is 15 seconds: far above the 3-second time-out, yet too short for the
        // slow reply to have arrived.
        EXPECT_LT(elapsed, kServerDelay / 2);
        // Only the slow row has a delay. Its lower bound shows that the client waited out its
        // time-out and did not fail early for some other cause.
        if (c.response.DelayMs > 0) {
            EXPECT_GE(elapsed, std::chrono::milliseconds(kTimeoutMs));
        }
        // Tells a failed handshake from a refusal by HTTP status, and shows that a refused post is
        // not sent a second time.
        EXPECT_EQ(server.Requests().size(), c.reachesHandler ? 1u : 0u);
    }
}

// The server object keeps its connection between posts, but only for posts under the same
// client certificate, proxy and trust; every new connection verifies the peer against a
// trust store that is parsed once while its files stay as they are.
TEST(SoapPost, TheServerObjectReusesItsConnectionOnlyUnderTheSameSettings) {
    std::atomic<bool> hangup{false};
    THttpServerOptions options;
    // Reuse can be seen only if the server leaves the connection open after a reply.
    options.KeepAlive = true;
    THttpTestServer server(
        [&](const THttpRequest&) {
            THttpResponse r = test::HttpReply(200, kStatusReply);
            // Reads and clears the flag in one atomic step, so setting it once ends one
            // connection, even if the handler runs on another thread.
            r.Hangup = hangup.exchange(false);
            return r;
        },
        options);
    TVelkorServer object;
    // A reference into the object's own settings: each change made through it below applies to the
    // next post() without being handed over again.
    THttpSettingsData& http = std::dynamic_pointer_cast<TVelkorHttpSettings>(object.HttpSettings())->Data();
    http = SignerHttpSettings();
    auto post = [&] {
        return object.PostSOAP(server.Url("/ws"), kEnvelope, kAction, "nfeStatusServicoNFResult",
                               kNamespace);
    };
    auto lastSubject = [&] { return server.Requests().back().ClientSubject; };
    // Earlier tests in the same process may have opened connections, so only the difference from
    // this value is meaningful.
    const long long opened = ConnectionsOpened();

    EXPECT_EQ(post(), kStatusReply);
    EXPECT_EQ(post(), kStatusReply);
    EXPECT_EQ(post(), kStatusReply);
    // Three posts are counted at both ends: one connection accepted by the server and one opened
    // by the client.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(ConnectionsOpened() - opened, 1);

    // Another certificate: a connection of its own, on which the server sees it.
    http.Certificate.CertificatePath = TestPki().File("branch.p12");
    EXPECT_EQ(post(), kStatusReply);
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_NE(lastSubject().find("CN=EMPRESA FILIAL:11222333000181"), std::string::npos) << lastSubject();
    // Back to the first: its kept connection, still under its own certificate.
    http.Certificate.CertificatePath = TestPki().File("signer.p12");
    EXPECT_EQ(post(), kStatusReply);
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_NE(lastSubject().find("CN=EMPRESA TESTE:12345678000195"), std::string::npos) << lastSubject();

    // The server closes the connection after a reply: the next post makes a new one.
    hangup = true;
    // This post still uses the kept connection and receives its reply before the close. Only the
    // one after it has to connect anew, which takes the count from 2 to 3.
    EXPECT_EQ(post(), kStatusReply);
    EXPECT_EQ(post(), kStatusReply);
    EXPECT_EQ(server.Connections(), 3);

    // A proxy set: the post goes to the proxy, not down the kept connection.
    THttpTestServer proxy([](const THttpRequest&) { return test::HttpReply(407); },
                          test::PlainHttpOptions());
    http.Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_THROW(post(), EServerError);
    // The post fails either way because of the 407, so this count is what proves that it went to
    // the proxy.
    EXPECT_EQ(proxy.Requests().size(), 1u);
    http.Proxy.clear();

    // Another CA file: a new connection, verified against a store with that file parsed once
    // for any number of connections, and parsed again once the file changes.
    test::TTempDir folder;
    http.CAFile = folder / "ac.pem";
    test::WriteFile(http.CAFile, test::ReadFile(TestPki().File("ca.pem")));
    // Taken before the first post with the new path, so that the parse this post causes is
    // included in the difference.
    const long long parsed = TrustStoresParsed();
    EXPECT_EQ(post(), kStatusReply);
    EXPECT_EQ(server.Connections(), 4);
    // Each call of the free function makes its own connection, 4 + 3 = 7, yet they share the
    // parsed store and the parse count rises by 1 in total.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(server.Url("/ws"), http), kStatusReply);
    EXPECT_EQ(server.Connections(), 7);
    EXPECT_EQ(TrustStoresParsed() - parsed, 1);
    // The change must also retire the connection kept under the old content. If that were reused,
    // the post would succeed without the server being checked against the new CA.
    test::WriteFile(http.CAFile, test::ReadFile(TestPki().File("other-ca.pem")));
    try {
        post();
        ADD_FAILURE() << "a server outside the new trust was accepted";
    } catch (const EServerError& e) {
        EXPECT_NE(e.Message().find("certificate"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(TrustStoresParsed() - parsed, 2);
}

TEST(SoapPost, RefusesPlainHttpAndActionsThatBreakTheHeader) {
    // No handler is needed, because no request may get this far.
    THttpTestServer server(nullptr, test::PlainHttpOptions());
    // A quote would end the action parameter early and a line break would begin a header of its
    // own, so such actions must raise instead of being sent.
    for (const auto& [url, action] :
         {std::pair<std::string, std::string>{server.Url("/ws"), kAction},
          {"https://127.0.0.1:1/ws", "a\"b"}, {"https://127.0.0.1:1/ws", "a\r\nX-Evil: 1"}}) {
        SCOPED_TRACE(action);
        EXPECT_THROW(PostSOAP(url, kEnvelope, action, "R", kNamespace, SignerHttpSettings()),
                     EServerError);
    }
    // Plain http has to be refused by its scheme, before a TCP connection is even attempted.
    EXPECT_EQ(server.Connections(), 0);
}

TEST(SoapPost, GoesThroughTheProxyWithItsCredentials) {
    // The proxy refuses the tunnel: enough to see what reached it.
    THttpTestServer proxy([](const THttpRequest&) { return test::HttpReply(407); },
                          test::PlainHttpOptions());
    THttpSettingsData settings = SignerHttpSettings();
    settings.Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    settings.ProxyUser = "usuario";
    settings.ProxyPassword = "senha";
    // The target itself is not contacted: for https the client first asks the proxy for a tunnel
    // to it, and the 407 ends the attempt there.
    EXPECT_THROW(Post("https://127.0.0.1:1/ws/NfeStatusServico4.asmx", settings), EServerError);
    auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "CONNECT");
    EXPECT_EQ(requests[0].Target, "127.0.0.1:1");
    std::string authorization = requests[0].Header("Proxy-Authorization");
    // The scheme and its space are 6 characters, which substr(6) removes. This assertion makes
    // sure they are there, leaving only the Base64 of user, colon and password.
    ASSERT_EQ(authorization.rfind("Basic ", 0), 0u) << authorization;
    EXPECT_EQ(test::Base64Decode(authorization.substr(6)), "usuario:senha");
}

}  // namespace
}  // namespace zeb::velkor
