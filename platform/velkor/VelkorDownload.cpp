/*
 * Fetches resources over HTTPS into files and queries an updater service on the local machine,
 * both through a short-lived TCurlTransfer. A download runs the transfer, checks the status and
 * body, unpacks the body if it starts like a zip, and writes the file as its last step. The
 * archive is read from memory, and its entry's name and size are checked before any content is
 * read. The updater request is rebuilt from a parsed URL once its scheme and host have passed.
 * Failed checks raise EServerError.
 */
#include "platform/velkor/VelkorDownload.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorCurl.h"

namespace zeb::velkor {

namespace {

// The downloaded body and the unpacked entry have separate caps, because a small archive can
// expand to far more than its own size.
constexpr size_t kMaxDownloadBytes = 32u << 20;
constexpr size_t kMaxEntryBytes = 64u << 20;
constexpr size_t kMaxUpdaterReplyBytes = 1u << 20;
constexpr int kMaxUpdaterTimeoutMs = 30000;

// Discarding closes the archive without writing anything back, and releases the source that
// OpenZip attached to it.
struct TZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct TUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Only the start of the data is tested. The second signature is that of an archive with no
// entries; it counts as a zip here, so ExtractSingleZipEntry then refuses it instead of it being
// stored as an ordinary file.
bool IsZip(const std::string& data) {
    return data.rfind("PK\x03\x04", 0) == 0 || data.rfind("PK\x05\x06", 0) == 0;
}

// A bare file name: no folder, no parent reference, no control character.
bool IsPlainName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b.txt" fails as well as "../b.txt".
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented UTF-8 names would be taken for control characters.
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
}

// The archive reads straight from data's buffer without copying or owning it, so data must stay
// alive and unchanged until the archive is closed.
zip_t* OpenZip(const std::string& data) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error)
                            : nullptr;
    if (!archive) {
        // zip_open_from_source takes over the source only when it succeeds; after a failure it
        // still belongs to this function.
        if (source) zip_source_free(source);
        // The text is copied first, because zip_error_fini releases the string that
        // zip_error_strerror returned.
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw EServerError("The downloaded archive cannot be read: " + reason);
    }
    zip_error_fini(&error);
    return archive;
}

std::string QueryPart(const char* name, const std::string& value) {
    return std::string(name) + "=" + value;
}

}  // namespace

std::string ExtractSingleZipEntry(const std::string& zip) {
    std::unique_ptr<zip_t, TZipCloser> archive(OpenZip(zip));
    if (zip_get_num_entries(archive.get(), 0) != 1)
        throw EServerError("The downloaded archive must hold exactly one file");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !IsPlainName(st.name))
        throw EServerError("The downloaded archive holds a file name that is not a plain name");
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxEntryBytes)
        throw EServerError("The file in the downloaded archive is too large");
    // Declared after archive, so it is destroyed first: the entry is closed while its archive is
    // still open.
    std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip_fopen_index(archive.get(), 0, 0));
    if (!entry) throw EServerError("The file in the downloaded archive cannot be read");
    std::string content;
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(entry.get(), buf, sizeof buf)) > 0) {
        content.append(buf, static_cast<size_t>(n));
        // The bytes really produced are counted too, since the size tested above is only what the
        // archive declares.
        if (content.size() > kMaxEntryBytes)
            throw EServerError("The file in the downloaded archive is too large");
    }
    if (n < 0 || content.size() != st.size)
        throw EServerError("The file in the downloaded archive is damaged");
    return content;
}

void UpdateResource(const std::string& url, const std::string& file,
                    const THttpSettingsData& settings) {
    if (!StartsText("https://", url))
        throw EServerError("Only https addresses are accepted: " + url);
    if (Trim(file).empty()) throw EServerError("No file named for the downloaded resource");
    TCurlTransfer transfer(url, "https");
    transfer.SetTimeoutMs(settings.Timeout);
    transfer.SetProxy(settings.Proxy, settings.ProxyUser, settings.ProxyPassword);
    transfer.SetExtraTrust(settings.CAFile, settings.CAPath);
    transfer.CaptureBody(kMaxDownloadBytes);
    transfer.Perform();
    if (transfer.ResponseCode() != 200)
        throw EServerError(HttpStatusText(transfer.ResponseCode(), transfer.StatusPhrase()));
    if (transfer.Body().empty()) throw EServerError("The download is empty: " + url);
    const std::string& body = transfer.Body();
    // The entry is extracted while the argument is being built, so a bad archive raises before
    // SaveStringToFile is called and the existing file is not touched.
    SaveStringToFile(FixPathDelimiters(file), IsZip(body) ? ExtractSingleZipEntry(body) : body);
}

std::string RequestAutoUpdaterLocal(const std::string& version, const std::string& document,
                                    const std::string& content, const std::string& method,
                                    const std::string& url, int timeoutMs, int pid) {
    // The method is only checked, never passed on; an empty one counts as GET.
    if (!method.empty() && !SameText(method, "GET"))
        throw EServerError("The local updater is asked with GET only, not " + method);
    std::unique_ptr<CURLU, TUrlDeleter> parsed(curl_url());
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
              curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    // Both parts are copied before curl's strings are freed; a part that was not parsed stays null
    // and becomes "".
    std::string schemeText = scheme ? scheme : "", hostText = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    if (!ok || !SameText(schemeText, "http"))
        throw EServerError("The local updater is reached through an http address only: " + url);
    // The name is replaced by the literal address, so no name lookup decides where the request
    // goes. curl reports an IPv6 host with its brackets, hence "[::1]".
    if (SameText(hostText, "localhost"))
        curl_url_set(parsed.get(), CURLUPART_HOST, "127.0.0.1", 0);
    else if (hostText != "127.0.0.1" && hostText != "[::1]")
        throw EServerError("The local updater must be on this machine (loopback): " + url);
    // Each part is appended to whatever query the URL already has. curl leaves the first "=" of a
    // part as the separator and encodes the rest, so an "&" inside a value cannot start another
    // parameter.
    for (const std::string& part :
         {QueryPart("versao", version), QueryPart("documento", document),
          QueryPart("conteudo", content), QueryPart("pid", std::to_string(pid))})
        curl_url_set(parsed.get(), CURLUPART_QUERY, part.c_str(),
                     CURLU_APPENDQUERY | CURLU_URLENCODE);
    char* full = nullptr;
    curl_url_get(parsed.get(), CURLUPART_URL, &full, 0);
    std::string target = full ? full : "";
    curl_free(full);

    TCurlTransfer transfer(target, "http");
    // 5000 stays 5000, 60000 becomes 30000, and 0 or a negative value also gives 30000.
    transfer.SetTimeoutMs(timeoutMs > 0 ? std::min(timeoutMs, kMaxUpdaterTimeoutMs)
                                        : kMaxUpdaterTimeoutMs);
    transfer.CaptureBody(kMaxUpdaterReplyBytes);
    transfer.Perform();
    if (transfer.ResponseCode() != 200)
        throw EServerError(HttpStatusText(transfer.ResponseCode(), transfer.StatusPhrase()));
    return transfer.Body();
}

}  // namespace zeb::velkor
