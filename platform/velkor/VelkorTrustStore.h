#pragma once
// The roots a TLS peer is verified against: the system store plus an optional CA file and
// folder. A store is parsed once and shared by every transfer of the process (HTTPS, SOAP,
// downloads, SMTP) while neither the settings nor the files read change; a change gives a
// new store at the next connection.
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace zeb::velkor {

using TX509StorePtr = std::shared_ptr<X509_STORE>;

// The shared store of the system roots with the file and the folder added ("" = none);
// nullptr when the file or the folder cannot be read.
TX509StorePtr TrustStore(const std::string& caFile, const std::string& caPath);
// What identifies that store: the settings and the state of the files it reads.
std::string TrustStamp(const std::string& caFile, const std::string& caPath);
// How many stores this process has parsed so far.
long long TrustStoresParsed();

}  // namespace zeb::velkor
