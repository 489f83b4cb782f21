// The converters at growing item counts (TX2 records, NF-e XML, field=value text, blocks); the time
// per item should stay flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "binding/NFeVelkor_TLB.h"
#include "datasets/conversores/zebNFeConvDic.h"
#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "datasets/conversores/zebNFeConvTXTDataSet.h"
#include "datasets/conversores/zebNFeConvXmlToDataset.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeLayout400Notes.h"
#include "support/zebTestSupport.h"

namespace {

// A layout 4.00 note of that many items, written from the dictionary's TX2 positions.
std::string TextoTX2(int aItens) {
    std::string texto =
        "A|4.00||\r\n"
        "B|35|10203040|VENDA & CIA||55|1|1|2024-05-10T10:00:00-03:00||1|3550308|1|1||2|1|0|zeb 1.0|1|1|1|\r\n"
        "C02|12345678000195|\r\nC|EMPRESA <TESTE>||111222333444||||3|\r\n"
        "C05|RUA UM|100||CENTRO|3550308|SAO PAULO|SP|01001000|\r\n"
        "E02|11222333000181|\r\nE|CLIENTE & FILHOS SA|||9|\r\n"
        "E05|AV BRASIL|2000||JARDIM|3550308|SAO PAULO|SP|01402000|\r\n";
    for (int i = 1; i <= aItens; ++i)
        texto += "H|" + zeb::IntToStr(i) + "|Item & detalhes|\r\nI|P" + zeb::IntToStr(i) +
                 "|SEM GTIN|PRODUTO " + zeb::IntToStr(i) +
                 "|84713012|||5102|UN|2.0000|10.00|20.00|SEM GTIN|UN|2.0000|10.00||||||1|\r\n"
                 "N02|0|00|3|20.00|18.00|3.60|\r\nQ04|07|\r\nS04|07|\r\n";
    return texto +
           "W02|0.00|0.00|0.00|0.00|20.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|20.00|0.00|||||0.00|0.00|0.00|||||||0.00|\r\n"
           "X|9|\r\nX26|1|CAIXA|\r\nX33|L1|\r\nYA|0|01||20.00|\r\n";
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
    zeb::TzebNFeRecToDs leitor;
    leitor.SetVersaoEsquema(zeb::pl_009k);
    leitor.SetXMLDicionario(zeb::test::Dicionario400());
    const int itens = static_cast<int>(state.range(0));
    leitor.SetTXT(TextoTX2(itens));
    for (auto _ : state) benchmark::DoNotOptimize(leitor.ConverterXML());
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_ConverterXML)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

// The same into a document whose dictionary is loaded once: the cost of the records alone.
void BM_ConverterDocumentoCarregado(benchmark::State& state) {
    zeb::TzebNFeDataSets ds;
    ds.SetVersaoEsquema(zeb::pl_009k);
    ds.SetXMLDicionario(zeb::test::Dicionario400());
    zeb::TzebNFeRecToDs leitor;
    const int itens = static_cast<int>(state.range(0));
    leitor.SetTXT(TextoTX2(itens));
    for (auto _ : state) {
        ds.LoteNFe().Clear();
        leitor.Converter(ds);
    }
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_ConverterDocumentoCarregado)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

// A layout 2.00 note of that many items, in the positions both readers know.
std::string TextoTX2Layout200(int aItens) {
    std::string texto =
        "A|2.00||\r\nB|35|1234|VENDA & CIA|0|55|1|1|2010-05-10||1|3550308|1|1||2|1|0|zeb 1|\r\n"
        "C|EMPRESA <TESTE>||111222333444|||\r\nC02|12345678000195|\r\n"
        "C05|RUA UM|100||CENTRO|3550308|SAO PAULO|SP|01001000|||\r\n"
        "E|CLIENTE & FILHOS SA|||\r\nE02|11222333000181|\r\n"
        "E05|AV BRASIL|2000||JARDIM|3550308|SAO PAULO|SP|01402000|||\r\n";
    for (int i = 1; i <= aItens; ++i)
        texto += "H|" + zeb::IntToStr(i) + "|Item & detalhes|\r\nI|P" + zeb::IntToStr(i) + "||PRODUTO " +
                 zeb::IntToStr(i) + "|84713012|||5102|UN|1.0000|10.00|10.00||UN|1.0000|10.00||||\r\n"
                 "N|\r\nN02|0|00|3|10.00|18.00|1.80|\r\nQ|\r\nQ04|07|\r\nS|\r\nS04|07|\r\n";
    return texto + "W|\r\nW02|0.00|0.00|0.00|0.00|10.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|10.00|\r\n"
                   "X|9|\r\nX26|1|CAIXA|\r\nX33|L1|\r\n";
}

// Both TX2 readers on the same text, in the same run: the time per item of each and the
// fixed reader's time as a ratio to the dictionary reader's.
void BM_LeitoresTX2Layout200(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    const std::string texto = TextoTX2Layout200(itens);
    const std::string dicionario = zeb::test::SourceDir() + "templates/NFeDataSets_v2.00.xml";
    zeb::TzebNFeRecToDs porDicionario;
    porDicionario.SetVersaoEsquema(zeb::pl_006s);
    porDicionario.SetXMLDicionario(dicionario);
    porDicionario.SetTXT(texto);
    zeb::TzebNFeConvRecDataSet fixo;
    fixo.SetVersaoEsquema(zeb::pl_006s);
    fixo.SetXMLDicionario(dicionario);
    double segDicionario = 0, segFixo = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(porDicionario.ConverterXML());
        const auto t1 = std::chrono::steady_clock::now();
        fixo.SetTXT(texto);
        benchmark::DoNotOptimize(fixo.ConverterXML());
        const auto t2 = std::chrono::steady_clock::now();
        segDicionario += std::chrono::duration<double>(t1 - t0).count();
        segFixo += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations()) * itens;
    state.counters["dicionario_ms_item"] = segDicionario * 1000 / n;
    state.counters["fixo_ms_item"] = segFixo * 1000 / n;
    state.counters["fixo_por_dicionario"] = segFixo / segDicionario;
}
BENCHMARK(BM_LeitoresTX2Layout200)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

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

// A block file of a layout 4.00 note with that many items (the first item of the shipped
// example repeated), written through the shipped dictionaries.
void BM_ConverterBlocos(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    const std::string exemplo = zeb::test::ReadFile(zeb::test::SourceDir() + "tests/e2e/data/nota400-blocos.txt");
    const size_t detalhe = exemplo.find("D|\r\n"), segundo = exemplo.find("D|\r\n", detalhe + 1);
    const size_t rodape = exemplo.find("R|\r\n");
    std::string texto = exemplo.substr(0, detalhe);
    for (int i = 1; i <= itens; ++i)
        texto += zeb::StringReplace(exemplo.substr(detalhe, segundo - detalhe), "D|\r\n1|", "D|\r\n" + zeb::IntToStr(i) + "|", 0);
    texto += exemplo.substr(rodape);
    zeb::test::TTempDir dir;
    zeb::test::WriteFile(dir / "blocos.txt", texto);
    zeb::TzebNFeConvDic conversor;
    conversor.SetDiretorioTemplates(zeb::test::SourceDir() + "templates");
    conversor.SetArquivo(dir / "blocos.txt");
    for (auto _ : state) benchmark::DoNotOptimize(conversor.Converter(false, "4.00"));
    state.SetItemsProcessed(state.iterations() * itens);
}
BENCHMARK(BM_ConverterBlocos)->Arg(1)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
