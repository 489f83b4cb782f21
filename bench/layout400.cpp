// Building and rendering notes of layout 4.00 (pl_009k) through the datasets component at
// growing item counts, where the time per item (counter per_item) should stay flat, and a
// batch of notes.
#include <benchmark/benchmark.h>

#include <string>

#include "datasets/zebNFeDataSets.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeLayout400Notes.h"

namespace {

using namespace zeb::test;

const TPassos kImpostos = {{"orig_N11", "0"},    {"CST_N12", "00"},     {"modBC_N13", "3"},
                           {"vBC_N15", "20.00"}, {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"},
                           {"CST_Q06", "07"},    {"CST_S06", "07"}};

TPassos Nota(int aItens, int aNumero = 1) {
    TPassos nota = notas::Emitente("55", zeb::IntToStr(aNumero)) + notas::Totais("20.00") +
                   TPassos{{"tPag_YA02", "01"}, {"vPag_YA03", "20.00"}};
    for (int i = 1; i <= aItens; ++i) nota = nota + notas::Item(zeb::IntToStr(i), kImpostos);
    return nota;
}

void Componente(zeb::TzebNFeDataSets& ds) {
    ds.SetVersaoEsquema(zeb::pl_009k);
    ds.SetXMLDicionario(Dicionario400());
}

void BM_BuildAndRender(benchmark::State& state) {
    zeb::TzebNFeDataSets ds;
    Componente(ds);
    const int itens = static_cast<int>(state.range(0));
    const TPassos nota = Nota(itens);
    for (auto _ : state) {
        Preencher(ds, nota);
        ds.Salvar();
        ds.LoteNFe().Clear();
    }
    state.SetItemsProcessed(state.iterations() * itens);
    // The cost of one item (CPU seconds), which should not grow with the note.
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(itens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildAndRender)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

// Rendering alone: the infNFe of a saved note, written again.
void BM_Render(benchmark::State& state) {
    zeb::TzebNFeDataSets ds;
    Componente(ds);
    const int itens = static_cast<int>(state.range(0));
    Preencher(ds, Nota(itens));
    ds.Salvar();
    size_t bytes = 0;
    for (auto _ : state) bytes += ds.ActiveDSVersao()->ConverterAuto().size();
    state.SetItemsProcessed(state.iterations() * itens);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Render)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

// A batch of 50 notes of 10 items each saved by one component.
void BM_Batch50(benchmark::State& state) {
    zeb::TzebNFeDataSets ds;
    Componente(ds);
    std::vector<TPassos> lote;
    for (int n = 1; n <= 50; ++n) lote.push_back(Nota(10, n));
    for (auto _ : state) {
        for (const TPassos& nota : lote) {
            Preencher(ds, nota);
            ds.Salvar();
        }
        benchmark::DoNotOptimize(ds.LoteNFe().Count());
        ds.LoteNFe().Clear();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Batch50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
