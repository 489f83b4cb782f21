// The event print-outs exported through the print component: the correction letter at
// growing text lengths (one page, then flowing over more), the cancellation form, and the
// NF-e summaries at growing row counts; PDF and, for the letter, HTML. per_page should stay
// flat as the documents grow.
#include <benchmark/benchmark.h>

#include <string>

#include "printing/zebNFeDanfe.h"
#include "support/NFeFixtures.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/zebTestSupport.h"

namespace {

using namespace zeb;
using namespace zeb::test;

// Default namespace of both procEventoNFe and resNFe; the elements nested in them carry no xmlns
// and inherit it.
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

// The value is inserted unescaped, so callers must pass text without & or <.
std::string Tag(const std::string& n, const std::string& v) { return "<" + n + ">" + v + "</" + n + ">"; }

// A filed event of the key: the request with its detail, then the registration reply.
std::string Evento(const std::string& tpEvento, const std::string& detalhe) {
    // One key serves the request's Id, its chNFe and the reply's chNFe, so the two halves refer to
    // the same note. The Id ends in the sequence number on two digits: nSeqEvento 1 gives "01".
    const std::string chave = NFeKey(1);
    return "<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID" +
           tpEvento + chave + "01\">" + Tag("cOrgao", "35") + Tag("tpAmb", "2") + Tag("CNPJ", "11222333000181") +
           Tag("chNFe", chave) + Tag("dhEvento", "2024-05-10T10:00:00-03:00") + Tag("tpEvento", tpEvento) +
           Tag("nSeqEvento", "1") + Tag("verEvento", "1.00") + "<detEvento versao=\"1.00\">" + detalhe +
           "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento>" + Tag("tpAmb", "2") +
           Tag("cOrgao", "35") + Tag("cStat", "135") + Tag("xMotivo", "Evento registrado e vinculado a NF-e") +
           Tag("chNFe", chave) + Tag("tpEvento", tpEvento) + Tag("nSeqEvento", "1") +
           Tag("dhRegEvento", "2024-05-10T10:00:05-03:00") + Tag("nProt", "135240000000002") +
           "</infEvento></retEvento></procEventoNFe>";
}

std::string Resumos(int n) {
    std::string xml = "<retDistDFeInt>";
    // Every row gets its own key, starting after the NFeKey(1) that Evento uses: n = 3 takes the
    // keys of 2, 3 and 4.
    for (int i = 0; i < n; ++i)
        xml += "<resNFe xmlns=\"" + kNs + "\" versao=\"1.01\">" + Tag("chNFe", NFeKey(i + 2)) +
               Tag("CNPJ", "11222333000181") + Tag("xNome", "Fornecedor " + std::to_string(i) + " Ltda") +
               Tag("IE", "110042490114") + Tag("dhEmi", "2024-05-10T10:00:00-03:00") + Tag("tpNF", "1") +
               Tag("vNF", "1234.50") + Tag("digVal", "bm90IGEgcmVhbCBkaWdlc3QgdmFsdWU=") +
               Tag("dhRecbto", "2024-05-10T10:00:05-03:00") + Tag("nProt", "135240000001000") +
               Tag("cSitNFe", "1") + "</resNFe>";
    return xml + "</retDistDFeInt>";
}

std::string Modelo(const std::string& relativo) { return std::string(ZEB_SOURCE_DIR) + "/templates/" + relativo; }

// Shared body of the benchmarks below. The component is set up once and each export writes the
// same target, so the file left after the loop stands for every iteration. Format 2 gives an HTML
// file name, other values a PDF one.
void Exporta(benchmark::State& state, const std::string& xml, const std::string& modelo, int formato) {
    TTempDir dir("zebbench");
    const std::string alvo = dir / (formato == 2 ? "evento.html" : "evento.pdf");
    TzebNFeDanfe danfe;
    danfe.SetVersao(vm60);
    danfe.SetXML(xml);
    // The parameters are name=value lines parted by CR LF. The model path is passed under two
    // names, and the delimiter | must match the one BM_ExportCCe puts between the lines of its
    // text.
    danfe.SetParams("ModeloRetrato=" + modelo + "\r\nArquivoRtm=" + modelo + "\r\nLineDelimiter=|\r\nSalvarComo=" +
                    alvo + "\r\nFormatoExportacao=" + std::to_string(formato));
    danfe.Exportar();  // warm-up: fonts and caches
    for (auto _ : state) danfe.Exportar();
    // Pages are counted by reading the PDF back, so an HTML run reports neither counter.
    if (formato != 2) {
        const int pages = PdfInfo(alvo).Pages;
        state.counters["pages"] = pages;
        // The rate is pages per second and kInvert turns it into seconds per page: 10 exports of 4
        // pages in 2 s give 40 / 2 = 20, shown as 0.05.
        state.counters["per_page"] = benchmark::Counter(static_cast<double>(state.iterations()) * pages,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// Arguments: lines of correction text, format (1 PDF, 2 HTML).
void BM_ExportCCe(benchmark::State& state) {
    std::string texto;
    // The separator goes before every line but the first, so three lines give "Linha corrigida
    // 0|Linha corrigida 1|Linha corrigida 2", with none at either end.
    for (int i = 0; i < state.range(0); ++i) texto += (i ? "|" : "") + std::string("Linha corrigida ") + std::to_string(i);
    const std::string xml = Evento("110110", Tag("descEvento", "Carta de Correcao") + Tag("xCorrecao", texto));
    Exporta(state, xml, Modelo("cce/Impressao/ModeloCCe.rtm"), static_cast<int>(state.range(1)));
}
// The HTML run uses the same 60 lines as the longer PDF run, so their times can be set side by
// side.
BENCHMARK(BM_ExportCCe)->Args({1, 1})->Args({60, 1})->Args({60, 2})->Unit(benchmark::kMillisecond);

void BM_ExportCancelamento(benchmark::State& state) {
    // The detail names protocol ...001, distinct from the ...002 that Evento writes in the
    // registration reply.
    const std::string xml = Evento("110111", Tag("descEvento", "Cancelamento") + Tag("nProt", "135240000000001") +
                                                 Tag("xJust", "Cancelamento por erro de digitacao"));
    Exporta(state, xml, Modelo("vm60/Danfe/RetratoCanc.rtm"), 1);
}
BENCHMARK(BM_ExportCancelamento)->Unit(benchmark::kMillisecond);

// Argument: summaries in the text.
void BM_ExportResumo(benchmark::State& state) {
    // The text is built before Exporta is entered, so its growth with the row count stays out of
    // the timing.
    Exporta(state, Resumos(static_cast<int>(state.range(0))), Modelo("vm60/Danfe/resumo.rtm"), 1);
}
BENCHMARK(BM_ExportResumo)->Arg(3)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
