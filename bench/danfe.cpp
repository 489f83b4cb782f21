// The DANFE forms exported to PDF through the print component: the portrait and landscape
// forms at growing item counts, the simplified one at growing note counts (pages as items
// processed). per_page holds the filling of the print data too, which grows with the items
// a page holds: for the portrait and landscape forms it should stay flat once the pages are
// full (660 to 990 items); peak_mb, the resident memory's peak during one export, should stay
// near the smallest run's (pages are planned, painted and dropped in turn). The simplified
// form runs at 1, 50 and 200 notes; its per_page includes filling the print data, which
// reads each note from one selection of the batch, and should stay flat too.
#include <benchmark/benchmark.h>

#include <string>

#include "printing/zebNFeDanfe.h"
#include "support/NFeFixtures.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/zebTestSupport.h"
#include "bench/BenchMemory.h"

namespace {

using namespace zeb;
using zeb::bench::ResetPeakResident;
using zeb::bench::StatusMb;
using namespace zeb::test;

void ExportDanfe(benchmark::State& state, const std::string& model, const std::string& xml) {
    TTempDir dir("zebbench");
    const std::string pdf = dir / "danfe.pdf";
    TzebNFeDanfe danfe;
    danfe.SetVersao(vm60);
    danfe.SetXML(xml);
    danfe.SetParams("ModeloRetrato=" + std::string(ZEB_SOURCE_DIR) + "/templates/vm60/Danfe/" + model +
                    "\r\nSalvarComo=" + pdf + "\r\nFormatoExportacao=1");
    danfe.Exportar();  // warm-up: fonts and caches
    ResetPeakResident();
    const double before = StatusMb("VmRSS");
    for (auto _ : state) danfe.Exportar();
    state.counters["peak_mb"] = StatusMb("VmHWM") - before;
    const int pages = PdfInfo(pdf).Pages;
    state.counters["pages"] = pages;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pages);
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(state.iterations()) * pages,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExportDanfeRetrato(benchmark::State& state) {
    ExportDanfe(state, "retrato.rtm", BuildNFeProc(NFeKey(1), static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ExportDanfeRetrato)->Arg(1)->Arg(660)->Arg(990)->Unit(benchmark::kMillisecond);

void BM_ExportDanfePaisagem(benchmark::State& state) {
    ExportDanfe(state, "paisagem.rtm", BuildNFeProc(NFeKey(1), static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ExportDanfePaisagem)->Arg(1)->Arg(990)->Unit(benchmark::kMillisecond);

void BM_ExportDanfeSimplificado(benchmark::State& state) {
    std::string lote = "<lote>";
    for (int n = 1; n <= state.range(0); ++n) {
        const std::string proc = BuildNFeProc(NFeKey(n));
        lote += proc.substr(proc.find("<nfeProc"));  // without its declaration
    }
    ExportDanfe(state, "simplificado.rtm", lote + "</lote>");
}
BENCHMARK(BM_ExportDanfeSimplificado)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
