// The CL-e: building the request for batches of 10, 1,000 and 10,000 keys (the duplicate
// check keeps the cost per key close to flat), and one send against the tax-authority
// simulator with validation on, beside the server's bare SOAP post of the same envelope in
// the same program (the CL-e has no XML signature: its per-document key operation is the
// client-certificate handshake). Then the print-out: a CL-e of 1 and of 1,000 keys exported to
// PDF by the built-in report engine, as pages per second (the cost per page stays flat as
// the key list grows).
#include <benchmark/benchmark.h>

#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLe.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/zebCleFixture.h"
#include "tests/support/zebSefazSimulator.h"
#include "tests/support/zebTestSupport.h"

namespace {

class TCleBench : public zeb::TzebCle {
public:
    using zeb::TzebCle::GetGov;
    using zeb::TzebCle::GetPedido_EnviarNota;
    using zeb::TzebCle::GetWSAddress;
};

std::string Chaves(int n) {
    std::string lista;
    for (int i = 0; i < n; ++i) {
        std::string serie = std::to_string(i);
        lista += (i ? "," : "") + std::string("35") + std::string(42 - serie.size(), '0') + serie;
    }
    return lista;
}

using zeb::test::PreencherCle;

void BM_MontarXmlCLe(benchmark::State& state) {
    zeb::TzebCle cle;
    PreencherCle(cle);
    const std::string lista = Chaves(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(cle.MontarXmlCLe(lista));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MontarXmlCLe)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The simulator, the user's store with the signer, and a component set up to send.
struct TEnvio {
    zeb::test::TTempDir Base{"clebench"};
    zeb::test::TCleUserStore Store;
    zeb::test::TSefazSimulator Sim;
    TCleBench Cle;
    TEnvio() {
        zeb::SetApplicationDir(Base.Path());
        PreencherCle(Cle);
        Cle.SetArquivoServidoresHom(Sim.CleServersFile());
        Cle.SetDiretorioLog(Base / "Log/");
        Cle.SetValidarEsquemaAntesEnvio(true);
        Cle.GetGov().Configure("CAFile", Sim.CAFile());
        Cle.NomeCertificado().SetText(zeb::test::kCleSigner);
    }
};

TEnvio& Envio() {
    static TEnvio envio;
    return envio;
}

void BM_EnviarCLe(benchmark::State& state) {
    TEnvio& e = Envio();
    const std::string xml = e.Cle.MontarXmlCLe(Chaves(10));
    for (auto _ : state) benchmark::DoNotOptimize(e.Cle.EnviarCLe(xml));
}
BENCHMARK(BM_EnviarCLe)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BarePostSOAP(benchmark::State& state) {
    TEnvio& e = Envio();
    const std::string envelope = zeb::Format(e.Cle.LoadTemplate("envelope_soap.xml"),
                                             {e.Cle.GetPedido_EnviarNota(e.Cle.MontarXmlCLe(Chaves(10)))});
    const std::string url = e.Cle.GetWSAddress("CleCadastro");
    const std::string ns = "http://www.portalfiscal.inf.br/nfe/wsdl/CleCadastro";
    zeb::TzebVelkor& gov = e.Cle.GetGov();
    for (auto _ : state)
        benchmark::DoNotOptimize(gov.PostSOAP(url, envelope, ns + "/cleCadastroLote", "cleCadastroLoteResponse", ns));
}
BENCHMARK(BM_BarePostSOAP)->Unit(benchmark::kMillisecond)->Iterations(20);

// An authorising answer for the print-out.
const char kRetCadCLe[] =
    "<retCadCLe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb><cStat>129</cStat>"
    "<xMotivo>CL-e cadastrada com sucesso</xMotivo><chvCLe>35261200000000000000000000000000000000000001</chvCLe>"
    "</retCadCLe>";

void BM_ExportarCLe(benchmark::State& state) {
    zeb::test::TTempDir base("clebenchpdf");
    zeb::TzebCle cle;
    PreencherCle(cle);
    const std::string env = cle.MontarXmlCLe(Chaves(static_cast<int>(state.range(0))));
    const std::string pdf = base / "cle.pdf";
    for (auto _ : state) cle.ExportarCLe(env, kRetCadCLe, pdf);
    const int pages = zeb::test::PdfInfo(pdf).Pages;
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportarCLe)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
