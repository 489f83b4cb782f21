// Filling and saving a note of layout 4.00 through the typed model, beside the same note
// written field by field through the datasets component, at growing item counts: the time
// per item should stay flat on both roads; their ratio is the typed road's cost.
#include <benchmark/benchmark.h>

#include "datasets/zebNFeDataSets.h"
#include "support/NFeTipadoNotas.h"
#include "typed/zebNFeDataSetsTipado.h"

namespace {

using namespace zeb::test;

void BM_Tipado(benchmark::State& state) {
    zeb::TzebNFeDataSetsTipado comp;
    comp.SetFVersaoEsquema(zeb::pl_009k);
    comp.SetFXmlDicionario(Dicionario400());
    const int itens = static_cast<int>(state.range(0));
    for (auto _ : state) {
        zeb::NotaFiscal& nota = comp.NotasFiscais().Add();
        zeb::TNFe& nfe = nota.NFe();
        tipadas::Cabecalho(nfe);
        nfe.infNFe().SetFVersao(4);
        tipadas::Itens(nfe, itens);
        tipadas::Totais(nfe.Total().ICMSTot(), "20", "20");
        nfe.Transp().SetFmodFrete(zeb::mfSemFrete);
        tipadas::Pagamento(nfe.pag(), zeb::fpDinheiro, "20");
        benchmark::DoNotOptimize(nota.GerarXML());
        comp.NotasFiscais().Delete(0);
    }
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_Tipado)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

void BM_CampoACampo(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    const TPassos nota = tipadas::kPadroesDaNota + TPassos{{"versao_A02", "4.00"}} + tipadas::CabecalhoPassos() +
                         tipadas::ItensPassos(itens) + notas::Totais("20.00") +
                         TPassos{{"modFrete_X02", "9"}, {"+", "YA"}, {"tPag_YA02", "01"}, {"vPag_YA03", "20.00"}};
    for (auto _ : state) {
        zeb::TzebNFeDataSets ds;
        ds.SetVersaoEsquema(zeb::pl_009k);
        ds.SetXMLDicionario(Dicionario400());
        Preencher(ds, nota);
        ds.Salvar();
        benchmark::DoNotOptimize(ds.LoteNFe().Text());
    }
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_CampoACampo)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
