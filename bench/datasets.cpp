// Filling and saving a note through the datasets component at growing item counts; the
// time per item should stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeDicionarioFixture.h"
#include "support/zebTestSupport.h"

namespace {

// The folder, the component and its dictionary are set up once, outside the timed loop, so an
// iteration covers filling, saving and clearing one note.
void BM_FillAndSave(benchmark::State& state) {
    zeb::test::TTempDir dir;
    zeb::TzebNFeDataSets ds;
    ds.SetVersaoEsquema(zeb::pl_005a);
    ds.SetXMLDicionario(zeb::test::GravarNFeDicionarioPequeno(dir.Path()));
    const int itens = static_cast<int>(state.range(0));
    // Each value goes through a lookup by field name, so that lookup is part of the measured cost.
    auto set = [&](const char* campo, const std::string& valor) { ds.Campo(campo).SetAsString(valor); };
    for (auto _ : state) {
        ds.Incluir();
        set("versao_A02", "2.00");
        set("cUF_B02", "35");
        set("cNF_B03", "1234");
        set("natOp_B04", "Venda de mercadoria & serviços");
        set("mod_B06", "55");
        set("serie_B07", "1");
        set("nNF_B08", "123");
        set("dEmi_B09", "2010-05-10");
        set("CNPJ_C02", "12345678000195");
        set("xNome_E04", "Destinatário <teste> & cia");
        for (int i = 1; i <= itens; ++i) {
            ds.IncluirItem();
            set("nItem_H02", zeb::IntToStr(i));
            set("cProd_I02", "PROD-" + zeb::IntToStr(i));
            set("xProd_I04", "Produto de teste com descrição & detalhes");
            set("CFOP_I08", "5102");
            set("CST_N12", "00");
            set("infAdProd_V01", "Lote " + zeb::IntToStr(i));
        }
        ds.Salvar();
        // Empties the batch after each save; without it notes would pile up and later iterations
        // would start from a larger batch.
        ds.LoteNFe().Clear();
    }
    // Ten iterations of 990 items count as 9,900. The note's own fields are a fixed cost, so it
    // weighs most at one item.
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_FillAndSave)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
