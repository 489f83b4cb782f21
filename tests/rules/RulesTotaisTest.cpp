// The rules of the totals against the sums of the items, through the rule road.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebException.h"
#include "rules/zebNFeRules.h"
#include "support/NFeRuleRoad.h"

namespace zeb::test {
namespace {

constexpr TVersaoEsquema V40 = pl_006e, V50 = pl_006r, V50a = pl_008i2;

// The pattern-A ids, the total each sums into and the base note's value of it.
struct TTotal {
    const char* id;
    const char* total;
    const char* base;  // "" = the base note leaves it empty (0)
} const kTotais[] = {
    {"GW03", "vBC_W03", "100.00"},  {"GW04", "vICMS_W04", "18.00"},   {"GW05", "vBCST_W05", "0.00"},
    {"GW06", "vST_W06", "0.00"},    {"GW07", "vProd_W07", "100.00"},  {"GW08", "vFrete_W08", "0.00"},
    {"GW09", "vSeg_W09", "0.00"},   {"GW10", "vDesc_W10", "0.00"},    {"GW11", "vII_W11", "0.00"},
    {"GW12", "vIPI_W12", "0.00"},   {"GW13", "vPIS_W13", "1.65"},     {"GW14", "vCOFINS_W14", "7.60"},
    {"GW15", "vOutro_W15", "0.00"}, {"GW18", "vServ_W18", ""},        {"GW19", "vBC_W19", ""},
    {"GW20", "vISS_W20", ""},       {"GW21", "vPIS_W21", ""},         {"GW22", "vCOFINS_W22", ""},
};

// Adds in decimals so that a value meant to lie exactly on the limit does: "100.00" and "0.51"
// give "100.51". An empty base reads as 0, so "" and "0.51" give "0.51".
std::string Mais(const char* aBase, const char* aDelta) {
    return (XmlStrToDecimal(aBase) + XmlStrToDecimal(aDelta)).ToString(2);
}

// Each pattern-A total one step beyond its list's tolerance fails, and exactly at the
// tolerance passes: 1.00 in vm40, 0.50 in vm50 and vm50a, GW08 exact from vm50 on.
TEST(RulesTotaisTest, EachItemSumFailsBeyondItsToleranceAndPassesAtIt) {
    // Collects two cases for each of the 18 totals in each of the three versions, 108 in all. They
    // only move the total upwards; totals that fall short of their sum are tried in the next test.
    std::vector<TCasoDeRegra> casos;
    for (const TTotal& t : kTotais)
        for (TVersaoEsquema v : {V40, V50, V50a}) {
            // From V50 on the freight total has no margin, so its failing step is the smallest
            // amount two decimals can express, 0.01.
            const bool exato = v != V40 && std::string(t.id) == "GW08";
            const char* tolerancia = exato ? "0.00" : v == V40 ? "1.00" : "0.50";
            const char* alem = exato ? "0.01" : v == V40 ? "1.01" : "0.51";
            // The last member names the rule that must stop the note. For GW03 in V40 this total
            // is 101.01 against a sum of 100.00; in V50 it is 100.51.
            casos.push_back({v, t.id, {{t.total, Mais(t.base, alem)}}, t.id});
            // Exactly at the limit, 101.00 or 100.50 in the same example, no rule may fail, which
            // the "" stands for.
            casos.push_back({v, t.id, {{t.total, Mais(t.base, tolerancia)}}, ""});
        }
    VerificarCasos(casos);
}

// The helper lists describe notes that agree with themselves, and each row then disturbs one
// total. The list stops at its first broken rule, so a helper that left another total wrong could
// make a row report the wrong id.
TEST(RulesTotaisTest, OtherTotalsFailWithTheirRegistration) {
    // An interstate sale to a final consumer who is not a contributor, with the share.
    const TPassos partilha = casos::OutraUF(V50a) + TPassos{{"CFOP_I08", "6102"}, {"indFinal_B25a", "1"},
                                                            {"indIEDest_E16a", "9"}, {"IE_E17", ""},
                                                            {"vBCUFDest_NA03", "100.00"}, {"pFCPUFDest_NA05", "2.00"},
                              {"pICMSUFDest_NA07", "18.00"}, {"pICMSInter_NA09", "12.00"},
                              {"pICMSInterPart_NA11", "40.00"}, {"vFCPUFDest_NA13", "2.00"},
                              {"vICMSUFDest_NA15", "3.60"}, {"vICMSUFRemet_NA17", "2.40"}};

    // These repeat the values of the single item in partilha: 2% of 100.00 is 2.00, and the 6.00
    // between the rates of 18% and 12% is shared as 3.60 and 2.40. A missing total counts as 0, so
    // the failing rows below leave out the judged one and fill in what would otherwise be reported
    // in its place.
    const TPassos totaisDaPartilha = {{"vFCPUFDest_W04c", "2.00"}, {"vICMSUFDest_W04e", "3.60"},
                                      {"vICMSUFRemet_W04g", "2.40"}};
    // Item and total both carry 2.00, so 2.50 lies at the margin of 0.50 and 2.51 beyond it. The
    // note's total stays at 100.00, which GW16 accepts without the deduction, so changing the
    // exempted amount does not upset that rule.
    const TPassos desonerado = {{"CST_N12", "20"}, {"pRedBC_N14", "10.00"}, {"vICMSDeson_N27a", "2.00"},
                                {"motDesICMS_N28", "9"}, {"vICMSDeson_W04a", "2.00"}, {"vNF_W16", "100.00"}};
    // Adds a service of 100.00 to the goods of 100.00, hence vNF_W16 "200.00"; the tax is 5% of
    // the service, 5.00. The GW22 rows need all these fields to agree before they alter one
    // optional total.
    const TPassos iss = {{"vBC_U02", "100.00"}, {"vAliq_U03", "5.00"}, {"vISSQN_U04", "5.00"},
                         {"cMunFG_U05", "3550308"}, {"cListServ_U06", "01.01"}, {"indISS_U12", "1"},
                         {"indIncentivo_U17", "2"}, {"vServ_W18", "100.00"}, {"vBC_W19", "100.00"},
                         {"vISS_W20", "5.00"}, {"vPIS_W21", "1.65"}, {"vCOFINS_W22", "7.60"},
                         {"vNF_W16", "200.00"}, {"IM_C19", "12345"}};
    // GW16a, GW16b and the GW22 rules allow 1.00 on either side: a sum of 30.00 passes with 31.00
    // or 29.00 and fails with 31.01 or 28.99. An empty total is a case of its own. GW16a and GW22c
    // pass it, but GW16b counts it as 0 and fails against 30.00. GW16 allows 1.00 in pl_008a and
    // 0.50 in pl_008b, which is why those two versions appear here.
    const TCasoDeRegra casos[] = {
        {V50a, "W04e.10", partilha + TPassos{{"vFCPUFDest_W04c", "2.00"}}, "W04e.10"},
        {V50a, "W04e.10", partilha + totaisDaPartilha, ""},
        {V50a, "W04c.10", partilha + TPassos{{"vICMSUFDest_W04e", "3.60"}}, "W04c.10"},
        {V50a, "W04c.10", partilha + totaisDaPartilha, ""},
        {V50a, "W04g.10", partilha + totaisDaPartilha, ""},
        {V50a, "W04g.10", partilha + TPassos{{"vICMSUFDest_W04e", "3.60"}, {"vFCPUFDest_W04c", "2.00"}},
         "W04g.10"},
        {V50a, "GW04.a", desonerado + TPassos{{"vICMSDeson_W04a", "2.51"}}, "GW04.a"},
        {V50a, "GW04.a", desonerado + TPassos{{"vICMSDeson_W04a", "2.50"}}, ""},
        {V50a, "GW16a", {{"vTotTrib_M02", "30.00"}, {"vTotTrib_W16a", "31.01"}}, "GW16a"},
        {V50a, "GW16a", {{"vTotTrib_M02", "30.00"}, {"vTotTrib_W16a", "31.00"}}, ""},
        {V50, "GW16b", {{"vTotTrib_M02", "30.00"}, {"vTotTrib_W16a", "28.99"}}, "GW16b"},
        {V50a, "GW16b", {{"vTotTrib_M02", "30.00"}}, "GW16b"},  // GW16a passes an empty total
        {V50, "GW16b", {{"vTotTrib_M02", "30.00"}, {"vTotTrib_W16a", "29.00"}}, ""},
        {V50a, "GW22b", iss + TPassos{{"vDeducao_U07", "10.00"}, {"vDeducao_W22b", "8.99"}}, "GW22b"},
        {V50a, "GW22b", iss + TPassos{{"vDeducao_U07", "10.00"}, {"vDeducao_W22b", "9.00"}}, ""},
        {V50a, "GW22c", iss + TPassos{{"vOutro_U08", "10.00"}, {"vOutro_W22c", "11.01"}}, "GW22c"},
        {V50a, "GW22c", iss + TPassos{{"vOutro_U08", "10.00"}}, ""},  // an empty total passes
        {V50a, "GW22d", iss + TPassos{{"vDescIncond_U09", "1.00"}, {"vDescIncond_W22d", "2.01"}}, "GW22d"},
        {V50a, "GW22d", iss + TPassos{{"vDescIncond_W22d", "2.01"}}, ""},  // no item value: sum 0
        {V50a, "GW22e", iss + TPassos{{"vDescCond_U10", "1.01"}, {"vDescCond_W22e", "0.00"}}, "GW22e"},
        {V50a, "GW22e", iss + TPassos{{"vDescCond_U10", "1.00"}, {"vDescCond_W22e", "0.00"}}, ""},
        {V50a, "GW22f", iss + TPassos{{"vISSRet_U11", "5.00"}, {"vISSRet_W22f", "3.99"}}, "GW22f"},
        {V50a, "GW22f", iss + TPassos{{"vISSRet_U11", "5.00"}, {"vISSRet_W22f", "4.00"}}, ""},
        {pl_008a, "GW16", {{"vNF_W16", "101.01"}}, "GW16"},
        {pl_008a, "GW16", {{"vNF_W16", "101.00"}}, ""},
        {pl_008b, "GW16", {{"vNF_W16", "100.51"}}, "GW16"},
        {pl_008b, "GW16", {{"vNF_W16", "100.50"}}, ""},
    };
    VerificarCasos(casos);
}

// The cases ask which items a sum takes in and when a rule does not apply. They are judged alone,
// because the other totals of such notes no longer fit.
TEST(RulesTotaisTest, EdgesOfTheSums) {
    auto falha = [](TVersaoEsquema v, const char* id) { return TextoDaFalha(LinhaDoCatalogo(v, id)); };
    // The order of the steps matters: what stands before ItemBase("2") belongs to the first item,
    // what follows belongs to the second. The sum 0.10 + 0.20 has to meet "0.30" without any
    // margin, so adding in binary floating point would make GW08 reject it.
    TPassos freteDeDoisItens = TPassos{{"vFrete_I15", "0.10"}} + ItemBase("2") +
                               TPassos{{"vFrete_I15", "0.20"}, {"vFrete_W08", "0.30"}};
    // A zero total shows whether an item was counted: it passes only if the item was left out.
    // GW03 leaves out CST 51 but counts 20; GW04 leaves out 40, 41, 50 and 51 but counts 60; GW07
    // leaves out an item with indTot_I17b "0" or without its orig_N11. For the exempted ICMS of
    // 5.00, GW16 takes 100.00 as it is, or 95.00 less at most 1.00, so 93.99 fails.
    struct TCaso {
        TCasoDeRegra caso;
        bool falha;
    } casos[] = {
        // No items: every sum is 0.
        {{V40, "GW09", {{"vSeg_W09", "1.00"}}, "", {}, {}, "<-03>3", true}, false},
        {{V40, "GW09", {{"vSeg_W09", "1.01"}}, "", {}, {}, "<-03>3", true}, true},
        {{V50, "GW09", {{"vSeg_W09", "0.50"}}, "", {}, {}, "<-03>3", true}, false},
        {{V50, "GW09", {{"vSeg_W09", "0.51"}}, "", {}, {}, "<-03>3", true}, true},
        {{V50, "GW08", freteDeDoisItens, ""}, false},
        {{V50, "GW08", freteDeDoisItens + TPassos{{"vFrete_W08", "0.31"}}, ""}, true},
        {{V50a, "GW03", {{"CST_N12", "51"}, {"vBC_W03", "0.00"}}, ""}, false},
        {{V50a, "GW03", {{"CST_N12", "20"}, {"vBC_W03", "0.00"}}, ""}, true},
        {{V50a, "GW04", {{"CST_N12", "40"}, {"vICMS_W04", "0.00"}}, ""}, false},
        {{V50a, "GW04", {{"CST_N12", "41"}, {"vICMS_W04", "0.00"}}, ""}, false},
        {{V50a, "GW04", {{"CST_N12", "50"}, {"vICMS_W04", "0.00"}}, ""}, false},
        {{V50a, "GW04", {{"CST_N12", "51"}, {"vICMS_W04", "0.00"}}, ""}, false},
        {{V50a, "GW04", {{"CST_N12", "60"}, {"vICMS_W04", "0.00"}}, ""}, true},
        {{V50a, "GW07", {{"indTot_I17b", "0"}, {"vProd_W07", "0.00"}}, ""}, false},
        {{V50a, "GW07", {{"vProd_W07", "0.00"}}, "", {}, {{"orig_N11", ""}}}, false},
        {{V50a, "GW07", {{"vProd_W07", "0.00"}}, ""}, true},
        // GW16: an entry note, and operations without ICMS-ST in the total.
        {{pl_008b, "GW16", {{"tpNF_B11", "0"}, {"vNF_W16", "999.00"}}, ""}, false},
        {{pl_008b, "GW16", {{"vST_W06", "10.00"}, {"tpOp_J02", "2"}}, ""}, false},
        {{pl_008b, "GW16", {{"vST_W06", "10.00"}}, ""}, true},
        // The exempted ICMS: the total without its deduction passes exactly, with it within 1.00.
        {{pl_008a, "GW16", {{"vICMSDeson_W04a", "5.00"}, {"vNF_W16", "100.00"}}, ""}, false},
        {{pl_008a, "GW16", {{"vICMSDeson_W04a", "5.00"}, {"vNF_W16", "95.00"}}, ""}, false},
        {{pl_008a, "GW16", {{"vICMSDeson_W04a", "5.00"}, {"vNF_W16", "93.99"}}, ""}, true},
        {{pl_008a, "GW16", {{"CFOP_I08", "3102"}, {"vNF_W16", "999.00"}}, ""}, false},
        // Approximate taxes.
        {{V50a, "GW16a", {{"vTotTrib_W16a", "999.00"}}, ""}, false},
        {{V50, "GW16b", {{"vTotTrib_M02", "0.01"}}, ""}, true},
        // "NULL": W04e.10 counts it 0 and keeps it; W04c.10 skips it in any case.
        {{V50a, "W04e.10", {{"vBCUFDest_NA03", "100.00"}, {"vICMSUFDest_NA15", "NULL"}}, ""}, false},
        {{V50a, "W04c.10", {{"vBCUFDest_NA03", "100.00"}, {"vFCPUFDest_NA13", "null"}}, ""}, false},
        {{V50a, "W04g.10", {{"vBCUFDest_NA03", "100.00"}, {"vICMSUFRemet_NA17", "NULL"}}, ""}, false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.caso.Regra + " " + VersaoEsquemaToStr(c.caso.Versao));
        // An exception other than a rule failure is not part of this table; the conversion error
        // has its own check after the loop.
        EXPECT_EQ(JulgarSozinha(c.caso), c.falha ? falha(c.caso.Versao, c.caso.Regra.c_str()) : "");
    }
    // GW16 of no list: tolerance 1.00.
    EXPECT_EQ(JulgarClasse("TzebNFeGW16", {pl_008b, "GW16", {{"vNF_W16", "101.00"}}, ""}), "");
    // Created by class name, the rule has no registered code, message or field, so its text
    // shrinks to the id and the separators. It also shows the difference in tolerance: the
    // registered GW16 of pl_008b already rejects 100.51.
    EXPECT_EQ(JulgarClasse("TzebNFeGW16", {pl_008b, "GW16", {{"vNF_W16", "101.01"}}, ""}),
              "[GW16]:  - .\r\nVerifique o Campo: ");
    // Another letter case of "NULL" is a number that does not convert, for W04e.10.
    EXPECT_THROW(JulgarSozinha({V50a, "W04e.10", {{"vBCUFDest_NA03", "100.00"}, {"vICMSUFDest_NA15", "null"}}, ""}),
                 EConversionError);
}

// The item's "NULL" adds 0 and the note carries no such total, which is 0 too, so the save goes
// through.
TEST(RulesTotaisTest, AnItemValueNullCountsZeroAndStaysNull) {
    TzebNFeDataSets ds;
    ds.SetVersaoEsquema(V50a);
    ds.SetXMLDicionario(DicionarioDaVersao(V50a));
    Preencher(ds, NotaBase(V50a) + casos::OutraUF(V50a) +
                      TPassos{{"CFOP_I08", "6102"}, {"indFinal_B25a", "1"}, {"indIEDest_E16a", "9"}, {"IE_E17", ""},
                              {"vBCUFDest_NA03", "100.00"}, {"vICMSUFDest_NA15", "NULL"}});
    ds.SetValidaRegrasNegocio(true);
    // Has to be in place before the save to record the rules it runs; the moment given is one
    // minute after the note's issue.
    TRodadaDeRegras rodada(EmissaoDaNotaBase(V50a) + 1.0 / 1440);
    ds.Salvar();
    // Without this count the test would also pass if the rule had never looked at the note.
    EXPECT_EQ(std::count(rodada.Rodadas.begin(), rodada.Rodadas.end(), "W04e.10"), 1);
    // The rule may read the value as 0 but must not write that back: the text has to survive the
    // save.
    EXPECT_EQ(ds.Campo("vICMSUFDest_NA15").AsString(), "NULL");
}

// A pattern-B rule runs once however many items the note has, and sums all of them.
TEST(RulesTotaisTest, PatternBSumsEveryItemInOneEvaluation) {
    // Each vTotTrib_M02 belongs to the item opened just before it, the first one to the base
    // note's own item. The sum is 3.00.
    const TPassos tresItens = TPassos{{"vTotTrib_M02", "1.00"}} + ItemBase("2") + TPassos{{"vTotTrib_M02", "1.00"}} +
                              ItemBase("3") + TPassos{{"vTotTrib_M02", "1.00"}};
    // Three times the base values, such as 3 x 18.00 = 54.00 and 3 x 1.65 = 4.95. The full list
    // runs here, so totals still made for one item would stop the note at another rule.
    const TPassos totais = {{"vBC_W03", "300.00"}, {"vICMS_W04", "54.00"}, {"vProd_W07", "300.00"},
                            {"vPIS_W13", "4.95"}, {"vCOFINS_W14", "22.80"}, {"vNF_W16", "300.00"}};
    // The first total equals the sum; the second exceeds it by 1.01, just past the margin of 1.00.
    // If only one item were summed, 3.00 would be 2.00 too high and fail.
    for (const char* total : {"3.00", "4.01"}) {
        SCOPED_TRACE(total);
        // A new data set for each total keeps the second save free of what the first one left
        // behind.
        TzebNFeDataSets ds;
        ds.SetVersaoEsquema(V50a);
        ds.SetXMLDicionario(DicionarioDaVersao(V50a));
        Preencher(ds, NotaBase(V50a) + tresItens + totais + TPassos{{"vTotTrib_W16a", total}});
        ds.SetValidaRegrasNegocio(true);
        TRodadaDeRegras rodada(EmissaoDaNotaBase(V50a) + 1.0 / 1440);
        const bool passa = std::string(total) == "3.00";
        if (passa)
            ds.Salvar();
        else
            EXPECT_THROW(ds.Salvar(), EzebNFeRuleException);
        // Checked after both outcomes: the run is recorded even when the rule ends the save. A
        // rule evaluated item by item would show 3 for the passing note.
        EXPECT_EQ(std::count(rodada.Rodadas.begin(), rodada.Rodadas.end(), "GW16a"), 1);
    }
}

}  // namespace
}  // namespace zeb::test
