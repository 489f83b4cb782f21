// The send road through the main component against the tax-authority simulator started as a
// separate process on loopback (the example program), so that this process's CPU time is the
// library's own: signing alone, batches signed and sent, and the sequential road of single
// notes (sign, service status, send, receipt) as an ERP runs it. The simulator's own checks
// (schema, each signature by xmlsec1) are part of its turn-around, as a real authority's are.
//
// Counters of the road, each computed in this run:
//   notes_per_s             notes through the whole road per second of real time;
//   cpu_per_note_vs_sign    this process's CPU time per note (getrusage) over the time of
//                           AssinarNota of the same note, measured just before;
//   tls_connects_per_note   connections opened per note after the first note to the host;
//   cpu_ms_per_note         that CPU time in milliseconds, and kernel_share the part of it
//                           spent in the kernel (chiefly writing and flushing the files each
//                           note leaves: logs, index files, the recipient's file).
// The road runs 20 and 200 notes: the cost per note does not grow with the notes sent. The
// recipient files of a receipt are built again for lots of 1 and 50 notes (per_note: CPU
// time per note).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/velkor/VelkorCurl.h"
#include "tests/e2e/NFeHost.h"

namespace {

using namespace zeb::test;

// The example simulator as a child process, serving until this process ends.
class TSimulatorProcess {
public:
    TSimulatorProcess() {
        const std::string program = std::string(ZEB_BINARY_DIR) + "/examples/simulador-sefaz";
        fPid = fork();
        if (fPid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // it ends with this process, however that ends
            execl(program.c_str(), program.c_str(), "--servidores", ServersFile().c_str(), "--ca",
                  CAFile().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 600 && !zeb::FileExists(ServersFile()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!zeb::FileExists(ServersFile())) throw std::runtime_error("the simulator did not start: " + program);
    }
    ~TSimulatorProcess() {
        kill(fPid, SIGTERM);
        waitpid(fPid, nullptr, 0);
    }
    std::string ServersFile() const { return fDir / "servidores.ini"; }
    std::string CAFile() const { return fDir / "ca.pem"; }

private:
    TTempDir fDir{"bench-sim"};
    pid_t fPid = -1;
};

// A host program's component set up as TNFeHost's, against the simulator process.
struct THost : TBaseDirectory {
    THost() {
        NFe.SetUF("SP");
        NFe.SetCNPJ("11222333000181");
        NFe.SetAmbiente(zeb::akHomologacao);
        NFe.SetTipoCertificado(zeb::ckFile);
        NFe.SetCaminhoCertificado(TestPki().File("signer.p12"));
        NFe.SetSenhaCertificado(TestPki().Password);
        NFe.SetArquivoServidoresHom(Sim.ServersFile());
        NFe.SetDiretorioLog(Dir / "Log/");
        NFe.SetDiretorioXmlDestinatario(Dir / "XmlDestinatario/");
        NFe.SetDiretorioEsquemas(MakeSchemaFolder(Dir.Path(), "vm60"));
        NFe.SetValidarEsquemaAntesEnvio(true);
        NFe.GetGov().Configure("CAFile", Sim.CAFile());
    }
    TSimulatorProcess Sim;
    zeb::TzebNFe NFe;
};

THost& Host() {
    static THost host;
    return host;
}

struct TCpu {
    double User = 0, Kernel = 0;
    double Total() const { return User + Kernel; }
};

TCpu CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times AssinarNota of the note 21 times, adding each time to aTimes.
void TimeSigning(zeb::TzebNFe& nfe, const std::string& note, std::vector<double>& aTimes) {
    for (int i = 0; i < 21; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(nfe.AssinarNota(note));
        aTimes.push_back(Seconds(start));
    }
}

double Median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// One note through the whole road; false when it is not authorised.
bool Road(zeb::TzebNFe& nfe, const std::string& note, long long lote) {
    nfe.StatusDoServico();
    const std::string envio = nfe.EnviarNF(std::to_string(lote), nfe.AssinarNota(note), false);
    const std::string recibo = nfe.ConsultarRecibo(zeb::ObterNumRecibo(envio));
    return zeb::GetValueTagFilho("infProt", "cStat", recibo) == "100";
}

void BM_Sign(benchmark::State& state) {
    THost& host = Host();
    const std::string batch = BuildNFeBatch(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(host.NFe.AssinarNota(batch));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sign)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SignAndSend(benchmark::State& state) {
    THost& host = Host();
    const std::string batch = BuildNFeBatch(static_cast<int>(state.range(0)));
    static long long lote = 1000;
    for (auto _ : state) {
        const std::string answer =
            host.NFe.EnviarNF(std::to_string(++lote), host.NFe.AssinarNota(batch), false);
        if (zeb::GetValueTag("cStat", answer) != "103") state.SkipWithError("batch not received");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignAndSend)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// range(0) notes of one item, each with a number of its own, one after the other.
void BM_Road(benchmark::State& state) {
    THost& host = Host();
    const int count = static_cast<int>(state.range(0));
    static int number = 5000;
    static long long lote = 5000;
    std::vector<std::string> notes;
    for (int i = 0; i < count; ++i) notes.push_back(BuildNFeBatch(1, ++number));
    if (!Road(host.NFe, BuildNFeBatch(1, ++number), ++lote)) state.SkipWithError("note not authorised");
    // Signing is timed just before and just after the road, so that a change of the
    // machine's pace during the run weighs on both sides of the ratio.
    std::vector<double> signing;
    TimeSigning(host.NFe, notes.front(), signing);

    const long long connects = zeb::velkor::ConnectionsOpened();
    const TCpu cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const std::string& note : notes)
            if (!Road(host.NFe, note, ++lote)) state.SkipWithError("note not authorised");
    const double real = Seconds(start);
    const double done = static_cast<double>(state.iterations()) * count;

    const TCpu end = CpuSeconds();
    const double used = end.Total() - cpu.Total();
    TimeSigning(host.NFe, notes.front(), signing);
    const double sign = Median(signing);
    state.counters["notes_per_s"] = done / real;
    state.counters["cpu_per_note_vs_sign"] = used / done / sign;
    state.counters["cpu_ms_per_note"] = used / done * 1000;
    state.counters["kernel_share"] = (end.Kernel - cpu.Kernel) / used;
    state.counters["tls_connects_per_note"] =
        static_cast<double>(zeb::velkor::ConnectionsOpened() - connects) / done;
}
BENCHMARK(BM_Road)->Arg(20)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recipient files of a receipt of range(0) signed notes of one item, built again and
// again from the send and receipt logs that sending and querying left (the index files put
// back, untimed, before each build). Counter per_note: CPU time per note, flat as the lot
// grows.
void BM_RecipientFiles(benchmark::State& state) {
    THost& host = Host();
    const int count = static_cast<int>(state.range(0));
    static int number = 20000;
    static long long lote = 20000;
    const int first = number + 1;
    number += count;
    const std::string envio =
        host.NFe.EnviarNF(std::to_string(++lote), host.NFe.AssinarNota(BuildNFeBatch(count, first)), false);
    const std::string recibo = zeb::ObterNumRecibo(envio);
    const std::string dest = host.Dir / "XmlDestinatario/";
    std::vector<std::pair<std::string, std::string>> indices{{dest + recibo, ReadFile(dest + recibo)}};
    for (int i = 0; i < count; ++i) indices.emplace_back(dest + NFeKey(first + i), ReadFile(dest + NFeKey(first + i)));
    host.NFe.ConsultarRecibo(recibo);
    if (!zeb::FileExists(dest + NFeKey(number) + "-nfe.xml")) state.SkipWithError("notes not authorised");
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& [arquivo, conteudo] : indices) WriteFile(arquivo, conteudo);
        state.ResumeTiming();
        host.NFe.GerarXmlDestinatarioNFsAprovadas(recibo, recibo + "-pro-rec.xml");
    }
    if (zeb::FileExists(dest + recibo)) state.SkipWithError("the files were not built");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_note"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecipientFiles)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
