// The validator adapter and the audit of the main component: the adapter's defaults and
// what it pushes into its control (on a recording control), the lock around creating and
// freeing controls, and AuditarXml through the local stand-in against the official schemas.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/zebNFe.h"
#include "core/zebNFeOrmitexAdapter.h"
#include "platform/ormitex/OrmitexControl.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/binding/BindingFakeServerTest.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestSchemas.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

using namespace zebNFeOrmitexAdapter;

// A control that records every write, answers TotalRejeicao with what the test says and
// counts creations and destructions in progress. Controls of several threads share it, so
// the list of writes has a lock of its own.
struct TRegistroControle {
    std::mutex TravaEscritas;
    std::vector<std::string> Escritas;
    // The lock does not cover this field. The single-threaded test changes it between calls, and
    // the two-thread test leaves it alone.
    std::string Total;
    // MaximoEmAndamento keeps the highest value EmAndamento reached. A final 1 means no two
    // constructors or destructors overlapped.
    std::atomic<int> Criados{0}, EmAndamento{0}, MaximoEmAndamento{0};
};

class TControleGravador : public IzebOrmitex {
public:
    // The mark rises and falls inside the constructor, so it does not span the control's lifetime:
    // two live controls leave the maximum at 1, two being built at once raise it to 2.
    explicit TControleGravador(TRegistroControle& r) : fR(r) { Marcar(); ++fR.Criados; }
    ~TControleGravador() override { Marcar(); }
    TOrmitexValue GetProperty(int dispId) override {
        if (dispId == DISPID_Ormitex_TotalRejeicao) return fR.Total;
        return 0;
    }
    // Writes are kept in call order as "dispid=value", so a test can compare the whole sequence. A
    // value that is neither int nor string makes std::get throw.
    void SetProperty(int dispId, const TOrmitexValue& v) override {
        std::lock_guard<std::mutex> lock(fR.TravaEscritas);
        fR.Escritas.push_back(std::to_string(dispId) + "=" +
                              (std::holds_alternative<int>(v) ? std::to_string(std::get<int>(v)) : std::get<std::string>(v)));
    }
    // The text holds three rejections whatever Total says, so a test can tell whether the adapter
    // takes the count from the property or from the answer.
    std::string ValidarXml(const std::string&, const std::string&) override { return "Rejeição Rejeição Rejeição"; }
    void LoadConfig(const std::string&) override {}
    void SaveConfig(const std::string&) override {}
    void ShowHtml(const std::string&) override {}
    void DownloadRegras() override {}

private:
    // Marks a creation or destruction in progress for a moment.
    void Marcar() {
        const int agora = ++fR.EmAndamento;
        int maximo = fR.MaximoEmAndamento;
        // A failed exchange reloads maximo, and the weak form may also fail without cause. The
        // loop therefore runs until this value is stored or another thread has recorded one at
        // least as high.
        while (agora > maximo && !fR.MaximoEmAndamento.compare_exchange_weak(maximo, agora)) {
        }
        // Keeps the mark up long enough for a second thread to run into it. Without the pause an
        // overlap could pass unnoticed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --fR.EmAndamento;
    }
    TRegistroControle& fR;
};

// Registro comes first so that it is built before the class entry and destroyed after it. The
// factory captures this, so the struct must stay where it was built.
struct TControleRegistrado {
    TRegistroControle Registro;
    TScopedClass Classe{CLASS_zebOrmitex,
                        [this] { return TInterfacePtr(std::make_shared<TControleGravador>(Registro)); }};
};

TEST(OrmitexAdapter, DefaultsAndTheServerAddress) {
    TzebOrmitex a;
    EXPECT_TRUE(a.AtualizarRegrasAutomaticamente());
    EXPECT_EQ(a.Timeout(), 120000);
    EXPECT_EQ(a.HeigthHtml(), 0);
    EXPECT_EQ(a.WidthHtml(), 0);
    EXPECT_EQ(a.Estagio(), esProducao);
    EXPECT_EQ(a.TipoResposta(), trTexto);
    EXPECT_EQ(a.ModoOperacao(), moLocal);
    EXPECT_FALSE(a.ExibirRegrasValidacao());
    EXPECT_EQ(a.TotalRejeicao(), "");
    EXPECT_EQ(a.Servidor(), kServidorOrmitexPadrao);  // the getter stores it
}

// One ShowHtml call must produce the exact list below. Several setters run in another order than
// the writes (password before login aside, the HTML height is set before the response type but
// written later), so the sequence is the adapter's own. True booleans arrive as -1, the COM form,
// and untouched properties are pushed too, such as 229=120000 for the timeout.
TEST(OrmitexAdapter, PushOrderAndTheControlsCount) {
    TControleRegistrado controle;
    TzebOrmitex a;
    a.SetSenha("s");
    a.SetLogin("l");
    a.SetExibirRegrasValidacao(true);
    a.SetCodigoProduto(7);
    a.SetEstagio(esTeste);
    a.SetHeigthHtml(300);
    a.SetTipoResposta(trJSON);
    a.SetLinguagemResposta(tlJavaScript);
    a.SetModoOperacao(moCliente);
    a.SetDiretorioRegras("R");
    a.SetDiretorioEsquemas("E");
    a.SetDiretorioTemplates("T");
    a.SetDiretorioLogErro("L");
    // No expected write carries this value, so the list also fails if it reaches the control.
    a.SetUsuarioProxy("nunca");
    a.SetTotalRejeicao("3");
    controle.Registro.Total = "";
    a.ShowHtml("{}");
    EXPECT_EQ(a.TotalRejeicao(), "3");  // an empty control value keeps the adapter's
    const std::vector<std::string> esperado = {"201=s",     "202=l",  "203=",    "207=-1", "228=-1", "229=120000",
                                               "208=7",     "209=2",  "211=",    "212=300", "213=0",  "214=",
                                               "215=1",     "217=1",  "219=1",   "223=R",   "220=E",  "222=T",
                                               "221=L"};
    EXPECT_EQ(controle.Registro.Escritas, esperado);
    controle.Registro.Total = "5";
    a.ValidarXml("<x/>", "");
    EXPECT_EQ(a.TotalRejeicao(), "5");
    // ShowHtml and ValidarXml shared one control; a second call does not create another.
    EXPECT_EQ(controle.Registro.Criados, 1);
}

// Two threads make 40 adapters each, and each adapter gets a control of its own, hence 80
// creations. Destructors mark themselves as well, so a maximum of 1 also rules out a free that
// overlaps a creation.
TEST(OrmitexAdapter, ControlsAreCreatedAndFreedOneAtATime) {
    TControleRegistrado controle;
    auto laco = [] {
        for (int i = 0; i < 40; ++i) {
            TzebOrmitex a;
            a.DownloadRegras();
        }
    };
    std::thread t1(laco), t2(laco);
    t1.join();
    t2.join();
    EXPECT_EQ(controle.Registro.Criados, 80);
    EXPECT_EQ(controle.Registro.MaximoEmAndamento, 1);
}

// A main component with the test signer and the official schemas, and an adapter.
class Auditoria : public ::testing::Test {
protected:
    // The application folder is set outside any object and would outlast the test, which is why
    // TearDown resets it.
    void SetUp() override {
        SetApplicationDir(fBase.Path());
        fNFe.SetTipoCertificado(ckFile);
        fNFe.SetCaminhoCertificado(TestPki().File("signer.p12"));
        fNFe.SetSenhaCertificado(TestPki().Password);
        fNFe.SetDiretorioEsquemas(MakeSchemaFolder(fBase.Path()));
        fNFe.SetDiretorioTemplates(fBase / "Templates/");
        ForceDirectories(fBase / "Templates/auditor");
        // Only the height is given, so the first test can tell a configured value from a default
        // one.
        WriteFile(fBase / "Templates/auditor/auditorconfig.ini", "[AUDITOR]\nHeightHtml=640\n");
        // The component gets a plain pointer; the fixture owns the adapter, and tests read the
        // outcome from it after the audit.
        fNFe.SetComponenteAuditor(&fAuditor);
    }
    void TearDown() override { SetApplicationDir(""); }
    std::string Assinada(int n) { return fNFe.AssinarNota(BuildNFe(NFeKey(n), 1, false)); }

    TTempDir fBase{"auditoria"};
    TzebNFe fNFe;
    TzebOrmitex fAuditor;
};

TEST_F(Auditoria, ValidNoteAndThreeWrongValues) {
    const std::string nota = Assinada(10);
    const std::string limpa = fNFe.AuditarXml(nota, "", "", false, false, "");
    EXPECT_EQ(limpa.find("Rejeição"), std::string::npos) << limpa;
    EXPECT_EQ(fAuditor.TotalRejeicao(), "0");
    EXPECT_EQ(fAuditor.HeigthHtml(), 640);  // from AuditorConfig.ini, found regardless of case
    // The ini has no width, so this is the audit's default and not the 0 of a fresh adapter.
    EXPECT_EQ(fAuditor.WidthHtml(), 500);
    // SetUp creates only Templates/auditor; the Regras folder below it comes from the audit.
    EXPECT_TRUE(DirectoryExists(fBase / "Templates/auditor/Regras/"));

    // The values are changed after signing and the note is not signed again. The total must still
    // be 3, one for each changed field.
    std::string errada = ReplaceAll(nota, "<mod>55</mod>", "<mod>99</mod>");
    errada = ReplaceAll(errada, "<tpAmb>2</tpAmb>", "<tpAmb>9</tpAmb>");
    errada = ReplaceAll(errada, "<CFOP>5102</CFOP>", "<CFOP>51A2</CFOP>");
    // ReplaceAll leaves the text as it is when nothing matches, so this makes sure the fixture
    // still contains the CFOP being replaced.
    ASSERT_NE(errada.find("51A2"), std::string::npos);
    const std::string resposta = fNFe.AuditarXml(errada, "", "", true, false, "");
    EXPECT_EQ(fAuditor.TotalRejeicao(), "3") << resposta;
    // The same three errors xmllint reports for the document.
    const std::string xmllint = SchemaCheck(errada, "nfe_v4.00.xsd");
    // The brace and the quote enclose the name as in "{namespace}mod'", so "mod" cannot match a
    // longer name such as modFrete.
    for (const char* campo : {"mod", "tpAmb", "CFOP"}) {
        EXPECT_NE(xmllint.find(std::string("}") + campo + "'"), std::string::npos) << xmllint;
        EXPECT_NE(resposta.find(std::string("}") + campo + "'"), std::string::npos) << resposta;
    }
    fAuditor.SetTipoResposta(trTexto);
}

TEST_F(Auditoria, DocumentsPickTheirSchemaAndFailuresGiveTheirMessages) {
    const std::string proc = BuildNFeProc(NFeKey(11));
    EXPECT_EQ(fNFe.AuditarXml(proc, "", "", false, false, "").find("Rejeição"), std::string::npos);
    const std::string lote = BuildEnviNFe({BuildNFe(NFeKey(12))});
    EXPECT_EQ(fNFe.AuditarXml(lote, "", "", false, false, "").find("Rejeição"), std::string::npos);
    // The lot number must be numeric, so "x" gives one rejection. The answer is JSON although a
    // fresh adapter starts with trTexto.
    EXPECT_EQ(fNFe.AuditarXml(ReplaceAll(lote, "<idLote>1</idLote>", "<idLote>x</idLote>"), "", "", false, false, ""),
              "{\"totalRejeicao\":1,\"rejeicoes\":[\"225 - Rejeição: Falha no Schema XML da NFe\"]}");

    // Client mode must fail with an exception instead of a rejection list. The mode goes back to
    // local before the next checks, which would otherwise fail for the same reason.
    fAuditor.SetModoOperacao(moCliente);
    EXPECT_THROW(fNFe.AuditarXml(proc, "", "", false, false, ""), EServerError);
    fAuditor.SetModoOperacao(moLocal);
    EXPECT_THROW(fAuditor.DownloadRegras(), EServerError);
    // A document of version 2.00 also ends in an exception and is not reported as a rejection.
    EXPECT_THROW(fNFe.AuditarXml(ReplaceAll(proc, "versao=\"4.00\"", "versao=\"2.00\""), "", "", false, false, ""),
                 EServerError);

    fNFe.SetComponenteAuditor(nullptr);
    try {
        fNFe.AuditarXml(proc, "", "", false, false, "");
        FAIL() << "no adapter, no audit";
    } catch (const EzebNFeException& e) {
        EXPECT_EQ(e.Message(), "Componente Ormitex não instanciado");
    }
}

}  // namespace
}  // namespace zeb::test
