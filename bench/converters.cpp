// The converters at growing item counts (TX2 records, NF-e XML, field=value text); the time
// per item should stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "binding/NFeVelkor_TLB.h"
#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "datasets/conversores/zebNFeConvTXTDataSet.h"
#include "datasets/conversores/zebNFeConvXmlToDataset.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeDicionarioFixture.h"
#include "support/NFeLayout400Notes.h"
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

// A layout 4.00 note with that many items.
zeb::test::TPassos NotaComItens(int aItens) {
    namespace notas = zeb::test::notas;
    zeb::test::TPassos nota = notas::Cabecalho("1");
    for (int i = 1; i <= aItens; ++i)
        nota = zeb::test::operator+(nota, notas::Item(zeb::IntToStr(i), {{"orig_N11", "0"}, {"CST_N12", "41"},
                                                     {"CST_Q06", "07"}, {"CST_S06", "07"}}));
    return nota;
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

// An issued note of layout 4.00 with that many items, read back into a document and saved.
void BM_ConvertXmlToDataset(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    const zeb::test::TPassos nota = NotaComItens(itens);
    zeb::TzebGovUtils utils;
    zeb::TzebNFeConvXmlToDataset leitor(utils);
    leitor.SetVersaoEsquema(zeb::pl_009k);
    leitor.SetXmlDicionario(zeb::test::Dicionario400());
    leitor.SetXml("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
                  zeb::test::GerarInfNFe(nota, zeb::pl_009k) + "</NFe>");
    for (auto _ : state) benchmark::DoNotOptimize(leitor.ConvertDataset());
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_ConvertXmlToDataset)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

// Field=value text of a layout 4.00 note with that many items replayed into the datasets
// and saved.
void BM_ConverterCampoValor(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    const zeb::test::TPassos nota = NotaComItens(itens);
    zeb::TzebNFeConvTXTDataSet conversor;
    conversor.SetXMLDicionario(zeb::test::Dicionario400());
    conversor.SetTXT(zeb::test::TextoCampoValor(nota));
    for (auto _ : state) benchmark::DoNotOptimize(conversor.Converter());
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_ConverterCampoValor)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
