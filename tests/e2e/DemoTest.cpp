// The main job from the outside: the demo script, and the host program examples/emitir-nfe
// against the simulator. An authorised note must leave an nfeProc that the official schema
// accepts and whose signature xmlsec1 verifies, and its DANFE; every failure must end the program with
// one line on the error output, its own exit status and no half-written file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "tests/support/report/zebTestPdf.h"
#include "tests/support/zebSefazSignatures.h"
#include "tests/support/zebSefazSimulator.h"
#include "tests/support/zebSefazXml.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

// Demo and Emitir start the code under test as child processes, handing over the password and the
// demo's settings through environment variables set in the test process. A run writes below the
// "saida" folder of the test's own temporary directory, so a test judges it by exit status,
// captured text and the files left there. Successful runs pass their files to ConferirNFeProc and
// ConferirDanfe, found through a printed path or a folder scan. Failing runs are checked for what
// must not be there.
const std::string kPrograma = std::string(ZEB_BINARY_DIR) + "/examples/emitir-nfe";
const char* const kVariavelSenha = "ZEB_DEMO_TESTE_SENHA";
// Distinctive on purpose: the failure test searches the program's output and its files for this
// exact text to prove that the password does not leak.
const char* const kSenhaErrada = "senha-errada-de-teste";

struct TExecucao {
    int Status = -1;
    std::string Saida;  // standard output and error together
    std::string Erro;   // standard error alone
};

// Runs the host program with the options and the certificate password in the variable.
TExecucao Emitir(const TTempDir& dir, const std::vector<std::string>& opcoes, const std::string& senha) {
    setenv(kVariavelSenha, senha.c_str(), 1);
    // Kept beside "saida", not inside it, so that scans of the output folder do not count this
    // file as something the program wrote.
    const std::string erro = dir / "stderr.txt";
    // The shell takes the first argument as the file for the error output, shifts it away and
    // replaces itself with the rest, so the status that comes back is the program's own. The "_"
    // only fills $0; without it the file path would land there and $1 would be the program.
    std::vector<std::string> argv = {"bash", "-c", "f=$1; shift; exec \"$@\" 2>\"$f\"", "_", erro, kPrograma,
                                     "--cnpj", "12345678000195", "--cert", TestPki().File("signer.p12"),
                                     "--senha-env", kVariavelSenha, "--saida", dir / "saida"};
    argv.insert(argv.end(), opcoes.begin(), opcoes.end());
    TExecucao e;
    e.Status = RunProcess(argv, &e.Saida);
    e.Erro = fs::exists(erro) ? ReadFile(erro) : "";
    return e;
}

// Options that lead the program to the simulator: its endpoint list, and the CA file that goes
// with its TLS certificate.
std::vector<std::string> Simulador(const TSefazSimulator& sim) {
    return {"--servidores", sim.ServersFile(), "--ca", sim.CAFile()};
}

// Every file below the folder.
std::vector<fs::path> Arquivos(const std::string& pasta) {
    std::vector<fs::path> out;
    // recursive_directory_iterator throws on a missing path, so a run that created no folder gives
    // an empty list instead.
    if (fs::exists(pasta))
        for (const auto& e : fs::recursive_directory_iterator(pasta))
            if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

// An authorised note's nfeProc: the official schema, the signature, the protocol.
void ConferirNFeProc(const std::string& arquivo, const TTempDir& dir) {
    SCOPED_TRACE(arquivo);
    ASSERT_TRUE(fs::exists(arquivo));
    const std::string xml = ReadFile(arquivo);
    sefaz::TXmlDocPtr doc = sefaz::ParseXml(xml);
    ASSERT_TRUE(doc);
    EXPECT_EQ(sefaz::SchemaErrors(doc.get(), ReferenceSchemaDir() + "procNFe_v4.00.xsd"), "");
    // Comparing the whole vector also fails on an empty result, so a document without the
    // signature cannot pass.
    EXPECT_EQ(sefaz::VerifySignatures(xml, {sefaz::SignaturePath("NFe")}, TestPki().File("ca.pem"), dir.Path()),
              std::vector<bool>{true});
    xmlNode* prot = sefaz::FindDescendant(xmlDocGetRootElement(doc.get()), "infProt");
    EXPECT_EQ(sefaz::ChildText(prot, "cStat"), "100");
    // The file name is tied to the key in the protocol, not to the key of the note the test sent.
    EXPECT_EQ(fs::path(arquivo).filename().string(), sefaz::ChildText(prot, "chNFe") + "-nfe.xml");
}

// The authorised note's DANFE: named by the key, its text holds the key and the issuer, its
// barcode reads back as the key.
void ConferirDanfe(const std::string& pdf, const std::string& nfeProc) {
    SCOPED_TRACE(pdf);
    // The access key has 44 digits and opens the nfeProc's file name. An empty path gives an empty
    // key, and the name check below then fails.
    const std::string chave = fs::path(nfeProc).filename().string().substr(0, 44);
    ASSERT_EQ(fs::path(pdf).filename().string(), chave + "-danfe.pdf");
    ASSERT_TRUE(fs::exists(pdf));
    std::string grupos;
    // The DANFE prints the key in blocks of four: 44 digits become 11 groups with 10 spaces, 54
    // characters in all, and the search needs that exact form.
    for (size_t i = 0; i < chave.size(); i += 4) grupos += (i ? " " : "") + chave.substr(i, 4);
    const std::string texto = PdfText(pdf);
    EXPECT_NE(texto.find(grupos), std::string::npos);
    EXPECT_NE(texto.find("EMPRESA DE DEMONSTRACAO LTDA"), std::string::npos);
    EXPECT_NE(PdfBarcodes(pdf, 1).find(chave), std::string::npos);
}

// Runs scripts/demo with its output in the folder; rejeitar tells the simulator to refuse.
int Demo(const TTempDir& dir, std::string& out, const std::string& rejeitar = "",
         const std::vector<std::string>& opcoes = {}) {
    setenv("BUILD", ZEB_BINARY_DIR, 1);
    setenv("DEMO_SAIDA", (dir / "saida").c_str(), 1);
    // Set even when empty: the variable lives on in the test process, so a refusal asked for by
    // one test would otherwise reach the next run.
    setenv("DEMO_REJEITAR", rejeitar.c_str(), 1);
    std::vector<std::string> argv{"bash", SourceDir() + "scripts/demo"};
    argv.insert(argv.end(), opcoes.begin(), opcoes.end());
    return RunProcess(argv, &out);
}

// The path the demo printed after the marker.
std::string Impresso(const std::string& out, const std::string& marca) {
    const size_t at = out.rfind(marca);
    if (at == std::string::npos) return "";
    // With the marker at 10, 20 characters long, and the line break at 50, this takes 50 - 10 - 20
    // = 20 characters from position 30. Without a line break the count is huge and substr stops at
    // the end of the text.
    return out.substr(at + marca.size(), out.find('\n', at) - at - marca.size());
}

TEST(DemoTest, DemoScriptEndsWithTheAuthorisedNFeProcAndTheLogs) {
    TTempDir dir("demo");
    std::string out;
    ASSERT_EQ(Demo(dir, out), 0) << out;
    const std::string marca = "nfeProc autorizado: ";
    const size_t at = out.rfind(marca);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string nfeProc = out.substr(at + marca.size(), out.find('\n', at) - at - marca.size());
    ConferirNFeProc(nfeProc, dir);
    ConferirDanfe(Impresso(out, "DANFE (PDF):        "), nfeProc);
    EXPECT_NE(out.find("logs:               " + dir.Path() + "saida/Log/"), std::string::npos) << out;
    EXPECT_NE(out.find("simulador parado"), std::string::npos) << out;
    EXPECT_FALSE(Arquivos(dir / "saida/Log").empty());
}

TEST(DemoTest, WithEventsTheCorrectionLetterAndTheCancellationAreFiledAndTheNoteDistributed) {
    TTempDir dir("demo");
    std::string out;
    ASSERT_EQ(Demo(dir, out, "", {"--eventos"}), 0) << out;
    ConferirNFeProc(Impresso(out, "nfeProc autorizado: "), dir);
    struct TEvento {
        const char* Marca;
        const char* Esquema;
        // The spaces after the colon belong to the marker: they align the script's output, and a
        // change of that alignment there must be repeated here.
        const char* Sufixo;
    } const eventos[] = {{"carta de correção:  ", "procCCeNFe_v1.00.xsd", "-cce.xml"},
                         {"cancelamento:       ", "procEventoCancNFe_v1.00.xsd", "-caneve.xml"}};
    for (const TEvento& e : eventos) {
        const std::string arquivo = Impresso(out, e.Marca);
        SCOPED_TRACE(arquivo);
        // Impresso gives "" for a marker that was not printed; that fails here, before an empty
        // path is read as a file.
        ASSERT_TRUE(arquivo.ends_with(e.Sufixo)) << out;
        const std::string xml = ReadFile(arquivo);
        sefaz::TXmlDocPtr doc = sefaz::ParseXml(xml);
        ASSERT_TRUE(doc);
        EXPECT_EQ(sefaz::SchemaErrors(doc.get(), ReferenceSchemaDir() + e.Esquema), "");
        EXPECT_EQ(sefaz::VerifySignatures(xml, {sefaz::SignaturePath("evento")}, TestPki().File("ca.pem"), dir.Path()),
                  std::vector<bool>{true});
    }
    // The letter's print-out, read back.
    const std::string pdf = Impresso(out, "carta em PDF:       ");
    ASSERT_TRUE(pdf.ends_with("-cce.pdf")) << out;
    const std::string texto = PdfText(pdf);
    EXPECT_NE(texto.find("CARTA DE CORREÇÃO ELETRÔNICA"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Endereco do destinatario corrigido: Rua das Flores, 100"), std::string::npos) << texto;
    // The note as the DF-e distribution sent it, by its key.
    ConferirNFeProc(Impresso(out, "distribuição DF-e:  "), dir);
    for (const char* log : {"-env-lot.xml", "-rec.xml", "-caneve-env.xml", "-caneve-ret.xml", "-env-dfe.xml",
                            "-ret-dfe.xml"}) {
        // Only the end of the name is compared, since what comes before the suffix is not this
        // test's concern.
        bool achou = false;
        for (const fs::path& p : Arquivos(dir / "saida/Log")) achou = achou || p.string().ends_with(log);
        EXPECT_TRUE(achou) << log;
    }
}

TEST(DemoTest, DemoScriptStopsTheRejectingSimulatorAndEndsWithTheRejection) {
    TTempDir dir("demo");
    std::string out;
    // The text before the colon is the status code and the rest its message; the script prints
    // them as "539 - Rejeicao: ...". Status 5 is the one the host program gives for a rejected
    // note, as in the failure table below.
    EXPECT_EQ(Demo(dir, out, "539:Rejeicao: Duplicidade de NF-e"), 5) << out;
    EXPECT_NE(out.find("nota rejeitada: 539 - Rejeicao: Duplicidade de NF-e"), std::string::npos) << out;
    EXPECT_NE(out.find("simulador parado"), std::string::npos) << out;
    EXPECT_EQ(out.find("nfeProc autorizado"), std::string::npos) << out;
    for (const fs::path& p : Arquivos(dir / "saida")) EXPECT_FALSE(p.string().ends_with("-nfe.xml")) << p;
}

TEST(DemoTest, SynchronousRoadAuthorisesTheNoteInOneCall) {
    TTempDir dir("demo");
    TSefazSimulator sim;
    std::vector<std::string> opcoes = Simulador(sim);
    opcoes.push_back("--sincrono");
    const TExecucao e = Emitir(dir, opcoes, TestPki().Password);
    ASSERT_EQ(e.Status, 0) << e.Saida << e.Erro;
    // In a synchronous send the protocol comes back in the answer to the batch itself, so a
    // receipt query would mean the asynchronous road was taken.
    EXPECT_TRUE(sim.Requests(TSefazService::ReceiptQuery).empty());
    ASSERT_EQ(sim.Requests(TSefazService::Authorisation).size(), 1u);
    EXPECT_NE(sim.Requests(TSefazService::Authorisation)[0].Body.find("<indSinc>1</indSinc>"), std::string::npos);
    std::vector<fs::path> notas;
    for (const fs::path& p : Arquivos(dir / "saida/XmlDestinatario"))
        if (p.string().ends_with("-nfe.xml")) notas.push_back(p);
    ASSERT_EQ(notas.size(), 1u) << e.Saida;
    ConferirNFeProc(notas[0].string(), dir);
}

TEST(DemoTest, ReadmeShowsTheBasicUseExampleAsItIsBuilt) {
    const std::string exemplo = ReadFile(SourceDir() + "examples/uso-basico/UsoBasico.cpp");
    // The example must stand in the README byte for byte inside its fenced block, so an edit of
    // the source needs the same edit there.
    EXPECT_NE(ReadFile(SourceDir() + "README.md").find("```cpp\n" + exemplo + "```"), std::string::npos);
}

// One way for the host program to fail. Preparar gets the simulator's owning pointer by reference,
// so a case can arm it, leave it alone or destroy it before the program starts.
struct TCasoFalha {
    const char* Nome;
    // Prepares the run: the simulator to talk to, and returns the options.
    std::function<std::vector<std::string>(std::unique_ptr<TSefazSimulator>&, const TTempDir&)> Preparar;
    bool SenhaErrada;
    int Status;
    const char* Mensagem;  // part of the one line
};

TEST(DemoTest, FailuresEndWithOneLineTheirStatusAndNoHalfWrittenFile) {
    const TCasoFalha casos[] = {
        {"wrong certificate password",
         [](auto& sim, const TTempDir&) { return Simulador(*sim); }, true, 3, "certificado"},
        {"unreachable endpoint",
         [](auto& sim, const TTempDir& dir) {
             // The list of a simulator that has gone: its ports are closed now.
             WriteFile(dir / "servidores.ini", ReadFile(sim->ServersFile()));
             // The list has to be copied before this: afterwards the pointer is null and
             // ServersFile can no longer be asked.
             sim.reset();
             return std::vector<std::string>{"--servidores", dir / "servidores.ini"};
         },
         false, 4, "Erro ao consultar status do serviço"},
        {"rejected note",
         [](auto& sim, const TTempDir&) {
             sim->RejectNextNote("539", "Rejeicao: Duplicidade de NF-e");
             return Simulador(*sim);
         },
         false, 5, "nota rejeitada: 539 - Rejeicao: Duplicidade de NF-e"},
        {"password on the command line",
         [](auto& sim, const TTempDir&) {
             std::vector<std::string> opcoes = Simulador(*sim);
             opcoes.insert(opcoes.end(), {"--senha", TestPki().Password});
             return opcoes;
         },
         false, 2, "--senha-env"},
    };
    for (const TCasoFalha& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TTempDir dir("demo");
        // A new simulator and folder for each case, so that an armed refusal or a leftover file
        // cannot pass from one case to the next.
        auto sim = std::make_unique<TSefazSimulator>();
        const std::vector<std::string> opcoes = caso.Preparar(sim, dir);
        const TExecucao e = Emitir(dir, opcoes, caso.SenhaErrada ? kSenhaErrada : TestPki().Password);
        EXPECT_EQ(e.Status, caso.Status) << e.Saida;
        // The next check relies on this one: for an empty text find gives npos, and size() - 1
        // wraps to that same value, so silence would pass as one line.
        ASSERT_FALSE(e.Erro.empty());
        // The first line break must be the last character, which means exactly one line: "abc\n"
        // has size 4 and its break at 3.
        EXPECT_EQ(e.Erro.find('\n'), e.Erro.size() - 1) << e.Erro;
        EXPECT_NE(e.Erro.find(caso.Mensagem), std::string::npos) << e.Erro;
        EXPECT_EQ(e.Saida.find("autorizada"), std::string::npos) << e.Saida;
        // Files such as logs may remain after a failure, but no authorised note, no temporary name
        // and no empty file.
        for (const fs::path& p : Arquivos(dir / "saida")) {
            EXPECT_FALSE(p.string().ends_with("-nfe.xml")) << p;
            EXPECT_EQ(p.filename().string().find(".tmp-"), std::string::npos) << p;
            EXPECT_GT(fs::file_size(p), 0u) << p;
            EXPECT_EQ(ReadFile(p.string()).find(kSenhaErrada), std::string::npos) << p;
        }
        EXPECT_EQ((e.Saida + e.Erro).find(kSenhaErrada), std::string::npos);
    }
}

}  // namespace
}  // namespace zeb::test
