#pragma once
// One libcurl transfer with the server's safe defaults: only the protocols asked for, no
// redirects, no proxy from the environment, the peer's certificate and host name always
// verified (system store plus optional CA file/folder, parsed once: VelkorTrustStore), TLS
// 1.2 or later, a bounded time and a capped reply. Every failure raises EServerError with
// curl's reason.
#include <curl/curl.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/velkor/VelkorCertificates.h"

namespace zeb::velkor {

// libcurl handles kept with their open connections for the next requests of one owner (the
// server object). A handle is handed out again only for requests under the key it was used
// with (what the connection was made under: client certificate, proxy, trust), so a
// connection is never reused under other settings.
class TConnectionPool {
public:
    TConnectionPool() = default;
    ~TConnectionPool();
    TConnectionPool(const TConnectionPool&) = delete;
    TConnectionPool& operator=(const TConnectionPool&) = delete;

    // A kept handle of the key (its options reset), else nullptr.
    CURL* Take(const std::string& key);
    // Keeps the handle for the key; the oldest kept handles close beyond a few.
    void Keep(const std::string& key, CURL* handle);
    // Closes every kept handle and its connections.
    void Clear();

private:
    std::mutex fMutex;
    std::vector<std::pair<std::string, CURL*>> fIdle;  // most recently kept last
};

// The connections the transfers of this process have opened so far.
long long ConnectionsOpened();
// libcurl's process-wide set-up, done once.
void InitCurl();

class TCurlTransfer {
public:
    // protocols: curl's list, e.g. "https" or "smtp,smtps". With a pool, the transfer runs
    // on a handle kept for the key (reusing its connection) and gives it back after a
    // successful transfer.
    TCurlTransfer(const std::string& url, const std::string& protocols,
                  TConnectionPool* pool = nullptr, std::string key = "");
    ~TCurlTransfer();
    TCurlTransfer(const TCurlTransfer&) = delete;
    TCurlTransfer& operator=(const TCurlTransfer&) = delete;

    CURL* Handle() const { return fCurl; }
    void SetLong(CURLoption option, long value);
    void SetText(CURLoption option, const std::string& value);  // copied by curl
    void SetTimeoutMs(long milliseconds);
    // Extra trust anchors besides the system store ("" = none).
    void SetExtraTrust(const std::string& caFile, const std::string& caPath);
    // The client certificate and its key, set on the TLS context (any store kind). The
    // handle must outlive Perform().
    void SetClientCertificate(const TCertificateHandle* certificate);
    // "" means no proxy, even when the environment names one.
    void SetProxy(const std::string& proxy, const std::string& user, const std::string& password);
    void AddHeader(const std::string& header);
    // A list option (CURLOPT_MAIL_RCPT, ...); the list lives as long as the transfer.
    void SetList(CURLoption option, const std::vector<std::string>& items);
    // The reply body is kept up to maxBytes; a longer one fails the transfer.
    void CaptureBody(size_t maxBytes);

    // Runs the transfer; raises EServerError with curl's reason on a transport failure.
    void Perform();
    // Runs it and returns curl's result and reason instead of raising.
    CURLcode TryPerform(std::string& reason);

    long ResponseCode() const;
    const std::string& Body() const { return fBody; }
    // The reason phrase of the last status line ("Not Found"), "" when none came.
    const std::string& StatusPhrase() const { return fPhrase; }

private:
    CURLcode PerformOnce(long& connects);  // adds the connections it opened to the count
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static CURLcode OnSslContext(CURL* curl, void* sslCtx, void* self);

    CURL* fCurl = nullptr;
    TConnectionPool* fPool;
    std::string fKey;
    bool fReusable = false;  // the last transfer ended well: its connection may serve again
    curl_slist* fHeaders = nullptr;
    std::vector<curl_slist*> fLists;
    char fError[CURL_ERROR_SIZE] = {};
    std::string fCAFile, fCAPath;
    const TCertificateHandle* fCertificate = nullptr;
    std::string fBody;
    size_t fMaxBody = 0;
    bool fTooLarge = false;
    std::string fPhrase;
};

// "Reason (code)" of an HTTP status: the server's phrase, else the usual one.
std::string HttpStatusText(long code, const std::string& phrase);

}  // namespace zeb::velkor
