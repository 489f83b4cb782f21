/*
 * Runs one libcurl transfer per object: the constructor sets strict defaults, the caller adds its
 * own settings, then Perform or TryPerform makes the call. With a pool, the handle is borrowed by
 * key and given back by the destructor after a success, so the next transfer with that key can
 * reuse the open connection. Trust and the client certificate are installed by a callback while
 * curl sets up a TLS connection. The callbacks reach the object through its address, so it must
 * stay in place until the transfer is over.
 */
#include "platform/velkor/VelkorCurl.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorTrustStore.h"

namespace zeb::velkor {

namespace {

// Two minutes, in milliseconds.
constexpr long kDefaultTimeoutMs = 120000;
constexpr size_t kMaxIdleHandles = 4;

// Atomic because transfers on different threads add to it.
std::atomic<long long> gConnectionsOpened{0};

}  // namespace

TConnectionPool::~TConnectionPool() { Clear(); }

// Searches from the back, so the handle kept most recently, whose connection is least likely to
// have been closed, is found first. It leaves the pool, so two transfers never share a handle;
// null means the caller makes a new one.
CURL* TConnectionPool::Take(const std::string& key) {
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto it = fIdle.rbegin(); it != fIdle.rend(); ++it) {
        if (it->first != key) continue;
        CURL* handle = it->second;
        // A reverse iterator's base() is one element further on. In [a, b, c] with it at b,
        // it.base() is c and std::next(it).base() is b, the one to erase.
        fIdle.erase(std::next(it).base());
        return handle;
    }
    return nullptr;
}

// The pool owns the handle from here on. The reset also drops the pointers to the ending
// transfer's callbacks and error buffer.
void TConnectionPool::Keep(const std::string& key, CURL* handle) {
    curl_easy_reset(handle);  // keeps the open connections and TLS sessions, not the options
    std::lock_guard<std::mutex> lock(fMutex);
    fIdle.emplace_back(key, handle);
    // One handle is added per call, so dropping one is enough: with four idle, a fifth closes the
    // oldest.
    if (fIdle.size() > kMaxIdleHandles) {
        curl_easy_cleanup(fIdle.front().second);
        fIdle.erase(fIdle.begin());
    }
}

void TConnectionPool::Clear() {
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto& [key, handle] : fIdle) curl_easy_cleanup(handle);
    fIdle.clear();
}

long long ConnectionsOpened() { return gConnectionsOpened; }

void InitCurl() {
    static std::once_flag once;
    // Run once before any handle is made, so that two threads do not initialise libcurl at the
    // same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TCurlTransfer::TCurlTransfer(const std::string& url, const std::string& protocols,
                             TConnectionPool* pool, std::string key)
    : fPool(pool), fKey(std::move(key)) {
    InitCurl();
    // A connection that is reused makes no new handshake, so the trust and certificate of this
    // object do not apply to it. The key must therefore differ wherever those differ.
    if (fPool) fCurl = fPool->Take(fKey);
    if (!fCurl) fCurl = curl_easy_init();
    if (!fCurl) throw EServerError("libcurl could not be initialised");
    SetText(CURLOPT_URL, url);
    SetText(CURLOPT_PROTOCOLS_STR, protocols);
    SetText(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // A redirect is handed back as the response and is not followed.
    SetLong(CURLOPT_FOLLOWLOCATION, 0);
    // Stops libcurl from using signals for its timeouts, which is not workable in a process with
    // several threads.
    SetLong(CURLOPT_NOSIGNAL, 1);
    SetLong(CURLOPT_SSL_VERIFYPEER, 1);
    // 2 requires the certificate to match the host name; VERIFYPEER alone checks only the chain.
    SetLong(CURLOPT_SSL_VERIFYHOST, 2);
    SetLong(CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    // The roots come from the shared trust store (OnSslContext), not from files that curl
    // would parse again for every connection.
    curl_easy_setopt(fCurl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(fCurl, CURLOPT_CAPATH, nullptr);
    SetLong(CURLOPT_CA_CACHE_TIMEOUT, 0);
    // A new connection makes a full handshake with the client certificate, as the first one
    // did, instead of resuming a session of an earlier connection.
    SetLong(CURLOPT_SSL_SESSIONID_CACHE, 0);
    // An empty text, unlike an unset option, also turns off a proxy named in the environment.
    SetText(CURLOPT_PROXY, "");
    SetTimeoutMs(0);
    curl_easy_setopt(fCurl, CURLOPT_ERRORBUFFER, fError);
    curl_easy_setopt(fCurl, CURLOPT_SSL_CTX_FUNCTION, &TCurlTransfer::OnSslContext);
    curl_easy_setopt(fCurl, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(fCurl, CURLOPT_HEADERFUNCTION, &TCurlTransfer::OnHeader);
    curl_easy_setopt(fCurl, CURLOPT_HEADERDATA, this);
}

// A handle goes back to the pool only after a successful transfer; otherwise its connection state
// is in doubt and it is closed.
TCurlTransfer::~TCurlTransfer() {
    if (fPool && fReusable) fPool->Keep(fKey, fCurl);
    else curl_easy_cleanup(fCurl);
    // curl keeps only pointers to these lists, so they are freed after the handle has been reset
    // or closed.
    curl_slist_free_all(fHeaders);
    for (curl_slist* list : fLists) curl_slist_free_all(list);
}

void TCurlTransfer::SetLong(CURLoption option, long value) {
    if (curl_easy_setopt(fCurl, option, value) != CURLE_OK)
        throw EServerError("libcurl refused an option");
}

void TCurlTransfer::SetText(CURLoption option, const std::string& value) {
    CURLcode rc = curl_easy_setopt(fCurl, option, value.c_str());
    if (rc != CURLE_OK) throw EServerError(curl_easy_strerror(rc));
}

void TCurlTransfer::SetTimeoutMs(long milliseconds) {
    // 0 means no limit to curl, so zero and negative values become the default: 0 gives 120000,
    // 5000 stays 5000.
    SetLong(CURLOPT_TIMEOUT_MS, milliseconds > 0 ? milliseconds : kDefaultTimeoutMs);
}

// Only stored here and read by OnSslContext during the handshake, so it must be called before the
// transfer.
void TCurlTransfer::SetExtraTrust(const std::string& caFile, const std::string& caPath) {
    fCAFile = caFile;
    fCAPath = caPath;
}

void TCurlTransfer::SetClientCertificate(const TCertificateHandle* certificate) {
    // Not owned: the certificate must outlive the transfer.
    fCertificate = certificate;
}

void TCurlTransfer::SetProxy(const std::string& proxy, const std::string& user,
                             const std::string& password) {
    SetText(CURLOPT_PROXY, proxy);
    // An empty proxy means a direct connection, and its credentials are ignored.
    if (proxy.empty() || (user.empty() && password.empty())) return;
    SetText(CURLOPT_PROXYUSERNAME, user);
    SetText(CURLOPT_PROXYPASSWORD, password);
}

void TCurlTransfer::AddHeader(const std::string& header) {
    fHeaders = curl_slist_append(fHeaders, header.c_str());
    // Set again after each append, because the first one creates the list and curl holds just its
    // head.
    curl_easy_setopt(fCurl, CURLOPT_HTTPHEADER, fHeaders);
}

void TCurlTransfer::SetList(CURLoption option, const std::vector<std::string>& items) {
    curl_slist* list = nullptr;
    for (const std::string& item : items) list = curl_slist_append(list, item.c_str());
    // Kept until the destructor, since curl does not copy the list. No items give a null list,
    // which clears the option.
    fLists.push_back(list);
    curl_easy_setopt(fCurl, option, list);
}

void TCurlTransfer::CaptureBody(size_t maxBytes) {
    fMaxBody = maxBytes;
    // Without a write callback curl prints the body to standard output.
    curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, &TCurlTransfer::OnBody);
    curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, this);
}

size_t TCurlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<TCurlTransfer*>(self);
    size_t n = size * count;
    // A body of exactly the limit passes. With a limit of 10 and 8 bytes held, 4 more make 12:
    // returning 0 aborts the transfer, and fTooLarge tells TryPerform why.
    if (t->fBody.size() + n > t->fMaxBody) {
        t->fTooLarge = true;
        return 0;
    }
    t->fBody.append(data, n);
    return n;
}

size_t TCurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<TCurlTransfer*>(self);
    std::string line(data, size * count);
    // In "HTTP/1.1 404 Not Found" the phrase starts after the second space. Each status line
    // replaces the phrase, so after an interim reply the last one counts.
    if (line.rfind("HTTP/", 0) == 0) {
        size_t sp = line.find(' ');
        // npos is kept as it is, because npos + 1 wraps to 0 and would search again from the
        // start.
        sp = sp == std::string::npos ? sp : line.find(' ', sp + 1);
        t->fPhrase = sp == std::string::npos ? "" : line.substr(sp + 1);
        while (!t->fPhrase.empty() && (t->fPhrase.back() == '\r' || t->fPhrase.back() == '\n'))
            t->fPhrase.pop_back();
    }
    return size * count;
}

CURLcode TCurlTransfer::OnSslContext(CURL*, void* sslCtx, void* self) {
    auto* t = static_cast<TCurlTransfer*>(self);
    auto* ctx = static_cast<SSL_CTX*>(sslCtx);
    TX509StorePtr store = TrustStore(t->fCAFile, t->fCAPath);
    if (!store) return CURLE_SSL_CACERT_BADFILE;
    // The context takes its own reference, so releasing the local pointer at the end leaves the
    // store alive.
    SSL_CTX_set1_cert_store(ctx, store.get());
    const TCertificateHandle* cert = t->fCertificate;
    if (!cert) return CURLE_OK;
    bool ok = SSL_CTX_use_certificate(ctx, cert->Certificate()) == 1 &&
              SSL_CTX_use_PrivateKey(ctx, cert->PrivateKey()) == 1;
    // Once a step fails, ok skips the rest. add1 takes a reference, so the chain still belongs to
    // the certificate handle.
    for (X509* extra : cert->Chain()) ok = ok && SSL_CTX_add1_chain_cert(ctx, extra) == 1;
    ok = ok && SSL_CTX_check_private_key(ctx) == 1;
    // A key that cannot make PSS signatures authenticates with PKCS#1 v1.5, which only
    // TLS 1.2 allows for the client's signature.
    if (ok && !cert->SupportsPss())
        ok = SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION) == 1 &&
             SSL_CTX_set1_client_sigalgs_list(ctx, "RSA+SHA256:RSA+SHA384:RSA+SHA512") == 1;
    // Leftover entries in the error queue could be taken for a failure of the TLS calls that
    // follow on this thread.
    ERR_clear_error();
    return ok ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

CURLcode TCurlTransfer::PerformOnce(long& connects) {
    CURLcode rc = curl_easy_perform(fCurl);
    // Counts the connections newly opened for this transfer; 0 means that a kept one was used or
    // none could be made.
    connects = 0;
    if (curl_easy_getinfo(fCurl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        gConnectionsOpened += connects;
    return rc;
}

CURLcode TCurlTransfer::TryPerform(std::string& reason) {
    fError[0] = '\0';
    fBody.clear();
    fTooLarge = false;
    long connects = 0;
    CURLcode rc = PerformOnce(connects);
    // A kept connection that the server closed in the meantime fails before any answer
    // came: the transfer is made once more on a new connection.
    if (fPool && connects == 0 && ResponseCode() == 0 &&
        (rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING)) {
        // Forces a new connection, as curl could otherwise pick another stale one. The option
        // lasts until Keep resets the handle.
        SetLong(CURLOPT_FRESH_CONNECT, 1);
        fError[0] = '\0';
        fBody.clear();
        rc = PerformOnce(connects);
    }
    fReusable = rc == CURLE_OK;
    if (rc == CURLE_OK) return rc;
    // Tested first, because curl itself reports only a write error when OnBody stops the transfer.
    if (fTooLarge)
        reason = "The reply is larger than " + std::to_string(fMaxBody) + " bytes";
    else if (rc == CURLE_SSL_CACERT_BADFILE && (!fCAFile.empty() || !fCAPath.empty()))
        reason = "The trusted CA file or folder cannot be read: " +
                 (fCAFile.empty() ? fCAPath : fCAFile);
    else
        reason = fError[0] ? fError : curl_easy_strerror(rc);
    return rc;
}

// A reply with an HTTP error status does not throw by default, as the constructor sets no option
// that makes curl fail on it; the caller reads ResponseCode.
void TCurlTransfer::Perform() {
    std::string reason;
    if (TryPerform(reason) != CURLE_OK) throw EServerError(reason);
}

long TCurlTransfer::ResponseCode() const {
    // Stays 0 when no response came, which TryPerform relies on for its second attempt.
    long code = 0;
    curl_easy_getinfo(fCurl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::string HttpStatusText(long code, const std::string& phrase) {
    static const std::pair<long, const char*> kPhrases[] = {
        {301, "Moved Permanently"}, {302, "Found"},        {400, "Bad Request"},
        {401, "Unauthorized"},      {403, "Forbidden"},    {404, "Not Found"},
        {405, "Method Not Allowed"}, {408, "Request Timeout"}, {413, "Payload Too Large"},
        {500, "Internal Server Error"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
        {504, "Gateway Timeout"}};
    // The server's own phrase wins, then the table, then a general text: 404 with "Missing" gives
    // "Missing (404)", 404 without a phrase "Not Found (404)", and 418 without one "HTTP error
    // (418)".
    std::string text = phrase;
    for (const auto& [known, usual] : kPhrases)
        if (text.empty() && known == code) text = usual;
    if (text.empty()) text = "HTTP error";
    return text + " (" + std::to_string(code) + ")";
}

}  // namespace zeb::velkor
