// The rules of the items' tax groups and fuel data, through the rule road.
#include <gtest/gtest.h>

#include "core/zebNFeUtils.h"
#include "core/zebNFeException.h"
#include "support/NFeRuleRoad.h"

namespace zeb::test {
namespace {

// V50s stands apart from V50 because GN16 gives different verdicts under the two: with orig_N11 at
// 8 it reports under V50s and stays silent under V50. The schema values are also compared by order
// in ParaZFM.
constexpr TVersaoEsquema V40 = pl_006e, V50 = pl_006r, V50s = pl_006s, V50a = pl_008i2;

// An interstate sale of an imported good to a contributor at the ICMS rate given.
TPassos Importado(const char* aAliquota) {
    // The base is 100.00, so the rate and the tax are the same number: 4.01 % gives 4.01. One
    // argument can therefore fill the rate, the item's tax and the note's total, and the note
    // still adds up when a row moves the rate across the ceiling.
    return {{"CFOP_I08", "6102"}, {"orig_N11", "1"}, {"pICMS_N16", aAliquota}, {"vICMS_N17", aAliquota},
            {"vICMS_W04", aAliquota}};
}
// An item of CST 51: operation ICMS, deferral and the ICMS due.
TPassos Diferido(const char* aOperacao, const char* aDiferido, const char* aDevido) {
    // With the base of 100.00 at 18 % the operation's ICMS is 18.00; the fixed 50.00 % defers 9.00
    // and leaves 9.00 due. The three amounts are free so that a row can push one of them off that
    // result. The note's totals stay at 0.00 whatever aDevido holds.
    return {{"CST_N12", "51"}, {"vICMSOp_N16a", aOperacao}, {"pDif_N16b", "50.00"},
            {"vICMSDif_N16c", aDiferido}, {"vICMS_N17", aDevido}, {"vICMS_W04", "0.00"},
            {"vBC_W03", "0.00"}};
}
// A sale to the free-trade zone: a recipient in Manaus with SUFRAMA registration.
const TPassos kZFM = {{"motDesICMS_N28", "7"}, {"ISUF_E18", "123456789"}};
// Builds on kZFM, whose two steps alone leave the recipient at the base note's address. That is
// why kZFM by itself serves as the failing case of GN28.1 and this function's result as the
// passing one.
TPassos ParaZFM(const char* aCFOP, TVersaoEsquema v) {
    TPassos p = kZFM + TPassos{{"CFOP_I08", aCFOP}, {"UF_E12", "AM"}, {"cMun_E10", "1302603"}, {"xMun_E11", "MANAUS"}};
    // The destination indicator is set from pl_008a on; V40 and V50 notes get the six steps above
    // and V50a a seventh. The value 2 marks an interstate operation, to agree with the recipient's
    // state set above.
    if (v >= pl_008a) p.push_back({"idDest_B11a", "2"});
    return p;
}
// Fuel group under the field names of the older layout (L102, L120); kCombustivel310 holds the
// same product and state under the LA names.
const TPassos kCombustivel200 = {{"CFOP_I08", "5656"}, {"cProdANP_L102", "320102001"}, {"UFCons_L120", "SP"}};
// The failing GL101 row of V50a carries the same CNPJ_X04, so that pair differs by the fuel group
// alone.
const TPassos kCombustivel310 = {{"CFOP_I08", "5656"}, {"cProdANP_LA02", "320102001"}, {"UFCons_LA06", "SP"},
                                 {"CNPJ_X04", "11222333000181"}};

// Each row pairs a note that breaks the rule with one that lies as close as possible on the other
// side, such as a rate of 4.01 against 4.00. In V50a the GN16 row adds indIEDest_E16a 9, a value
// that silences GN16_04, so that the high rate is reported by GN16; the GN16_04 row leaves it out.
TEST(RulesImpostosTest, EachRuleFailsWithItsRegistrationAndPassesNearTheLine) {
    // A rule whose fields or helper steps differ between layouts needs one row for the older
    // versions and another for V50a.
    const std::vector<TVersaoEsquema> todas = {V40, V50, V50a}, antigas = {V40, V50}, nova = {V50a};
    // A row holds the rule, its versions, the failing steps and the passing steps. The deferral
    // rows allow 1.00 around 18.00 x 50 % = 9.00: GN17 fails at 10.01 due, GN16a at 19.01 for the
    // operation, GN16c at 10.01 deferred. In the last two the amount due is recomputed (19.01 -
    // 9.00 = 10.01; 18.00 - 10.01 = 7.99), so the fault stays in one field.
    const TRegraDeTeste regras[] = {
        {"GN12", antigas, casos::ItemExportado(V40) + TPassos{{"CST_N12", "00"}}, casos::ItemExportado(V40)},
        {"GN12", nova, casos::ItemExportado(V50a) + TPassos{{"CST_N12", "00"}}, casos::ItemExportado(V50a)},
        {"GN28", antigas, {{"motDesICMS_N28", "7"}}, ParaZFM("6109", V40)},
        {"GN28", nova, {{"motDesICMS_N28", "7"}}, ParaZFM("6109", V50a)},
        {"GN28.1", antigas, kZFM, ParaZFM("6110", V40)},
        {"GN28.1", nova, kZFM, ParaZFM("6110", V50a)},
        {"GN28.2", antigas, {}, ParaZFM("6109", V40)},
        {"GN28_2", nova, ParaZFM("6910", V50a), ParaZFM("6109", V50a)},
        {"GN16", {V50, V50s}, Importado("4.01") + casos::OutraUF(V50), Importado("4.00") + casos::OutraUF(V50)},
        {"GN16", nova, Importado("4.01") + casos::OutraUF(V50a) + TPassos{{"indIEDest_E16a", "9"}},
         Importado("4.00") + casos::OutraUF(V50a) + TPassos{{"indIEDest_E16a", "9"}}},
        {"GN16_04", nova, Importado("4.01") + casos::OutraUF(V50a), Importado("4.00") + casos::OutraUF(V50a)},
        {"GN17", antigas, {{"vICMS_N17", "19.01"}, {"vICMS_W04", "19.01"}}, {{"vICMS_N17", "19.00"}, {"vICMS_W04", "19.00"}}},
        {"GN17", nova, Diferido("18.00", "9.00", "10.01"), Diferido("18.00", "9.00", "9.00")},
        {"GN17_2", nova, {{"vICMS_N17", "19.01"}, {"vICMS_W04", "19.01"}}, {{"vICMS_N17", "17.00"}, {"vICMS_W04", "17.00"}}},
        {"GN16a", nova, Diferido("19.01", "9.00", "10.01"), Diferido("19.00", "9.00", "10.00")},
        {"GN16c", nova, Diferido("18.00", "10.01", "7.99"), Diferido("18.00", "10.00", "8.00")},
        {"GQ01_2", nova, {{"CST_Q06", ""}, {"vBC_Q07", ""}, {"pPIS_Q08", ""}, {"vPIS_Q09", ""}, {"vPIS_W13", "0.00"}},
         {{"CST_Q06", ""}, {"pPIS_Q08", ""}, {"vPIS_Q09", ""}, {"vPIS_W13", "0.00"}}},
        {"GS01_2", nova,
         {{"CST_S06", ""}, {"vBC_S07", ""}, {"pCOFINS_S08", ""}, {"vCOFINS_S11", ""}, {"vCOFINS_W14", "0.00"}},
         {{"CST_S06", ""}, {"vBC_S07", ""}, {"vCOFINS_S11", ""}, {"vCOFINS_W14", "0.00"}}},
        {"GO09_10", nova, {{"CST_O09", "52"}, {"cEnq_O06", "001"}}, {{"CST_O09", "52"}, {"cEnq_O06", "301"}}},
        {"GL101", {V50}, {{"CFOP_I08", "5656"}}, kCombustivel200},
        {"GL101", nova, {{"CFOP_I08", "5656"}, {"CNPJ_X04", "11222333000181"}}, kCombustivel310},
        {"GL102a", nova, kCombustivel310 + TPassos{{"pMixGN_LA03", "50.00"}},
         kCombustivel310 + TPassos{{"cProdANP_LA02", "210203001"}, {"pMixGN_LA03", "50.00"}}},
        {"GLA11.10", nova, {{"nBico_LA12", "1"}, {"cProdANP_LA02", "320102001"}},
         kCombustivel310 + TPassos{{"nBico_LA12", "1"}}},
        {"GLA16.10", nova, kCombustivel310 + TPassos{{"vEncIni_LA15", "100.000"}, {"vEncFin_LA16", "99.999"}},
         kCombustivel310 + TPassos{{"vEncIni_LA15", "100.000"}, {"vEncFin_LA16", "100.000"}}},
        {"GLB01.3", nova, {{"nRECOPI_LB01", "1234567890123456789"}}, {{"nRECOPI_LB01", "12345678901234567890"}}},
    };
    VerificarRegras(regras);  // GN28.2 never fails: its passing case only
}

// Here a rule is judged by itself, so a case may leave the rest of the note inconsistent: the GN17
// cases move vICMS_N17 and not the total vICMS_W04. In the GN16 cases with a referenced key, the
// digits after the state code 35 are year and month: 1211 is November 2012 and lifts the ceiling,
// 1311 is November 2013 and does not.
TEST(RulesImpostosTest, EdgesOfTheTaxGroups) {
    struct TCaso {
        // The fourth member, the expected outcome, is left empty in these cases because falha
        // carries the verdict. The last member, where given, holds values put into the edit buffer
        // instead of being applied as steps.
        TCasoDeRegra caso;
        // True when the rule must report: GN17 at 16.99 is 1.01 below 18.00 and fails, while 19.00
        // is exactly 1.00 above and passes.
        bool falha;
    } casos[] = {
        // Exports by the issuer's tax regime.
        {{V50a, "GN12", {{"CFOP_I08", "7101"}, {"CRT_C21", "3"}, {"CST_N12", "00"}}, ""}, true},
        {{V50a, "GN12", {{"CFOP_I08", "7101"}, {"CRT_C21", "1"}, {"CSOSN_N12a", "300"}}, ""}, false},
        {{V50a, "GN12", {{"CFOP_I08", "7101"}, {"CRT_C21", "1"}, {"CSOSN_N12a", "102"}}, ""}, true},
        {{V50a, "GN12", {{"CFOP_I08", "7101"}, {"CRT_C21", "2"}, {"CST_N12", "00"}}, ""}, false},
        // Free-trade zone without SUFRAMA: the later form lets entries through.
        {{V40, "GN28", {{"motDesICMS_N28", "7"}, {"CFOP_I08", "1102"}}, ""}, true},
        {{V50, "GN28", {{"motDesICMS_N28", "7"}, {"CFOP_I08", "1102"}}, ""}, false},
        {{V50, "GN28", {{"motDesICMS_N28", "7"}, {"CFOP_I08", "2102"}}, ""}, false},
        // The 4 % ceiling: the issue date, and a complementary note of an earlier year.
        {{V50s, "GN16", Importado("4.01") + TPassos{{"dEmi_B09", "2012-12-31"}}, ""}, false},
        {{V50s, "GN16", Importado("4.01") + TPassos{{"dEmi_B09", "2013-01-01"}}, ""}, true},
        // Origin 8 (the layout 2.00 dictionary does not admit it; judged in the edit buffer).
        {{V50s, "GN16", Importado("4.01"), "", {}, {{"orig_N11", "8"}}}, true},
        {{V50, "GN16", Importado("4.01"), "", {}, {{"orig_N11", "8"}}}, false},
        {{V50, "GN16", Importado("4.01") + TPassos{{"finNFe_B25", "2"}, {"+", "NREF"}, {"refNFe_B13", "35121112345678000195550010000000011000000011"}}, ""}, false},
        {{V50a, "GN16", Importado("4.01") + TPassos{{"finNFe_B25", "2"}, {"+", "NREF"}, {"refNFe_BA02", "35121112345678000195550010000000011000000011"}}, ""}, false},
        {{V50a, "GN16", Importado("4.01") + TPassos{{"finNFe_B25", "2"}, {"+", "NREF"}, {"refNFe_BA02", "35131112345678000195550010000000011000000011"}}, ""}, true},
        {{V50a, "GN16", Importado("4.01") + TPassos{{"CFOP_I08", "6202"}}, ""}, false},
        {{V50a, "GN16", Importado("4.01") + TPassos{{"IE_E17", "ISENTO"}}, ""}, false},
        {{V50a, "GN16", Importado("4.01") + TPassos{{"cProdANP_LA02", "220101003"}}, ""}, false},
        {{V50a, "GN16_04", Importado("4.01") + TPassos{{"cProdANP_LA02", "220101003"}}, ""}, true},
        {{V50a, "GN16_04", Importado("4.01") + TPassos{{"indIEDest_E16a", "9"}}, ""}, false},
        {{V50a, "GN16_04", Importado("4.01") + TPassos{{"dhEmi_B09", "2012-12-31T10:00:00-03:00"}}, ""}, false},
        // The ICMS value within 1.00 of its base and rate, both bounds included.
        {{V50, "GN17", {{"vICMS_N17", "19.00"}}, ""}, false},
        {{V50, "GN17", {{"vICMS_N17", "16.99"}}, ""}, true},
        {{V50, "GN17", {{"vICMS_N17", "19.01"}, {"finNFe_B25", "3"}}, ""}, false},
        // PIS and COFINS groups: one field is enough.
        {{V50a, "GQ01_2", {{"CST_Q06", ""}, {"vBC_Q07", ""}, {"pPIS_Q08", ""}}, ""}, false},
        {{V50a, "GS01_2", {{"CST_S06", ""}, {"vBC_S07", ""}, {"pCOFINS_S08", ""}}, ""}, false},
        // IPI framework codes.
        {{V50a, "GO09_10", {{"CST_O09", "50"}, {"cEnq_O06", "001"}}, ""}, false},
        {{V50a, "GO09_10", {{"CST_O09", "04"}, {"cEnq_O06", "001"}}, ""}, false},
        {{V50a, "GO09_10", {{"CST_O09", "55"}, {"cEnq_O06", "001"}}, ""}, true},
        // RECOPI numbers of 19 and 20 characters (the field holds no more), and none.
        {{V50a, "GLB01.3", {{"nRECOPI_LB01", "1234567890123456789"}}, ""}, true},
        {{V50a, "GLB01.3", {{"nRECOPI_LB01", "12345678901234567890"}}, ""}, false},
        {{V50a, "GLB01.3", {{"nRECOPI_LB01", ""}}, ""}, false},
        {{V50a, "GLA16.10", {{"vEncIni_LA15", "7.000"}, {"vEncFin_LA16", "7.000"}}, ""}, false},
    };
    for (const TCaso& c : casos) {
        // The cases have no names, so the trace tells which rule and version a failed expectation
        // belongs to.
        SCOPED_TRACE(c.caso.Regra + " " + VersaoEsquemaToStr(c.caso.Versao));
        // A failure must give the exact text built from the catalogue line of that version and
        // rule, and a pass must give an empty string. A rule that reports with another rule's text
        // therefore fails the test too.
        EXPECT_EQ(JulgarSozinha(c.caso), c.falha ? TextoDaFalha(LinhaDoCatalogo(c.caso.Versao, c.caso.Regra)) : "");
    }
}

// The classes no list runs, on the same base notes.
TEST(RulesImpostosTest, ClassesOfNoList) {
    // These rules are reached by class name instead of by a rule id and version. The third GN17_10
    // case must pass although 0.00 lies 18.00 away from base times rate, because the deferred
    // value is given as well. The GL109_1 cases show that both the NCM and the absent RECOPI
    // number are needed for a report.
    const TCasoDeClasse casos[] = {
        {"TzebNFeGN17_10", {{"vICMS_N17", "19.01"}}, true},
        {"TzebNFeGN17_10", {{"vICMS_N17", "19.00"}}, false},
        {"TzebNFeGN17_10", {{"vICMS_N17", "0.00"}, {"vICMSDif_N16c", "0.00"}}, false},
        {"TzebNFeGL109_1", {{"NCM_I05", "48010010"}, {"CST_N12", "41"}}, true},
        {"TzebNFeGL109_1", {{"NCM_I05", "48010010"}, {"CST_N12", "41"}, {"nRECOPI_LB01", "12345678901234567890"}}, false},
        {"TzebNFeGL109_1", {{"NCM_I05", "61091000"}, {"CST_N12", "41"}}, false},
    };
    VerificarClassesSemLista(casos);
}

}  // namespace
}  // namespace zeb::test
