// Reading TX2 records into notes at growing item counts; the time per item should stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeDicionarioFixture.h"
#include "support/zebTestSupport.h"

namespace {

std::string TextoTX2(int aItens) {
    std::string texto =
        "A|2.00|\r\nB|35|1234|VENDA & CIA|55|1|123|2010-05-10|\r\nC02|12345678000195|\r\n"
        "C|EMPRESA <TESTE>|\r\nE|CLIENTE|\r\n";
    for (int i = 1; i <= aItens; ++i)
        texto += "H|" + zeb::IntToStr(i) + "|\r\nI|PROD-" + zeb::IntToStr(i) +
                 "|Produto de teste & detalhes|5102|\r\nN|00|\r\n";
    return texto + "X26|1|\r\nX33|L1|\r\n";
}

void BM_ConverterXML(benchmark::State& state) {
    zeb::test::TTempDir dir;
    zeb::TzebNFeRecToDs leitor;
    leitor.SetVersaoEsquema(zeb::pl_005a);
    leitor.SetXMLDicionario(zeb::test::GravarNFeDicionarioTX2(dir.Path() + "dic"));
    const int itens = static_cast<int>(state.range(0));
    leitor.SetTXT(TextoTX2(itens));
    for (auto _ : state) benchmark::DoNotOptimize(leitor.ConverterXML());
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_ConverterXML)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
