/*
 * Drives the resource download and the local updater request against in-process HTTP servers.
 * Small archives are built in memory and served by name, and UpdateResource is run on each over a
 * seeded target file, which must end up holding the new list or exactly its old text.
 * RequestAutoUpdaterLocal is then called on a plain HTTP server that records what it receives, so
 * its query string can be decoded and compared. Refused addresses are judged by the server's
 * connection count as well as by the exception.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <map>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorDownload.h"
#include "tests/support/zebTestHttpServer.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

using test::THttpRequest;
using test::THttpResponse;
using test::THttpTestServer;
using test::TTempDir;
using test::TestPki;

// A zip file of the entries (name, content), built with libzip.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    // libzip writes no file for an empty archive: its end record alone.
    if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    // The archive is read back into a string before this folder goes out of scope, so nothing on
    // disk outlives the call.
    TTempDir tmp;
    std::string path = tmp / "a.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries) {
        // With a last argument of 0 libzip neither copies nor frees the buffer. It reads the bytes
        // in zip_close, so the entries must stay alive until then, which the caller's reference
        // ensures.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // The file is written here and not by zip_file_add, so reading the path earlier would find no
    // archive.
    zip_close(archive);
    return test::ReadFile(path);
}

const std::string kNewList = "[SP]\r\nendereco=https://www.nfe.fazenda.gov.br/portal\r\n";

// A usable answer is either a zip with one entry at its root or the bare list. Every other case
// must throw EServerError and leave the target's bytes as they were.
TEST(DownloadUpdateResource, GoodResourceReplacesAndAnyFailureLeavesTheOldFile) {
    std::string good = MakeZip({{"nfeServidoresProd.ini", kNewList}});
    std::map<std::string, THttpResponse> routes = {
        {"/good.zip", test::HttpReply(200, good)},
        {"/plain.ini", test::HttpReply(200, kNewList)},
        {"/evil.zip", test::HttpReply(200, MakeZip({{"../evil", kNewList}}))},
        {"/folder.zip", test::HttpReply(200, MakeZip({{"sub/nfeServidoresProd.ini", kNewList}}))},
        {"/two.zip", test::HttpReply(200, MakeZip({{"a.ini", kNewList}, {"b.ini", kNewList}}))},
        {"/empty.zip", test::HttpReply(200, MakeZip({}))},
        {"/damaged.zip", test::HttpReply(200, good.substr(0, good.size() / 2))},
        {"/missing.zip", test::HttpReply(404)},
    };
    // This route keeps the whole archive as its body and limits SendOnly to half of it, while
    // /damaged.zip has the half archive as its complete body. The first is a transfer cut short,
    // the second a complete transfer of a broken file.
    routes["/truncated.zip"] = test::HttpReply(200, good);
    routes["/truncated.zip"].SendOnly = good.size() / 2;
    // The handler holds routes by reference, so the map is declared before the server and is
    // destroyed after it.
    THttpTestServer server(
        [&routes](const THttpRequest& r) {
            auto it = routes.find(r.Target);
            return it == routes.end() ? test::HttpReply(404) : it->second;
        },
        test::HttpsWithoutClientCertOptions());
    // The server's certificate comes from the test CA, so a case can succeed only with this CA
    // file. The last case repeats the good URL with default settings to show that the certificate
    // check alone stops it.
    THttpSettingsData trusted;
    trusted.CAFile = TestPki().File("ca.pem");
    trusted.Timeout = 10000;
    struct Case {
        std::string url;
        bool replaces;
        THttpSettingsData settings;
    } cases[] = {
        {server.Url("/good.zip"), true, trusted},
        {server.Url("/plain.ini"), true, trusted},
        {server.Url("/evil.zip"), false, trusted},
        {server.Url("/folder.zip"), false, trusted},
        {server.Url("/two.zip"), false, trusted},
        {server.Url("/empty.zip"), false, trusted},
        {server.Url("/damaged.zip"), false, trusted},
        {server.Url("/truncated.zip"), false, trusted},
        {server.Url("/missing.zip"), false, trusted},
        {"http://127.0.0.1:" + std::to_string(server.Port()) + "/good.zip", false, trusted},
        {server.Url("/good.zip"), false, THttpSettingsData{}},  // test CA not trusted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh folder for each case means the listing below shows only what this one call left
        // behind.
        TTempDir dir;
        std::string target = dir / "nfeServidoresProd.ini";
        test::WriteFile(target, "old list");
        if (c.replaces) {
            UpdateResource(c.url, target, c.settings);
            EXPECT_EQ(test::ReadFile(target), kNewList);
        } else {
            EXPECT_THROW(UpdateResource(c.url, target, c.settings), EServerError);
            EXPECT_EQ(test::ReadFile(target), "old list");
        }
        // The exact listing also catches a temporary or extracted file left beside the target,
        // after success as well as after failure.
        EXPECT_EQ(ListDirectory(dir.Path(), "*"),
                  std::vector<std::string>{"nfeServidoresProd.ini"});
        EXPECT_FALSE(FileExists(dir.Path() + "../evil"));
    }
}

// The query parameters of a request target, decoded, in order.
std::vector<std::pair<std::string, std::string>> Query(const std::string& target) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t q = target.find('?');
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    for (size_t start = 0; start < query.size();) {
        // The last parameter has no '&' after it, so npos is cut down to the query's size. For
        // "versao=1&pid=2" the ends are 8 and 14; start then becomes 15 and the loop stops.
        size_t end = std::min(query.find('&', start), query.size());
        std::string part = query.substr(start, end - start);
        size_t eq = part.find('=');
        int n = 0;
        // A length of 0 makes curl measure the text itself, which works because part stops at the
        // end of this value. The decoded length comes back in n, and the buffer belongs to curl,
        // hence curl_free.
        char* value = curl_easy_unescape(nullptr, part.c_str() + eq + 1, 0, &n);
        out.emplace_back(part.substr(0, eq), std::string(value, static_cast<size_t>(n)));
        curl_free(value);
        start = end + 1;
    }
    return out;
}

TEST(DownloadAutoUpdater, AsksTheLoopbackServiceWithTheArgumentsAndReturnsItsReply) {
    THttpTestServer updater([](const THttpRequest&) { return test::HttpReply(200, "iniciado"); },
                            test::PlainHttpOptions());
    // The text holds line breaks, slashes and '=' signs, so it arrives as a single conteudo value
    // only if the request escapes it.
    const std::string order =
        "pastaEsquemas=/opt/app/Esquemas\r\npastaTemplates=/opt/app/Templates\r\n"
        "reiniciarAplicacao=1";
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        std::string url = "http://" + host + ":" + std::to_string(updater.Port()) + "/atualizar";
        // The very large timeout must still give the reply, not an error or an early end.
        EXPECT_EQ(RequestAutoUpdaterLocal("1.2.3.4", "NFE", order, "GET", url, 1000000000, 4321),
                  "iniciado");
    }
    auto requests = updater.Requests();
    // One request is expected per host name; the assertion also protects the indexing below.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Target.substr(0, requests[0].Target.find('?')), "/atualizar");
    std::vector<std::pair<std::string, std::string>> expected = {
        {"versao", "1.2.3.4"}, {"documento", "NFE"}, {"conteudo", order}, {"pid", "4321"}};
    // The vectors are compared in order, so the sequence of the parameters is checked along with
    // their names and values.
    EXPECT_EQ(Query(requests[0].Target), expected);
}

TEST(DownloadAutoUpdater, RefusesOtherHostsSchemesAndMethodsAndEndsAtTheTimeOut) {
    THttpTestServer updater([](const THttpRequest&) { return test::HttpReply(200, "ok", {}, 5000); },
                            test::PlainHttpOptions());
    std::string port = std::to_string(updater.Port());
    struct Case {
        std::string url, method;
        int timeoutMs;
    } cases[] = {
        {"http://0.0.0.0:" + port + "/", "GET", 500},  // reaches this machine, not loopback
        {"https://127.0.0.1:" + port + "/", "GET", 500},
        {"file:///etc/hostname", "GET", 500},
        {"http://127.0.0.1:" + port + "/", "POST", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " " + c.method);
        // The port belongs to a running server, so a refusal cannot be explained by nobody
        // listening there.
        EXPECT_THROW(RequestAutoUpdaterLocal("1.0.0.0", "NFE", "", c.method, c.url, c.timeoutMs, 1),
                     EServerError);
    }
    // This has to come before the timed call below, which does connect. Zero shows that the cases
    // above were turned down before a socket reached the server.
    EXPECT_EQ(updater.Connections(), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(RequestAutoUpdaterLocal("1.0.0.0", "NFE", "", "GET",
                                         "http://127.0.0.1:" + port + "/", 500, 1),
                 EServerError);
    // The limit is well above the 500 ms timeout to leave room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
}  // namespace zeb::velkor
