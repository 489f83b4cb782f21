#pragma once
// An HTTP(S) server on 127.0.0.1 for the tests. By default it speaks TLS with the test
// PKI's server certificate and requires a client certificate from the test CA. Every
// request is recorded; the test's handler says what to answer.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "zebTestServer.h"

namespace zeb::test {

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct THttpRequest {
    std::string Method;
    std::string Target;  // as sent: "/path?query", or "host:port" for CONNECT
    THttpHeaders Headers;
    std::string Body;
    std::string ClientSubject;  // subject of the client certificate, "" without one
    // Value of the first header of that name (case-insensitive), "" when absent.
    std::string Header(const std::string& name) const;
};

struct THttpResponse {
    int Status = 200;
    std::string Reason;  // "" = the usual phrase of the status
    THttpHeaders Headers;
    std::string Body;
    int DelayMs = 0;  // waits before answering (ends early when the server stops)
    // Sends only this many bytes of the body while announcing its full length.
    size_t SendOnly = std::string::npos;
    // On a keep-alive server: closes the connection after this reply all the same, as a
    // server does when its idle time ends.
    bool Hangup = false;
};

THttpResponse HttpReply(int status, std::string body = "", THttpHeaders headers = {},
                        int delayMs = 0);

using THttpHandler = std::function<THttpResponse(const THttpRequest&)>;

struct THttpServerOptions {
    bool Tls = true;
    std::string CertFile;      // "" = the test PKI's server.pem
    std::string KeyFile;       // "" = server.key
    std::string ClientCAFile;  // "" = ca.pem
    bool RequireClientCertificate = true;
    // Keeps each connection open for further requests (HTTP/1.1 keep-alive) until the
    // client closes it; otherwise every reply closes its connection.
    bool KeepAlive = false;
};

THttpServerOptions PlainHttpOptions();
// TLS with the test server certificate, no client certificate asked.
THttpServerOptions HttpsWithoutClientCertOptions();
// TLS with a server certificate from a root that nobody trusts.
THttpServerOptions UntrustedHttpsOptions();

class THttpTestServer : public TTestServer {
public:
    explicit THttpTestServer(THttpHandler handler, THttpServerOptions options = {});
    ~THttpTestServer() override;

    // "https://127.0.0.1:<port><path>" (http:// without TLS).
    std::string Url(const std::string& path = "/") const;
    std::vector<THttpRequest> Requests() const;
    int FailedHandshakes() const { return fFailedHandshakes; }

private:
    void Serve(TTestConnection& connection) override;
    bool ReadRequest(TTestConnection& connection, THttpRequest& request);
    void Answer(TTestConnection& connection, const THttpResponse& response);

    THttpHandler fHandler;
    bool fTls;
    bool fKeepAlive;
    TSslCtxPtr fCtx;
    mutable std::mutex fRequestsMutex;
    std::vector<THttpRequest> fRequests;
    std::atomic<int> fFailedHandshakes{0};
};

// The usual reason phrase of an HTTP status ("Not Found" for 404).
std::string HttpStatusPhrase(int status);

}  // namespace zeb::test
