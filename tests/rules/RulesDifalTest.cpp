// The rules of the interstate ICMS shared with the final consumer's state, through the
// rule road.
#include <gtest/gtest.h>

#include "core/zebNFeException.h"
#include "support/NFeRuleRoad.h"

namespace zeb::test {
namespace {

// Checks the rules on the ICMS shared between the issuer's state and the final consumer's, all
// under the one schema version V50a. Step lists for the buyer, the share, the states and the tax
// situation are joined with +, and a later step replaces the value an earlier one gave the same
// field, so the order of the terms matters. The first table gives a failing and a passing note per
// rule, the second judges rules singly at their edges, and the last runs a class that no list
// registers.
constexpr TVersaoEsquema V50a = pl_008i2;

// An interstate sale to a final consumer who is not a contributor, with the destination's
// share at the interstate rate given (domestic origin, 2016: the destination's 40 %).
TPassos Consumidor() {
    // Comes first in the sums that use it, so later terms can change the buyer, the CFOP or the
    // state. Without Partilha added it is the failing note of GNA01.20, and Partilha without it
    // fails GNA01.30.
    return casos::OutraUF(V50a) +
           TPassos{{"CFOP_I08", "6102"}, {"indFinal_B25a", "1"}, {"indIEDest_E16a", "9"}, {"IE_E17", ""}};
}
// At the default rate the amounts agree: 100.00 x (20 - 12) % is 8.00, of which 40 % is 3.20 for
// the destination and 60 % is 4.80 for the origin, with 2.00 of FCP. The W04 totals repeat them.
// Another rate changes pICMSInter_NA09 alone, so calls with "4.00" or "7.00" suit rules that look
// at the rate, not at the amounts.
TPassos Partilha(const char* aAliquota = "12.00") {
    return {{"vBCUFDest_NA03", "100.00"}, {"pFCPUFDest_NA05", "2.00"}, {"pICMSUFDest_NA07", "20.00"},
            {"pICMSInter_NA09", aAliquota}, {"pICMSInterPart_NA11", "40.00"}, {"vFCPUFDest_NA13", "2.00"},
            {"vICMSUFDest_NA15", "3.20"}, {"vICMSUFRemet_NA17", "4.80"}, {"vFCPUFDest_W04c", "2.00"},
            {"vICMSUFDest_W04e", "3.20"}, {"vICMSUFRemet_W04g", "4.80"}};
}
// An exempt contributor in Rio de Janeiro, and an item of CST 51 without deferral.
const TPassos kIsento = casos::OutraUF(pl_006e) + TPassos{{"indIEDest_E16a", "2"}, {"IE_E17", ""}, {"indFinal_B25a", "1"}};
// The deferral is written out as 0.00 because N12.80 is to see CST 51 with nothing deferred. The
// totals of base and tax are set to zero with it.
const TPassos kCST51 = {{"CST_N12", "51"}, {"vICMSOp_N16a", "18.00"}, {"pDif_N16b", "0.00"}, {"vICMSDif_N16c", "0.00"},
                        {"vBC_W03", "0.00"}, {"vICMS_W04", "0.00"}};
// An issuer in Salvador, and a recipient there.
const TPassos kEmitenteBA = {{"cUF_B02", "29"}, {"cMunFG_B12", "2927408"}, {"cMun_C10", "2927408"},
                             {"xMun_C11", "SALVADOR"}, {"UF_C12", "BA"}};
// Added after OutraUF so that it replaces that recipient's state and city together; the edge cases
// below change UF_E12 alone.
const TPassos kNaBahia = {{"UF_E12", "BA"}, {"cMun_E10", "2927408"}, {"xMun_E11", "SALVADOR"}};
// The substitution tax is 10 % of 100.00, and the 10.00 is carried into vST_W06 and the note total
// of 110.00, so the totals agree with the item. No CEST is given, which is what N23.10 fails on.
const TPassos kST = {{"CST_N12", "10"}, {"vBCST_N21", "100.00"}, {"pICMSST_N22", "10.00"}, {"vICMSST_N23", "10.00"},
                     {"vBCST_W05", "100.00"}, {"vST_W06", "10.00"}, {"vNF_W16", "110.00"}};

TEST(RulesDifalTest, EachRuleFailsWithItsRegistrationAndPassesNearTheLine) {
    const std::vector<TVersaoEsquema> nova = {V50a};
    // A row holds the rule, its versions, the failing steps and the passing steps. For NA13.10 the
    // FCP due is 2.00: 2.01 passes and 2.02 fails, with the total moved alongside. For GNA09.30 a
    // 7 % rate fails from Bahia to Rio de Janeiro and passes from São Paulo.
    const TRegraDeTeste regras[] = {
        {"GNA01.20", nova, Consumidor(), Consumidor() + Partilha()},
        {"GNA01.30", nova, Partilha(), Consumidor() + Partilha()},
        {"GNA09.10", nova, Consumidor() + Partilha("4.00"), Consumidor() + Partilha("4.00") + TPassos{{"orig_N11", "1"}}},
        {"NA09.20", nova, Consumidor() + Partilha() + TPassos{{"orig_N11", "1"}}, Consumidor() + Partilha()},
        {"GNA09.30", nova, kEmitenteBA + Consumidor() + Partilha("7.00"), Consumidor() + Partilha("7.00")},
        {"NA11.10", nova, Consumidor() + Partilha() + TPassos{{"pICMSInterPart_NA11", "60.00"}}, Consumidor() + Partilha()},
        {"NA13.10", nova, Consumidor() + Partilha() + TPassos{{"vFCPUFDest_NA13", "2.02"}, {"vFCPUFDest_W04c", "2.02"}},
         Consumidor() + Partilha() + TPassos{{"vFCPUFDest_NA13", "2.01"}, {"vFCPUFDest_W04c", "2.01"}}},
        {"N12.70", nova, Consumidor() + Partilha() + kST, Consumidor() + Partilha()},
        {"N12.80", nova, kIsento + kCST51, kIsento},
        {"N12a.70", nova, Consumidor() + Partilha() + TPassos{{"CSOSN_N12a", "101"}},
         Consumidor() + Partilha() + TPassos{{"CSOSN_N12a", "102"}}},
        {"N16.20", nova, casos::OutraUF(V50a) + kNaBahia + TPassos{{"CFOP_I08", "6102"}, {"pICMSInter_NA09", "12.00"}},
         casos::OutraUF(V50a) + TPassos{{"CFOP_I08", "6102"}}},  // a share on this sale breaks GNA01.30
        {"N23.10", nova, kST, kST + TPassos{{"CEST_I05c", "2800100"}}},
    };
    VerificarRegras(regras);
}

TEST(RulesDifalTest, EdgesOfTheSharing) {
    // Together with dia01 this brackets the cut-off by one minute. GNA01.20 and NA09.20 pass on
    // this side of it, while N16.20 fails here too, so the cut-off does not apply to that rule.
    const char* dia30 = "2016-06-30T23:59:00-03:00";
    const char* dia01 = "2016-07-01T00:00:00-03:00";
    // Added last so that it replaces the base note's issue date. Rules are judged singly here, so
    // a date years away does not bring the issue-date rules into play.
    auto emitida = [](const char* quando) { return TPassos{{"dhEmi_B09", quando}}; };
    // The share rows follow the issue year: 40.00 fails and 60.00 passes in 2017, and 7.00 passes
    // in 2020. FCP on 1000.00 at 2 % is 20.00, so 20.02 is over the cent allowed. A rate of 10.00
    // fails GNA09.30, where 4.00 and 12.00 pass.
    struct TCaso {
        TCasoDeRegra caso;
        bool falha;
    } casos[] = {
        // The cut-off counts by calendar day.
        {{V50a, "GNA01.20", Consumidor() + emitida(dia30), ""}, false},
        {{V50a, "GNA01.20", Consumidor() + emitida(dia01), ""}, true},
        {{V50a, "GNA01.20", Consumidor() + TPassos{{"UFST_N24", "RJ"}}, ""}, false},
        {{V50a, "GNA01.20", Consumidor() + TPassos{{"CFOP_I08", "6664"}}, ""}, false},
        {{V50a, "GNA01.20", Consumidor() + TPassos{{"UF_G09", "SP"}}, ""}, false},
        {{V50a, "GNA01.20", Consumidor() + TPassos{{"CFOP_I08", "1909"}}, ""}, true},  // "1909 " is stored
        {{V50a, "GNA01.30", Partilha(), ""}, true},
        {{V50a, "GNA01.30", Consumidor() + Partilha(), ""}, false},
        {{V50a, "GNA01.30", Consumidor() + Partilha() + TPassos{{"cProdANP_LA02", "820101001"}}, ""}, true},
        // Interstate rates by the UFs involved.
        {{V50a, "GNA09.30", Consumidor() + Partilha("12.00"), ""}, false},
        {{V50a, "GNA09.30", Consumidor() + Partilha("4.00"), ""}, false},
        {{V50a, "GNA09.30", Consumidor() + Partilha("7.00") + TPassos{{"UF_C12", "BA"}, {"UF_E12", "SP"}}, ""}, true},
        {{V50a, "GNA09.30", Consumidor() + Partilha("7.00") + TPassos{{"UF_E12", "BA"}}, ""}, false},
        {{V50a, "GNA09.30", Consumidor() + Partilha("7.00"), ""}, false},  // SP to RJ
        // N16.20 on a contributor's interstate sale.
        {{V50a, "N16.20", {{"CFOP_I08", "6102"}, {"UF_E12", "BA"}, {"pICMSInter_NA09", "12.00"}}, ""}, true},
        {{V50a, "N16.20", {{"CFOP_I08", "6102"}, {"UF_E12", "BA"}, {"pICMSInter_NA09", "7.00"}}, ""}, false},
        {{V50a, "N16.20", {{"CFOP_I08", "6102"}, {"UF_C12", "BA"}, {"UF_E12", "SP"}, {"pICMSInter_NA09", "12.00"}}, ""}, false},
        {{V50a, "N16.20", {{"CFOP_I08", "6102"}, {"UF_E12", "RJ"}}, "", {}, {{"pICMSInter_NA09", "12.01"}}}, true},
        {{V50a, "GNA09.30", Consumidor() + Partilha(), "", {}, {{"pICMSInter_NA09", "10.00"}}}, true},
        {{V50a, "N16.20", TPassos{{"CFOP_I08", "6102"}, {"UF_E12", "BA"}, {"pICMSInter_NA09", "12.00"}} + emitida(dia30), ""}, true},
        // The destination's share by year; FCP to the cent.
        {{V50a, "NA11.10", Consumidor() + Partilha() + TPassos{{"pICMSInterPart_NA11", "60.00"}} + emitida("2017-03-01T10:00:00-03:00"), ""}, false},
        {{V50a, "NA11.10", Consumidor() + Partilha() + emitida("2017-03-01T10:00:00-03:00"), ""}, true},
        {{V50a, "NA11.10", Consumidor() + Partilha() + TPassos{{"pICMSInterPart_NA11", "7.00"}} + emitida("2020-03-01T10:00:00-03:00"), ""}, false},
        {{V50a, "NA13.10", Consumidor() + TPassos{{"vBCUFDest_NA03", "1000.00"}, {"pFCPUFDest_NA05", "2.00"}, {"vFCPUFDest_NA13", "20.00"}}, ""}, false},
        {{V50a, "NA13.10", Consumidor() + TPassos{{"vBCUFDest_NA03", "1000.00"}, {"pFCPUFDest_NA05", "2.00"}, {"vFCPUFDest_NA13", "20.02"}}, ""}, true},
        {{V50a, "NA13.10", Consumidor() + TPassos{{"vBCUFDest_NA03", "0.00"}, {"pFCPUFDest_NA05", "0.00"}, {"vFCPUFDest_NA13", "0.00"}}, ""}, false},
        // Exempt contributors and tax substitution.
        {{V50a, "N12.80", kIsento + kCST51, ""}, true},
        {{V50a, "N12.80", kIsento + TPassos{{"CST_N12", "50"}, {"CFOP_I08", "5915"}}, ""}, false},
        {{V50a, "N23.10", kST, ""}, true},
        {{V50a, "N23.10", kST + TPassos{{"CEST_I05c", "2800100"}}, ""}, false},
        // The 7 % and 12 % rates are those of domestic goods.
        {{V50a, "NA09.20", Consumidor() + Partilha("7.00"), ""}, false},
        {{V50a, "NA09.20", Consumidor() + Partilha("12.00"), ""}, false},
        {{V50a, "NA09.20", Consumidor() + Partilha("12.00") + TPassos{{"orig_N11", "1"}}, ""}, true},
        {{V50a, "NA09.20", Consumidor() + Partilha("12.00") + TPassos{{"orig_N11", "1"}} + emitida(dia30), ""}, false},
    };
    for (const TCaso& c : casos) {
        // The same rule fills many rows, so the trace adds the row's index, counted from 0. The
        // subtraction needs c to be a reference into the array; a copy would make it meaningless.
        SCOPED_TRACE(c.caso.Regra + " " + std::to_string(&c - casos));
        EXPECT_EQ(JulgarSozinha(c.caso), c.falha ? TextoDaFalha(LinhaDoCatalogo(V50a, c.caso.Regra)) : "");
    }
}

// The rows stand on both sides of the tolerance: 127999.90 passes and 127999.89 fails. When the
// destination's own rate equals the interstate one nothing is due, and there even 0.01 fails, so
// the tolerance does not cover that case.
TEST(RulesDifalTest, ClassesOfNoList) {
    // 100.00 x (20 - 12) x (40 x 4) against the destination's ICMS, within 0.10.
    const TCasoDeClasse casos[] = {
        {"TzebNFeNA15_10_NT003_2015", Partilha() + TPassos{{"vICMSUFDest_NA15", "128000.00"}}, false},
        {"TzebNFeNA15_10_NT003_2015", Partilha() + TPassos{{"vICMSUFDest_NA15", "127999.90"}}, false},
        {"TzebNFeNA15_10_NT003_2015", Partilha() + TPassos{{"vICMSUFDest_NA15", "127999.89"}}, true},
        {"TzebNFeNA15_10_NT003_2015", Partilha() + TPassos{{"pICMSUFDest_NA07", "12.00"}, {"vICMSUFDest_NA15", "0.00"}}, false},
        {"TzebNFeNA15_10_NT003_2015", Partilha() + TPassos{{"pICMSUFDest_NA07", "12.00"}, {"vICMSUFDest_NA15", "0.01"}}, true},
    };
    VerificarClassesSemLista(casos);
}

}  // namespace
}  // namespace zeb::test
