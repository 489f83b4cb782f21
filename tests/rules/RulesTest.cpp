// The rule model, the controller and the maker's fix-up rules, over the small dictionary.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/zebNFeException.h"
#include "datasets/zebNFeDataSets.h"
#include "rules/zebControllerRulesNFe.h"
#include "rules/zebNFeRulesKorvi.h"
#include "support/NFeDicionarioFixture.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

// Gives each test its own directory, dictionary and half-filled note. Tests may change the note
// freely, as nothing is carried over to the next one.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Version and dictionary are set before Incluir, because the note it opens is built on
        // them; field values can only follow after that.
        ds.SetVersaoEsquema(pl_005a);
        ds.SetXMLDicionario(GravarNFeDicionarioPequeno(dir.Path()));
        ds.Incluir();
        // Only the first element spells out std::pair. The list's type is deduced from it, and the
        // plain braces after it convert to that type, so the first element must keep its explicit
        // form.
        for (auto [campo, valor] : {std::pair{"versao_A02", "2.00"}, {"cUF_B02", "35"},
                                    {"cNF_B03", "1234"}, {"mod_B06", "55"}, {"serie_B07", "1"},
                                    {"nNF_B08", "123"}, {"dEmi_B09", "2010-05-10"},
                                    {"CNPJ_C02", "12345678000195"}})
            Set(campo, valor);
    }
    void Set(const std::string& c, const std::string& v) { ds.Campo(c).SetAsString(v); }
    std::string Get(const std::string& c) { return ds.Campo(c).AsString(); }
    void Item(const std::string& n, const std::string& cProd) {
        // The new item has to be opened first; the two writes then land on it and not on the item
        // before.
        ds.IncluirItem();
        Set("nItem_H02", n);
        Set("cProd_I02", cProd);
    }
    // The result belongs to ds and must not outlive it. Tests call this again after Incluir
    // instead of keeping the reference.
    TzebNFeCustomDataSet& Doc() { return *ds.ActiveDSVersao(); }

    // Declared before ds on purpose of order: members are destroyed in reverse, so the data set is
    // gone before the directory that holds its dictionary.
    TTempDir dir;
    TzebNFeDataSets ds;
};

// A rule whose check is given by the test.
class TRegraTeste : public TzebNFeRule {
public:
    TRegraTeste(const std::string& id, const std::string& campo, const std::string& codigo,
                const std::string& mensagem, std::function<bool(TRegraTeste&)> valida)
        : TzebNFeRule(id, campo, codigo, mensagem, vm40), fValida(std::move(valida)) {}
    // The base call comes first because it throws when no data set was given. The test's check
    // therefore never runs on a rule without one. A false result then becomes the rule exception
    // through FalharValidacao.
    void execute() override {
        TzebNFeRule::execute();
        if (!fValida(*this)) FalharValidacao();
    }
    using TzebNFeRule::Valor;

private:
    // It receives the rule itself, so a lambda can reach the inherited helpers and Valor. It must
    // hold a function, as calling an empty one throws std::bad_function_call.
    std::function<bool(TRegraTeste&)> fValida;
};

class TItemTeste : public TzebNFeTemplateItem {
public:
    TItemTeste() : TzebNFeTemplateItem("GI99", "cProd_I02", "999", "Rejeição: produto vazio") {}
    // Called by the base class for each item of its walk; the first false ends that walk with the
    // rule exception.
    bool ExpressaoDeValidacao() override {
        // Noted before the verdict, so the rejected item appears in vistos too.
        vistos += fDS->FieldByName("cProd_I02").AsString() + ";";
        return fDS->FieldByName("cProd_I02").AsString() != "RUIM";
    }
    std::string vistos;
};

// A controller whose vm40 list is given by the test.
class TControllerTeste : public TzebControllerRulesNFe {
public:
    std::function<void(TControllerTeste&)> lista;
    // Replaces the real vm40 rules by the test's own. Lista must be filled before AplicarRegras
    // runs with a vm40 version, or the call throws.
    void LoadRulesVM40() override { lista(*this); }
    using TzebControllerRulesNFe::AddRule;
};

// Rows come in pairs around each condition: "EX" clears the CNPJ but "ex" does not, cNF_B03 "0" is
// replaced but "00000000" stays, and an empty version is filled but a blank one is kept. Both
// texts are compared exactly, without trimming or reading them as numbers.
TEST_F(RulesTest, EachMakerRuleRewritesItsField) {
    struct TCaso {
        const char* caso;
        std::vector<std::pair<const char*, const char*>> antes;
        std::vector<std::pair<const char*, const char*>> depois;
    } casos[] = {
        {"foreign recipient", {{"UF_E12", "EX"}, {"CNPJ_E02", "11222333000181"}, {"CPF_E03", "12345678909"}},
         {{"CNPJ_E02", ""}, {"CPF_E03", "NULL"}}},
        {"lower-case ex is not abroad", {{"UF_E12", "ex"}, {"CNPJ_E02", "11222333000181"}},
         {{"CNPJ_E02", "11222333000181"}}},
        {"recipient with CPF", {{"CPF_E03", "12345678909"}, {"CNPJ_E02", "11222333000181"}},
         {{"CNPJ_E02", "NULL"}}},
        {"numeric code \"0\"", {{"nNF_B08", "123"}, {"cNF_B03", "0"}}, {{"cNF_B03", "123"}}},
        {"numeric code of zeros kept", {{"nNF_B08", "123"}, {"cNF_B03", "00000000"}}, {{"cNF_B03", "00000000"}}},
        {"empty application version", {{"verProc_B27", ""}}, {{"verProc_B27", "1.0"}}},
        {"blank application version kept", {{"verProc_B27", " "}}, {{"verProc_B27", " "}}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Starts a new note, so one row's values cannot leak into the next. What SetUp wrote is no
        // longer relied on either, which is why the numeric-code rows set nNF_B08 themselves.
        ds.Incluir();
        for (auto [campo, valor] : c.antes) Set(campo, valor);
        TzebControllerRulesNFe controller;
        controller.SetNFeDataSet(&Doc());
        controller.AplicarRegras(rkKorvi);
        // The controller drops its rules once the run is over; a later test checks the same after
        // a run that throws.
        EXPECT_TRUE(controller.ListRules().empty());
        for (auto [campo, valor] : c.depois) EXPECT_EQ(Get(campo), valor) << campo;
    }
}

// The switch is tried off and then on with the same input, so the difference in the two fields can
// only come from the maker rules.
TEST_F(RulesTest, SaveRunsTheMakerRulesFirstOnlyWhenAsked) {
    for (bool korvi : {false, true}) {
        SCOPED_TRACE(korvi);
        ds.Incluir();
        for (auto [campo, valor] : {std::pair{"cUF_B02", "35"}, {"mod_B06", "55"}, {"serie_B07", "1"},
                                    {"nNF_B08", "123"}, {"dEmi_B09", "2010-05-10"},
                                    {"CNPJ_C02", "12345678000195"}, {"cNF_B03", "0"}})
            Set(campo, valor);
        ds.SetValidaRegrasNegocioKorvi(korvi);
        ds.Salvar();
        // Korvi3 gives the note's number as its code, Korvi4 the version, before the key.
        EXPECT_EQ(Get("cNF_B03"), korvi ? "000000123" : "000000000");
        EXPECT_EQ(Get("verProc_B27"), korvi ? "1.0" : "Versao Aplicativo9");
    }
}

// A rule is skipped when its id occurs anywhere in the exception text, with letter case respected.
// An exception for "GB25.2" therefore skips "GB25" as well, while one for "GB25" leaves "GB25.2"
// running. An empty id is not skipped, although an empty text is contained in any other.
TEST_F(RulesTest, ExceptionListSkipsRulesWhoseIdItContains) {
    TzebControllerRulesNFe c;
    struct TCaso {
        const char* excecoes;
        const char* id;
        bool pula;
    } casos[] = {
        {"GB25.2", "GB25.2", true}, {"GB25.2", "GB25", true},   {"GB25", "GB25.2", false},
        {"GE10.1", "GE10", true},   {"", "GB25", false},        {"Korvi1;GB07", "Korvi1", true},
        {"gb25", "GB25", false},    {"GB25", "", false},
    };
    for (const TCaso& k : casos) {
        c.SetExcecoesDeRegras(k.excecoes);
        EXPECT_EQ(c.EstaNaListaDeExcecoes(k.id), k.pula) << k.excecoes << " / " << k.id;
    }
    // Skipping Korvi1 keeps a foreign recipient's CNPJ; the other rules still run.
    Set("UF_E12", "EX");
    Set("CNPJ_E02", "11222333000181");
    Set("verProc_B27", "");
    c.SetExcecoesDeRegras("Korvi1");
    c.SetNFeDataSet(&Doc());
    c.AplicarRegras(rkKorvi);
    EXPECT_EQ(Get("CNPJ_E02"), "11222333000181");
    EXPECT_EQ(Get("verProc_B27"), "1.0");
}

// The second row leaves code and field empty to fix the layout of the message: the separators
// stay, which gives two spaces after "[GY01]:" and nothing after "Campo: ".
TEST_F(RulesTest, FirstBrokenRuleEndsTheRunWithItsIdCodeMessageAndField) {
    struct TCaso {
        const char* id;
        const char* campo;
        const char* codigo;
        const char* mensagem;
        const char* texto;
    } casos[] = {
        {"GX04", "vNF_W16", "531", "Rejeição: Total da NF difere",
         "[GX04]: 531 - Rejeição: Total da NF difere.\r\nVerifique o Campo: vNF_W16"},
        {"GY01", "", "", "Duplicata sem número", "[GY01]:  - Duplicata sem número.\r\nVerifique o Campo: "},
    };
    for (const TCaso& k : casos) {
        bool segundaRodou = false;
        TControllerTeste c;
        c.lista = [&](TControllerTeste& self) {
            self.AddRule(std::make_unique<TRegraTeste>(k.id, k.campo, k.codigo, k.mensagem,
                                                       [](TRegraTeste&) { return false; }));
            // This rule would pass; it is there only to raise the flag if the run went on after
            // the first failure.
            self.AddRule(std::make_unique<TRegraTeste>("GZ01", "", "", "", [&](TRegraTeste&) {
                segundaRodou = true;
                return true;
            }));
        };
        c.SetNFeDataSet(&Doc());
        // This version selects the vm40 list, the one the test controller overrides. With another
        // version neither rule would be loaded.
        c.SetVersaoEsquema(pl_006e);
        try {
            c.AplicarRegras(rkSefaz);
            ADD_FAILURE();
        } catch (const EzebNFeRuleException& e) {
            EXPECT_EQ(e.Message(), k.texto);
        }
        EXPECT_FALSE(segundaRodou);
        // The list is emptied even though the run ended in an exception, so the controller keeps
        // no rules of the failed run.
        EXPECT_TRUE(c.ListRules().empty());
    }
}

TEST_F(RulesTest, RejectionListsFollowTheManualVersionOfTheSchema) {
    for (auto [versao, roda] : {std::pair{pl_006e, true}, {pl_005f, false}, {pl_009k, false}}) {
        bool rodou = false;
        TControllerTeste c;
        // Adds no rule and only notes that the vm40 list was asked for. A version on either side
        // of pl_006e must leave the flag down.
        c.lista = [&](TControllerTeste&) { rodou = true; };
        c.SetNFeDataSet(&Doc());
        c.SetVersaoEsquema(versao);
        c.AplicarRegras(rkSefaz);
        EXPECT_EQ(rodou, roda) << versao;
    }
}

TEST_F(RulesTest, ItemRulesJudgeEveryItemThroughTheWalkOverH) {
    Item("1", "BOM");
    Item("2", "RUIM");
    Item("3", "BOM3");
    ds.Salvar();
    // Ties the detail groups to their master record, so that cProd_I02 follows the item on which
    // the walk over H stands.
    Doc().SetActiveMasterSource(true);
    TItemTeste regra;
    regra.SetDataSet(&Doc());
    EXPECT_THROW(regra.execute(), EzebNFeRuleException);
    // "BOM3" is missing because the second item fails and ends the walk. The order also shows that
    // the items are visited as they were entered.
    EXPECT_EQ(regra.vistos, "BOM;RUIM;");
}

TEST_F(RulesTest, HelpersReadDecimalsDatesAndFilledGroups) {
    struct TCaso {
        const char* texto;
        double valor;
        bool falha;
    } casos[] = {{"", 0, false}, {"1234.56", 1234.56, false}, {"10", 10, false},
                 {"1.2.3", 0, true}, {"abc", 0, true}};
    // Empty text counts as 0, whereas malformed text throws from both converters. The valid rows
    // are compared for the floating-point one only.
    for (const TCaso& c : casos) {
        if (c.falha) {
            EXPECT_THROW(XmlStrToFloat(c.texto), EConversionError) << c.texto;
            EXPECT_THROW(XmlStrToDecimal(c.texto), EConversionError) << c.texto;
        } else {
            EXPECT_DOUBLE_EQ(XmlStrToFloat(c.texto), c.valor) << c.texto;
        }
    }
    // Equality is exact here. The same sum in double gives 0.30000000000000004 and would differ
    // from 0.30.
    TDecimal soma = XmlStrToDecimal("0.10") + XmlStrToDecimal("0.20");
    EXPECT_EQ(soma, XmlStrToDecimal("0.30"));
    // The tolerance is inclusive: a difference of 0.01 still passes, one of 0.011 does not.
    EXPECT_TRUE(CompareDecimalComTolerancia(XmlStrToDecimal("10.01"), TDecimal(10), XmlStrToDecimal("0.01")));
    EXPECT_FALSE(CompareDecimalComTolerancia(XmlStrToDecimal("10.011"), TDecimal(10), XmlStrToDecimal("0.01")));

    TRegraTeste r("T", "", "", "", [](TRegraTeste&) { return true; });
    // The cut stands one minute after midnight. A time two minutes before it, 23:59 of the
    // previous day, counts as earlier; 00:00 of the same day, one minute before it, does not.
    const char* corte = "2016-07-01T00:01:00-03:00";
    EXPECT_TRUE(r.VerificaDataAnterior("2016-06-30T23:59:00-03:00", corte));
    EXPECT_FALSE(r.VerificaDataAnterior("2016-07-01T00:00:00-03:00", corte));

    try {
        // The check of r always returns true, so this exception can only come from the base class,
        // which misses its data set.
        r.execute();
        ADD_FAILURE();
    } catch (const EzebNFeRuleException& e) {
        EXPECT_EQ(e.Message(), "DataSet não configurado para validação da NFe.");
    }
    r.SetDataSet(&Doc());
    EXPECT_FALSE(r.PossuiCampoPreenchido("D"));  // only its record number
    Set("CNPJ_D02", "11222333000181");
    // The group is found by a lower-case name as well, and one filled field is enough.
    EXPECT_TRUE(r.PossuiCampoPreenchido("d"));
}

}  // namespace
}  // namespace zeb::test
