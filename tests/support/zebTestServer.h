#pragma once
// Loopback servers for the network tests: a listener on 127.0.0.1 (free port) that serves
// each connection on its own thread, with optional TLS through OpenSSL.
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zeb::test {

struct TSslCtxDeleter {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
using TSslCtxPtr = std::unique_ptr<SSL_CTX, TSslCtxDeleter>;

// A server context with the certificate and key (PEM files); when clientCAFile is given,
// the peer must present a certificate issued by it.
TSslCtxPtr MakeServerContext(const std::string& certFile, const std::string& keyFile,
                             const std::string& clientCAFile = "");

// One accepted connection, plain or TLS. Reads fail (return false) on close, error or
// the server stopping.
class TTestConnection {
public:
    explicit TTestConnection(int fd) : fFd(fd) {}
    ~TTestConnection();
    TTestConnection(const TTestConnection&) = delete;
    TTestConnection& operator=(const TTestConnection&) = delete;

    bool StartTls(SSL_CTX* ctx);  // server side handshake
    bool IsTls() const { return fSsl != nullptr; }
    // Subject of the client certificate after a TLS handshake ("" without one).
    std::string PeerSubject() const;
    // A line without its CR LF; false at end of stream or when it exceeds maxLength.
    bool ReadLine(std::string& line, size_t maxLength = 64 * 1024);
    bool ReadExact(std::string& out, size_t count);
    bool Write(const std::string& data);
    // Every byte received so far, as it came (after TLS decryption).
    const std::string& Received() const { return fReceived; }

private:
    bool Fill();
    int fFd;
    SSL* fSsl = nullptr;
    std::string fBuffer;
    std::string fReceived;
};

// Listener and connection threads. Subclasses serve one connection in Serve(); call
// Start() at the end of their constructor and Stop() at the start of their destructor.
class TTestServer {
public:
    virtual ~TTestServer();
    int Port() const { return fPort; }
    void Stop();
    int Connections() const { return fConnections; }

protected:
    TTestServer() = default;
    void Start();
    virtual void Serve(TTestConnection& connection) = 0;
    // Sleeps, or returns false early when the server stops.
    bool Sleep(int milliseconds);
    bool Stopping() const { return fStopping; }

private:
    void AcceptLoop();
    int fListenFd = -1;
    int fPort = 0;
    std::atomic<bool> fStopping{false};
    std::atomic<int> fConnections{0};
    std::thread fAcceptThread;
    std::mutex fMutex;
    std::condition_variable fWake;
    std::set<int> fOpenFds;
    std::vector<std::thread> fWorkers;
};

}  // namespace zeb::test
