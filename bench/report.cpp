// Report rendering: the test layout exported to PDF through the server at growing page
// counts. per_page should stay flat; render_peak_mb, what rendering adds to the resident
// memory once the data is read, should not grow with the pages (each is planned, painted
// and dropped in turn); data_peak_mb is what reading the data packet takes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "binding/NFeVelkor_TLB.h"
#include "platform/velkor/VelkorReportPdf.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/report/zebTestReport.h"
#include "tests/support/zebTestSupport.h"

namespace {

using namespace zeb;
using namespace zeb::test;

// A value in kB of /proc/self/status ("VmRSS", "VmHWM"), in MB.
double StatusMb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

// Starts a new peak of the resident memory (Linux: "5" to clear_refs).
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_ExportReportPdf(benchmark::State& state) {
    RegisterTestReportLayouts();
    TTempDir dir("zebbench");
    const std::string pdf = dir / "relatorio.pdf";
    TzebVelkor gov;
    auto print = gov.PrintSettings();
    print->SetRTMFile(WriteTestModel(dir / "teste.rtm"));
    print->SetDataSources(TestReportPacket(TestNotesForPages(static_cast<int>(state.range(0)))));
    WriteTestPng(dir / "logo.png", 300, 200);
    print->SetLogo(dir / "logo.png");
    print->SetSaveAs(pdf);
    for (auto _ : state) gov.ExportReport();

    // Memory: the data is read once (it grows with the rows), then rendering must add the
    // same whatever the page count, since each page is planned, painted and dropped.
    ResetPeakResident();
    double before = StatusMb("VmRSS");
    velkor::TPrintSettingsData settings;
    settings.RTMFile = print->RTMFile();
    settings.DataSources = print->DataSources();
    settings.Logo = print->Logo();
    velkor::TReportRun run(settings, {});
    state.counters["data_peak_mb"] = StatusMb("VmHWM") - before;
    ResetPeakResident();
    before = StatusMb("VmRSS");
    velkor::WriteReportFile(pdf, 0644, [&](const velkor::TByteWriter& write) { velkor::WriteReportPdf(run, write); });
    state.counters["render_peak_mb"] = StatusMb("VmHWM") - before;
    const int pages = PdfInfo(pdf).Pages;
    state.counters["pages"] = pages;
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(state.iterations()) * pages,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportReportPdf)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
