// Signing and sending batches of 1, 10 and 50 notes through the main component against the
// tax-authority simulator on loopback, and signing alone for the same batches. The send
// includes the simulator's own checks (schema, each signature by xmlsec1), as a real
// authority's turn-around includes its checks.
#include <benchmark/benchmark.h>

#include "tests/e2e/NFeHost.h"

namespace {

using zeb::test::BuildNFeBatch;
using zeb::test::TNFeHost;

zeb::test::TNFeHost& Host() {
    static TNFeHost host;
    return host;
}

void BM_Sign(benchmark::State& state) {
    TNFeHost& host = Host();
    const std::string batch = BuildNFeBatch(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(host.NFe.AssinarNota(batch));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sign)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SignAndSend(benchmark::State& state) {
    TNFeHost& host = Host();
    const std::string batch = BuildNFeBatch(static_cast<int>(state.range(0)));
    long long lote = 0;
    for (auto _ : state) {
        const std::string answer =
            host.NFe.EnviarNF(std::to_string(++lote), host.NFe.AssinarNota(batch), false);
        if (zeb::GetValueTag("cStat", answer) != "103") state.SkipWithError("batch not received");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignAndSend)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
