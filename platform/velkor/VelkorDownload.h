#pragma once
// Resource downloads over HTTPS and requests to the local updater service.
#include <string>

#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// Downloads the https resource into file. A zip must hold exactly one plain file, whose
// content becomes the file (the name inside the archive is never used as a path); any
// other resource is stored as it came. The file is replaced atomically: on any failure
// (wrong scheme, HTTP error, truncated or oversized download, bad archive) the previous
// file stays as it was. Trust, proxy and time-out come from the HTTP settings.
void UpdateResource(const std::string& url, const std::string& file,
                    const THttpSettingsData& settings);

// The content of a zip that holds exactly one plain file; raises EServerError otherwise.
std::string ExtractSingleZipEntry(const std::string& zip);

// A GET to the updater service on the loopback interface (http://127.0.0.1, localhost or
// [::1]; any other host is refused). The arguments travel as the query parameters
// versao, documento, conteudo and pid; timeoutMs is capped at 30 s (0 or less: 30 s).
// Returns the service's reply; raises "Reason (code)" for an HTTP failure.
std::string RequestAutoUpdaterLocal(const std::string& version, const std::string& document,
                                    const std::string& content, const std::string& method,
                                    const std::string& url, int timeoutMs, int pid);

// The downloads behind the server's main object, so that callers can be tested with a fake.
class TDownloader {
public:
    virtual ~TDownloader() = default;
    virtual void UpdateResource(const std::string& url, const std::string& file,
                                const THttpSettingsData& settings) {
        velkor::UpdateResource(url, file, settings);
    }
    virtual std::string RequestAutoUpdaterLocal(const std::string& version,
                                                const std::string& document,
                                                const std::string& content,
                                                const std::string& method,
                                                const std::string& url, int timeoutMs, int pid) {
        return velkor::RequestAutoUpdaterLocal(version, document, content, method, url,
                                               timeoutMs, pid);
    }
};

}  // namespace zeb::velkor
