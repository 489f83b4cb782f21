// Filling the DANFE print data: one authorised note at growing item counts (the time per
// item should stay flat), and batches of 1, 50 and 200 one-item notes with the cancelled and
// denied stamps on (per_note, the time per note, should stay flat: each note is read from one
// selection of the batch, and the batch's cancellations are read once).
#include <benchmark/benchmark.h>

#include <string>

#include "printing/zebNFeDanfe.h"
#include "support/NFeFixtures.h"

namespace {

void Preencher(benchmark::State& state, const std::string& xml, bool tarjas = false) {
    zeb::TzebNFeDanfeDados60 dados;
    dados.SetImprimirTarjaCancelada(tarjas);
    dados.SetImprimirTarjaDenegada(tarjas);
    for (auto _ : state) {
        dados.SetXml(xml);
        dados.PopulaDataSet();
        benchmark::DoNotOptimize(dados.DataSource()->DataSet()->RecordCount());
    }
}

void BM_PopulaDataSet(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    Preencher(state, zeb::test::BuildNFeProc(zeb::test::NFeKey(1), itens));
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_PopulaDataSet)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

void BM_PopulaDataSetLote(benchmark::State& state) {
    const int notas = static_cast<int>(state.range(0));
    std::string lote = "<lote>";
    for (int n = 1; n <= notas; ++n) {
        const std::string proc = zeb::test::BuildNFeProc(zeb::test::NFeKey(n));
        lote += proc.substr(proc.find("<nfeProc"));  // without its declaration
    }
    Preencher(state, lote + "</lote>", true);
    state.SetItemsProcessed(state.iterations() * notas);
    state.counters["per_note"] = benchmark::Counter(static_cast<double>(state.iterations()) * notas,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PopulaDataSetLote)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
