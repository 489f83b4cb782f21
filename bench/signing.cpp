// Signing notes: this system's signer, against the xmlsec1 command run once per document
// and against the bare RSA-2048 operation, for one note and for batches of notes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/zebNFe.h"
#include "platform/velkor/VelkorCertificates.h"
#include "platform/velkor/VelkorSigner.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestSupport.h"

namespace {

using namespace zeb::velkor;
using zeb::test::TestPki;

std::string Note(int n) {
    std::string key = "3524011234567800019555001" + std::string(9 - std::to_string(n).size(), '0') +
                      std::to_string(n) + "1000000010";
    std::string items;
    for (int i = 1; i <= 10; ++i)
        items += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(i) +
                 "</cProd><xProd>Açúcar refinado &amp; café</xProd><qCom>1.0000</qCom><vProd>10.00</vProd>"
                 "</prod></det>";
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" + key +
           "\"><ide><cUF>35</cUF><natOp>VENDA</natOp><nNF>" + std::to_string(n) + "</nNF></ide>" + items +
           "<total><ICMSTot><vNF>100.00</vNF></ICMSTot></total></infNFe></NFe>";
}

std::string IdOf(const std::string& note) {
    size_t at = note.find("Id=\"") + 4;
    return note.substr(at, note.find('"', at) - at);
}

const TCertificateHandle& Certificate() {
    static auto cert = [] {
        TCertificateSelection s;
        s.CertificatePath = TestPki().File("signer.p12");
        s.CertificatePassword = TestPki().Password;
        return OpenCertificate(s);
    }();
    return *cert;
}

void BM_Signer(benchmark::State& state) {
    std::vector<std::string> notes;
    for (int i = 0; i < state.range(0); ++i) notes.push_back(Note(i + 1));
    TXmlSigner signer;
    for (auto _ : state) {
        std::string batch;
        for (const auto& note : notes) batch += signer.SignXmlById(note, IdOf(note), "infNFe", Certificate());
        benchmark::DoNotOptimize(batch);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Signer)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The xmlsec1 command on a document holding an empty signature template.
void BM_Xmlsec1Command(benchmark::State& state) {
    zeb::test::TTempDir tmp("bench-sign");
    TXmlSigner signer;
    std::vector<std::string> files;
    for (int i = 0; i < state.range(0); ++i) {
        std::string note = Note(i + 1);
        std::string templ = std::regex_replace(signer.SignXmlById(note, IdOf(note), "infNFe", Certificate()),
                                               std::regex("<(DigestValue|SignatureValue|X509Certificate)>[^<]*<"),
                                               "<$1><");
        files.push_back(tmp / ("note" + std::to_string(i) + ".xml"));
        zeb::test::WriteFile(files.back(), templ);
    }
    for (auto _ : state) {
        for (const auto& file : files) {
            std::string out;
            int rc = zeb::test::RunProcess({"xmlsec1", "--sign", "--pkcs12", TestPki().File("signer.p12"), "--pwd",
                                            TestPki().Password, "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe", "--output",
                                            file + ".signed", file},
                                           &out);
            if (rc != 0) state.SkipWithError(out.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Xmlsec1Command)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// One RSA-2048 signature with SHA-1 of the signer's key over a text the size of a SignedInfo.
void RawSign(std::vector<unsigned char>& sig) {
    static const std::string signedInfo(600, 'x');
    EVP_PKEY* key = Certificate().PrivateKey();
    sig.resize(EVP_PKEY_get_size(key));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t len = sig.size();
    EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key);
    EVP_DigestSign(ctx, sig.data(), &len, reinterpret_cast<const unsigned char*>(signedInfo.data()),
                   signedInfo.size());
    EVP_MD_CTX_free(ctx);
}

// The RSA-2048 signature alone.
void BM_RawRsa2048(benchmark::State& state) {
    std::vector<unsigned char> sig;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            RawSign(sig);
            benchmark::DoNotOptimize(sig);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawRsa2048)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double SecondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// AssinarNota of one note of 1 or 100 items, as a host calls it; vs_rsa is the median of its
// times over the median of raw RSA signatures of the same key, each taken right after one
// call, so that a change of the machine's load touches both alike.
void BM_AssinarNota(benchmark::State& state) {
    zeb::TzebNFe nfe;
    nfe.SetTipoCertificado(zeb::ckFile);
    nfe.SetCaminhoCertificado(TestPki().File("signer.p12"));
    nfe.SetSenhaCertificado(TestPki().Password);
    const std::string note =
        zeb::test::BuildNFe(zeb::test::NFeKey(1), static_cast<int>(state.range(0)), false);
    benchmark::DoNotOptimize(nfe.AssinarNota(note));  // the first call opens what it keeps
    std::vector<unsigned char> sig;
    std::vector<double> signing, raw;
    for (auto _ : state) {
        const double each = SecondsOf([&] { benchmark::DoNotOptimize(nfe.AssinarNota(note)); });
        state.SetIterationTime(each);
        signing.push_back(each);
        raw.push_back(SecondsOf([&] { RawSign(sig); }));
    }
    state.counters["vs_rsa"] = Median(signing) / Median(raw);
}
BENCHMARK(BM_AssinarNota)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
