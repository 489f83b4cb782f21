// Events: signing the infEvento elements of a text (against the xmlsec1 command run once
// per event), and building a lot per event (template, document element, schema check).
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeTemplates.h"
#include "events/zebEventos.h"
#include "events/zebEventosXML.h"
#include "platform/runtime/zebFormat.h"
#include "platform/velkor/VelkorSettings.h"
#include "tests/support/zebTestSchemas.h"
#include "tests/support/zebTestSupport.h"

namespace {

using namespace zeb;
using zeb::test::TestPki;

// The 44-digit key shared by all the events here; its digits 7 to 20 are the CNPJ that InfEvento
// passes.
const std::string kChave = "35240111222333000181550010000000011000000010";

class TEventosBench : public TzebEventos {
public:
    using TzebEventos::TzebEventos;
    // Must agree with the type code in the Ids that InfEvento builds, "ID110110" and the key.
    std::string ObterTpEvento() override { return "110110"; }
};

std::string InfEvento(int n) {
    // Keeps the sequence number within 1 to 20: n = 19 gives 20 and n = 20 starts again at 1. The
    // Id takes it on two digits ("01"), the element as it is ("1").
    std::string seq = std::to_string(n % 20 + 1);
    // Values fill the template by position, so their order must follow its placeholders. The CNPJ
    // is passed with its tags.
    return Format(TzebNFeTemplates::LoadTemplate(vm60, "SP", "eventocce.xml", nullptr),
                  {"ID110110" + kChave + (seq.size() < 2 ? "0" : "") + seq, "35", "2", "<CNPJ>11222333000181</CNPJ>",
                   kChave, "2024-01-15T11:00:00-03:00", seq, "Correcao do endereco numero " + std::to_string(n)});
}

std::string Eventos(int count) {
    std::string text = "<eventos>";
    for (int i = 0; i < count; ++i) text += InfEvento(i);
    return text + "</eventos>";
}

// A signer and a base on the test PKI's certificate, with a schema folder of its own.
struct TBase {
    // ev keeps company with pointers to gov and utils, so both are declared before it: they are
    // built first and destroyed after it. dir comes first of all, so the schema folder outlasts
    // the component.
    TBase() : ev(&gov, &utils, nullptr) {
        gov.SignerSettings()->SetCertificateType(velkor::ctFile);
        gov.SignerSettings()->SetCertificatePath(TestPki().File("signer.p12"));
        gov.SignerSettings()->SetCertificatePassword(TestPki().Password);
        ev.SetDiretorioEsquemas(test::MakeSchemaFolder(dir.Path()) + "vm60/");
        ev.SetUF("SP");
    }
    test::TTempDir dir{"bench-events"};
    TzebVelkor gov;
    TzebGovUtils utils;
    TEventosBench ev;
};

void BM_AssinarEvento(benchmark::State& state) {
    TBase base;
    const std::string text = Eventos(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(base.ev.AssinarEvento(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Wall-clock time, as in BM_Xmlsec1Command, whose signing runs in child processes that this
// process's CPU time would miss. The same counts in both make the results comparable.
BENCHMARK(BM_AssinarEvento)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The xmlsec1 command on each event holding an empty signature template.
void BM_Xmlsec1Command(benchmark::State& state) {
    TBase base;
    std::vector<std::string> files;
    for (int i = 0; i < state.range(0); ++i) {
        // The component signs the event first, then the regex empties the three computed elements
        // and keeps the rest of the signature: <DigestValue>abc</DigestValue> becomes
        // <DigestValue></DigestValue>. This happens before the timed loop.
        std::string templ = std::regex_replace(base.ev.AssinarEvento("<eventos>" + InfEvento(i) + "</eventos>"),
                                               std::regex("<(DigestValue|SignatureValue|X509Certificate)>[^<]*<"),
                                               "<$1><");
        files.push_back(base.dir / ("evento" + std::to_string(i) + ".xml"));
        test::WriteFile(files.back(), templ);
    }
    for (auto _ : state) {
        for (const auto& file : files) {
            std::string out;
            // --id-attr declares Id of infEvento as an XML ID; with no DTD to say so, xmlsec1
            // could not resolve the signature's reference to it. The result goes to a separate
            // .signed file, so the template is still empty in the next iteration.
            int rc = test::RunProcess({"xmlsec1", "--sign", "--pkcs12", TestPki().File("signer.p12"), "--pwd",
                                       TestPki().Password, "--id-attr:Id",
                                       "http://www.portalfiscal.inf.br/nfe:infEvento", "--output", file + ".signed",
                                       file},
                                      &out);
            // Reports the captured output of the command as the benchmark's error.
            if (rc != 0) state.SkipWithError(out.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Xmlsec1Command)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lot per signed event: template, document element and schema check.
void BM_MontarLote(benchmark::State& state) {
    TBase base;
    // Signed ahead of the timed loop, so signature cost stays out of the lot's time.
    std::vector<std::string> assinados;
    for (int i = 0; i < state.range(0); ++i)
        assinados.push_back(base.ev.AssinarEvento("<eventos>" + InfEvento(i) + "</eventos>"));
    for (auto _ : state) {
        for (const std::string& evento : assinados) {
            // The template is loaded again for each event and a lot holds just one, so 20 events
            // mean 20 loads, 20 documents and 20 schema checks per iteration.
            const std::string lote = TzebEventosXMLUtils::RemoveHeaderXml(
                Format(base.ev.LoadTemplate("evento_envio.xml"), {"1", evento}));
            base.ev.ValidarXmlEvento(lote, "ENVIOCCE");
            benchmark::DoNotOptimize(lote);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MontarLote)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
