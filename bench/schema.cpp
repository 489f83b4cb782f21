// Schema validation of a batch (enviNFe) of 1 and 50 notes against the official schema:
// the server's cached validation, against `xmllint --schema` on the same file in the same
// run. Each xmllint row carries the ratio of its time to the server's ("vs_velkor").
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorSchema.h"
#include "support/NFeFixtures.h"
#include "support/zebTestSupport.h"

namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

std::string Xsd() { return zeb::test::SourceDir() + "schemas/vm60/enviNFe_v4.00.xsd"; }

// Numbers the notes from 1, so each one in the batch gets its key from a different number.
std::string Batch(int notes) {
    std::vector<std::string> v;
    for (int i = 1; i <= notes; ++i) v.push_back(zeb::test::BuildNFe(zeb::test::NFeKey(i), 3));
    return zeb::test::BuildEnviNFe(v);
}

// Mean seconds per validation, keyed by note count: BM_Velkor writes it and BM_Xmllint reads it.
// It lives for the whole process, and a later run with the same count overwrites the earlier
// value.
std::map<int, double>& VelkorSeconds() {
    static std::map<int, double> m;
    return m;
}

void BM_Velkor(benchmark::State& state) {
    int notes = static_cast<int>(state.range(0));
    std::string xml = Batch(notes), errors;
    zeb::velkor::ValidateSchema(xml, kNs, Xsd(), errors);  // schema parsed and cached once
    // A clock of its own is needed because the mean has to reach the other benchmark. For example,
    // 0.5 s over 1000 iterations stores 0.0005.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(zeb::velkor::ValidateSchema(xml, kNs, Xsd(), errors));
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    VelkorSeconds()[notes] = spent.count() / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void BM_Xmllint(benchmark::State& state) {
    int notes = static_cast<int>(state.range(0));
    zeb::test::TTempDir dir("bench-schema");
    std::string file = dir / "lote.xml";
    std::string xml = Batch(notes);
    zeb::test::WriteFile(file, xml);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string out;
        // Each iteration starts a new process that loads the schema again, and that cost is part
        // of the comparison. SkipWithError does not leave the loop by itself, hence the break.
        if (zeb::test::RunProcess({"xmllint", "--noout", "--nonet", "--schema", Xsd(), file}, &out) != 0) {
            state.SkipWithError(("xmllint failed: " + out).c_str());
            break;
        }
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    double mine = VelkorSeconds()[notes];
    // Without an earlier BM_Velkor run for this count, the lookup yields 0 and the counter is left
    // out instead of dividing by zero. With 0.0005 stored, 0.4 s over 100 iterations gives 0.004 /
    // 0.0005 = 8.
    if (mine > 0 && state.iterations() > 0)
        state.counters["vs_velkor"] = spent.count() / static_cast<double>(state.iterations()) / mine;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

// BM_Velkor is registered first, and with the same arguments, so that its means exist when
// BM_Xmllint looks them up. Real time matters because xmllint works in a child process, outside
// this process's CPU time.
BENCHMARK(BM_Velkor)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Xmllint)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
