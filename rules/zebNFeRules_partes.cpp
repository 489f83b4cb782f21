// The rules of the parties (issuer, the tax authority's issue, recipient, withdrawal and
// delivery places), the transport, the number of duplicates, and the export and
// public-purchase groups.
#include <string_view>

#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

// CFOPs of fuel operations (GX04.1).
constexpr std::string_view kCFOPsDeCombustivel[] = {
    "1651", "1652", "1653", "1658", "1659", "1660", "1661", "1662", "2651", "2652", "2653", "2658",
    "2659", "2660", "2661", "2662", "5651", "5652", "5653", "5654", "5655", "5656", "5657", "5658",
    "5659", "5660", "5661", "5662", "5666", "5667", "6651", "6652", "6653", "6654", "6655", "6656",
    "6657", "6658", "6659", "6660", "6661", "6662", "6666", "6667", "7651", "7654", "7667"};

// UFs whose tax authority admits no exempt contributor as recipient (E16a.30).
constexpr std::string_view kUFsSemIsentoDeIE[] = {"AM", "BA", "CE", "GO", "MG", "MS",
                                                   "MT", "PE", "RN", "SE", "SP"};

// Exact match of the whole string. An empty string is a legitimate entry: GE14 lists "" so that an
// absent country code counts as a match.
bool Um(const std::string& aValor, std::initializer_list<const char*> aValores) {
    for (const char* v : aValores)
        if (aValor == v) return true;
    // Reached when no entry equals the value, and at once for an empty list.
    return false;
}

// The helpers of the family.
class TRegraPartes : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;

protected:
    // Compares the UF as written, without changing its case. An empty UF counts as not foreign, so
    // the rules for national recipients, such as GE02.1 and GE14.1, apply to it.
    bool Exterior() { return Valor("UF_E12") == "EX"; }
    // Some record of "I" (walked from first to last) has the CFOP 6667.
    bool AlgumItem6667() {
        // The callback asks to go on while the CFOP is another one, so the walk is cut exactly
        // when 6667 turns up, and the negation makes that true. With items 5102 and 6667 it stops
        // at the second. The walk moves the current record of "I".
        return !PercorrerGrupo("I", [this] { return Valor("CFOP_I08") != "6667"; });
    }
    // The UF is filled and is not "EX" in any case, and the place's municipality fails.
    bool MunicipioDoLocalInvalido(const char* aUF, const char* aMunicipio) {
        // The order matters: an absent place or one abroad is set aside before its municipality is
        // judged.
        return !Valor(aUF).empty() && UpperCase(Valor(aUF)) != "EX" && MunicipioInvalido(aMunicipio);
    }
    // GE12.2 and GE12.3: the note fails unless the fuel-consumption UF, when given,
    // clears it on some item of "I".
    bool ConsumoNaoLibera(bool aLiberaQuandoDifere) {
        // Starts from failure; the walk can only clear it.
        bool falha = true;
        // Read once, on the record where "I" stands, which is why both callers go to the first
        // item beforehand. When it is empty there is no walk and the note fails.
        if (!Valor("UFCons_LA06").empty())
            PercorrerGrupo("I", [&] {
                // The flag picks which outcome clears the note. With true (GE12.2), issuer SP and
                // consumption MG clear it and SP does not; with false (GE12.3), SP clears it and
                // MG does not.
                if ((Valor("UFCons_LA06") != Valor("UF_C12")) == aLiberaQuandoDifere) falha = false;
                // Goes on to the last item; one clearing item is enough, as nothing sets the
                // failure again.
                return true;
            });
        return falha;
    }
};

// ---- issuer ----

ZEB_REGRA_DOCUMENTO(TzebNFeGC02, TRegraPartes, "CNPJ_C02") { return CNPJInvalido("CNPJ_C02"); }

// True means the note fails, as in the other document rules here. An issuer identified by CPF is
// accepted only on a note that has group "D" filled.
ZEB_REGRA_DOCUMENTO(TzebNFeGC02_a, TRegraPartes, "CPF_C02a", "D") {
    return !Valor("CPF_C02a").empty() && !PossuiCampoPreenchido("D");
}

// Judges the number itself; whether a CPF may be used at all is left to GC02.a.
ZEB_REGRA_DOCUMENTO(TzebNFeGC02_a1, TRegraPartes, "CPF_C02a") { return CPFInvalido("CPF_C02a"); }

ZEB_REGRA_DOCUMENTO(TzebNFeGC10, TRegraPartes, "cMun_C10") { return MunicipioInvalido("cMun_C10"); }

// No UF field is passed, unlike GE10.1: the issuer's municipality is set against the note's own UF
// code, cUF_B02, which is why that name is declared.
ZEB_REGRA_DOCUMENTO(TzebNFeGC10_1, TRegraPartes, "cMun_C10", "cUF_B02") {
    return MunicipioForaDaUF("cMun_C10");
}

// The issuer's IE is mandatory whatever the operation; only its presence is tested.
ZEB_REGRA_DOCUMENTO(TzebNFeGC17, TRegraPartes, "IE_C17") { return Valor("IE_C17").empty(); }

// A substitute-taxpayer registration has no place on a note whose destination is abroad ("3").
ZEB_REGRA_DOCUMENTO(TzebNFeGC18_14, TRegraPartes, "IEST_C18", "idDest_B11a") {
    return !Valor("IEST_C18").empty() && Valor("idDest_B11a") == "3";
}

ZEB_REGRA_DOCUMENTO(TzebNFeGC18_40, TRegraPartes, "IEST_C18", "IE_C17", "IE_E17") {
    const std::string iest = Valor("IEST_C18");
    // The emptiness test has to stay: without it, a note lacking both IEST and the recipient's IE
    // would compare two empty strings as equal and fail.
    return !iest.empty() && (iest == Valor("IE_C17") || iest == Valor("IE_E17"));
}

// ---- the tax authority's issue ----

ZEB_REGRA_DOCUMENTO(TzebNFeGD01, TRegraPartes, "D") { return PossuiCampoPreenchido("D"); }

// Issue processes "1" and "2" belong to the tax authority and need its group filled; other values
// are not judged.
ZEB_REGRA_DOCUMENTO(TzebNFeGD01_2, TRegraPartes, "procEmi_B26", "D") {
    return Um(Valor("procEmi_B26"), {"1", "2"}) && !PossuiCampoPreenchido("D");
}

// ---- recipient ----

ZEB_REGRA_DOCUMENTO(TzebNFeGE01, TRegraPartes, "E") { return Grupo("E").RecordCount() == 0; }

// The same test as GE01 under a rule of its own. It counts records, so the content of the
// recipient's group is left to the rules that follow.
ZEB_REGRA_DOCUMENTO(TzebNFeGE05, TRegraPartes, "E") { return Grupo("E").RecordCount() == 0; }

// A recipient abroad cannot carry a CNPJ.
ZEB_REGRA_DOCUMENTO(TzebNFeGE02, TRegraPartes, "UF_E12", "CNPJ_E02") {
    return Exterior() && !Valor("CNPJ_E02").empty();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGE02_1, TRegraPartes, "UF_E12", "CNPJ_E02", "CPF_E03") {
    return !Exterior() && Valor("CNPJ_E02").empty() && Valor("CPF_E03").empty();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGE02_2, TRegraPartes, "CNPJ_E02") { return CNPJInvalido("CNPJ_E02", true); }

ZEB_REGRA_DOCUMENTO(TzebNFeGE03, TRegraPartes, "CPF_E03") { return CPFInvalido("CPF_E03", true); }

// For destination "3" the foreign id field has to be filled.
ZEB_REGRA_DOCUMENTO(TzebNFeGE03a, TRegraPartes, "idDest_B11a", "idEstrangeiro_E03a") {
    return Valor("idDest_B11a") == "3" && Valor("idEstrangeiro_E03a").empty();
}

// An interstate note with a foreign id fails unless some item has CFOP 6667. The items are walked
// last, after the cheaper tests have held.
ZEB_REGRA_DOCUMENTO(TzebNFeGE03a_1, TRegraPartes, "idDest_B11a", "idEstrangeiro_E03a", "I", "CFOP_I08") {
    return Valor("idDest_B11a") == "2" && !Valor("idEstrangeiro_E03a").empty() && !AlgumItem6667();
}

// An internal operation with a foreign id must be in person ("1"), as its message says;
// GE03a.1 and GE03a.3 judge the interstate operation and the final consumer.
ZEB_REGRA_DOCUMENTO(TzebNFeGE03a_2, TRegraPartes, "idDest_B11a", "idEstrangeiro_E03a", "indPres_B25b") {
    return Valor("idDest_B11a") == "1" && !Valor("idEstrangeiro_E03a").empty() &&
           Valor("indPres_B25b") != "1";
}

// A foreign id on an internal operation requires the final consumer indicator "1"; GE03a.2 asks
// for presence under the same two conditions, so both have to be met.
ZEB_REGRA_DOCUMENTO(TzebNFeGE03a_3, TRegraPartes, "idDest_B11a", "idEstrangeiro_E03a", "indFinal_B25a") {
    return Valor("idDest_B11a") == "1" && !Valor("idEstrangeiro_E03a").empty() &&
           Valor("indFinal_B25a") != "1";
}

ZEB_REGRA_DOCUMENTO(TzebNFeGE04, TRegraPartes, "xNome_E04") { return Valor("xNome_E04").empty(); }

// The UF is upper-cased first, so "ex" also excuses the municipality from the test.
ZEB_REGRA_DOCUMENTO(TzebNFeGE10, TRegraPartes, "UF_E12", "cMun_E10") {
    return UpperCase(Valor("UF_E12")) != "EX" && MunicipioInvalido("cMun_E10");
}

// Sets the municipality against the recipient's UF, named here as the second argument.
ZEB_REGRA_DOCUMENTO(TzebNFeGE10_1, TRegraPartes, "UF_E12", "cMun_E10") {
    return !Exterior() && MunicipioForaDaUF("cMun_E10", "UF_E12");
}

// A recipient abroad takes the fixed code 9999999; an empty municipality fails as well.
ZEB_REGRA_DOCUMENTO(TzebNFeGE10_2, TRegraPartes, "UF_E12", "cMun_E10") {
    return Exterior() && Valor("cMun_E10") != "9999999";
}

// The demand of GE10.2 tied to the declared destination instead of the recipient's UF.
ZEB_REGRA_DOCUMENTO(TzebNFeGE10_2_NT005_2013, TRegraPartes, "idDest_B11a", "cMun_E10") {
    return Valor("idDest_B11a") == "3" && Valor("cMun_E10") != "9999999";
}

// Destination "3" with a recipient in a Brazilian UF, or with no UF, fails.
ZEB_REGRA_DOCUMENTO(TzebNFeGE12, TRegraPartes, "idDest_B11a", "UF_E12") {
    return Valor("idDest_B11a") == "3" && Valor("UF_E12") != "EX";
}

// An interstate destination with a recipient in "EX" is admitted only if some item has CFOP 6667,
// the exception GE03a.1 also grants.
ZEB_REGRA_DOCUMENTO(TzebNFeGE12_1, TRegraPartes, "idDest_B11a", "UF_E12", "I", "CFOP_I08") {
    return Valor("idDest_B11a") == "2" && Exterior() && !AlgumItem6667();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGE12_2, TRegraPartes, "I", "idDest_B11a", "UF_E12", "UF_C12", "CNPJ_E02",
                    "CNPJ_BA06", "UFCons_LA06") {
    // ConsumoNaoLibera reads the consumption UF before it starts walking, so "I" has to stand on
    // its first item whatever an earlier walk left behind.
    Grupo("I").First();
    // Only an interstate destination with issuer and recipient in one UF is of interest. Equal
    // values in the two CNPJ fields, two empty ones included, end the check without failure.
    if (Valor("idDest_B11a") != "2" || UpperCase(Valor("UF_E12")) != UpperCase(Valor("UF_C12")) ||
        Valor("CNPJ_E02") == Valor("CNPJ_BA06"))
        return false;
    // The fuel consumed in another UF justifies the interstate destination: SP to SP passes with
    // consumption in MG and fails with SP or none.
    return ConsumoNaoLibera(true);
}

ZEB_REGRA_DOCUMENTO(TzebNFeGE12_3, TRegraPartes, "I", "idDest_B11a", "indFinal_B25a", "UF_E12", "UF_C12",
                    "UFCons_LA06") {
    // Needed for the same reason as in GE12.2: the first read of the consumption UF depends on the
    // current item.
    Grupo("I").First();
    // The reverse situation: an internal destination, not for a final consumer, with the parties
    // in different UFs.
    if (Valor("idDest_B11a") != "1" || Valor("indFinal_B25a") != "0" ||
        UpperCase(Valor("UF_E12")) == UpperCase(Valor("UF_C12")))
        return false;
    // Here the fuel has to be consumed in the issuer's own UF: SP to MG passes with consumption in
    // SP and fails with MG or none.
    return ConsumoNaoLibera(false);
}

// For a recipient abroad both the code GE14.1 requires of national ones and an absent code fail.
ZEB_REGRA_DOCUMENTO(TzebNFeGE14, TRegraPartes, "UF_E12", "cPais_E14") {
    return Exterior() && Um(Valor("cPais_E14"), {"1058", ""});
}

// GE14 with the declared destination "3" in place of the UF.
ZEB_REGRA_DOCUMENTO(TzebNFeGE14_NT005_2013, TRegraPartes, "idDest_B11a", "cPais_E14") {
    return Valor("idDest_B11a") == "3" && Um(Valor("cPais_E14"), {"1058", ""});
}

// An empty country code fails too, because it differs from "1058".
ZEB_REGRA_DOCUMENTO(TzebNFeGE14_1, TRegraPartes, "UF_E12", "cPais_E14") {
    return !Exterior() && Valor("cPais_E14") != "1058";
}

ZEB_REGRA_DOCUMENTO(TzebNFeGE14_1_NT005_2013, TRegraPartes, "idDest_B11a", "cPais_E14",
                    "idEstrangeiro_E03a", "I", "CFOP_I08") {
    const std::string destino = Valor("idDest_B11a");
    // Outside destination "3" another country code is excused in two cases: an internal operation
    // with a foreign id, or an interstate one with an item 6667. Being last, the walk of the items
    // happens only when the destination is "2".
    return destino != "3" && Valor("cPais_E14") != "1058" &&
           !(destino == "1" && !Valor("idEstrangeiro_E03a").empty()) &&
           !(destino == "2" && AlgumItem6667());
}

// Destination abroad requires the recipient indicator "9", so an empty indicator fails.
ZEB_REGRA_DOCUMENTO(TzebNFeGE16a, TRegraPartes, "idDest_B11a", "indIEDest_E16a") {
    return Valor("idDest_B11a") == "3" && Valor("indIEDest_E16a") != "9";
}

// Abroad, the recipient's IE may be empty or the exact word "ISENTO"; a number fails.
ZEB_REGRA_DOCUMENTO(TzebNFeGE17, TRegraPartes, "UF_E12", "IE_E17") {
    return Exterior() && !Valor("IE_E17").empty() && Valor("IE_E17") != "ISENTO";
}

// Indicator "1" declares a contributor, so the IE has to be there.
ZEB_REGRA_DOCUMENTO(TzebNFeGE17_1, TRegraPartes, "indIEDest_E16a", "IE_E17") {
    return Valor("indIEDest_E16a") == "1" && Valor("IE_E17").empty();
}

// Indicator "2" declares an exempt contributor, and the field has to be empty: even the word
// "ISENTO" fails here.
ZEB_REGRA_DOCUMENTO(TzebNFeGE17_2, TRegraPartes, "indIEDest_E16a", "IE_E17") {
    return Valor("indIEDest_E16a") == "2" && !Valor("IE_E17").empty();
}

// Stricter than GE17, since "ISENTO" fails as well.
ZEB_REGRA_DOCUMENTO(TzebNFeGE17_3, TRegraPartes, "IE_E17", "UF_E12") {
    return !Valor("IE_E17").empty() && Exterior();
}

// From 2016-07-01 on, an exempt contributor in a UF that does not admit one passes only
// with ICMS-ST on some item.
ZEB_REGRA_DOCUMENTO(TzebNFeE16a_30_NT003_2015, TRegraPartes, "dhEmi_B09", "H", "indIEDest_E16a", "UF_E12",
                    "vICMSST_N23", "vICMSSTRet_N27") {
    // Leaves earlier notes out before the items are touched.
    if (VerificaDataAnterior(Valor("dhEmi_B09"), "2016-07-01T00:01:00-03:00")) return false;
    Grupo("H").First();
    // The rule concerns exempt contributors ("2") in the listed UFs; others end here.
    if (Valor("indIEDest_E16a") != "2" || !NaLista(Valor("UF_E12"), kUFsSemIsentoDeIE)) return false;
    // Both totals start at zero, the value the last line compares with.
    TDecimal st, stRetido;
    PercorrerGrupo("H", [&] {
        st = st + Decimal("vICMSST_N23");
        stRetido = stRetido + Decimal("vICMSSTRet_N27");
        // Keeps the walk going to the last item, which the totals need.
        return true;
    });
    // Fails when neither total is above zero. Items with ST of 0.00 and 12.50 give 12.50 and pass,
    // and retained ST alone is also enough; a note with no amounts fails.
    return st <= TDecimal() && stRetido <= TDecimal();
}

// ---- withdrawal and delivery places ----

ZEB_REGRA_DOCUMENTO(TzebNFeGF02, TRegraPartes, "CNPJ_F02") { return CNPJInvalido("CNPJ_F02", true); }
ZEB_REGRA_DOCUMENTO(TzebNFeGF02_a, TRegraPartes, "CPF_F02a") { return CPFInvalido("CPF_F02a", true); }
// A withdrawal place abroad takes the same fixed municipality code as a recipient abroad.
ZEB_REGRA_DOCUMENTO(TzebNFeGF07, TRegraPartes, "UF_F09", "cMun_F07") {
    return Valor("UF_F09") == "EX" && Valor("cMun_F07") != "9999999";
}
// Covers the places within Brazil that GF07 leaves aside; without a UF there is nothing to judge.
ZEB_REGRA_DOCUMENTO(TzebNFeGF07_1, TRegraPartes, "UF_F09", "cMun_F07") {
    return MunicipioDoLocalInvalido("UF_F09", "cMun_F07");
}
// The place is optional, so an absent municipality passes before it is compared with the UF.
ZEB_REGRA_DOCUMENTO(TzebNFeGF07_2, TRegraPartes, "cMun_F07", "UF_F09") {
    return !Valor("cMun_F07").empty() && MunicipioForaDaUF("cMun_F07", "UF_F09");
}

ZEB_REGRA_DOCUMENTO(TzebNFeGG02, TRegraPartes, "CNPJ_G02") { return CNPJInvalido("CNPJ_G02", true); }
ZEB_REGRA_DOCUMENTO(TzebNFeGG02_a, TRegraPartes, "CPF_G02a") { return CPFInvalido("CPF_G02a", true); }
// The delivery place follows the withdrawal place rule by rule, on the "G" fields; a change to
// GF07 usually has its counterpart here.
ZEB_REGRA_DOCUMENTO(TzebNFeGG07, TRegraPartes, "UF_G09", "cMun_G07") {
    return Valor("UF_G09") == "EX" && Valor("cMun_G07") != "9999999";
}
// Shares its helper with GF07.1, so an edit to the helper reaches both places.
ZEB_REGRA_DOCUMENTO(TzebNFeGG07_1, TRegraPartes, "UF_G09", "cMun_G07") {
    return MunicipioDoLocalInvalido("UF_G09", "cMun_G07");
}
// Like GF07.2, skips an absent municipality.
ZEB_REGRA_DOCUMENTO(TzebNFeGG07_2, TRegraPartes, "cMun_G07", "UF_G09") {
    return !Valor("cMun_G07").empty() && MunicipioForaDaUF("cMun_G07", "UF_G09");
}
// The test of GG07.1 with one difference: the UF is compared as written, while the shared helper
// upper-cases it first.
ZEB_REGRA_DOCUMENTO(TzebNFeG07_20_NT015_002, TRegraPartes, "UF_G09", "cMun_G07") {
    return !Valor("UF_G09").empty() && Valor("UF_G09") != "EX" && MunicipioInvalido("cMun_G07");
}
// No list runs it; its check is that of its namesake G07.20.
ZEB_REGRA_DOCUMENTO(TzebNFeGG07_20, TRegraPartes, "UF_G09", "cMun_G07") {
    return !Valor("UF_G09").empty() && Valor("UF_G09") != "EX" && MunicipioInvalido("cMun_G07");
}

// ---- transport, billing, export and purchase ----

ZEB_REGRA_DOCUMENTO(TzebNFeGX04, TRegraPartes, "CNPJ_X04") { return CNPJInvalido("CNPJ_X04"); }

// A normal note selling fuel within Brazil names a valid carrier.
ZEB_REGRA_DOCUMENTO(TzebNFeGX04_1, TRegraPartes, "I", "finNFe_B25", "UF_X10", "CFOP_I08", "CNPJ_X04",
                    "CPF_X05") {
    // The callback returns true for an acceptable item, so the walk ends at the first item in want
    // of a carrier and the negation reports the failure.
    return !PercorrerGrupo("I", [this] {
        // Out of scope, and so accepted: another purpose, a vehicle or carrier UF of "EX", or a
        // CFOP outside the fuel table, such as 5102.
        if (Valor("finNFe_B25") != "1" || Valor("UF_X10") == "EX" ||
            !NaLista(Valor("CFOP_I08"), kCFOPsDeCombustivel))
            return true;
        // One of the two documents is enough to identify the carrier.
        if (Valor("CNPJ_X04").empty() && Valor("CPF_X05").empty()) return false;
        // Both numbers are tested, so a bad one fails the note even when the other is good.
        return !CNPJInvalido("CNPJ_X04") && !CPFInvalido("CPF_X05");
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeGX05, TRegraPartes, "CPF_X05") { return CPFInvalido("CPF_X05"); }

// A carrier's IE has meaning only with its UF, so one without the other fails; a UF without an IE
// passes.
ZEB_REGRA_DOCUMENTO(TzebNFeGX07, TRegraPartes, "IE_X07", "UF_X10") {
    return !Valor("IE_X07").empty() && Valor("UF_X10").empty();
}

// The municipality is optional here, and only a filled one is judged.
ZEB_REGRA_DOCUMENTO(TzebNFeGX17, TRegraPartes, "cMunFG_X17") {
    return !Valor("cMunFG_X17").empty() && MunicipioInvalido("cMunFG_X17");
}

// The one item rule among these document rules, so here true means it passes: 120 duplicates are
// accepted, 121 are not. It uses the plain item base because it needs none of the helpers of
// TRegraPartes.
ZEB_REGRA_ITEM(TzebNFeGY01, TzebNFeTemplateItem, "DUP") { return Grupo("DUP").RecordCount() <= 120; }

ZEB_REGRA_DOCUMENTO(TzebNFeGZA01, TRegraPartes, "tpNF_B11", "idDest_B11a", "UFSaidaPais_ZA02",
                    "xLocExporta_ZA03", "xLocDespacho_ZA04") {
    // An exit note with destination abroad fails only when the three export fields are empty
    // together; one of them filled satisfies this rule.
    return Valor("tpNF_B11") == "1" && Valor("idDest_B11a") == "3" && Valor("UFSaidaPais_ZA02").empty() &&
           Valor("xLocExporta_ZA03").empty() && Valor("xLocDespacho_ZA04").empty();
}

ZEB_REGRA_DOCUMENTO(TzebNFeGZA01_1, TRegraPartes, "tpNF_B11", "idDest_B11a", "UFSaidaPais_ZA02",
                    "xLocExporta_ZA03", "xLocDespacho_ZA04") {
    // One filled field is enough for the export group to count as given.
    const bool saida = !Valor("UFSaidaPais_ZA02").empty() || !Valor("xLocExporta_ZA03").empty() ||
                       !Valor("xLocDespacho_ZA04").empty();
    // The converse of GZA01: export data require a note that is not an entry and a destination of
    // "3". An exit note with destination "2" and an export place filled fails.
    return saida && !(Valor("tpNF_B11") != "0" && Valor("idDest_B11a") == "3");
}

// Relief reason "8" requires the purchase commitment number xNEmp_ZB02; other reasons leave it
// optional.
ZEB_REGRA_DOCUMENTO(TzebNFeGZB02, TRegraPartes, "motDesICMS_N28", "xNEmp_ZB02") {
    return Valor("motDesICMS_N28") == "8" && Valor("xNEmp_ZB02").empty();
}

}  // namespace

// Gives the caller the classes of this family, which the unnamed namespace hides from other source
// files. A new rule needs its line here, and the tag frPartes marks its family.
std::vector<TzebClasseDeRegra> regras::ClassesPartes() {
    return {
        ZEB_CLASSE(TzebNFeGC02, frPartes),
        ZEB_CLASSE(TzebNFeGC02_a, frPartes),
        ZEB_CLASSE(TzebNFeGC02_a1, frPartes),
        ZEB_CLASSE(TzebNFeGC10, frPartes),
        ZEB_CLASSE(TzebNFeGC10_1, frPartes),
        ZEB_CLASSE(TzebNFeGC17, frPartes),
        ZEB_CLASSE(TzebNFeGC18_14, frPartes),
        ZEB_CLASSE(TzebNFeGC18_40, frPartes),
        ZEB_CLASSE(TzebNFeGD01, frPartes),
        ZEB_CLASSE(TzebNFeGD01_2, frPartes),
        ZEB_CLASSE(TzebNFeGE01, frPartes),
        ZEB_CLASSE(TzebNFeGE02, frPartes),
        ZEB_CLASSE(TzebNFeGE02_1, frPartes),
        ZEB_CLASSE(TzebNFeGE02_2, frPartes),
        ZEB_CLASSE(TzebNFeGE03, frPartes),
        ZEB_CLASSE(TzebNFeGE03a, frPartes),
        ZEB_CLASSE(TzebNFeGE03a_1, frPartes),
        ZEB_CLASSE(TzebNFeGE03a_2, frPartes),
        ZEB_CLASSE(TzebNFeGE03a_3, frPartes),
        ZEB_CLASSE(TzebNFeGE04, frPartes),
        ZEB_CLASSE(TzebNFeGE05, frPartes),
        ZEB_CLASSE(TzebNFeGE10, frPartes),
        ZEB_CLASSE(TzebNFeGE10_1, frPartes),
        ZEB_CLASSE(TzebNFeGE10_2, frPartes),
        ZEB_CLASSE(TzebNFeGE10_2_NT005_2013, frPartes),
        ZEB_CLASSE(TzebNFeGE12, frPartes),
        ZEB_CLASSE(TzebNFeGE12_1, frPartes),
        ZEB_CLASSE(TzebNFeGE12_2, frPartes),
        ZEB_CLASSE(TzebNFeGE12_3, frPartes),
        ZEB_CLASSE(TzebNFeGE14, frPartes),
        ZEB_CLASSE(TzebNFeGE14_NT005_2013, frPartes),
        ZEB_CLASSE(TzebNFeGE14_1, frPartes),
        ZEB_CLASSE(TzebNFeGE14_1_NT005_2013, frPartes),
        ZEB_CLASSE(TzebNFeGE16a, frPartes),
        ZEB_CLASSE(TzebNFeGE17, frPartes),
        ZEB_CLASSE(TzebNFeGE17_1, frPartes),
        ZEB_CLASSE(TzebNFeGE17_2, frPartes),
        ZEB_CLASSE(TzebNFeGE17_3, frPartes),
        ZEB_CLASSE(TzebNFeE16a_30_NT003_2015, frPartes),
        ZEB_CLASSE(TzebNFeGF02, frPartes),
        ZEB_CLASSE(TzebNFeGF02_a, frPartes),
        ZEB_CLASSE(TzebNFeGF07, frPartes),
        ZEB_CLASSE(TzebNFeGF07_1, frPartes),
        ZEB_CLASSE(TzebNFeGF07_2, frPartes),
        ZEB_CLASSE(TzebNFeGG02, frPartes),
        ZEB_CLASSE(TzebNFeGG02_a, frPartes),
        ZEB_CLASSE(TzebNFeGG07, frPartes),
        ZEB_CLASSE(TzebNFeGG07_1, frPartes),
        ZEB_CLASSE(TzebNFeGG07_2, frPartes),
        ZEB_CLASSE(TzebNFeG07_20_NT015_002, frPartes),
        ZEB_CLASSE(TzebNFeGX04, frPartes),
        ZEB_CLASSE(TzebNFeGX04_1, frPartes),
        ZEB_CLASSE(TzebNFeGX05, frPartes),
        ZEB_CLASSE(TzebNFeGX07, frPartes),
        ZEB_CLASSE(TzebNFeGX17, frPartes),
        ZEB_CLASSE(TzebNFeGY01, frPartes),
        ZEB_CLASSE(TzebNFeGZA01, frPartes),
        ZEB_CLASSE(TzebNFeGZA01_1, frPartes),
        ZEB_CLASSE(TzebNFeGZB02, frPartes),
        ZEB_CLASSE(TzebNFeGG07_20, frPartes),
    };
}

}  // namespace zeb
