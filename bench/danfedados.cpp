// Filling the DANFE print data from one authorised note at growing item counts; the time
// per item should stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "printing/zebNFeDanfe.h"
#include "support/NFeFixtures.h"

namespace {

void BM_PopulaDataSet(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    const std::string proc = zeb::test::BuildNFeProc(zeb::test::NFeKey(1), itens);
    zeb::TzebNFeDanfeDados60 dados;
    for (auto _ : state) {
        dados.SetXml(proc);
        dados.PopulaDataSet();
        benchmark::DoNotOptimize(dados.DataSource()->DataSet()->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_PopulaDataSet)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
