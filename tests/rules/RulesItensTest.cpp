// The rules of each item (CFOP, NCM, GTIN, import and export groups, limits, ISSQN, the
// key's year), through the rule road.
#include <gtest/gtest.h>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "support/NFeRuleRoad.h"

namespace zeb::test {
namespace {

// A helper may be given another version than the row's. GI08.10 runs in V50a but builds its
// failing note with OutraUF(V40) and its passing one with OutraUF(V50a), so swapping the argument
// for the row's version would remove the difference under test.
constexpr TVersaoEsquema V40 = pl_006e, V50 = pl_006r, V50a = pl_008i2;
using casos::Exterior;
using casos::ItemExportado;
using casos::OutraUF;
using casos::Servico;

// Gives n declarations for the limit of GI01, where 100 pass and 101 fail. With n at zero the list
// is empty and the note is left as it was.
TPassos Declaracoes(int n, const TPassos& aCampos = {}) {
    TPassos p;
    // The "+" step has to come first, since the fields after it belong to the record it adds. For
    // n = 2 the steps are: add DI, number 1, add DI, number 2.
    for (int i = 1; i <= n; ++i) p = p + TPassos{{"+", "DI"}, {"nDI_I19", std::to_string(i)}} + aCampos;
    return p;
}
// All additions hang under a single declaration, so GI18 meets 101 of them while GI01 sees one
// declaration and stays quiet.
TPassos Adicoes(int n) {
    TPassos p = Declaracoes(1);
    // The addition number stays at 1 and the sequence number counts, which keeps the records
    // distinct.
    for (int i = 1; i <= n; ++i) p = p + TPassos{{"+", "ADI"}, {"nAdicao_I26", "1"}, {"nSeqAdic_I27", std::to_string(i)}};
    return p;
}
// One declaration of the 3.10 layout, cleared on the day given.
TPassos Declaracao(const char* aDesembaraco, const TPassos& aCampos = {}) {
    // aCampos goes last so that its values replace the defaults. Transport 4 and intermediation 1
    // keep GI23.b, GI23.d and GI23.e silent; a row wakes one of them by overriding, for example
    // transport 1 without vAFRMM_I23b for GI23.b.
    return TPassos{{"+", "DI"},          {"nDI_I19", "1601"},         {"dDI_I20", "2016-08-01"},
                   {"xLocDesemb_I21", "SANTOS"}, {"UFDesemb_I22", "SP"}, {"dDesemb_I23", aDesembaraco},
                   {"tpViaTransp_I23a", "4"}, {"tpIntermedio_I23c", "1"}, {"cExportador_I24", "X1"}} +
           aCampos;
}
// An import from abroad (an entry note), with or without its declaration.
TPassos Importacao(TVersaoEsquema v, const char* aCFOP) {
    // No declaration is added here: a caller appends Declaracao or di200 when it wants one, and
    // GI08.7 fails on the result as it stands. The note is turned into an entry because the import
    // CFOPs passed in begin with 3.
    TPassos p = Exterior() + TPassos{{"tpNF_B11", "0"}, {"CFOP_I08", aCFOP}};
    // From pl_008a on the layout also states the destination, the recipient's taxpayer status and
    // a foreign identification, so they must agree with a recipient abroad.
    if (v >= pl_008a) p = p + TPassos{{"idDest_B11a", "3"}, {"indIEDest_E16a", "9"}, {"idEstrangeiro_E03a", "X1"}};
    return p;
}
// GI08.20 asks for this group and GI08.30 for kII. Each of those rows fails by leaving out one
// group while keeping the other, and the passing GI08.7 row carries both.
const TPassos kIPI = {{"cEnq_O06", "999"}, {"CST_O09", "53"}};
// The amounts other than the base are zero, so the group is present without any total having to
// change.
const TPassos kII = {{"vBC_P02", "100.00"}, {"vDespAdu_P03", "0.00"}, {"vII_P04", "0.00"}, {"vIOF_P05", "0.00"}};
// A key of another note of the issuer, and one whose check digit is wrong.
std::string Chave(const std::string& aModelo = "55") {
    // The note number 500 keeps this key apart from the base note's own key. The model is a
    // parameter because GI54.1 rejects a key of model 65 even though its check digit is right.
    return CalculaChave("2016-07-01", "35", "12345678000195", aModelo, "1", "500", "1", "12345678", "");
}
std::string ChaveComDVErrado() {
    std::string k = Chave();
    // A last digit of 0 becomes 1 and any other becomes 0, so the result always differs from the
    // right digit while length and remaining digits stay the same. GI54 can then fail on the check
    // digit alone.
    k.back() = k.back() == '0' ? '1' : '0';
    return k;
}
// The "+" step must precede refNFe_BA02, which belongs to the added reference. The CFOP is still
// the base note's sale, so these steps alone fail GI08.12; adding 5202 makes them pass. GI08.13 is
// the reverse: 5202 on a note that is not a return.
const TPassos kDevolucao = {{"finNFe_B25", "4"}, {"+", "NREF"}, {"refNFe_BA02", Chave()}};

// The pairs sit on either side of a limit or a check digit. For the GTIN 1234567 the weights 3 and
// 1 give 3+2+9+4+15+6+21 = 60, so the check digit is 0: 12345670 passes and 12345678 fails. The
// CNPJ ending in 81 is likewise valid and the one ending in 82 is not.
TEST(RulesItensTest, EachRuleFailsWithItsRegistrationAndPassesNearTheLine) {
    // One row can serve all versions when its fields exist in each of them under the same name.
    // Otherwise the rule gets separate rows, as GI08.8 does because xLocEmbarq_ZA03 becomes
    // xLocExporta_ZA03 in V50a.
    const std::vector<TVersaoEsquema> todas = {V40, V50, V50a}, antigas = {V40, V50}, nova = {V50a};
    // The older layout's counterpart of Declaracao: it has no tpViaTransp_I23a or
    // tpIntermedio_I23c, and its dates lie in 2013.
    const TPassos di200 = {{"+", "DI"}, {"nDI_I19", "1601"}, {"dDI_I20", "2013-03-01"}, {"xLocDesemb_I21", "SANTOS"},
                           {"UFDesemb_I22", "SP"}, {"dDesemb_I23", "2013-03-05"}, {"cExportador_I24", "X1"}};
    // The J02c row has no steps on either side because no field change is involved: its failure
    // comes from moving the clock, which the cases after this table do. The GI08.20 and GI08.30
    // rows include a declaration so that GI08.7 does not report as well.
    const TRegraDeTeste regras[] = {
        {"GI03", todas, {{"cEAN_I03", "12345678"}}, {{"cEAN_I03", "12345670"}}},
        {"GI12", todas, {{"cEANTrib_I12", "12345678"}}, {{"cEANTrib_I12", "12345670"}}},
        {"GI08", todas, {{"CFOP_I08", "1102"}}, {}},
        {"GI08.1", todas, {{"tpNF_B11", "0"}}, {{"tpNF_B11", "0"}, {"CFOP_I08", "1102"}}},
        {"GI08.2", antigas, {{"CFOP_I08", "7102"}}, ItemExportado(V40)},
        {"GI08.2", nova, {{"CFOP_I08", "7102"}}, ItemExportado(V50a)},
        {"GI08.3", antigas, OutraUF(V40) + TPassos{{"modFrete_X02", "0"}}, OutraUF(V40)},
        {"GI08.3", nova, OutraUF(V40) + TPassos{{"modFrete_X02", "0"}},
         OutraUF(V40) + TPassos{{"indFinal_B25a", "1"}}},
        {"GI08.4", todas, OutraUF(V40) + TPassos{{"tpNF_B11", "0"}, {"CFOP_I08", "1102"}},
         {{"tpNF_B11", "0"}, {"CFOP_I08", "1102"}}},
        {"GI08.5", antigas, {{"CFOP_I08", "6102"}}, OutraUF(V40) + TPassos{{"CFOP_I08", "6102"}}},
        {"GI08.5", nova, {{"idDest_B11a", "2"}}, OutraUF(V50a) + TPassos{{"CFOP_I08", "6102"}}},
        {"GI08.7", antigas, Importacao(V40, "3102"), Importacao(V40, "3102") + di200},
        {"GI08.7", nova, Importacao(V50a, "3102"), Importacao(V50a, "3102") + kIPI + kII + Declaracao("2016-08-01")},
        {"GI08.8", antigas, ItemExportado(V40) + TPassos{{"xLocEmbarq_ZA03", ""}}, ItemExportado(V40)},
        {"GI08.8", nova, ItemExportado(V50a) + TPassos{{"xLocExporta_ZA03", ""}}, ItemExportado(V50a)},
        {"GI01", todas, Declaracoes(101), Declaracoes(100)},
        {"GI18", todas, Adicoes(101), Adicoes(100)},
        {"GU01", todas, Servico() + TPassos{{"IM_C19", ""}}, Servico()},
        {"GI05.2", antigas, {{"NCM_I05", "6109100"}}, {{"NCM_I05", "00"}, {"finNFe_B25", "3"}}},
        {"GI05.3", todas, {{"NCM_I05", "00"}}, {{"NCM_I05", "00"}, {"finNFe_B25", "3"}}},
        {"GU05", antigas, Servico() + TPassos{{"cMunFG_U05", "3550309"}}, Servico()},
        {"J02c", {V50}, {}, {}},
        {"GI08.9", nova, Exterior() + TPassos{{"cPais_E14", "1058"}, {"tpNF_B11", "0"}, {"CFOP_I08", "3201"}}, {}},
        {"GI08.10", nova, OutraUF(V40) + TPassos{{"CFOP_I08", "6102"}}, OutraUF(V50a) + TPassos{{"CFOP_I08", "6102"}}},
        {"GI08.12", nova, kDevolucao, kDevolucao + TPassos{{"CFOP_I08", "5202"}}},
        {"GI08.13", nova, {{"CFOP_I08", "5202"}}, kDevolucao + TPassos{{"CFOP_I08", "5202"}}},
        {"GI08.20", nova, Importacao(V50a, "3102") + kII + Declaracao("2016-08-01"),
         Importacao(V50a, "3102") + kII + kIPI + Declaracao("2016-08-01")},
        {"GI08.30", nova, Importacao(V50a, "3102") + kIPI + Declaracao("2016-08-01"),
         Importacao(V50a, "3102") + kIPI + kII + Declaracao("2016-08-01")},
        {"GI17.10", nova, {{"vDesc_I17", "100.01"}},
         {{"vDesc_I17", "100.00"}, {"vDesc_W10", "100.00"}, {"vNF_W16", "0.00"}}},
        {"GI23.10", nova, Declaracao("2016-08-11"), Declaracao("2016-08-10")},
        {"GI23.b", nova, Declaracao("2016-08-01", {{"tpViaTransp_I23a", "1"}}),
         Declaracao("2016-08-01", {{"tpViaTransp_I23a", "1"}, {"vAFRMM_I23b", "10.00"}})},
        {"GI23.d", nova, Declaracao("2016-08-01", {{"tpIntermedio_I23c", "2"}}),
         Declaracao("2016-08-01", {{"tpIntermedio_I23c", "2"}, {"CNPJ_I23d", "11222333000181"}, {"UFTerceiro_I23e", "RJ"}})},
        {"GI23d.1", nova, Declaracao("2016-08-01", {{"CNPJ_I23d", "11222333000182"}}),
         Declaracao("2016-08-01", {{"CNPJ_I23d", "11222333000181"}})},
        {"GI23.e", nova, Declaracao("2016-08-01", {{"tpIntermedio_I23c", "3"}, {"CNPJ_I23d", "11222333000181"}}),
         Declaracao("2016-08-01", {{"tpIntermedio_I23c", "3"}, {"CNPJ_I23d", "11222333000181"}, {"UFTerceiro_I23e", "RJ"}})},
        {"GI50", nova, {{"+", "DETEXPORT"}, {"nDraw_I51", "20160001"}},
         ItemExportado(V50a) + TPassos{{"+", "DETEXPORT"}, {"nDraw_I51", "20160001"}}},
        {"GU05.10", nova, Servico() + TPassos{{"cMunFG_U05", "3550309"}}, Servico()},
        {"GI05.10", nova, {{"NCM_I05", "6109100"}}, {{"NCM_I05", "00"}, {"finNFe_B25", "3"}}},
        {"U14.10", nova, Servico() + TPassos{{"cMun_U14", "3550309"}}, Servico() + TPassos{{"cMun_U14", "3550308"}}},
        {"I08.190", nova, ItemExportado(V50a) + TPassos{{"CFOP_I08", "7501"}},
         ItemExportado(V50a) + TPassos{{"CFOP_I08", "7501"}, {"+", "NREF"}, {"refNFe_BA02", Chave()}}},
    };
    VerificarRegras(regras);
    // The key's year ahead of the clock's.
    const TCasoDeRegra ano[] = {
        {V50, "J02c", {}, "J02c", EncodeDateTime(2012, 12, 31, 10, 0, 0, 0)},
        {V50a, "J02c", {}, "J02c", EncodeDateTime(2015, 12, 31, 10, 0, 0, 0)},
        {V50a, "J02c", {}, ""},
    };
    // Here the fourth member names the rule expected to report, and the fifth sets the clock. A
    // clock on the last day of 2012 or 2015 is one year short of the key's year, so J02c reports;
    // the last case keeps the default clock and expects nothing.
    VerificarCasos(ano);
}

// For J02c the digits after the state code 35 are the key's year and month: 0612 is December 2006.
// With the clock in 2016, year 06 passes and 05 fails, so ten years back is still accepted, while
// 17 fails as a future year. Moving the clock instead shows that years are compared and not days:
// the first of January 2016 is enough for a key of 2016.
TEST(RulesItensTest, EdgesOfTheItems) {
    struct TCaso {
        // Its expected-outcome member stays empty, since falha below decides. The optional members
        // after it set the clock and then the edit buffer, which is how a key with a chosen year
        // gets into Id_A03.
        TCasoDeRegra caso;
        // True when the rule must report; GI17.10 does so for a discount of 100.01 and not for
        // 100.00, the item's full value.
        bool falha;
    } casos[] = {
        {{V50a, "GI08", {{"CFOP_I08", "5102"}}, ""}, false},
        {{V50a, "GI08", {{"CFOP_I08", "1102"}}, ""}, true},
        {{V50a, "GI08.2", {{"CFOP_I08", "7101"}, {"UF_E12", "EX"}}, ""}, false},
        {{V50a, "GI08.2", {{"CFOP_I08", "7101"}, {"UF_E12", "RJ"}}, ""}, true},
        {{V50a, "GI08.7", {{"CFOP_I08", "3201"}}, ""}, false},
        {{V50a, "GI08.7", {{"CFOP_I08", "3102"}}, ""}, true},
        {{V50a, "GI08.7", Declaracao("2016-08-01") + TPassos{{"CFOP_I08", "3102"}}, ""}, false},
        {{V50a, "GI08.12", kDevolucao + TPassos{{"CFOP_I08", "5202"}}, ""}, false},
        {{V50a, "GI08.12", kDevolucao + TPassos{{"CFOP_I08", "1949"}, {"indIEDest_E16a", "9"}}, ""}, false},
        {{V50a, "GI08.12", kDevolucao + TPassos{{"CFOP_I08", "1949"}}, ""}, true},
        {{V50a, "GI08.12", kDevolucao, ""}, true},
        {{V50a, "GI08.13", {{"CFOP_I08", "5202"}, {"finNFe_B25", "2"}}, ""}, false},
        {{V50a, "GI08.13", {{"CFOP_I08", "1949"}}, ""}, false},
        {{V50a, "GI50", {{"+", "DETEXPORT"}, {"nDraw_I51", "1"}, {"CFOP_I08", "5101"}}, ""}, true},
        {{V50a, "GI50", {{"+", "DETEXPORT"}, {"nDraw_I51", "1"}, {"CFOP_I08", "7101"}}, ""}, false},
        {{V50a, "GI50", {{"CFOP_I08", "5101"}}, ""}, false},  // the item's empty record is no group
        {{V50a, "GI05.3", {{"NCM_I05", "00"}}, ""}, true},
        {{V40, "GI05.2", {{"NCM_I05", "61091000"}}, ""}, false},
        {{V40, "GI05.2", {{"NCM_I05", "6109"}}, ""}, true},
        {{V40, "GI05.2", {{"NCM_I05", "00"}}, ""}, false},
        {{V50a, "GI17.10", {{"vDesc_I17", "100.00"}}, ""}, false},
        {{V50a, "GI17.10", {{"vDesc_I17", "100.01"}}, ""}, true},
        // Clearance today, tomorrow, six years back; the clock stands at 2016-08-10.
        {{V50a, "GI23.10", Declaracao("2016-08-10"), ""}, false},
        {{V50a, "GI23.10", Declaracao("2016-08-11"), ""}, true},
        {{V50a, "GI23.10", Declaracao("2010-08-09"), ""}, true},
        // The key written in 2016: its year against the clock's.
        {{V50a, "J02c", {}, "", EncodeDateTime(2016, 1, 1, 0, 0, 0, 0)}, false},
        {{V50a, "J02c", {}, "", EncodeDateTime(2015, 12, 31, 23, 0, 0, 0)}, true},
        {{V50a, "J02c", {}, "", {}, {{"Id_A03", "NFe35061212345678000195550010000010011102030400"}}}, false},
        {{V50a, "J02c", {}, "", {}, {{"Id_A03", "NFe35051212345678000195550010000010011102030400"}}}, true},
        {{V50a, "J02c", {}, "", {}, {{"Id_A03", "NFe35171212345678000195550010000010011102030400"}}}, true},
        // Drawback and export groups.
        {{V50a, "GI29.a", Declaracao("2016-08-01") + TPassos{{"+", "ADI"}, {"nAdicao_I26", "1"}, {"CFOP_I08", "3127"}}, ""}, true},
        {{V50a, "GI29.a", Declaracao("2016-08-01") + TPassos{{"+", "ADI"}, {"nAdicao_I26", "1"}, {"nDraw_I29a", "1"}, {"CFOP_I08", "3127"}}, ""}, false},
        {{V50a, "GI51", {{"CFOP_I08", "7127"}, {"+", "DETEXPORT"}, {"nDraw_I51", ""}}, ""}, true},
        {{V50a, "GI51", {{"CFOP_I08", "7127"}, {"+", "DETEXPORT"}, {"nDraw_I51", "1"}}, ""}, false},
        {{V50a, "GI54", {{"+", "DETEXPORT"}, {"+", "EXPORTIND"}, {"chNFe_I54", ChaveComDVErrado()}}, ""}, true},
        {{V50a, "GI54", {{"+", "DETEXPORT"}, {"+", "EXPORTIND"}, {"chNFe_I54", Chave()}}, ""}, false},
        {{V50a, "GI54.1", {{"+", "DETEXPORT"}, {"+", "EXPORTIND"}, {"chNFe_I54", Chave("65")}}, ""}, true},
        {{V50a, "GI54.1", {{"+", "DETEXPORT"}, {"+", "EXPORTIND"}, {"chNFe_I54", ""}}, ""}, false},
        {{V50a, "GU01", {{"vBC_U02", "100.00"}}, ""}, true},
    };
    for (const TCaso& c : casos) {
        // Several cases share a rule, so the trace narrows a failure to rule and version; the
        // steps have to be looked up in the table.
        SCOPED_TRACE(c.caso.Regra + " " + VersaoEsquemaToStr(c.caso.Versao));
        // The whole text is compared with the one built from the catalogue, and silence means an
        // empty string. The expectation does not stop the loop, so one wrong case does not hide
        // the later ones.
        EXPECT_EQ(JulgarSozinha(c.caso), c.falha ? TextoDaFalha(LinhaDoCatalogo(c.caso.Versao, c.caso.Regra)) : "");
    }
    // 100 and 101 declarations of one item; a year that is no number raises.
    EXPECT_EQ(JulgarSozinha({V50a, "GI01", Declaracoes(100), ""}), "");
    // This checks that something is reported, not which text; the exact message is compared in the
    // table cases above.
    EXPECT_NE(JulgarSozinha({V50a, "GI01", Declaracoes(101), ""}), "");
    // The letters AB stand where the year digits belong. The conversion error must leave the call
    // as an exception and not turn into a rule's failure text, so code that catches it on the way
    // would break this test.
    EXPECT_THROW(JulgarSozinha({V50a, "J02c", {}, "", {}, {{"Id_A03", "NFe35AB1212345678000195550010000010011102030400"}}}),
                 EConversionError);
}

// GI08.20 and GI08.30: the first import item without the group decides; their walk of "I"
// presents the item current when the rules run (the last one) and no other.
TEST(RulesItensTest, TheFirstImportItemWithoutTheGroupDecides) {
    // Added after the first item, this one becomes the current item. Its CFOP 3949 passes GI08.20
    // on its own, so the second case stays silent although the first item, 3102 without the IPI
    // group, would be reported if it stood alone. A walk that visited both items would turn that
    // case into a failure.
    const TPassos segundo = ItemBase("2") + TPassos{{"CFOP_I08", "3949"}};
    // The exempt CFOPs differ between the two rules: 3949 is let through by GI08.20 but reported
    // by GI08.30, which lets 3202 through.
    struct TCaso {
        const char* id;
        TPassos mudancas;
        bool falha;
    } casos[] = {
        {"GI08.20", {{"CFOP_I08", "3949"}}, false},
        {"GI08.20", TPassos{{"CFOP_I08", "3102"}} + segundo, false},  // the first item is not seen
        {"GI08.20", TPassos{{"CFOP_I08", "3102"}}, true},
        {"GI08.20", TPassos{{"CFOP_I08", "3102"}} + kIPI, false},
        {"GI08.30", {{"CFOP_I08", "3202"}}, false},
        {"GI08.30", {{"CFOP_I08", "3949"}}, true},
    };
    // The version is V50a for all cases, so the rule id streamed after the expectation is enough
    // to label a failure.
    for (const TCaso& c : casos)
        EXPECT_EQ(JulgarSozinha({V50a, c.id, c.mudancas, ""}), c.falha ? TextoDaFalha(LinhaDoCatalogo(V50a, c.id)) : "")
            << c.id;
}

// The classes no list runs, on the same base notes.
TEST(RulesItensTest, ClassesOfNoList) {
    // In the GI14_a cases 50.005 rounds to 50.01, and 2 x 50.01 = 100.02 is 0.02 off; 50.004
    // rounds to 50.00 and gives 100.00. For CFOP 7501 a drawback number satisfies GI50_1 but not
    // GI52, which passes once an EXPORTIND record with nRE_I53 follows. The LA02_1 cases repeat a
    // code in a second L1 record: 999999999 twice fails, 320102001 twice passes, so repetition
    // alone is no fault.
    const TCasoDeClasse casos[] = {
        {"TzebNFeGI05_1", {{"NCM_I05", "99"}}, true},
        {"TzebNFeGI05_1", {{"NCM_I05", "61091000"}}, false},
        {"TzebNFeGI08_11", {{"idDest_B11a", "2"}}, true},
        {"TzebNFeGI08_11", {}, false},
        // Each factor rounded to cents first: 0.005 either side of the tolerance.
        {"TzebNFeGI10_a", {{"vUnCom_I10a", "100.015"}}, true},    // 100.02: 0.02 off
        {"TzebNFeGI10_a", {{"vUnCom_I10a", "100.0149"}}, false},  // 100.01: within 0.01
        {"TzebNFeGI10_a", {{"vUnCom_I10a", "99.9851"}}, false},
        {"TzebNFeGI10_a", {{"vUnCom_I10a", "99.985"}}, false},    // 99.99
        {"TzebNFeGI10_a", {{"vUnCom_I10a", "99.984"}}, true},     // 99.98
        {"TzebNFeGI14_a", {{"qTrib_I14", "2.0000"}, {"vUnTrib_I14a", "50.005"}}, true},
        {"TzebNFeGI14_a", {{"qTrib_I14", "2.0000"}, {"vUnTrib_I14a", "50.004"}}, false},
        {"TzebNFeGI50_1", {{"CFOP_I08", "7501"}}, true},
        {"TzebNFeGI50_1", {{"CFOP_I08", "7501"}, {"+", "DETEXPORT"}, {"nDraw_I51", "1"}}, false},
        {"TzebNFeGI52", {{"CFOP_I08", "7501"}, {"+", "DETEXPORT"}, {"nDraw_I51", "1"}}, true},
        {"TzebNFeGI52", {{"CFOP_I08", "7501"}, {"+", "DETEXPORT"}, {"+", "EXPORTIND"}, {"nRE_I53", "1"}}, false},
        {"TzebNFeLA02_1", {{"cProdANP_LA02", "999999999"}, {"+", "L1"}, {"cProdANP_LA02", "999999999"}}, true},
        {"TzebNFeLA02_1", {{"cProdANP_LA02", "320102001"}, {"+", "L1"}, {"cProdANP_LA02", "320102001"}}, false},
    };
    VerificarClassesSemLista(casos);
}

}  // namespace
}  // namespace zeb::test
