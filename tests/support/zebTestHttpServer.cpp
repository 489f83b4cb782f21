/*
 * Answers HTTP requests from tests on top of TTestServer, which accepts the connections and runs
 * Serve on a thread for each. Serve does the TLS handshake when configured, then loops:
 * ReadRequest parses a request, a copy is recorded, the handler makes the response and Answer
 * writes it. Handlers can thus run on several threads at once, while fRequestsMutex guards the
 * recorded list. The option functions are presets for the constructor.
 */
#include "zebTestHttpServer.h"

#include <strings.h>

#include <cstdlib>

#include "zebTestSupport.h"

namespace zeb::test {

std::string THttpRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : Headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "";
}

THttpResponse HttpReply(int status, std::string body, THttpHeaders headers, int delayMs) {
    THttpResponse r;
    r.Status = status;
    r.Body = std::move(body);
    r.Headers = std::move(headers);
    r.DelayMs = delayMs;
    return r;
}

THttpServerOptions PlainHttpOptions() {
    THttpServerOptions o;
    o.Tls = false;
    return o;
}

THttpServerOptions HttpsWithoutClientCertOptions() {
    THttpServerOptions o;
    o.RequireClientCertificate = false;
    return o;
}

THttpServerOptions UntrustedHttpsOptions() {
    THttpServerOptions o;
    o.CertFile = TestPki().File("other-server.pem");
    o.KeyFile = TestPki().File("other-server.key");
    o.RequireClientCertificate = false;
    return o;
}

std::string HttpStatusPhrase(int status) {
    static const std::pair<int, const char*> kPhrases[] = {
        {200, "OK"}, {301, "Moved Permanently"}, {302, "Found"}, {400, "Bad Request"},
        {403, "Forbidden"}, {404, "Not Found"}, {407, "Proxy Authentication Required"},
        {500, "Internal Server Error"}, {503, "Service Unavailable"}};
    for (const auto& [code, phrase] : kPhrases)
        if (code == status) return phrase;
    // Keeps the status line complete for codes outside the table, as in "HTTP/1.1 418 Status".
    return "Status";
}

THttpTestServer::THttpTestServer(THttpHandler handler, THttpServerOptions options)
    : fHandler(std::move(handler)), fTls(options.Tls), fKeepAlive(options.KeepAlive) {
    if (fTls) {
        const TTestPki& pki = TestPki();
        // Must be ready before Start, which lets connections in at once. An empty CA file name
        // tells MakeServerContext not to ask for a client certificate.
        fCtx = MakeServerContext(
            options.CertFile.empty() ? pki.File("server.pem") : options.CertFile,
            options.KeyFile.empty() ? pki.File("server.key") : options.KeyFile,
            !options.RequireClientCertificate ? ""
            : options.ClientCAFile.empty()    ? pki.File("ca.pem")
                                              : options.ClientCAFile);
    }
    Start();
}

// Stops here and not just in the base class, since running connection threads still call Serve and
// use this class's members.
THttpTestServer::~THttpTestServer() { Stop(); }

std::string THttpTestServer::Url(const std::string& path) const {
    return std::string(fTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port()) +
           path;
}

std::vector<THttpRequest> THttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(fRequestsMutex);
    return fRequests;
}

bool THttpTestServer::ReadRequest(TTestConnection& connection, THttpRequest& request) {
    std::string line;
    if (!connection.ReadLine(line)) return false;
    // The target is what lies between the first and the last space; a line with fewer than two
    // spaces is refused.
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return false;
    request.Method = line.substr(0, sp1);
    request.Target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    for (;;) {
        if (!connection.ReadLine(line)) return false;
        if (line.empty()) break;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t start = line.find_first_not_of(' ', colon + 1);
        request.Headers.emplace_back(line.substr(0, colon),
                                     start == std::string::npos ? "" : line.substr(start));
    }
    // A missing or non-numeric length gives 0, and then no body is read.
    size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    if (length > 0 && !connection.ReadExact(request.Body, length)) return false;
    request.ClientSubject = connection.PeerSubject();
    return true;
}

void THttpTestServer::Answer(TTestConnection& connection, const THttpResponse& response) {
    // A stop during the delay leaves the request unanswered.
    if (response.DelayMs > 0 && !Sleep(response.DelayMs)) return;
    std::string head = "HTTP/1.1 " + std::to_string(response.Status) + " " +
                       (response.Reason.empty() ? HttpStatusPhrase(response.Status)
                                                : response.Reason) +
                       "\r\n";
    for (const auto& [key, value] : response.Headers) head += key + ": " + value + "\r\n";
    // The full body size is announced even when SendOnly cuts the body: with 100 bytes and
    // SendOnly 10 the client is promised 100 and gets 10.
    head += "Content-Length: " + std::to_string(response.Body.size()) + "\r\nConnection: " +
            (fKeepAlive ? "keep-alive" : "close") + "\r\n\r\n";
    connection.Write(head + response.Body.substr(0, response.SendOnly));
}

void THttpTestServer::Serve(TTestConnection& connection) {
    if (fTls && !connection.StartTls(fCtx.get())) {
        ++fFailedHandshakes;
        return;
    }
    for (;;) {
        THttpRequest request;
        if (!ReadRequest(connection, request)) return;
        {
            // Recorded before the handler runs, so a client that has its reply finds its request
            // in Requests(). The lock ends with this block, which lets a handler call Requests()
            // itself.
            std::lock_guard<std::mutex> lock(fRequestsMutex);
            fRequests.push_back(request);
        }
        const THttpResponse response = fHandler ? fHandler(request) : THttpResponse{};
        Answer(connection, response);
        // After a cut body the connection has to close, or the client would take the next reply
        // for the missing bytes.
        if (!fKeepAlive || response.Hangup || response.SendOnly != std::string::npos || Stopping())
            return;
    }
}

}  // namespace zeb::test
