#include "platform/velkor/VelkorTrustStore.h"

#include <openssl/err.h>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/velkor/VelkorCurl.h"
#include "platform/velkor/VelkorFiles.h"

namespace zeb::velkor {

namespace {

constexpr size_t kMaxStores = 8;

// The system roots libcurl was built to trust.
struct TSystemRoots {
    std::string File, Folder;
};

const TSystemRoots& SystemRoots() {
    static const TSystemRoots roots = [] {
        TSystemRoots r;
        InitCurl();
        CURL* curl = curl_easy_init();
        char* value = nullptr;
        if (curl && curl_easy_getinfo(curl, CURLINFO_CAINFO, &value) == CURLE_OK && value)
            r.File = value;
        value = nullptr;
        if (curl && curl_easy_getinfo(curl, CURLINFO_CAPATH, &value) == CURLE_OK && value)
            r.Folder = value;
        curl_easy_cleanup(curl);
        return r;
    }();
    return roots;
}

std::atomic<long long> gParsed{0};

TX509StorePtr Parse(const std::string& caFile, const std::string& caPath) {
    TX509StorePtr store(X509_STORE_new(), X509_STORE_free);
    if (!store) return nullptr;
    const TSystemRoots& system = SystemRoots();
    // A system root file or folder that cannot be read leaves only what the others hold.
    if (!system.File.empty()) X509_STORE_load_file(store.get(), system.File.c_str());
    if (!system.Folder.empty()) X509_STORE_load_path(store.get(), system.Folder.c_str());
    if (system.File.empty() && system.Folder.empty()) X509_STORE_set_default_paths(store.get());
    ERR_clear_error();
    if ((!caFile.empty() && X509_STORE_load_file(store.get(), caFile.c_str()) != 1) ||
        (!caPath.empty() && X509_STORE_load_path(store.get(), caPath.c_str()) != 1)) {
        ERR_clear_error();
        return nullptr;
    }
    // As libcurl sets its own stores: the trusted roots tried first, and a trusted
    // intermediate accepted as an anchor.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    ++gParsed;
    return store;
}

}  // namespace

std::string TrustStamp(const std::string& caFile, const std::string& caPath) {
    const TSystemRoots& system = SystemRoots();
    std::string stamp;
    for (const std::string* path : {&system.File, &system.Folder, &caFile, &caPath})
        stamp += *path + "\n" + FileStamp(*path) + "\n";
    return stamp;
}

TX509StorePtr TrustStore(const std::string& caFile, const std::string& caPath) {
    static std::mutex mutex;
    static std::map<std::string, TX509StorePtr> stores;
    const std::string stamp = TrustStamp(caFile, caPath);
    std::lock_guard<std::mutex> lock(mutex);
    auto found = stores.find(stamp);
    if (found != stores.end()) return found->second;
    TX509StorePtr store = Parse(caFile, caPath);
    if (!store) return nullptr;
    if (stores.size() >= kMaxStores) stores.clear();  // stores in use live on in their owners
    stores.emplace(stamp, store);
    return store;
}

long long TrustStoresParsed() { return gParsed; }

}  // namespace zeb::velkor
