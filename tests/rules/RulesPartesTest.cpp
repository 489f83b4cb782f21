// The rules of the parties, transport, billing, export and purchase groups, through the
// rule road.
#include <gtest/gtest.h>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeUtils.h"
#include <algorithm>

#include "core/zebNFeException.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "datasets/zebNFeDataSets.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "rules/zebNFeRuleFactory.h"
#include "support/NFeRuleRoad.h"

namespace zeb::test {
namespace {

// The three versions stand for three rule lists. One id can be registered in several of them and
// judge differently there, so a row that holds for V40 proves nothing about V50a: GE02 has two
// rows below, passing with kExterior in the first two versions and with kExportacao in the last.
constexpr TVersaoEsquema V40 = pl_006e, V50 = pl_006r, V50a = pl_008i2;
// Each is one last digit away from a number the rules accept, 11222333000181 and 12345678909. What
// gets rejected is therefore the check digit, not the length or the characters.
const std::string kCNPJErrado = "11222333000182", kCPFErrado = "12345678900";

// Ready steps for a recipient abroad. The V40 and V50 rows build on kExterior; V50a rows use
// kExportacao where the note has to be an export too, because that list also judges idDest_B11a.
const TPassos kExterior = casos::Exterior();
const TPassos kExportacao = casos::Exportacao310();

// Gives the steps for n duplicates. The "+" step has to precede the three fields, so that they
// fill the new DUP record and not the one before it. With n = 0 the result is empty and leaves a
// note as it was.
TPassos Duplicatas(int n) {
    TPassos p;
    // Counting from 1 gives each record its own number: n = 3 yields nDup_Y08 "1", "2" and "3".
    for (int i = 1; i <= n; ++i)
        p = p + TPassos{{"+", "DUP"}, {"nDup_Y08", std::to_string(i)}, {"dVenc_Y09", "2016-09-10"},
                        {"vDup_Y10", "1.00"}};
    return p;
}

// Each row holds an id, the versions it applies to, the steps that must break that rule and the
// steps that must pass. Steps are changes to a base note, so an empty passing list says that the
// base note itself is accepted. Where lists are added, the later step for a field wins: kExterior
// + cPais_E14 "1058" is a foreign recipient with the home country code, which GE14 rejects.
TEST(RulesPartesTest, EachRuleFailsWithItsRegistrationAndPassesNearTheLine) {
    // An id whose failing or passing note differs between the lists gets one row with antigas and
    // another with nova. A single row with todas would force the same steps on all three versions.
    const std::vector<TVersaoEsquema> todas = {V40, V50, V50a}, antigas = {V40, V50}, nova = {V50a};
    // The two sides of a row stay close, so that a shifted limit shows: GY01 fails with 121
    // duplicates and passes with 120, and GF07.1 fails for 3550309 but passes for 3550308. Some
    // passing sides change more than the judged rule needs. GE03a.1 alone is content with CFOP
    // 6667, as the edge test below shows, yet its row also sets state, municipality, carrier and
    // fuel code to keep the note consistent for its neighbours.
    const TRegraDeTeste regras[] = {
        {"GC02", todas, {{"CNPJ_C02", "12345678000196"}}, {{"CNPJ_C02", "11222333000181"}}},
        {"GC02a", todas, {{"CPF_C02a", "12345678909"}}, {}},
        {"GC02a.1", todas, {{"CPF_C02a", kCPFErrado}, {"CNPJ_D02", "11222333000181"}}, {}},
        {"GC10", todas, {{"cMun_C10", "3550309"}}, {{"cMun_C10", "3509502"}}},
        {"GC10.1", todas, {{"cMun_C10", "3304557"}}, {{"cMun_C10", "3509502"}}},
        {"GD01", todas, {{"CNPJ_D02", "11222333000181"}}, {}},
        {"GE02", antigas, {{"UF_E12", "EX"}}, kExterior},
        {"GE02", nova, {{"UF_E12", "EX"}}, kExportacao},
        {"GE02.1", todas, {{"CNPJ_E02", ""}}, {{"CNPJ_E02", ""}, {"CPF_E03", "12345678909"}}},
        {"GE02.2", todas, {{"CNPJ_E02", kCNPJErrado}}, {{"CNPJ_E02", "NULL"}, {"CPF_E03", "12345678909"}}},
        {"GE03", todas, {{"CNPJ_E02", ""}, {"CPF_E03", kCPFErrado}}, {{"CNPJ_E02", ""}, {"CPF_E03", "12345678909"}}},
        {"GE10", todas, {{"cMun_E10", "3550309"}}, {{"cMun_E10", "3509502"}}},
        {"GE10.1", todas, {{"cMun_E10", "3304557"}}, {{"cMun_E10", "3509502"}}},
        {"GE10.2", antigas, {{"UF_E12", "EX"}, {"CNPJ_E02", ""}}, kExterior},
        {"GE10.2", nova, {{"idDest_B11a", "3"}}, kExportacao},
        {"GE14", antigas, kExterior + TPassos{{"cPais_E14", "1058"}}, kExterior},
        {"GE14", nova, kExportacao + TPassos{{"cPais_E14", "1058"}}, kExportacao},
        {"GE14.1", todas, {{"cPais_E14", "1249"}}, {}},
        {"GE17", antigas, kExterior + TPassos{{"IE_E17", "123"}}, kExterior + TPassos{{"IE_E17", "ISENTO"}}},
        {"GE17", nova, kExportacao + TPassos{{"IE_E17", "123"}}, kExportacao},
        {"GF02", todas, {{"CNPJ_F02", kCNPJErrado}}, {{"CNPJ_F02", "null"}}},
        {"GF02a", todas, {{"CPF_F02a", kCPFErrado}}, {{"CPF_F02a", "NULL"}}},
        {"GF07", todas, {{"UF_F09", "EX"}, {"cMun_F07", "3550308"}}, {{"UF_F09", "SP"}, {"cMun_F07", "3550308"}}},
        {"GF07.1", todas, {{"UF_F09", "SP"}, {"cMun_F07", "3550309"}}, {{"UF_F09", "SP"}, {"cMun_F07", "3550308"}}},
        {"GF07.2", todas, {{"UF_F09", "RJ"}, {"cMun_F07", "3550308"}}, {{"UF_F09", "RJ"}, {"cMun_F07", "3304557"}}},
        {"GG02", todas, {{"CNPJ_G02", kCNPJErrado}}, {{"CNPJ_G02", "11222333000181"}}},
        {"GG02a", todas, {{"CPF_G02a", kCPFErrado}}, {{"CPF_G02a", "12345678909"}}},
        {"GG07", todas, {{"UF_G09", "EX"}, {"cMun_G07", "3550308"}}, {{"UF_G09", "SP"}, {"cMun_G07", "3550308"}}},
        {"GG07.1", todas, {{"UF_G09", "SP"}, {"cMun_G07", "3550309"}}, {{"UF_G09", "SP"}, {"cMun_G07", "3550308"}}},
        {"GG07.2", todas, {{"UF_G09", "RJ"}, {"cMun_G07", "3550308"}}, {{"UF_G09", "RJ"}, {"cMun_G07", "3304557"}}},
        {"GX04", todas, {{"CNPJ_X04", kCNPJErrado}}, {{"CNPJ_X04", "11222333000181"}}},
        {"GX05", todas, {{"CPF_X05", kCPFErrado}}, {{"CPF_X05", "12345678909"}}},
        {"GX07", todas, {{"IE_X07", "123"}}, {{"IE_X07", "123"}, {"UF_X10", "SP"}}},
        {"GX17", todas, {{"cMunFG_X17", "3550309"}}, {{"cMunFG_X17", "3550308"}}},
        {"GY01", todas, Duplicatas(121), Duplicatas(120)},
        {"GC18.14", nova, {{"IEST_C18", "123"}, {"idDest_B11a", "3"}}, {{"IEST_C18", "123"}}},
        {"GC18.40", nova, {{"IEST_C18", "555666777888"}}, {{"IEST_C18", "123"}}},
        {"GE03a", nova, kExportacao + TPassos{{"idEstrangeiro_E03a", ""}}, kExportacao},
        {"GE03a.1", nova, {{"idDest_B11a", "2"}, {"idEstrangeiro_E03a", "X1"}, {"CFOP_I08", "6102"}},
         {{"idDest_B11a", "2"}, {"idEstrangeiro_E03a", "X1"}, {"CFOP_I08", "6667"}, {"UF_E12", "RJ"},
          {"cMun_E10", "3304557"}, {"CNPJ_X04", "11222333000181"}, {"cProdANP_LA02", "320102001"}}},
        {"GE03a.2", nova, {{"idEstrangeiro_E03a", "X1"}, {"indPres_B25b", "2"}},
         {{"idEstrangeiro_E03a", "X1"}, {"indFinal_B25a", "1"}}},
        {"GE03a.3", nova, {{"idEstrangeiro_E03a", "X1"}}, {{"idEstrangeiro_E03a", "X1"}, {"indFinal_B25a", "1"}}},
        {"GE04", nova, {{"xNome_E04", ""}}, {}},
        {"GE12.1", nova, kExterior + TPassos{{"idDest_B11a", "2"}, {"cPais_E14", "1058"}},
         kExterior + TPassos{{"idDest_B11a", "2"}, {"cPais_E14", "1058"}, {"CFOP_I08", "6667"},
                             {"indIEDest_E16a", "9"}, {"CNPJ_X04", "11222333000181"},
                             {"cProdANP_LA02", "320102001"}}},
        {"GE12.2", nova, {{"idDest_B11a", "2"}, {"CFOP_I08", "6102"}},
         {{"idDest_B11a", "2"}, {"CFOP_I08", "6102"}, {"UFCons_LA06", "RJ"}}},
        {"GE12.3", nova, {{"UF_E12", "RJ"}, {"cMun_E10", "3304557"}},
         {{"UF_E12", "RJ"}, {"cMun_E10", "3304557"}, {"UFCons_LA06", "SP"}}},
        {"GE16.a", nova, kExportacao + TPassos{{"indIEDest_E16a", "2"}}, kExportacao},
        {"GE17.1", nova, {{"IE_E17", ""}}, {{"IE_E17", ""}, {"indIEDest_E16a", "9"}}},
        {"GE17.2", nova, {{"indIEDest_E16a", "2"}}, {{"indIEDest_E16a", "2"}, {"IE_E17", ""}, {"UF_E12", "RJ"},
                                                      {"cMun_E10", "3304557"}, {"indFinal_B25a", "1"}}},
        {"GE17.3", nova, kExportacao + TPassos{{"IE_E17", "ISENTO"}}, kExportacao},
        {"E16a.30", nova, {{"indIEDest_E16a", "2"}, {"IE_E17", ""}},
         {{"indIEDest_E16a", "2"}, {"IE_E17", ""}, {"vICMSST_N23", "1.00"}, {"vST_W06", "1.00"},
          {"vNF_W16", "101.00"}}},
        {"GX04.1", nova, {{"CFOP_I08", "5656"}, {"cProdANP_LA02", "320102001"}},
         {{"CFOP_I08", "5656"}, {"cProdANP_LA02", "320102001"}, {"UF_X10", "EX"}}},
        {"GZA01", nova, kExportacao + TPassos{{"UFSaidaPais_ZA02", ""}, {"xLocExporta_ZA03", ""}},
         kExportacao + TPassos{{"UFSaidaPais_ZA02", ""}}},
        {"GZA01.1", nova, {{"UFSaidaPais_ZA02", "SP"}}, {}},
        {"GZB02", nova, {{"motDesICMS_N28", "8"}}, {{"motDesICMS_N28", "8"}, {"xNEmp_ZB02", "2016NE000001"}}},
    };
    VerificarRegras(regras);
}

// Here a rule is judged by itself, so a note may break other rules, or even the dictionary,
// without hiding the verdict under test. This reaches combinations that the table above cannot
// hold, such as GY01 on a note without items.
TEST(RulesPartesTest, EdgesOfTheParties) {
    // The expected text comes from the catalogue row of the same version, so a reworded message
    // needs no change here, while a rule that fails with another rule's text is still caught.
    auto falha = [](TVersaoEsquema v, const std::string& id) { return TextoDaFalha(LinhaDoCatalogo(v, id)); };
    // The outer flag carries the expectation. The fourth member of TCasoDeRegra, which names the
    // expected failing rule in list runs, therefore stays "" even in rows that must fail.
    struct TCaso {
        TCasoDeRegra caso;
        bool falha;
    } casos[] = {
        // The dictionary requires the issuer's IE; GC17 judges it all the same.
        {{V40, "GC17", {}, "", {}, {{"IE_C17", ""}}}, true},
        {{V50, "GC17", {}, "", {}, {{"IE_C17", ""}}}, true},
        {{V50a, "GC17", {}, "", {}, {{"IE_C17", ""}}}, true},
        // A domestic recipient without country code.
        {{V40, "GE14.1", {{"cPais_E14", ""}}, ""}, true},
        {{V50, "GE14.1", {{"cPais_E14", ""}}, ""}, true},
        // The CNPJ and CPF texts go to the validator as they stand.
        {{V50a, "GE02.2", {{"CNPJ_E02", "11222333000181"}}, ""}, false},
        {{V50a, "GE02.2", {{"CNPJ_E02", kCNPJErrado}}, ""}, true},
        {{V50a, "GE02.2", {{"CNPJ_E02", "11.222.333/0001-81"}}, ""}, true},
        {{V50a, "GE03", {{"CPF_E03", "123.456.789-09"}}, ""}, true},
        // GE12.1 and GE03a.1 let an interstate operation abroad through only with CFOP 6667.
        {{V50a, "GE03a.1", {{"idDest_B11a", "2"}, {"idEstrangeiro_E03a", "X1"}, {"CFOP_I08", "6667"}}, ""}, false},
        {{V50a, "GE12.1", kExterior + TPassos{{"idDest_B11a", "2"}}, ""}, true},
        {{V50a, "GE12.1", kExterior + TPassos{{"idDest_B11a", "2"}, {"CFOP_I08", "6667"}}, ""}, false},
        // An export to a recipient in Brazil, and the delivery place's municipality.
        {{V50a, "GE12", {{"idDest_B11a", "3"}}, ""}, true},
        {{V50a, "GE12", kExportacao, ""}, false},
        {{V50a, "G07.20", {{"UF_G09", "SP"}, {"cMun_G07", "3550309"}}, ""}, true},
        {{V50a, "G07.20", {{"UF_G09", "ex"}, {"cMun_G07", "3550309"}}, ""}, true},  // exact "EX" only
        {{V50a, "G07.20", {{"UF_G09", "EX"}, {"cMun_G07", "3550309"}}, ""}, false},
        // The fuel sale of GX04.1.
        {{V50a, "GX04.1", {{"CFOP_I08", "5102"}}, ""}, false},
        {{V50a, "GX04.1", {{"CFOP_I08", "5656"}, {"CNPJ_X04", kCNPJErrado}}, ""}, true},
        {{V50a, "GX04.1", {{"CFOP_I08", "5656"}, {"CNPJ_X04", "11222333000181"}, {"CPF_X05", kCPFErrado}}, ""}, true},
        {{V50a, "GX04.1", {{"CFOP_I08", "5656"}, {"CPF_X05", "12345678909"}}, ""}, false},
        // 121 duplicates on a note without items.
        {{V50a, "GY01", Duplicatas(121), "", {}, {}, "<-03>3", true}, false},
        // An exempt contributor in SP: from 2016-07-01 on.
        {{V50a, "E16a.30", {{"indIEDest_E16a", "2"}, {"IE_E17", ""}, {"dhEmi_B09", "2016-06-30T23:59:00-03:00"}}, ""}, false},
        {{V50a, "E16a.30", {{"indIEDest_E16a", "2"}, {"IE_E17", ""}, {"dhEmi_B09", "2016-07-01T00:00:00-03:00"}}, ""}, true},
        {{V50a, "E16a.30", {{"indIEDest_E16a", "2"}, {"IE_E17", ""}, {"UF_E12", "RJ"}}, ""}, false},
        // A note of a tax authority's issue without its group; GB26 stops it in the list.
        {{V50a, "GD01.2", {}, "", {}, {{"procEmi_B26", "1"}}}, true},
        {{V50a, "GD01.2", {{"procEmi_B26", "0"}}, ""}, false},
        {{V50a, "GC18.40", {{"IEST_C18", "111222333444"}}, ""}, true},
        {{V50a, "GZA01.1", kExportacao, ""}, false},
    };
    for (const TCaso& c : casos) {
        // Several rows share one id, so the trace narrows a failure down to rule and version only;
        // the steps have to be found in the table.
        SCOPED_TRACE(c.caso.Regra + " " + VersaoEsquemaToStr(c.caso.Versao));
        // JulgarSozinha returns the failure text, or "" when the rule passes. Comparing whole
        // texts checks id, code, message and field at once.
        EXPECT_EQ(JulgarSozinha(c.caso), c.falha ? falha(c.caso.Versao, c.caso.Regra) : "");
    }
    // GG07.20 of no list judges the delivery municipality as G07.20 does.
    EXPECT_NE(JulgarClasse("TzebNFeGG07_20", {V50a, "GG07.20", {{"UF_G09", "SP"}, {"cMun_G07", "3550309"}}, ""}), "");
    // With no catalogue row there is no expected text, so the check above asks only for some
    // failure. This one changes the last digit from 9 to 8, which makes the code valid for SP, and
    // asks for none.
    EXPECT_EQ(JulgarClasse("TzebNFeGG07_20", {V50a, "GG07.20", {{"UF_G09", "SP"}, {"cMun_G07", "3550308"}}, ""}), "");
}

// Three conditions have to meet before GE03a.2 fails: destination "1", a filled foreign id and a
// presence other than "1". The rows release them one at a time: 1/X1/2 fails, while 1/X1/1, 1//2
// and 2/X1/2 pass.
TEST(RulesPartesTest, ForeignIdOnAnInternalOperationMustBeInPerson) {
    struct TCaso {
        const char* destino;
        const char* estrangeiro;
        const char* presenca;
        bool falha;
    } casos[] = {
        {"1", "X1", "1", false}, {"1", "X1", "2", true}, {"1", "X1", "9", true}, {"1", "", "2", false},
        {"2", "X1", "2", false}, {"3", "X1", "0", false},
    };
    for (const TCaso& c : casos) {
        // The three values travel in the last step list of the case, the same place where the edge
        // test empties the required IE_C17, and the ordinary steps stay empty.
        const TCasoDeRegra caso{V50a, "GE03a.2", {}, "", {}, {{"idDest_B11a", c.destino},
                                                              {"idEstrangeiro_E03a", c.estrangeiro},
                                                              {"indPres_B25b", c.presenca}}};
        EXPECT_EQ(JulgarSozinha(caso), c.falha ? TextoDaFalha(LinhaDoCatalogo(V50a, "GE03a.2")) : "")
            << c.destino << "/" << c.estrangeiro << "/" << c.presenca;
    }
}

// The maker rules leave a foreign recipient without CNPJ and with CPF "NULL": it passes.
TEST(RulesPartesTest, AForeignRecipientAfterTheMakerRulesPasses) {
    // Only these two versions take part, as their lists accept a recipient abroad with kExterior
    // alone.
    for (TVersaoEsquema v : {V40, V50}) {
        TzebNFeDataSets ds;
        ds.SetVersaoEsquema(v);
        ds.SetXMLDicionario(DicionarioDaVersao(v));
        // Both documents are filled in after kExterior, so the note really enters the save with a
        // CNPJ and a CPF. If they were left out, the expected result would not show that the maker
        // rules had done anything.
        Preencher(ds, NotaBase(v) + kExterior + TPassos{{"CNPJ_E02", "11222333000181"}, {"CPF_E03", "12345678909"}});
        // Both switches are needed: this one lets the maker rules rewrite the recipient, the next
        // one has the rejection rules judge what they left behind.
        ds.SetValidaRegrasNegocioKorvi(true);
        ds.SetValidaRegrasNegocio(true);
        // It records the ids of the rules that run, so it must exist before Salvar. Its moment is
        // the note's issue plus 1/1440 of a day, which is one minute.
        TRodadaDeRegras rodada(EmissaoDaNotaBase(v) + 1.0 / 1440);
        // A broken rule leaves Salvar as an exception and would end the test here, so reaching the
        // next line already means that the note passed.
        ds.Salvar();
        EXPECT_EQ(ds.Campo("CPF_E03").AsString(), "NULL");
        // A count of 1 proves that the three rules did judge the note. Without it, a list that
        // skipped them would pass this test too.
        for (const char* id : {"GE02", "GE02.2", "GE03"})
            EXPECT_EQ(std::count(rodada.Rodadas.begin(), rodada.Rodadas.end(), id), 1) << id;
    }
}

// A note whose recipient group holds no record.
TEST(RulesPartesTest, ANoteWithoutRecipientRecord) {
    TzebNFeDataSets ds;
    ds.SetVersaoEsquema(V50a);
    ds.SetXMLDicionario(DicionarioDaVersao(V50a));
    Preencher(ds, NotaBase(V50a));
    ds.Salvar();
    // The record goes after the save and straight from the version's data set, so the rules below
    // meet a group with no record rather than one with empty fields.
    ds.ActiveDSVersao()->FindDataSet("E").Delete();
    for (const char* id : {"GE01", "GE05"}) {
        const TLinhaCatalogo l = LinhaDoCatalogo(V50a, id);
        // The factory builds the rule from its catalogue row, without a controller, so GE01 and
        // GE05 are each judged even though both fail on this note.
        auto regra = CriarRegraNFe(l.Classe, l.Id, l.Campo, l.Codigo, l.Mensagem, vm50a);
        // Must come before execute: a rule without a data set throws the same exception type with
        // another message.
        regra->SetDataSet(ds.ActiveDSVersao());
        try {
            regra->execute();
            ADD_FAILURE() << id << " passed";
        } catch (const EzebNFeRuleException& e) {
            // Only the text tells the expected rejection from other failures that use this
            // exception type, so catching the type alone would not be enough.
            EXPECT_EQ(e.Message(), TextoDaFalha(l));
        }
    }
}

}  // namespace
}  // namespace zeb::test
