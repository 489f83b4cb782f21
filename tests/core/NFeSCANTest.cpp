// The SCAN contingency component: the rewrite of a note before its signature, the refused
// versions and its configuration section (against the real server, no network).
#include "core/zebNFeSCAN.h"

#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeComponentTest.h"
#include "tests/support/NFeFixtures.h"

namespace zeb::test {
namespace {

const char* const kSemId = "O XML informado não possui o atributo Id da NF-e (infNFe).";
const char* const kModoScan =
    "O Modo SCAN não suporta a versão 3.10 ou 4.00 da NF-e (vm50a ou vm60). Deve-se utilizar a vm50 ou "
    "utilizar o modo SVC.";

class NFeSCAN : public NFeComponentTest {
protected:
    // Series, emission type and manual version are deliberately not set here, because the first
    // test checks their defaults.
    void SetUp() override {
        NFeComponentTest::SetUp();
        ForceDirectories(Base() + "LogErro/");
        scan.SetDiretorioLogErro(Base() + "LogErro/");
        scan.SetCNPJ("11222333000181");
        scan.SetUF("SP");
        scan.SetDiretorioTemplates(SourceDir() + "templates/");
    }
    // The infNFe of a contingency-shaped note, as the signing hands it over.
    static std::string InfNFe(const std::string& chave) {
        const std::string nota = BuildContingencyNFe(chave);
        const size_t de = nota.find("<infNFe");
        // The 9 is the length of "</infNFe>", so the closing tag is part of the result.
        return nota.substr(de, nota.find("</infNFe>") + 9 - de);
    }
    // Skips the 7 characters of Id="NFe and returns the 44 digits of the key from the first such
    // attribute, or an empty text when there is none.
    static std::string Id(const std::string& xml) {
        const size_t p = xml.find("Id=\"NFe");
        return p == std::string::npos ? "" : xml.substr(p + 7, 44);
    }
    TzebNFeSCAN scan;
};

TEST_F(NFeSCAN, DefaultsAndTheRefusedVersions) {
    EXPECT_EQ(scan.Serie(), "900");
    EXPECT_EQ(scan.TpEmis(), "3");
    EXPECT_EQ(scan.VersaoManual(), vm50);
    EXPECT_FALSE(scan.DiagnosticMode());
    // A refusal must come from the setter itself and leave the previous version in place.
    for (TVersaoManual v : {vm50a, vm60}) {
        const TRaised r = RaisedBy([&] { scan.SetVersaoManual(v); });
        EXPECT_EQ(r.ClassName, "EzebNFeVersaoManualException");
        EXPECT_EQ(r.Message, kModoScan);
        EXPECT_EQ(scan.VersaoManual(), vm50);
    }
    scan.SetVersaoManual(vm40);
    EXPECT_EQ(scan.VersaoManual(), vm40);
    // The snapshot and the template folder are the national environment's.
    scan.UpdateNFeData();
    // The fixture set SP, but the snapshot names the national environment, while the local code
    // stays 35, the code of São Paulo.
    EXPECT_EQ(scan.NFeData().UF, "AN");
    EXPECT_EQ(scan.NFeData().LocalCode, "35");
    EXPECT_EQ(scan.GetTemplateFolder(), SourceDir() + "templates/vm40/AN/");
}

TEST_F(NFeSCAN, TheNoteLeavesWithTheContingencySeriesEmissionTypeAndKey) {
    const std::string antiga = NFeKey(7);
    std::string nota = InfNFe(antiga);
    scan.PrepararXMLAssinar(nota);
    // Positions in the 44-digit key: 0 to 21 are kept (2 + 4 + 14 + 2 digits), 22 to 24 hold the
    // series, 25 to 33 the note number, 34 the emission type and 43 the check digit. A new series
    // or type changes the sum, so the last digit must be computed again.
    const std::string chave = Id(nota);
    ASSERT_EQ(chave.size(), 44u) << nota;
    EXPECT_EQ(chave.substr(0, 22), antiga.substr(0, 22));  // cUF, AAMM, CNPJ, model
    EXPECT_EQ(chave.substr(22, 3), "900");
    EXPECT_EQ(chave.substr(25, 9), antiga.substr(25, 9));
    EXPECT_EQ(chave.substr(34, 1), "3");
    EXPECT_EQ(chave[43], KeyCheckDigit(chave.substr(0, 43)));
    // The old key may not survive anywhere in the note, not just in the Id.
    EXPECT_EQ(nota.find(antiga), std::string::npos);
    // The values are read inside ide because the referenced note carries a serie element too.
    const std::string ide = GetValueTag("ide", nota);
    EXPECT_EQ(GetValueTag("serie", ide), "900");
    EXPECT_EQ(GetValueTag("tpEmis", ide), "3");
    EXPECT_EQ(GetValueTag("cDV", ide), chave.substr(43));
    // The referenced note keeps its own series; the note is wrapped for signing.
    EXPECT_EQ(GetValueTagFilho("refNF", "serie", nota), "1");
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test.
    EXPECT_EQ(nota.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe", 0), 0u) << nota;
}

TEST_F(NFeSCAN, SeriesAndEmissionTypeChecks) {
    struct TCaso {
        const char* Serie;
        const char* Classe;  // "" passes
        const char* Mensagem;
    };
    // 899 and 1000 lie just outside the range, 900 and 999 on its limits. "abc" fails in the
    // number conversion with the runtime's own error class, and its message is not compared
    // because the row holds a null pointer.
    const TCaso casos[] = {
        {"899", "EzebNFeCheckParams", "A Faixa de Séries a ser utilizada pelo SCAN é 900 até 999"},
        {"1000", "EzebNFeCheckParams", "A Faixa de Séries a ser utilizada pelo SCAN é 900 até 999"},
        {"", "EzebNFeCheckParams", "Obrigatório informar a Série para emissão em contingência SCAN (900 a 999)"},
        {"abc", "EConversionError", nullptr},
        {"900", "", nullptr},
        {"999", "", nullptr},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Serie);
        // The setter accepts any text; the range is checked only when a note is prepared.
        scan.SetSerie(c.Serie);
        const std::string original = InfNFe(NFeKey(8));
        std::string nota = original;
        const TRaised r = RaisedBy([&] { scan.PrepararXMLAssinar(nota); });
        EXPECT_EQ(r.ClassName, c.Classe);
        if (c.Mensagem) {
            EXPECT_EQ(r.Message, c.Mensagem);
        }
        // A refused note must come back exactly as it went in, so a caller never holds a
        // half-rewritten one.
        if (*c.Classe) {
            EXPECT_EQ(nota, original);
        } else {
            EXPECT_EQ(GetValueTag("serie", nota), c.Serie);
            EXPECT_EQ(Id(nota).substr(22, 3), c.Serie);
        }
    }
    std::string vazio;
    EXPECT_EQ(RaisedBy([&] { scan.PrepararXMLAssinar(vazio); }).Message, "Obrigatório informar o XML que será tratado");

    // An emission type emptied by the host is back to 3 at the next note.
    scan.SetSerie("900");
    // Unlike an empty series, which is refused, an empty emission type is filled in again, both in
    // the component and in the note.
    scan.SetTpEmis("");
    std::string nota = InfNFe(NFeKey(9));
    scan.PrepararXMLAssinar(nota);
    EXPECT_EQ(scan.TpEmis(), "3");
    EXPECT_EQ(GetValueTag("tpEmis", nota), "3");
}

TEST_F(NFeSCAN, TheOldKeyIsTheInfNFeIdWhereverItStands) {
    const std::string antiga = NFeKey(10);
    std::string nota = InfNFe(antiga);
    // Puts versao ahead of Id, so code that expects Id to be the first attribute would miss the
    // old key.
    nota = StringReplace(nota, "<infNFe Id=\"NFe" + antiga + "\" versao=\"4.00\">",
                         "<infNFe versao=\"4.00\" Id=\"NFe" + antiga + "\">", 0);
    scan.PrepararXMLAssinar(nota);
    EXPECT_EQ(nota.find(antiga), std::string::npos);
    EXPECT_EQ(Id(nota).substr(22, 3), "900");

    // Without an Id nothing is replaced.
    const std::string semId = StringReplace(InfNFe(antiga), " Id=\"NFe" + antiga + "\"", "", 0);
    std::string copia = semId;
    // The key to replace comes from the Id, so without one the note is refused and left untouched.
    const TRaised r = RaisedBy([&] { scan.PrepararXMLAssinar(copia); });
    EXPECT_EQ(r.ClassName, "EzebNFeCheckParams");
    EXPECT_EQ(r.Message, kSemId);
    EXPECT_EQ(copia, semId);
}

TEST_F(NFeSCAN, ConfigurationSection) {
    scan.SetSerie("901");
    scan.SetArquivoServidoresHom("nfeServidoresHomSCAN.ini");
    scan.SetArquivoServidoresProd("nfeServidoresProdSCAN.ini");
    scan.SaveConfig(Base() + "cfg.ini");
    TMemIniFile salvo(Base() + "cfg.ini");
    EXPECT_EQ(salvo.ReadString("SCAN", "Serie", ""), "901");
    EXPECT_EQ(salvo.ReadString("SCAN", "TpEmis", ""), "3");
    for (const char* chave : {"ArquivoServidoresHom", "ArquivoServidoresProd"}) {
        const std::string nome = salvo.ReadString("SCAN", chave, "");
        // Both names were given as bare file names. They are saved as absolute paths, and the next
        // check requires them to equal what the component itself reports.
        EXPECT_EQ(nome.substr(0, 1), "/") << nome;
        EXPECT_EQ(nome, std::string(chave) == "ArquivoServidoresHom" ? scan.ArquivoServidoresHom()
                                                                     : scan.ArquivoServidoresProd());
    }
    EXPECT_FALSE(salvo.SectionExists("NFE"));

    // A file without the four keys loads their defaults.
    SaveStringToFile(Base() + "vazio.ini", std::string("[SCAN]\nCNPJ=11222333000181\n"));
    TzebNFeSCAN outro;
    // Values other than the defaults are set first; otherwise the checks could not tell a restored
    // default from a setting that was merely kept.
    outro.SetSerie("950");
    outro.SetTpEmis("");
    outro.LoadConfig(Base() + "vazio.ini");
    EXPECT_EQ(outro.Serie(), "900");
    EXPECT_EQ(outro.TpEmis(), "3");
    // Only the file name is compared, because the loaded value may carry a folder in front.
    EXPECT_EQ(ExtractFileName(outro.ArquivoServidoresHom()), "nfeServidoresHomSCAN.ini");
    EXPECT_EQ(ExtractFileName(outro.ArquivoServidoresProd()), "nfeServidoresProdSCAN.ini");

    // A refused version fails behind the load prefix, and the file changes no setting.
    SaveStringToFile(Base() + "v60.ini", std::string("[SCAN]\nCNPJ=99888777000166\nVersaoManual=6.0\n"));
    // The file also holds a different CNPJ. Finding the old one afterwards shows that loading is
    // all or nothing: a refused version keeps the other values of the file from being applied as
    // well.
    const TRaised r = RaisedBy([&] { scan.LoadConfig(Base() + "v60.ini"); });
    EXPECT_EQ(r.ClassName, "EzebNFeConfigException");
    EXPECT_EQ(r.Message, std::string("Erro ao carregar configurações: ") + kModoScan);
    EXPECT_EQ(scan.VersaoManual(), vm50);
    EXPECT_EQ(scan.CNPJ(), "11222333000181");
}

}  // namespace
}  // namespace zeb::test
