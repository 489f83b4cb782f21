// The rules of the access key, the identification group and the referenced documents,
// through the rule road: notes saved with the rules on, failures against the catalogue.
#include <gtest/gtest.h>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "support/NFeRuleRoad.h"

namespace zeb::test {
namespace {

// Checks the rules on the access key, the identification fields and the referenced documents,
// using V40, V50 and V50a as sample schema versions. Small builders produce keys and lists of
// field steps, and the tables join those steps to an expected outcome. VerificarCasos takes whole
// tables of saved notes, while JulgarSozinha and JulgarClasse judge a single rule and return its
// failure text, empty for a pass. Values that cannot reach a note by ordinary steps travel in the
// sixth member of a case. Where a rule depends on time, the case can carry its own clock, so the
// verdict does not hang on the day of the run.
constexpr TVersaoEsquema V40 = pl_006e, V50 = pl_006r, V50a = pl_008i2;

// A key of a note issued by the CNPJ (valid check digit unless told otherwise).
std::string Chave(const std::string& aCNPJ, const std::string& aModelo = "55",
                  const std::string& aUF = "35", const std::string& aNumero = "500") {
    // Date, series and the remaining parts are fixed, so equal arguments give equal keys, and
    // GB13b gets its duplicate by calling this twice. A distinct key from the same issuer needs
    // another argument changed, as "501" does against the default "500".
    return CalculaChave("2016-07-01", aUF, aCNPJ, aModelo, "1", aNumero, "1", "12345678", "");
}
// The base note is issued by kEmitente, so a key built from kOutroCNPJ counts as another issuer's
// and breaks GB25.2. Both numbers have valid check digits; the failing GB17 and GB20d cases change
// the last digit of kOutroCNPJ from 1 to 2.
const std::string kEmitente = "12345678000195", kOutroCNPJ = "11222333000181";
// Gives back a key of the same length whose last digit is certain to differ, so the check digit is
// what fails and not the length. The argument is a copy and must not be empty, since back() needs
// a character.
std::string DVErrado(std::string aChave) {
    // A final '0' becomes '1' and anything else becomes '0'; writing a constant '0' would leave
    // keys that already end in 0 unchanged and still valid.
    aChave.back() = aChave.back() == '0' ? '1' : '0';
    return aChave;
}
// The base note's own key under layout 3.10.
std::string ChaveDaNotaBase() {
    // These parts have to equal those of the base note, because BA02.40 fails when a reference
    // holds the note's own key. Its passing case uses Chave(e), which has the same issuer but
    // another month and number (500 against 1001).
    return CalculaChave("2016-08-10T10:00:00-03:00", "35", kEmitente, "55", "1", "1001", "1",
                        "10203040", "");
}
// The "+" step comes first because it opens a new NREF group for the fields that follow. Joining
// two Ref results therefore gives two references, which is how the GB20, GB20ha and GB20m
// duplicates are built.
TPassos Ref(const TPassos& aCampos) { return TPassos{{"+", "NREF"}} + aCampos; }
// The field that holds the referenced key changes its name at pl_008a, so V40 and V50 write
// refNFe_B13 and V50a writes refNFe_BA02. The comparison relies on the enumerators being declared
// in schema order.
TPassos RefNFe(TVersaoEsquema v, const std::string& aChave) {
    return Ref({{v >= pl_008a ? "refNFe_BA02" : "refNFe_B13", aChave}});
}
// Sets the purpose to "2" and then appends one reference per key, in the order given. An empty
// list yields a complementary note without references, the failing input of GB25; callers may also
// add a Ref of another kind afterwards.
TPassos Complementar(TVersaoEsquema v, std::initializer_list<std::string> aChaves) {
    TPassos p = {{"finNFe_B25", "2"}};
    for (const std::string& k : aChaves) p = p + RefNFe(v, k);
    return p;
}
// Dates in August 2016 fit the V50a base note of 10 August 2016. The results count in days, so
// callers add or subtract whole days directly, as in Em(31, 23, 0) + 11 for 11 September at 23:00.
TDateTime Em(int d, int h, int m, int s = 0) { return EncodeDateTime(2016, 8, d, h, m, s, 0); }
// Dates in 2013 serve the V40 and V50 base notes of 11 March 2013. The default time of 10:01 lets
// a case name the month and day alone.
TDateTime Em2013(int mes, int d, int h = 10, int m = 1) { return EncodeDateTime(2013, mes, d, h, m, 0, 0); }

// One failing and one passing note per registered rule, under one schema version of each
// list that registers it.
TEST(RulesChaveTest, EachRuleFailsWithItsRegistrationAndPassesNearTheLine) {
    const std::string e = kEmitente;
    // A row gives the version, the rule, the steps, the rule expected to fail (empty for a pass)
    // and, where needed, the clock. Limits differ by version: under V40 series 889 passes and 890
    // fails, while under V50 899 fails and 900 passes. For GB09.1 under V50a, 31 August 23:00 plus
    // 9 days is 30 whole days after the note's date and passes; plus 11 days makes 32 and fails.
    const TCasoDeRegra casos[] = {
        // identification
        {V50a, "GB06.1", {{"mod_B06", "65"}}, "GB06.1"},
        {V50a, "GB06.1", {{"mod_B06", "55"}}, ""},
        {V40, "GB07", {{"serie_B07", "890"}}, "GB07"},
        {V50, "GB07", {{"serie_B07", "899"}}, "GB07"},
        {V50a, "GB07", {{"serie_B07", "890"}}, "GB07"},
        {V40, "GB07", {{"serie_B07", "889"}}, ""},
        {V50, "GB07", {{"serie_B07", "900"}}, ""},
        {V50a, "GB07", {{"serie_B07", "900"}}, ""},
        {V40, "GB09.1", {}, "GB09.1", Em2013(4, 11, 10, 0)},
        {V40, "GB09.1", {}, "", Em2013(4, 10, 10, 0)},
        {V50, "GB09.1", {}, "GB09.1", Em2013(2, 7)},
        {V50, "GB09.1", {}, "", Em2013(2, 9)},
        {V50a, "GB09.1", {}, "GB09.1", Em(31, 23, 0) + 11},
        {V50a, "GB09.1", {}, "", Em(31, 23, 0) + 9},
        {V50a, "GB09.2", {}, "GB09.2", Em(10, 9, 54, 0)},
        {V50a, "GB09.2", {}, "", Em(10, 9, 54, 1)},
        {V40, "GB10.2", {{"dSaiEnt_B10", "2013-03-10"}}, "GB10.2"},
        {V50, "GB10.2", {{"dSaiEnt_B10", "2013-03-10"}}, "GB10.2"},
        {V40, "GB10.2", {{"dSaiEnt_B10", "2013-03-11"}}, ""},
        {V50, "GB10.2", {{"dSaiEnt_B10", "2013-03-10"}, {"tpNF_B11", "0"}, {"CFOP_I08", "1102"}}, ""},
        {V50a, "GB10.3", {{"dhSaiEnt_B10", "2016-08-09T23:00:00-03:00"}}, "GB10.3"},
        {V50a, "GB10.3", {{"dhSaiEnt_B10", "2016-08-10T09:00:00-03:00"}}, ""},
        {V40, "GB10a", {{"hSaiEnt_B10a", "10:00:00"}}, "GB10a"},
        {V50, "GB10a", {{"hSaiEnt_B10a", "10:00:00"}}, "GB10a"},
        {V40, "GB10a", {{"hSaiEnt_B10a", "10:00:00"}, {"dSaiEnt_B10", "2013-03-11"}}, ""},
        {V50, "GB10a", {{"hSaiEnt_B10a", "10:00:00"}, {"dSaiEnt_B10", "2013-03-11"}}, ""},
        {V40, "GB12", {{"cMunFG_B12", "3550309"}}, "GB12"},
        {V50, "GB12", {{"cMunFG_B12", "3550309"}}, "GB12"},
        {V50a, "GB12", {{"cMunFG_B12", "3550309"}}, "GB12"},
        {V50a, "GB12", {{"cMunFG_B12", "3509502"}}, ""},
        {V40, "GB12.1", {{"cMunFG_B12", "3304557"}}, "GB12.1"},
        {V50, "GB12.1", {{"cMunFG_B12", "3304557"}}, "GB12.1"},
        {V50a, "GB12.1", {{"cMunFG_B12", "3304557"}}, "GB12.1"},
        {V50, "GB12.1", {{"cMunFG_B12", "3509502"}}, ""},
        {V50a, "GB21.2", {{"tpImp_B21", "4"}}, "GB21.2"},
        {V50a, "GB21.2", {{"tpImp_B21", "3"}}, ""},
        {V40, "GB22", {{"xJust_B29", "Falha da rede"}}, "GB22"},
        {V50, "GB22", {{"dhCont_B28", "2013-03-11T09:00:00-03:00"}}, "GB22"},
        {V50a, "GB22", {{"xJust_B29", "Falha da rede"}}, "GB22"},
        {V50a, "GB22", {{"tpEmis_B22", "2"}, {"xJust_B29", "Falha da rede"}}, ""},
        {V50a, "GB22.1", {{"tpEmis_B22", "9"}}, "GB22.1"},
        {V50a, "GB22.1", {{"tpEmis_B22", "4"}}, ""},
        {V50a, "GB22.3", {{"tpEmis_B22", "6"}}, "GB22.3"},
        {V50a, "GB22.3", {{"tpEmis_B22", "6"}, {"xJust_B29", "Falha da rede"}}, ""},
        {V50a, "GB25b", {{"indPres_B25b", "4"}}, "GB25b"},
        {V50a, "GB25b", {{"indPres_B25b", "9"}}, ""},
        {V40, "GB26", {{"procEmi_B26", "1"}}, "GB26"},
        {V50, "GB26", {{"procEmi_B26", "2"}}, "GB26"},
        {V50a, "GB26", {{"procEmi_B26", "1"}}, "GB26"},
        {V50a, "GB26", {{"procEmi_B26", "3"}}, ""},
        {V50a, "GB26.1", {{"procEmi_B26", "1"}, {"tpEmis_B22", "2"}}, "GB26.1"},
        {V50a, "GB26.1", {{"procEmi_B26", "3"}, {"tpEmis_B22", "2"}}, ""},
        {V40, "GB28", {{"tpEmis_B22", "2"}, {"dhCont_B28", "2013-03-12T08:00:00-03:00"}}, "GB28"},
        {V50, "GB28", {{"tpEmis_B22", "2"}, {"dhCont_B28", "2013-03-12T08:00:00-03:00"}}, "GB28"},
        {V50a, "GB28", {{"tpEmis_B22", "2"}, {"dhCont_B28", "2016-08-10T10:08:00-03:00"}}, "GB28"},
        {V50, "GB28", {{"tpEmis_B22", "2"}, {"dhCont_B28", "2013-03-11T23:00:00-03:00"}}, ""},
        {V50a, "GB28", {{"tpEmis_B22", "2"}, {"dhCont_B28", "2016-08-10T09:00:00-03:00"}}, ""},
        {V50a, "B09.30", {{"dhEmi_B09", "2006-09-13T10:00:00-03:00"}}, "B09.30",
         EncodeDateTime(2006, 9, 13, 10, 1, 0, 0)},
        {V50a, "B09.30", {{"dhEmi_B09", "2006-09-14T10:00:00-03:00"}}, "",
         EncodeDateTime(2006, 9, 14, 10, 1, 0, 0)},
        // access key referenced by the note itself
        {V50a, "BA02.40", RefNFe(V50a, ChaveDaNotaBase()), "BA02.40"},
        {V50a, "BA02.40", RefNFe(V50a, Chave(e)), ""},
        // referenced documents
        {V40, "GB13", RefNFe(V40, DVErrado(Chave(e))), "GB13"},
        {V50, "GB13", RefNFe(V50, DVErrado(Chave(e))), "GB13"},
        {V50a, "GB13", RefNFe(V50a, DVErrado(Chave(e))), "GB13"},
        {V50a, "GB13", RefNFe(V50a, Chave(kOutroCNPJ)), ""},
        {V50, "GB13a", RefNFe(V50, Chave(e, "65")), "GB13a"},
        {V50, "GB13a", RefNFe(V50, Chave(e, "55")), ""},
        {V50, "GB13b", RefNFe(V50, Chave(e)) + RefNFe(V50, Chave(e)), "GB13b"},
        {V50, "GB13b", RefNFe(V50, Chave(e)) + RefNFe(V50, Chave(e, "55", "35", "501")), ""},
        {V40, "GB17", Ref({{"CNPJ_B17", "11222333000182"}}), "GB17"},
        {V50, "GB17", Ref({{"CNPJ_B17", "11222333000182"}}), "GB17"},
        {V50a, "GB17", Ref({{"CNPJ_BA06", "11222333000182"}}), "GB17"},
        {V50a, "GB17", Ref({{"CNPJ_BA06", kOutroCNPJ}}), ""},
        {V50, "GB20", Ref({{"CNPJ_B17", kOutroCNPJ}, {"mod_B18", "01"}, {"serie_B19", "1"}, {"nNF_B20", "7"}}) +
                          Ref({{"CNPJ_B17", kOutroCNPJ}, {"mod_B18", "01"}, {"serie_B19", "1"}, {"nNF_B20", "7"}}),
         "GB20"},
        {V50, "GB20", Ref({{"CNPJ_B17", kOutroCNPJ}, {"mod_B18", "01"}, {"serie_B19", "1"}, {"nNF_B20", "7"}}) +
                          Ref({{"CNPJ_B17", kOutroCNPJ}, {"mod_B18", "01"}, {"serie_B19", "2"}, {"nNF_B20", "7"}}),
         ""},
        {V40, "GB20d", Ref({{"CNPJ_B20d", "11222333000182"}}), "GB20d"},
        {V50, "GB20d", Ref({{"CNPJ_B20d", "11222333000182"}}), "GB20d"},
        {V50a, "GB20d", Ref({{"CNPJ_BA13", "11222333000182"}}), "GB20d"},
        {V40, "GB20d", Ref({{"CNPJ_B20d", kOutroCNPJ}}), ""},
        {V40, "GB20e", Ref({{"CPF_B20e", "12345678900"}}), "GB20e"},
        {V50, "GB20e", Ref({{"CPF_B20e", "12345678900"}}), "GB20e"},
        {V50a, "GB20e", Ref({{"CPF_BA14", "12345678900"}}), "GB20e"},
        {V50a, "GB20e", Ref({{"CPF_BA14", "12345678909"}}), ""},
        {V50, "GB20ha", Ref({{"IE_B20f", "123"}, {"mod_B20g", "04"}, {"serie_B20h", "1"}, {"nNF_B20ha", "9"}}) +
                            Ref({{"IE_B20f", "123"}, {"mod_B20g", "04"}, {"serie_B20h", "1"}, {"nNF_B20ha", "9"}}),
         "GB20ha"},
        {V50, "GB20ha", Ref({{"IE_B20f", "123"}, {"mod_B20g", "04"}, {"serie_B20h", "1"}, {"nNF_B20ha", "9"}}) +
                            Ref({{"IE_B20f", "124"}, {"mod_B20g", "04"}, {"serie_B20h", "1"}, {"nNF_B20ha", "9"}}),
         ""},
        {V40, "GB20i", Ref({{"refCTe_B20i", DVErrado(Chave(e, "57"))}}), "GB20i"},
        {V50, "GB20i", Ref({{"refCTe_B20i", DVErrado(Chave(e, "57"))}}), "GB20i"},
        {V50a, "GB20i", Ref({{"refCTe_BA19", DVErrado(Chave(e, "57"))}}), "GB20i"},
        {V50a, "GB20i", Ref({{"refCTe_BA19", Chave(e, "57")}}), ""},
        {V50, "GB20ia", Ref({{"refCTe_B20i", Chave(e, "55")}}), "GB20ia"},
        {V50, "GB20ia", Ref({{"refCTe_B20i", Chave(e, "57")}}), ""},
        {V50, "GB20m", Ref({{"mod_B20k", "2D"}, {"nECF_B20l", "1"}, {"nCOO_B20m", "55"}}) +
                           Ref({{"mod_B20k", "2D"}, {"nECF_B20l", "1"}, {"nCOO_B20m", "55"}}),
         "GB20m"},
        {V50, "GB20m", Ref({{"mod_B20k", "2D"}, {"nECF_B20l", "1"}, {"nCOO_B20m", "55"}}) +
                           Ref({{"mod_B20k", "2D"}, {"nECF_B20l", "1"}, {"nCOO_B20m", "56"}}),
         ""},
        // complementary and return notes
        {V40, "GB25", Complementar(V40, {}), "GB25"},
        {V50, "GB25", Complementar(V50, {}), "GB25"},
        {V50a, "GB25", Complementar(V50a, {}), "GB25"},  // before GB25.3, which also breaks
        {V50a, "GB25", Complementar(V50a, {Chave(e)}), ""},
        {V40, "GB25.1", Complementar(V40, {Chave(e), Chave(e, "55", "35", "501")}), "GB25.1"},
        {V50, "GB25.1", Complementar(V50, {Chave(e), Chave(e, "55", "35", "501")}), "GB25.1"},
        {V50a, "GB25.1", Complementar(V50a, {Chave(e), Chave(e, "55", "35", "501")}), "GB25.1"},
        {V50, "GB25.1", Complementar(V50, {Chave(e)}), ""},
        {V40, "GB25.2", Complementar(V40, {Chave(kOutroCNPJ)}), "GB25.2"},
        {V50, "GB25.2", Complementar(V50, {}) + Ref({{"CNPJ_B17", kOutroCNPJ}}), "GB25.2"},
        {V50a, "GB25.2", Complementar(V50a, {Chave(kOutroCNPJ)}), "GB25.2"},
        {V50a, "GB25.2", Complementar(V50a, {Chave(e)}), ""},
        {V50, "GB25.3", Complementar(V50, {Chave(e, "55", "33")}), "GB25.3"},
        {V50, "GB25.3", Complementar(V50, {}) + Ref({{"cUF_B15", "33"}}), "GB25.3"},
        {V50, "GB25.3", Complementar(V50, {}) + Ref({{"cUF_B15", "35"}}), ""},
        {V50a, "GB25.7", {{"finNFe_B25", "4"}}, "GB25.7"},
        {V50a, "GB25.7", TPassos{{"finNFe_B25", "4"}, {"CFOP_I08", "5202"}} + RefNFe(V50a, Chave(e)), ""},
    };
    VerificarCasos(casos);
}

// The rules a note cannot break through the component (the key steps write ID_A03 and
// cDV_B23 together; the dictionary admits only "55" and "65" as model), the pairs whose
// first rule stops the list earlier, and the class that no list registers: judged alone.
TEST(RulesChaveTest, RulesJudgedAloneOnASavedNote) {
    // Builds the expected text from the catalogue line of that version and rule, so a rule whose
    // registration differs between versions is compared with the right one.
    auto falha = [](TVersaoEsquema v, const std::string& id) { return TextoDaFalha(LinhaDoCatalogo(v, id)); };
    // The prefix "NFe" and a 44-character key make 47 characters, so the check digit sits at index
    // 46, which is what substr(46) takes below. The GB23 case writes the same wrong digit to
    // cDV_B23, leaving the two fields in agreement with each other. On a bare key the digit is at
    // index 43.
    const std::string idErrado = "NFe" + DVErrado(ChaveDaNotaBase());
    // The verdict is kept beside the case because JulgarSozinha returns text to compare; the
    // fourth member of the case, the expected rule in the other tables, stays empty here.
    struct TCaso {
        TCasoDeRegra caso;
        bool falha;
    } casos[] = {
        {{V40, "GA03", {}, "", {}, {{"cDV_B23", "0"}}}, true},
        {{V50, "GA03", {}, "", {}, {{"cDV_B23", "0"}}}, true},
        {{V50a, "GA03", {}, "", {}, {{"cDV_B23", DVErrado(ChaveDaNotaBase()).substr(43)}}}, true},
        {{V50a, "GA03", {}, "", {}, {{"cDV_B23", ChaveDaNotaBase().substr(43)}}}, false},
        {{V50a, "GB23", {}, "", {}, {{"Id_A03", idErrado}, {"cDV_B23", idErrado.substr(46)}}}, true},
        {{V40, "GB23", {}, "", {}, {{"Id_A03", "NFe35130312345678000195550010000010011102030400"}}}, true},
        {{V50, "GB23", {}, "", {}, {{"Id_A03", "NFe35130312345678000195550010000010011102030400"}}}, true},
        {{V50, "GB23", {}, ""}, false},
        // The layout 2.00 dictionary admits no emission type 9.
        {{V40, "GB22.1", {}, "", {}, {{"tpEmis_B22", "9"}}}, true},
        {{V50, "GB22.1", {}, "", {}, {{"tpEmis_B22", "9"}}}, true},
        {{V50a, "GB06", {}, "", {}, {{"mod_B06", "57"}}}, true},
        {{V50a, "GB06", {{"mod_B06", "65"}}, ""}, false},
        // The dictionary requires the municipality; an empty one is invalid all the same.
        {{V50, "GB12", {}, "", {}, {{"cMunFG_B12", ""}}}, true},
        {{V50a, "GB25.3", Complementar(V50a, {}), ""}, true},
        {{V50a, "GB25.3", Complementar(V50a, {Chave(kEmitente)}), ""}, false},
        {{V50a, "GB25.4", Complementar(V50a, {Chave(kEmitente), Chave(kEmitente, "55", "35", "7")}), ""}, true},
        {{V50a, "GB25.4", Complementar(V50a, {Chave(kEmitente)}), ""}, false},
        {{V50a, "GB09.1", {{"tpEmis_B22", "3"}}, "", Em(10, 10, 0) - 400}, true},
    };
    for (const TCaso& c : casos) {
        // Several rows share a rule, so the trace adds the version to tell which list's
        // registration was being judged.
        SCOPED_TRACE(c.caso.Regra + " " + VersaoEsquemaToStr(c.caso.Versao));
        EXPECT_EQ(JulgarSozinha(c.caso), c.falha ? falha(c.caso.Versao, c.caso.Regra) : "");
    }
    // Emission types 2, 4, 5 and 9 pass the later GB09.1 whatever the date.
    for (const char* tipo : {"2", "4", "5", "9"})
        for (TVersaoEsquema v : {V50, V50a})
            for (double dias : {-400.0, 400.0}) {
                // Starting from the base note's own issue time, 400 days either way is far beyond
                // the 30-day limit, so a pass can come only from the emission type. Type 3 is the
                // counterexample in the table above: at 400 days it fails.
                const TCasoDeRegra caso{v, "GB09.1", {}, "", EmissaoDaNotaBase(v) + dias, {{"tpEmis_B22", tipo}}};
                EXPECT_EQ(JulgarSozinha(caso), "") << tipo << " " << VersaoEsquemaToStr(v) << " " << dias;
            }
    // A reference key that is not 44 characters long ends the run with the decoder's error;
    // parts of the note's own key that the key builder refuses end BA02.40 with its error.
    EXPECT_THROW(JulgarSozinha({V50a, "GB13", RefNFe(V50a, Chave(kEmitente).substr(1)), ""}), EzebCheckParams);
    // The reference is well formed here, so the error has to come from the series "A" when the
    // note's own key is rebuilt. The exception type differs from that of the short reference, and
    // callers that catch one must not assume the other.
    EXPECT_THROW(JulgarSozinha({V50a, "BA02.40", RefNFe(V50a, Chave(kEmitente)), "", {}, {{"serie_B07", "A"}}}),
                 EzebNFeCheckParams);
    // GB25.8 (no list): a return note with more than one reference.
    const TPassos devolucao = TPassos{{"finNFe_B25", "4"}} + RefNFe(V50a, Chave(kEmitente));
    // The class is reached by its name because there is no registration to find it by. One
    // reference is the upper limit and gives an empty text.
    const std::string uma = JulgarClasse("TzebNFeGB25_8", {V50a, "GB25.8", devolucao, ""});
    // The second reference comes from another issuer, so the two keys are distinct and the failure
    // is due to their count, not to a duplicate.
    const std::string duas =
        JulgarClasse("TzebNFeGB25_8", {V50a, "GB25.8", devolucao + RefNFe(V50a, Chave(kOutroCNPJ)), ""});
    EXPECT_EQ(uma, "");
    // With no registration behind the class, the text holds the rule id from the case and leaves
    // the description and the field name blank. The double space and the trailing space are part
    // of the expected value.
    EXPECT_EQ(duas, "[GB25.8]:  - .\r\nVerifique o Campo: ");
}

TEST(RulesChaveTest, IssueDateWithinThirtyDaysOfNow) {
    // The note is of 2016-08-10; whole days from the clock to that date's midnight count.
    struct TCaso {
        // The note's date counts from midnight, which makes the two sides uneven. With the clock
        // at 10:00, 31 days back is 31.4 days and fails. A clock 31 days early would be 30.6 days
        // from that midnight, 30 whole days and still inside, so the failing row uses 32, which
        // leaves 31 whole days.
        TDateTime relogio;
        bool falha;
    } casos[] = {
        {Em(10, 10, 0) + 30, false}, {Em(10, 10, 0) + 31, true},  // 30 and 31 days back
        {Em(10, 10, 0) - 30, false}, {Em(10, 10, 0) - 32, true},  // 30 and 32 days ahead
    };
    for (TVersaoEsquema v : {V50a}) {
        for (const TCaso& c : casos) {
            // No steps are given: the base note keeps its own issue date and the clock alone
            // moves.
            const TCasoDeRegra caso{v, "GB09.1", {}, "", c.relogio};
            EXPECT_EQ(JulgarSozinha(caso), c.falha ? TextoDaFalha(LinhaDoCatalogo(v, "GB09.1")) : "")
                << c.relogio.Value();
        }
    }
    for (const TCaso& c : casos) {  // the vm40 class on the 2.00 note of 2013-03-11
        // Shifts the clock by the 1248 days between the two base notes, so the same distances
        // apply. Em(10, 10, 0) + 31 becomes 11 April 2013 at 10:00, the clock of the failing V40
        // row in the first test.
        const TCasoDeRegra caso{V40, "GB09.1", {}, "", c.relogio - (Em(10, 10, 0) - Em2013(3, 11, 10, 0))};
        EXPECT_EQ(JulgarSozinha(caso), c.falha ? TextoDaFalha(LinhaDoCatalogo(V40, "GB09.1")) : "");
    }
}

// The issue time is judged by the moment it names, against the clock's moment.
TEST(RulesChaveTest, IssueTimeAheadOfTheClockByMomentNotByClockTime) {
    struct TCaso {
        const char* emissao;
        // The limit is counted in whole minutes: 5 min 59 s ahead still passes and 6 min fails.
        // The "-02:00" rows separate moments from clock times: 10:00 there is 09:00 at "-03:00",
        // so a clock of 09:30 is already past it, although comparing the written hours would show
        // it 30 minutes ahead.
        int dia, hora, minuto, segundo;  // the clock, at "-03:00"
        bool falha;
    } casos[] = {
        {"2016-08-10T10:00:00-03:00", 10, 9, 54, 1, false},  // 5 min 59 s ahead
        {"2016-08-10T10:00:00-03:00", 10, 9, 54, 0, true},   // 6 min ahead
        {"2016-08-10T23:58:00-03:00", 11, 0, 1, 0, false},   // checked after midnight
        {"2016-08-10T10:00:00-02:00", 10, 9, 30, 0, false},  // half an hour after issue
        {"2016-08-10T10:00:00-02:00", 10, 8, 53, 0, true},
    };
    // In a POSIX zone string the offset is positive to the west, so "<-03>3" is three hours behind
    // UTC. Running the rows in both zones shows that the verdict does not depend on where the
    // process runs.
    for (const char* fuso : {"<-03>3", "UTC0"}) {
        for (const TCaso& c : casos) {
            SCOPED_TRACE(std::string(fuso) + " " + c.emissao);
            // The clock's moment written in the process's zone.
            const double horas = std::string(fuso) == "UTC0" ? 3.0 / 24 : 0;
            // Adding 3/24 of a day turns 09:54:00 at "-03:00" into 12:54:00 for the UTC run, the
            // same moment. Without it the UTC run would judge a clock three hours early.
            const TDateTime relogio = Em(c.dia, c.hora, c.minuto, c.segundo) + horas;
            TCasoDeRegra caso{V50a, "GB09.2", {}, "", relogio, {{"dhEmi_B09", c.emissao}}};
            caso.Fuso = fuso;
            EXPECT_EQ(JulgarSozinha(caso), c.falha ? TextoDaFalha(LinhaDoCatalogo(V50a, "GB09.2")) : "");
        }
    }
    // GB28 under vm50a: contingency entry 6 minutes ahead of the clock.
    TCasoDeRegra contingencia{V50a, "GB28", {{"tpEmis_B22", "2"}, {"dhCont_B28", "2016-08-10T10:07:00-03:00"}}, "", Em(10, 10, 1)};
    // Contingency entry at 10:07:00 against a clock of 10:01:00 is exactly 6 minutes ahead, the
    // first distance that fails.
    EXPECT_EQ(JulgarSozinha(contingencia), TextoDaFalha(LinhaDoCatalogo(V50a, "GB28")));
    // Two seconds more on the clock leave 5 min 58 s, and the same case passes. The object is
    // reused, so this change has to come after the failing check.
    contingencia.Relogio = Em(10, 10, 1, 2);
    EXPECT_EQ(JulgarSozinha(contingencia), "");
    // An empty or malformed time raises the conversion errors.
    for (const char* texto : {"", "2016-08-10T1x:00:00-03:00"}) {
        const TCasoDeRegra caso{V50a, "GB09.2", {}, "", {}, {{"dhEmi_B09", texto}}};
        // Bad input is reported by an exception and not by a failure text, so code that reads the
        // returned text cannot mistake an unreadable time for a pass.
        EXPECT_THROW(JulgarSozinha(caso), EzebNFeException) << texto;
    }
}

TEST(RulesChaveTest, DuplicateReferencesAreWholeIdentities) {
    // Fixes issuer, model and series, so the document number alone decides whether two references
    // are the same.
    auto modelo1 = [](const char* numero) {
        return Ref({{"CNPJ_B17", kOutroCNPJ}, {"mod_B18", "01"}, {"serie_B19", "1"}, {"nNF_B20", numero}});
    };
    // In the second row the equal references stand first and last with another between them, so
    // comparing neighbours would miss the pair. The GB13b row repeats the "10" and "1" check on
    // whole access keys.
    const TCasoDeRegra casos[] = {
        {V50, "GB20", modelo1("10") + modelo1("1"), ""},  // "...#1" is inside "...#10#" yet distinct
        {V50, "GB20", modelo1("10") + modelo1("1") + modelo1("10"), "GB20"},
        {V50, "GB13b", RefNFe(V50, Chave(kEmitente, "55", "35", "10")) + RefNFe(V50, Chave(kEmitente, "55", "35", "1")), ""},
    };
    VerificarCasos(casos);
}

}  // namespace
}  // namespace zeb::test
