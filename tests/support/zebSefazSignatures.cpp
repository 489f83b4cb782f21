/*
 * Checks XML signatures by running xmlsec1 once per signature. A caller builds one XPath per
 * signature with SignaturePath, then VerifySignatures writes the document to a temporary file that
 * its parallel runs share and returns the verdicts in path order.
 */
#include "zebSefazSignatures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>

#include "zebTestSupport.h"

namespace zeb::test::sefaz {

namespace {

constexpr size_t kParallel = 8;
const char* const kNfeNs = "http://www.portalfiscal.inf.br/nfe";

bool VerifyOne(const std::string& file, const std::string& path, const std::string& caFile) {
    std::vector<std::string> argv{"xmlsec1", "--verify", "--trusted-pem", caFile, "--enabled-key-data", "x509",
                                  "--enabled-reference-uris", "same-doc"};
    // Without a DTD, xmlsec1 must be told which elements carry an Id attribute, or the signature's
    // "#..." reference would not resolve.
    for (const char* element : {"infNFe", "infInut", "infEvento", "infDPEC"}) {
        argv.push_back("--id-attr:Id");
        argv.push_back(std::string(kNfeNs) + ":" + element);
    }
    argv.insert(argv.end(), {"--node-xpath", path, file});
    return RunProcess(argv) == 0;
}

}  // namespace

// The index is 1-based and counts only parents of that name: ("NFe", 2) selects the second NFe
// under the root. An empty parent ignores it.
std::string SignaturePath(const std::string& parent, int index) {
    const std::string signature = "*[local-name()='Signature' and namespace-uri()='http://www.w3.org/2000/09/xmldsig#']";
    if (parent.empty()) return "/*/" + signature;
    return "/*/*[local-name()='" + parent + "'][" + std::to_string(index) + "]/" + signature;
}

std::vector<bool> VerifySignatures(const std::string& document, const std::vector<std::string>& signaturePaths,
                                   const std::string& caFile, const std::string& workDir) {
    // Keeps file names distinct when calls overlap in one workDir.
    static std::atomic<unsigned> counter{0};
    std::string file = workDir + "verify-" + std::to_string(++counter) + ".xml";
    WriteFile(file, document);
    std::vector<bool> results;
    // Ten paths run as 0-7, then 8-9.
    for (size_t from = 0; from < signaturePaths.size(); from += kParallel) {
        std::vector<std::future<bool>> running;
        size_t to = std::min(signaturePaths.size(), from + kParallel);
        for (size_t i = from; i < to; ++i)
            running.push_back(std::async(std::launch::async, VerifyOne, file, signaturePaths[i], caFile));
        for (auto& r : running) results.push_back(r.get());
    }
    std::remove(file.c_str());
    return results;
}

}  // namespace zeb::test::sefaz
