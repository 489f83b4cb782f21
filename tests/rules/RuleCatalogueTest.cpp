// The catalogue of the rejection rules: the lists each schema version builds against the
// catalogue's rows, every rule class by name, the stubs left, and the road the family
// tests take (base notes saved through the datasets component with the rules on).
#include <gtest/gtest.h>

#include <sstream>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "datasets/zebNFeDataSets.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebException.h"
#include "rules/zebControllerRulesNFe.h"
#include "rules/zebControllerRulesNFeDetail.h"
#include "rules/zebNFeRuleFactory.h"
#include "support/NFeAssinadaTestSupport.h"
#include "support/NFeRuleRoad.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

// One schema version for each of the three rule lists; a note of each is enough to run the classes
// of that list.
constexpr TVersaoEsquema kUmaVersaoPorLista[] = {pl_006e, pl_006r, pl_008i2};

struct TClasseEsperada {
    std::string Nome, Familia, Base;
};

// Each line holds name, family and base, separated by tabs. Empty lines and those starting with #
// are skipped; a missing column stays an empty string and fails the later comparison.
std::vector<TClasseEsperada> ClassesEsperadas() {
    std::vector<TClasseEsperada> classes;
    std::istringstream in(ReadFile(SourceDir() + "tests/rules/data/classes.tsv"));
    std::string linha;
    while (std::getline(in, linha)) {
        if (linha.empty() || linha[0] == '#') continue;
        std::istringstream campos(linha);
        TClasseEsperada c;
        std::getline(campos, c.Nome, '\t');
        std::getline(campos, c.Familia, '\t');
        std::getline(campos, c.Base, '\t');
        classes.push_back(c);
    }
    return classes;
}

// A note of the schema version's base, saved without rules, ready for a rule to read.
class TNotaSalva {
public:
    // The schema version and its dictionary are set before the steps, which fill fields of that
    // layout. Pass false for aSalvar to keep the note open for changes to its fields.
    explicit TNotaSalva(TVersaoEsquema aVersao, const TPassos& aMudancas = {}, bool aSalvar = true) {
        ds.SetVersaoEsquema(aVersao);
        ds.SetXMLDicionario(DicionarioDaVersao(aVersao));
        Preencher(ds, NotaBase(aVersao) + aMudancas);
        if (aSalvar) ds.Salvar();
    }
    // Refers into ds, so this object must outlive the rules that are given the document.
    TzebNFeCustomDataSet& Doc() { return *ds.ActiveDSVersao(); }
    TzebNFeDataSets ds;
};

TEST(RuleCatalogueTest, EachSchemaVersionBuildsTheListOfItsManualVersion) {
    std::map<std::string, size_t> tamanhos;
    // Walks the enumeration by number, so a schema version added between the two ends is tested
    // without a change here.
    for (int v = pl_005a; v <= pl_009k; ++v) {
        const auto versao = static_cast<TVersaoEsquema>(v);
        SCOPED_TRACE(VersaoEsquemaToStr(versao));
        const TVersaoManual manual = GetVersaoManualDoEsquema(versao, "");
        // Schema versions of any other manual must load an empty list, and that is compared as
        // well.
        const bool temLista = manual == vm40 || manual == vm50 || manual == vm50a;
        const std::vector<TLinhaCatalogo> esperadas =
            temLista ? ListaDoCatalogo(versao) : std::vector<TLinhaCatalogo>{};
        TzebControllerRulesNFe c;
        c.SetVersaoEsquema(versao);
        c.LoadRulesWebSefaz();
        // Stops on a different size, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(c.ListRules().size(), esperadas.size());
        for (size_t i = 0; i < esperadas.size(); ++i) {
            const TLinhaCatalogo& e = esperadas[i];
            // The list gives out its rules through a more general type; the name, field and
            // message are read from TzebNFeRule.
            const auto* r = dynamic_cast<const TzebNFeRule*>(c.ListRules()[i].get());
            ASSERT_NE(r, nullptr);
            SCOPED_TRACE(e.Id);
            // The catalogue counts positions from 1, the list from 0.
            EXPECT_EQ(static_cast<int>(i) + 1, e.Posicao);
            EXPECT_EQ(r->Name(), e.Id);
            EXPECT_EQ(r->ClassName(), e.Classe);
            EXPECT_EQ(r->FieldName(), e.Campo);
            EXPECT_EQ(r->CodMensagem(), e.Codigo);
            EXPECT_EQ(r->Mensagem(), e.Mensagem);
            EXPECT_EQ(NomeDaVersaoManual(r->VersaoManual()), e.VersaoManual);
        }
        // Schema versions that share a manual write the same entry. The final comparison thus
        // shows that the three manuals were met and no other one had a list.
        if (temLista) tamanhos[NomeDaVersaoManual(manual)] = esperadas.size();
    }
    EXPECT_EQ(tamanhos, (std::map<std::string, size_t>{{"vm40", 91}, {"vm50", 102}, {"vm50a", 183}}));
}

TEST(RuleCatalogueTest, ConditionalEntriesFollowTheSchemaVersion) {
    // Positions count from 1, as in the catalogue. Neighbouring schema versions are paired to fix
    // where the class changes: pl_006r against pl_006s, and pl_008a against pl_008b.
    struct TCaso {
        TVersaoEsquema versao;
        size_t posicao;
        const char* classe;
    } casos[] = {
        {pl_006s, 94, "TzebNFeGN16_NT006_2013"}, {pl_006r, 94, "TzebNFeGN16_NT005_2012"},
        {pl_008a, 178, "TzebNFeGW16_NT005_2013"}, {pl_008b, 178, "TzebNFeGW16_NT003_2012"},
        {pl_008i2, 178, "TzebNFeGW16_NT003_2012"},
    };
    for (const TCaso& k : casos) {
        TzebControllerRulesNFe c;
        c.SetVersaoEsquema(k.versao);
        c.LoadRulesWebSefaz();
        EXPECT_EQ(c.ListRules().at(k.posicao - 1)->ClassName(), k.classe) << VersaoEsquemaToStr(k.versao);
    }
}

TEST(RuleCatalogueTest, EveryClassIsBuiltByNameOnItsBase) {
    const std::vector<TClasseEsperada> esperadas = ClassesEsperadas();
    // The counts are compared because the loop goes through the expected names alone and would not
    // notice an extra class.
    ASSERT_EQ(ClassesDeRegras().size(), esperadas.size());
    for (const TClasseEsperada& e : esperadas) {
        SCOPED_TRACE(e.Nome);
        // The arguments are made-up values that no class would hold by itself, so reading them
        // back shows they were passed through.
        std::unique_ptr<TzebNFeRule> r = CriarRegraNFe(e.Nome, "X1", "campo_X1", "999", "Mensagem", vm50a);
        EXPECT_EQ(r->ClassName(), e.Nome);
        EXPECT_EQ(r->Name(), "X1");
        EXPECT_EQ(r->FieldName(), "campo_X1");
        EXPECT_EQ(r->VersaoManual(), vm50a);
        // Compared in both directions: a class that derives from the template without being listed
        // so fails too.
        EXPECT_EQ(dynamic_cast<TzebNFeTemplateItem*>(r.get()) != nullptr, e.Base == "TzebNFeTemplateItem");
        EXPECT_EQ(FamiliaDaClasse(e.Nome), e.Familia);
    }
    // An unknown name throws; it does not come back as a null pointer.
    EXPECT_THROW(CriarRegraNFe("TzebNFeGX99", "", "", "", "", vm50), EzebNFeRuleException);
}

// Runs the rule on a saved note; true when it is still a stub. Any other outcome (a pass,
// a rule failure, a missing field of another layout) is a built check.
bool EhStub(TzebNFeRule& aRegra, TzebNFeCustomDataSet& aDoc) {
    aRegra.SetDataSet(&aDoc);
    // The stub error is caught ahead of the general one, as handlers are tried in order and the
    // broader one would hide it. Its message must name the rule's class, so that an abstract call
    // made elsewhere is not taken for this stub.
    try {
        aRegra.execute();
    } catch (const EAbstractCallError& e) {
        EXPECT_NE(e.Message().find(aRegra.ClassName()), std::string::npos) << e.Message();
        return true;
    } catch (const Exception&) {
    }
    return false;
}

TEST(RuleCatalogueTest, NoStubIsLeftOutsideThePendingFamilies) {
    // The notes are saved once and shared by the rules, since saving one for each class would
    // repeat the same work. The key is the manual version's name, which the catalogue rows use in
    // Lista.
    std::map<std::string, std::unique_ptr<TNotaSalva>> notas;
    for (TVersaoEsquema v : kUmaVersaoPorLista)
        notas[NomeDaVersaoManual(GetVersaoManualDoEsquema(v, ""))] = std::make_unique<TNotaSalva>(v);
    for (const TzebClasseDeRegra& c : ClassesDeRegras()) {
        // This family is left out before its rules run, whether they are stubs or not.
        if (c.Familia == frKorvi) continue;
        // A class without a catalogue row runs on the vm50a note. One that stands in several lists
        // takes the list of its last row.
        std::string lista = "vm50a";
        for (const TLinhaCatalogo& l : Catalogo())
            if (l.Classe == c.Nome) lista = l.Lista;
        auto regra = CriarRegraNFe(std::string(c.Nome), "X1", "", "", "", vm50a);
        // A stub is accepted when its family is pending. A finished rule in a pending family is
        // not reported.
        if (EhStub(*regra, notas[lista]->Doc())) {
            EXPECT_TRUE(FamiliasPendentes().count(FamiliaDeRegrasToStr(c.Familia)))
                << c.Nome << " is a stub outside the pending families";
        }
    }
}

TEST(RuleCatalogueTest, BaseNotesTakeTheRoadWithTheRulesOn) {
    for (TVersaoEsquema v : {pl_006e, pl_006r, pl_006s, pl_008a, pl_008i2}) {
        SCOPED_TRACE(VersaoEsquemaToStr(v));
        // The catalogue is split in its own order, because the round below is compared as a
        // sequence and not as a set.
        std::vector<std::string> rodam, deixadas;
        std::string primeiraPendente;
        for (const TLinhaCatalogo& l : ListaDoCatalogo(v)) {
            const bool pendente = FamiliasPendentes().count(FamiliaDaClasse(l.Classe)) > 0;
            (pendente ? deixadas : rodam).push_back(l.Id);
            if (pendente && primeiraPendente.empty()) primeiraPendente = l.Classe;
        }
        {
            // This half runs inside its own block, so that the round object is gone before the
            // second half runs without it.
            TzebNFeDataSets ds;
            ds.SetVersaoEsquema(v);
            ds.SetXMLDicionario(DicionarioDaVersao(v));
            Preencher(ds, NotaBase(v));
            ds.SetValidaRegrasNegocio(true);
            // The time is in days: 1.0 / 1440 is one minute, so the rules see the note a minute
            // after its emission.
            TRodadaDeRegras rodada(EmissaoDaNotaBase(v) + 1.0 / 1440);
            ds.Salvar();
            EXPECT_EQ(rodada.Rodadas, rodam);
            EXPECT_EQ(rodada.Deixadas, deixadas);
            ASSERT_EQ(ds.LoteNFe().Count(), 1);
            // The signed note is checked against the 3.10 schema, so the earlier schema versions
            // are left out.
            if (v >= pl_008a) {
                EXPECT_EQ(ErrosDoEsquema(AssinarNFe(ds.LoteNFe()[0]), "nfe_v3.10.xsd"), "");
            }
        }
        // Production sets no seam: a stub is never passed over.
        TzebNFeDataSets ds;
        ds.SetVersaoEsquema(v);
        ds.SetXMLDicionario(DicionarioDaVersao(v));
        Preencher(ds, NotaBase(v));
        ds.SetValidaRegrasNegocio(true);
        // POSIX notation, where the sign is reversed: this is the zone three hours behind UTC.
        TFusoDoProcesso fuso("<-03>3");
        // Captured by value, so the clock function does not depend on the loop variable.
        SetClock([v] { return EmissaoDaNotaBase(v) + 1.0 / 1440; });
        // Both outcomes are judged. Finishing without an exception is right when no rule of the
        // list is pending; otherwise the save must stop at the first pending class and name it.
        try {
            ds.Salvar();
            EXPECT_EQ(primeiraPendente, "") << "a stub passed";
        } catch (const EAbstractCallError& e) {
            EXPECT_NE(primeiraPendente, "");
            EXPECT_NE(e.Message().find(primeiraPendente), std::string::npos) << e.Message();
        }
        // Takes the fixed clock away again, so that it does not carry over to the next version or
        // test.
        SetClock(nullptr);
        EXPECT_EQ(ds.LoteNFe().Count(), 1);  // the note was saved before the rules ran
    }
}

// A rule that records what its walks present.
class TRegraDoPercurso : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;
    // Declares the groups and fields the walks below read; while declarations are checked, a name
    // missing here is refused.
    ZEB_LE("H", "I", "DI", "ADI", "VOL", "LACRE", "cProd_I02", "nDI_I19", "nAdicao_I26",
           "qVol_X27", "nLacre_X34")
    void execute() override {
        TzebNFeRule::execute();
        PercorrerGrupo("H", [this] {
            visto += Valor("cProd_I02") + "[";
            // Reads the product code once more inside the item's own group, so the output shows
            // whether both groups stand on the same item.
            PercorrerGrupo("I", [this] { return (visto += "I" + Valor("cProd_I02") + " ", true); });
            PercorrerGrupo("DI", [this] {
                visto += Valor("nDI_I19") + "(";
                // Nested in the walk over DI, this must present the additions of the current
                // declaration and not those of the whole item.
                PercorrerGrupo("ADI", [this] { return (visto += Valor("nAdicao_I26") + " ", true); });
                return (visto += ")", true);
            });
            return (visto += "]", true);
        });
        PercorrerGrupo("VOL", [this] {
            visto += Valor("qVol_X27") + "{";
            // Reads the seal by naming its group, within the volume the outer walk stands on.
            PercorrerGrupo("LACRE", [this] { return (visto += ValorNoGrupo("LACRE", "nLacre_X34") + " ", true); });
            return (visto += "}", true);
        });
    }
    // A transcript of the walks: square brackets enclose an item, round ones a declaration and
    // braces a volume.
    std::string visto;
};

TEST(RuleCatalogueTest, WalksPresentEachItemsAndVolumesOwnRecords) {
    // Two declarations with two additions each. The prefix n makes the values unique to their
    // item, so a record shown under the wrong one is visible in the output.
    auto importacao = [](const std::string& n) {
        return TPassos{{"+", "DI"}, {"nDI_I19", n + "A"}, {"dDI_I20", "2016-08-01"},
                       {"+", "ADI"}, {"nAdicao_I26", n + "A1"}, {"+", "ADI"}, {"nAdicao_I26", n + "A2"},
                       {"+", "DI"}, {"nDI_I19", n + "B"}, {"dDI_I20", "2016-08-01"},
                       {"+", "ADI"}, {"nAdicao_I26", n + "B1"}, {"+", "ADI"}, {"nAdicao_I26", n + "B2"}};
    };
    // The order matters: the first declarations go to the item the base note already has, before
    // items 2 and 3 are added. Item 2 gets none, and the volumes carry two seals and one.
    const TPassos mudancas =
        importacao("1") +
        ItemBase("2") + ItemBase("3") + importacao("3") +
        TPassos{{"+", "VOL"}, {"qVol_X27", "1"}, {"+", "LACRE"}, {"nLacre_X34", "L1"},
                {"+", "LACRE"}, {"nLacre_X34", "L2"},
                {"+", "VOL"}, {"qVol_X27", "2"}, {"+", "LACRE"}, {"nLacre_X34", "L3"}};
    TNotaSalva nota(pl_008i2, mudancas);
    TRegraDoPercurso regra("T1", "", "", "", vm50a);
    regra.SetDataSet(&nota.Doc());
    TRodadaDeRegras rodada(EmissaoDaNotaBase(pl_008i2));  // readers check the declarations
    regra.execute();
    // The item without declarations presents the empty record opened with it.
    EXPECT_EQ(regra.visto,
              "P1[IP1 1A(1A1 1A2 )1B(1B1 1B2 )]P2[IP2 ( )]P3[IP3 3A(3A1 3A2 )3B(3B1 3B2 )]"
              "1{L1 L2 }2{L3 }");
}

TEST(RuleCatalogueTest, ReadersJudgeFieldsAndRefuseUndeclaredNames) {
    // The using lines make the inherited readers public, so the test can call them directly
    // without running a rule.
    class TLeitor : public TzebNFeRule {
    public:
        using TzebNFeRule::TzebNFeRule;
        // kCampoRegistrado admits the field the rule was built with, here natOp_B04, without
        // naming it.
        ZEB_LE("CNPJ_E02", "CPF_E03", "cMun_E10", "UF_E12", "cUF_B02", "vProd_I11", "B", kCampoRegistrado)
        using TzebNFeRule::CNPJInvalido;
        using TzebNFeRule::CPFInvalido;
        using TzebNFeRule::Decimal;
        using TzebNFeRule::Grupo;
        using TzebNFeRule::MunicipioForaDaUF;
        using TzebNFeRule::MunicipioInvalido;
        using TzebNFeRule::NaLista;
        using TzebNFeRule::NomePorVersao;
        using TzebNFeRule::Valor;
    };
    TNotaSalva nota(pl_008i2, {}, false);  // still open: the test changes fields
    TLeitor r("T1", "natOp_B04", "", "", vm50a);
    r.SetDataSet(&nota.Doc());
    TRodadaDeRegras rodada(EmissaoDaNotaBase(pl_008i2));
    // Writes to the same note the rule reads from, so each row of the tables below takes effect at
    // once.
    auto set = [&](const char* campo, const char* valor) { nota.ds.Campo(campo).SetAsString(valor); };

    // An empty document is not invalid. With pularNull the word NULL is passed over in either
    // letter case; without it, it is judged like any other text and fails. Punctuation fails even
    // around correct digits.
    struct TDocumento {
        const char* cnpj;
        const char* cpf;
        bool pularNull, cnpjInvalido, cpfInvalido;
    } documentos[] = {
        {"11222333000181", "12345678909", false, false, false},
        {"11222333000182", "12345678900", false, true, true},
        {"", "", false, false, false},
        {"NULL", "null", true, false, false},
        {"null", "NULL", false, true, true},
        {"11.222.333/00", "123.456.789-09", false, true, true},  // digits only
    };
    for (const TDocumento& d : documentos) {
        set("CNPJ_E02", d.cnpj);
        set("CPF_E03", d.cpf);
        EXPECT_EQ(r.CNPJInvalido("CNPJ_E02", d.pularNull), d.cnpjInvalido) << d.cnpj;
        EXPECT_EQ(r.CPFInvalido("CPF_E03", d.pularNull), d.cpfInvalido) << d.cpf;
    }
    // The last two flags compare the code with the state of the note and with the abbreviation in
    // UF_E12. 3304557 with RJ is outside the first and inside the second. 3550309 is no
    // municipality but still counts as inside SP, whereas an empty code fails all three.
    struct TMunicipio {
        const char* codigo;
        const char* uf;
        bool invalido, foraDoEmitente, foraDaSigla;
    } municipios[] = {
        {"3550308", "SP", false, false, false},
        {"3550309", "SP", true, false, false},
        {"3304557", "SP", false, true, true},
        {"3304557", "RJ", false, true, false},
        {"", "SP", true, true, true},
    };
    for (const TMunicipio& m : municipios) {
        set("cMun_E10", m.codigo);
        set("UF_E12", m.uf);
        EXPECT_EQ(r.MunicipioInvalido("cMun_E10"), m.invalido) << m.codigo;
        EXPECT_EQ(r.MunicipioForaDaUF("cMun_E10"), m.foraDoEmitente) << m.codigo;
        EXPECT_EQ(r.MunicipioForaDaUF("cMun_E10", "UF_E12"), m.foraDaSigla) << m.codigo << " " << m.uf;
    }
    static constexpr std::string_view kUFs[] = {"SP", "RJ"};
    // Whole entries are compared without regard to letter case; neither a part of one nor a
    // trailing space matches.
    EXPECT_TRUE(TLeitor::NaLista("sp", kUFs));
    EXPECT_FALSE(TLeitor::NaLista("S", kUFs));
    EXPECT_FALSE(TLeitor::NaLista("SP ", kUFs));
    EXPECT_EQ(r.Decimal("vProd_I11"), XmlStrToDecimal("100.00"));
    EXPECT_EQ(r.NomePorVersao("dhEmi_B09", "dEmi_B09"), "dhEmi_B09");
    // The choice follows the rule's manual version and not the layout of the note, which stays the
    // same.
    r.SetVersaoManual(vm50);
    EXPECT_EQ(r.NomePorVersao("dhEmi_B09", "dEmi_B09"), "dEmi_B09");

    // The registered field is read by name; anything undeclared is refused while the
    // declarations are checked, whatever the letter case of the declared ones.
    EXPECT_EQ(r.Valor("NATOP_B04"), "VENDA");
    set("CNPJ_E02", "11222333000181");
    // The letter case of the name does not matter, neither here nor for the group below.
    EXPECT_EQ(r.Valor("cnpj_e02"), "11222333000181");
    EXPECT_NO_THROW(r.Grupo("b"));
    EXPECT_THROW(r.Valor("xNome_E04"), EzebNFeRuleException);
    EXPECT_THROW(r.Grupo("NREF"), EzebNFeRuleException);
    // With the check off, the field refused two lines earlier is read as usual, so the refusal
    // came from the declarations and not from the note.
    detail::SetExigirDeclaracoes(false);
    EXPECT_EQ(r.Valor("xNome_E04"), "CLIENTE LTDA");
}

}  // namespace
}  // namespace zeb::test
