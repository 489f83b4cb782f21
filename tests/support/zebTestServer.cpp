/*
 * Runs a loopback listener and hands each accepted connection to Serve on a thread of its own.
 * Start binds and launches AcceptLoop; Stop ends that loop, shuts down the open sockets and joins
 * the threads. TTestConnection owns one socket and hides whether bytes travel plain or through
 * TLS: Fill gathers them in a buffer from which ReadLine and ReadExact take their share. fMutex
 * guards the open descriptors and the thread list, and with fWake lets Stop end a Sleep.
 */
#include "zebTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

namespace zeb::test {

TSslCtxPtr MakeServerContext(const std::string& certFile, const std::string& keyFile,
                             const std::string& clientCAFile) {
    TSslCtxPtr ctx(SSL_CTX_new(TLS_server_method()));
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx.get(), certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("test server: cannot load " + certFile);
    if (!clientCAFile.empty()) {
        if (SSL_CTX_load_verify_locations(ctx.get(), clientCAFile.c_str(), nullptr) != 1)
            throw std::runtime_error("test server: cannot load " + clientCAFile);
        // This list tells the client which issuers are accepted; the check itself uses the
        // locations loaded above.
        SSL_CTX_set_client_CA_list(ctx.get(), SSL_load_client_CA_file(clientCAFile.c_str()));
        SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return ctx;
}

// SSL_set_fd leaves the descriptor to its caller, so it is closed separately, after SSL_shutdown
// has had its chance to send the TLS close notice.
TTestConnection::~TTestConnection() {
    if (fSsl) {
        SSL_shutdown(fSsl);
        SSL_free(fSsl);
    }
    ::close(fFd);
}

bool TTestConnection::StartTls(SSL_CTX* ctx) {
    fSsl = SSL_new(ctx);
    SSL_set_fd(fSsl, fFd);
    if (SSL_accept(fSsl) == 1) return true;
    ERR_clear_error();
    SSL_free(fSsl);
    // Back to null, so IsTls stays false and the destructor does not free it again.
    fSsl = nullptr;
    return false;
}

std::string TTestConnection::PeerSubject() const {
    if (!fSsl) return "";
    X509* peer = SSL_get1_peer_certificate(fSsl);
    if (!peer) return "";
    char buf[512];
    X509_NAME_oneline(X509_get_subject_name(peer), buf, sizeof buf);
    X509_free(peer);
    return buf;
}

bool TTestConnection::Fill() {
    char buf[16384];
    int n = fSsl ? SSL_read(fSsl, buf, sizeof buf)
                 : static_cast<int>(::recv(fFd, buf, sizeof buf, 0));
    // Covers a closed peer, an error, the receive timeout set in AcceptLoop and the shutdown made
    // by Stop.
    if (n <= 0) {
        ERR_clear_error();
        return false;
    }
    fBuffer.append(buf, static_cast<size_t>(n));
    fReceived.append(buf, static_cast<size_t>(n));
    return true;
}

bool TTestConnection::ReadLine(std::string& line, size_t maxLength) {
    size_t eol;
    // Bytes behind the line end remain in fBuffer for the next read. The limit is tested before
    // each Fill, so a peer that sends no line feed cannot make the buffer grow without end.
    while ((eol = fBuffer.find('\n')) == std::string::npos) {
        if (fBuffer.size() > maxLength || !Fill()) return false;
    }
    line = fBuffer.substr(0, eol);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    fBuffer.erase(0, eol + 1);
    return true;
}

bool TTestConnection::ReadExact(std::string& out, size_t count) {
    while (fBuffer.size() < count)
        if (!Fill()) return false;
    out = fBuffer.substr(0, count);
    fBuffer.erase(0, count);
    return true;
}

bool TTestConnection::Write(const std::string& data) {
    size_t off = 0;
    // One call may send just part of the data; after a failure some bytes may already be out.
    while (off < data.size()) {
        int n = fSsl ? SSL_write(fSsl, data.data() + off, static_cast<int>(data.size() - off))
                     : static_cast<int>(::send(fFd, data.data() + off, data.size() - off,
                                               MSG_NOSIGNAL));
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

TTestServer::~TTestServer() { Stop(); }

void TTestServer::Start() {
    // A write on a TLS connection the client already closed must fail with EPIPE, not kill
    // the test program (SSL_write has no MSG_NOSIGNAL).
    std::signal(SIGPIPE, SIG_IGN);
    fListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then writes back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fListenFd, 16) != 0 ||
        ::getsockname(fListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    fPort = ntohs(addr.sin_port);
    fAcceptThread = std::thread([this] { AcceptLoop(); });
}

void TTestServer::AcceptLoop() {
    while (!fStopping) {
        pollfd p{fListenFd, POLLIN, 0};
        // Waits at most 50 ms, so the loop notices fStopping even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(fListenFd, nullptr, nullptr);
        if (fd < 0) continue;
        timeval tv{15, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::lock_guard<std::mutex> lock(fMutex);
        fOpenFds.insert(fd);
        ++fConnections;
        fWorkers.emplace_back([this, fd] {
            {
                TTestConnection connection(fd);
                Serve(connection);
                // Were the descriptor closed first, the system could give its number to a new
                // connection, and this erase would remove that one from the set.
                std::lock_guard<std::mutex> l(fMutex);
                fOpenFds.erase(fd);  // before the connection closes the descriptor
            }
        });
    }
}

bool TTestServer::Sleep(int milliseconds) {
    std::unique_lock<std::mutex> lock(fMutex);
    return !fWake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return fStopping.load(); });
}

void TTestServer::Stop() {
    // Negative means not started or already stopped, so the repeated calls from the destructors do
    // nothing.
    if (fListenFd < 0) return;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Set under the mutex so that a thread in Sleep cannot miss the wake-up between its test
        // and its wait.
        fStopping = true;
    }
    fWake.notify_all();
    if (fAcceptThread.joinable()) fAcceptThread.join();
    ::close(fListenFd);
    fListenFd = -1;
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Wakes workers blocked in a read; the descriptor itself is closed by its TTestConnection.
        for (int fd : fOpenFds) ::shutdown(fd, SHUT_RDWR);
        workers.swap(fWorkers);
    }
    // Joined without the lock, since a worker needs fMutex to take its descriptor out of fOpenFds.
    for (auto& w : workers) w.join();
}

}  // namespace zeb::test
