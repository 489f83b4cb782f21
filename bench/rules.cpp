// Saving a layout 3.10 note (pl_008a, the vm50a rejection list) of 1, 100 and 990 items
// through the datasets component with the rejection rules on, beside the same save without
// them in the same run. per_item is the cost of one item with the rules (it should stay
// flat as the note grows); vs_sem_regras is the save with the rules over the save without.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeRuleRoad.h"

namespace {

using namespace zeb;
using namespace zeb::test;

constexpr TVersaoEsquema kVersao = pl_008a;

std::string Valor(int itens, const char* unitario) {
    return (TDecimal::Parse(unitario) * TDecimal(itens)).ToString(2);
}

// The base note with its one item repeated, and the totals of all of them.
TPassos Nota(int itens) {
    TPassos nota = NotaBase(kVersao, false);
    TPassos corpo;
    for (int i = 1; i <= itens; ++i) corpo = corpo + ItemBase(IntToStr(i));
    // The items go before the totals, which the base note sets for one item.
    auto totais = std::find_if(nota.begin(), nota.end(), [](const auto& p) { return p.first == "vBC_W03"; });
    nota.insert(totais, corpo.begin(), corpo.end());
    return nota + TPassos{{"vBC_W03", Valor(itens, "100.00")}, {"vICMS_W04", Valor(itens, "18.00")},
                          {"vProd_W07", Valor(itens, "100.00")}, {"vPIS_W13", Valor(itens, "1.65")},
                          {"vCOFINS_W14", Valor(itens, "7.60")}, {"vNF_W16", Valor(itens, "100.00")}};
}

double SaveSeconds(const TPassos& nota, bool regras) {
    TzebNFeDataSets ds;
    ds.SetVersaoEsquema(kVersao);
    ds.SetXMLDicionario(DicionarioDaVersao(kVersao));
    ds.SetValidaRegrasNegocio(regras);
    ds.SetValidaRegrasNegocioKorvi(regras);
    Preencher(ds, nota);
    const auto start = std::chrono::steady_clock::now();
    ds.Salvar();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_SalvarComRegras(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    const TPassos nota = Nota(itens);
    TFusoDoProcesso fuso("<-03>3");
    SetClock([] { return EmissaoDaNotaBase(kVersao) + 1.0 / 1440; });
    std::vector<double> com, sem;
    for (auto _ : state) {
        state.PauseTiming();
        sem.push_back(SaveSeconds(nota, false));
        state.ResumeTiming();
        const double s = SaveSeconds(nota, true);
        com.push_back(s);
        state.SetIterationTime(s);
    }
    SetClock(nullptr);
    state.counters["per_item"] = Median(com) / itens;
    state.counters["vs_sem_regras"] = Median(com) / Median(sem);
}
BENCHMARK(BM_SalvarComRegras)->Arg(1)->Arg(100)->Arg(990)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
