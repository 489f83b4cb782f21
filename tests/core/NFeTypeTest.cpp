/*
 * Pins the exact texts, defaults and fallbacks of the settings objects, the certificate string
 * list, the plain data record and the enumeration sets. Default template paths are built from the
 * process-wide application directory, so the DANFE tests share a fixture that points it at a
 * temporary folder and puts it back afterwards. Settings are filled through their setters and then
 * read back through single getters or as the one parameter text of GetParams. The remaining tests
 * need no fixture, because they touch only the objects they create.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/zebNFeData.h"
#include "core/zebNFeType.h"
#include "binding/NFeVelkor_TLB.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "tests/support/zebTestSupport.h"

namespace zeb {
namespace {

// Ordinals are stored in configuration files and compared: they must not move.
static_assert(vm60 == 5 && pl_009k == 34 && pl_008i2 == 29 && moEPEC == 3);
// Checking a late enumerator also catches an insertion or removal ahead of it, because implicit
// numbering would shift and the build would stop.
static_assert(ckSmartCard == 4 && utUseExplicitTLS == 3 && lfCustom == 15);
static_assert(pis99 == 32 && cof99 == 32 && bcOutros == 27 && fpOutro == 16);

// The application directory is global state, so tests that build or read default template paths
// belong in this fixture. A plain TEST would see whatever directory the process had before.
class DanfeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old directory has to be read before it is replaced, otherwise TearDown would restore
        // the temporary one.
        fOldBase = ApplicationDir();
        SetApplicationDir(fBase.Path());
    }
    // Runs while fBase still exists, so the global directory stops pointing at the temporary
    // folder before that member is destroyed.
    void TearDown() override { SetApplicationDir(fOldBase); }
    std::string Model(const std::string& name) const {
        // Joined without a separator, so this relies on Path() ending in one.
        return fBase.Path() + "Templates/Vm50a/Danfe/" + name;
    }
    test::TTempDir fBase{"danfe"};
    std::string fOldBase;
};

TEST_F(DanfeSettingsTest, ParamsOfNewSettings) {
    TDanfeSettings s;
    // The whole text is compared, so the order of the lines, the CRLF after the last one and the
    // lines with an empty value all count. Booleans are written as -1 for true and 0 for false.
    EXPECT_EQ(s.GetParams(),
              "ModeloRetrato=" + Model("retrato.rtm") + "\r\n"
              "ModeloPaisagem=" + Model("paisagem.rtm") + "\r\n"
              "LogotipoEmitente=\r\n"
              "FraseContingencia=Danfe em contingência - Impresso em decorrência de "
              "problemas técnicos\r\n"
              "FraseHomologacao=SEM VALOR FISCAL\r\n"
              "QtdeCopias=1\r\n"
              "ImprimirVolume=0\r\n"
              "ImprimirDuplicata=-1\r\n"
              "ImprimirUnidadeTributada=0\r\n"
              "ModeloRetratoCancelamento=" + Model("RetratoCanc.rtm") + "\r\n"
              "MensagemPartilhaAutomatica=0\r\n"
              "MensagemFCP=0\r\n"
              "ImprimirFrenteVerso=DESABILITADO\r\n"
              "ImprimirLocalRetiradaEntrega=-1\r\n"
              "InfCplQuebrarLinhaAut=0\r\n"
              "MensagemIcmsDesonerado=0\r\n"
              "ModeloDanfeXmlResumo=" + Model("Resumo.rtm") + "\r\n"
              "EmailEmitente=\r\n");
}

// Every parameter gets a value other than its default, so a line that ignored its setter would
// show up. The setters after the e-mail address change values that must leave the text untouched.
TEST_F(DanfeSettingsTest, ParamsOfAChangedSetLeaveTheOtherSettingsOut) {
    TDanfeSettings s;
    s.SetModeloRetrato("/m/r.rtm");
    s.SetModeloPaisagem("/m/p.rtm");
    s.SetLogotipoEmitente("/m/logo.jpg");
    s.SetFraseContingencia("Contingencia");
    s.SetFraseHomologacao("TESTE");
    s.SetQtdeCopias(3);
    s.SetImprimirVolume(true);
    s.SetImprimirDuplicata(false);
    s.SetImprimirUnidadeTributada(true);
    s.SetModeloRetratoCancelamento("/m/c.rtm");
    s.SetMensagemPartilhaAutomatica(true);
    s.SetMensagemFCP(true);
    s.SetImprimirFrenteVerso(fvHorizontal);
    s.SetImprimirLocalRetiradaEntrega(false);
    s.SetInfCplQuebrarLinhaAut(true);
    s.SetMensagemIcmsDesonerado(true);
    s.SetModeloDanfeXmlResumo("/m/s.rtm");
    s.SetEmailEmitente("fiscal@empresa.com.br");
    // Not parameters:
    s.SetLineDelimiter(";");
    s.SetInfCplMaxRow(9);
    s.SetModeloDanfeSimplificado("/m/simp.rtm");
    s.SetModeloRTMCCe("/m/cce.rtm");
    s.SetImprimirObsCont(true);
    s.SetConfigTextoRodapeDir("dir");
    s.SetConfigTextoRodapeEsq("esq");
    s.SetImprimirVlrTotalDanfeSimplificado(true);
    EXPECT_EQ(s.GetParams(),
              "ModeloRetrato=/m/r.rtm\r\n"
              "ModeloPaisagem=/m/p.rtm\r\n"
              "LogotipoEmitente=/m/logo.jpg\r\n"
              "FraseContingencia=Contingencia\r\n"
              "FraseHomologacao=TESTE\r\n"
              "QtdeCopias=3\r\n"
              "ImprimirVolume=-1\r\n"
              "ImprimirDuplicata=0\r\n"
              "ImprimirUnidadeTributada=-1\r\n"
              "ModeloRetratoCancelamento=/m/c.rtm\r\n"
              "MensagemPartilhaAutomatica=-1\r\n"
              "MensagemFCP=-1\r\n"
              "ImprimirFrenteVerso=HORIZONTAL\r\n"
              "ImprimirLocalRetiradaEntrega=0\r\n"
              "InfCplQuebrarLinhaAut=-1\r\n"
              "MensagemIcmsDesonerado=-1\r\n"
              "ModeloDanfeXmlResumo=/m/s.rtm\r\n"
              "EmailEmitente=fiscal@empresa.com.br\r\n");
}

TEST_F(DanfeSettingsTest, DuplexText) {
    TDanfeSettings s;
    // The last row casts a raw 3 into the type and expects the fallback text, not an empty string
    // or an error.
    const std::pair<TImprimirFrenteVersoKind, const char*> rows[] = {
        {fvDesabilitado, "DESABILITADO"},
        {fvVertical, "VERTICAL"},
        {fvHorizontal, "HORIZONTAL"},
        {static_cast<TImprimirFrenteVersoKind>(3), "DESABILITADO"},
    };
    for (const auto& [kind, text] : rows) {
        s.SetImprimirFrenteVerso(kind);
        EXPECT_EQ(s.GetImprimirFrenteVersoToStr(), text);
    }
}

TEST_F(DanfeSettingsTest, AdditionalInformationLimitsFallBackToTheirDefaults) {
    TDanfeSettings s;
    EXPECT_EQ(s.InfCplMaxRow(), 7);
    EXPECT_EQ(s.InfCplMaxCol(), 68);
    const struct {
        int given, row, col;
    } rows[] = {{0, 7, 68}, {-1, 7, 68}, {INT_MIN, 7, 68}, {1, 1, 1}, {120, 120, 120}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.given);
        // Both limits first move off their defaults. For -1 the getters must then give 7 and 68; a
        // setter that merely ignored bad input would leave 12 and 90 and fail.
        s.SetInfCplMaxRow(12);
        s.SetInfCplMaxCol(90);
        s.SetInfCplMaxRow(r.given);
        s.SetInfCplMaxCol(r.given);
        EXPECT_EQ(s.InfCplMaxRow(), r.row);
        EXPECT_EQ(s.InfCplMaxCol(), r.col);
    }
}

TEST_F(DanfeSettingsTest, DefaultsNotInTheParams) {
    TDanfeSettings s;
    EXPECT_EQ(s.LineDelimiter(), "|");
    EXPECT_EQ(s.ModeloDanfeSimplificado(), "");
    EXPECT_EQ(s.ModeloRTMCCe(), "");
    EXPECT_FALSE(s.ImprimirObsCont());
    EXPECT_FALSE(s.ImprimirVlrTotalDanfeSimplificado());
    // The joined text is empty only if both parts are.
    EXPECT_EQ(s.ConfigTextoRodapeDir() + s.ConfigTextoRodapeEsq(), "");
}

TEST_F(DanfeSettingsTest, ModelGettersFindTheFolderWhateverItsCaseAndKeepWhatTheyFilled) {
    // The folder on disk is spelled DANFE while the default path says Danfe. It has to exist
    // before the first getter call, since that call settles the path.
    ASSERT_TRUE(ForceDirectories(fBase / "Templates/Vm50a/DANFE"));
    test::WriteFile(fBase / "Templates/Vm50a/DANFE/retrato.rtm", "modelo");
    TDanfeSettings s;
    EXPECT_EQ(s.GetModeloRetrato(), fBase / "Templates/Vm50a/DANFE/retrato.rtm");
    EXPECT_EQ(s.GetModeloPaisagem(), Model("paisagem.rtm"));  // missing: the joined path
    test::TTempDir other("danfe2");
    // GetModeloPaisagem was already called under the first directory, so its result must survive
    // the switch. Model() still builds on fBase, not on the new directory, which is why the same
    // expectation holds.
    SetApplicationDir(other.Path());
    EXPECT_EQ(s.GetModeloPaisagem(), Model("paisagem.rtm"));
}

TEST_F(DanfeSettingsTest, LivesInsideTheApartmentAndCreatesItsUtilityObjectOnFirstUse) {
    // Counted relative to the current value, since other code in the process may already hold
    // initialisations. The inner block ends the settings object's life so that the final check
    // sees its share given back.
    const int before = CoInitializeCount();
    {
        TDanfeSettings s;
        EXPECT_EQ(CoInitializeCount(), before + 1);
        TzebGovUtils& utils = s.GetGovUtils();
        // The same address twice shows that the first call creates the object and later calls
        // reuse it.
        EXPECT_EQ(&s.GetGovUtils(), &utils);
        EXPECT_FALSE(utils.Connected());  // connects only when an operation is called
    }
    EXPECT_EQ(CoInitializeCount(), before);
}

TEST(EmailSettings, StartEmptyAndCanBeKeptElsewhereByADescendant) {
    TzebEmailSettings e;
    EXPECT_EQ(e.GetEmailDestinatario() + e.GetEmailRemetente() + e.GetServidorSmtp() +
                  e.GetUsuario() + e.GetSenha() + e.GetAssunto() + e.GetMensagem() +
                  e.GetCCo() + e.GetCC(),
              "");
    EXPECT_EQ(e.GetPorta(), 0);
    EXPECT_EQ(e.GetTimeOut(), 0);
    EXPECT_EQ(e.QtdeTentativas(), 0);
    EXPECT_FALSE(e.GetAutenticacao() || e.ConteudoHtml() || e.UseSecureBlackBox());
    EXPECT_EQ(e.UseTLS(), utNoTLSSupport);

    // Overrides both accessors and is then used through a base reference, so the test fails if
    // either stops being virtual. The brackets prove that the overriding getter produced the text.
    struct TStored : TzebEmailSettings {
        std::string stored;
        std::string GetAssunto() const override { return "[" + stored + "]"; }
        void SetAssunto(const std::string& v) override { stored = v; }
    } d;
    TzebEmailSettings& base = d;
    base.SetAssunto("NF-e 123");
    EXPECT_EQ(base.GetAssunto(), "[NF-e 123]");
}

TEST(AuditorSettings, PlainValues) {
    TAuditorSettings a;
    EXPECT_EQ(a.HeightHtml() + a.WidthHtml(), "");
    a.SetHeightHtml("600");
    a.SetWidthHtml("800");
    EXPECT_EQ(a.HeightHtml() + "x" + a.WidthHtml(), "600x800");
}

TEST(CertStringNFe, SettingTheTextFiresOnceAfterItIsStored) {
    TzebCertStringNFe list;
    // Set before a handler is assigned, so this change must not appear among the recorded calls.
    list.SetText("antigo");
    std::vector<std::string> calls;
    list.SetOnSetText([&](const std::string& text) {
        // Records the argument next to what the list holds at that moment. The stored form ends in
        // CRLF and the argument does not, so the entry shows that storing came first. The handler
        // refers to local variables and must not outlive them.
        calls.push_back(text + "|" + list.Text());
    });
    list.SetText("EMPRESA LTDA:12345678000195");
    EXPECT_EQ(calls, std::vector<std::string>{
                         "EMPRESA LTDA:12345678000195|EMPRESA LTDA:12345678000195\r\n"});
    list.Add("outra linha");  // other changes do not select a certificate
    EXPECT_EQ(calls.size(), 1u);
    list.SetOnSetText(nullptr);
    list.SetText("sem evento");  // unassigned: nothing to call
    EXPECT_EQ(list.Text(), "sem evento\r\n");
}

TEST(NFeData, StartsAtTheFirstValueOfEveryEnumeration) {
    TNFeData d;
    EXPECT_EQ(d.ServersIni, nullptr);
    EXPECT_EQ(d.Ambiente, akProducao);
    EXPECT_EQ(d.VersaoManual, vm202a);
    EXPECT_EQ(d.ModoOperacao, moNormal);
    EXPECT_FALSE(d.ValidarEsquemaAntesEnvio || d.IgnoreInvalidCertificates);
    EXPECT_EQ(d.TimeOut, 0);
}

TEST(Sets, MembersAndValuesOutsideTheEnumeration) {
    TVersaoEsquemaSet s{pl_005a, pl_009k};
    EXPECT_TRUE(s.Contains(pl_005a) && s.Contains(pl_009k));
    EXPECT_FALSE(s.Contains(pl_009j));
    // One above pl_009k, which is 34: asking for it must answer false rather than hit a
    // neighbouring bit.
    EXPECT_FALSE(s.Contains(static_cast<TVersaoEsquema>(35)));
    s.Include(static_cast<TVersaoEsquema>(63));  // outside the values: ignored
    s.Exclude(pl_005a);
    // Equality with a set built from pl_009k alone also shows that including 63 left no hidden
    // trace.
    EXPECT_EQ(s, TVersaoEsquemaSet{pl_009k});
    TAutoUpdaterNFeOptions o{auNFeNaoMostrarProgresso};
    // The union equals a set listing the same members in another order, so order of insertion does
    // not matter.
    EXPECT_EQ(o | TAutoUpdaterNFeOptions{auNFeReiniciarAplicacao},
              (TAutoUpdaterNFeOptions{auNFeReiniciarAplicacao, auNFeNaoMostrarProgresso}));
    EXPECT_TRUE((o - o).Empty());
}

}  // namespace
}  // namespace zeb
