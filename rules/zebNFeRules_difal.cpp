// The rules of the interstate ICMS shared with the final consumer's state (group NA).
// Cut-offs are compared by calendar day; shares and tolerances are exact decimals.
#include <string_view>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

// CFOPs exempt from the destination-UF group, as stored: "1909 " and "1921 " carry a
// trailing blank and so never equal a CFOP.
constexpr std::string_view kCFOPsSemPartilha[] = {
    "1414", "1415", "1451", "1452", "1554", "1664", "1902", "1903", "1904", "1906", "1907",
    "1909 ", "1913", "1914", "1916", "1921 ", "1925", "2414", "2415", "2554", "2664", "2902",
    "2903", "2904", "2906", "2907", "2909", "2913", "2914", "2916", "2921", "2925", "5664",
    "5665", "5902", "5903", "5906", "5907", "5909", "5913", "5916", "5925", "6664", "6665",
    "6902", "6903", "6906", "6907", "6909", "6913", "6916", "6925"};
// Compared as whole strings with cProdANP_LA02. A listed code excuses an item from needing group
// NA in NA01_20, and makes the group a failure in NA01_30, so an edit here moves both rules in
// opposite directions.
constexpr std::string_view kANPCombustiveis[] = {
    "820101001", "820101010", "810102001", "810102004", "810102002", "810102003", "810101002",
    "810101001", "810101003", "220101003", "220101004", "220101002", "220101001", "220101005",
    "220101006"};
// NA09_10, NA09_20 and N16_20 share this list through Importado(), so a new origin changes all
// three at once.
constexpr std::string_view kOrigensImportadas[] = {"1", "2", "3", "8"};
constexpr std::string_view kUFsSulSudeste[] = {"SP", "RJ", "PR", "MG", "RS", "SC"};
// GO, MT, MS and DF stand in neither this list nor kUFsSulSudeste, so both lookups are false for
// them.
constexpr std::string_view kUFsNorteNordesteES[] = {"AM", "RR", "AP", "PA", "TO", "RO", "AC", "MA", "PI",
                                                    "CE", "RN", "PE", "PB", "SE", "AL", "BA", "ES"};
constexpr std::string_view kCSTsNaoContribuinte[] = {"00", "20", "40", "41", "60"};
constexpr std::string_view kCSOSNsNaoContribuinte[] = {"102", "103", "300", "400", "500"};
// N12_70, N12_80 and N12a_70 let an item with one of these CFOPs pass whatever its tax code,
// except for CST 51 in N12_80.
constexpr std::string_view kCFOPsConsignacao[] = {"5915", "5916", "6915", "6916", "5912", "5913"};
constexpr std::string_view kCSTsComST[] = {"10", "30", "60", "70", "90"};
constexpr std::string_view kCSOSNsComST[] = {"201", "202", "203", "500", "900"};
// The destination's share of the interstate ICMS by year of issue.
struct TPartilha {
    int Ano;
    const char* Percentual;
};
// Percentages are kept as text so that XmlStrToDecimal turns them into exact decimals. A year
// outside 2016 to 2019 has no entry, and NA11_10 then raises no failure.
constexpr TPartilha kPartilhaPorAno[] = {{2016, "40"}, {2017, "60"}, {2018, "80"}, {2019, "100"}};

constexpr const char* k2016_01 = "2016-01-01T00:01:00-03:00";
constexpr const char* k2016_04 = "2016-04-01T00:01:00-03:00";
constexpr const char* k2016_07 = "2016-07-01T00:01:00-03:00";

// Matches the whole value, so an empty value equals none of the literals passed in this unit.
bool Um(const std::string& aValor, std::initializer_list<const char*> aValores) {
    for (const char* v : aValores)
        if (aValor == v) return true;
    return false;
}

// The helpers of the family.
class TRegraPartilha : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;

protected:
    // Every date test of the family goes through here, so they all read the same field and share
    // one way of comparing.
    bool EmitidaAntes(const char* aCorte) { return VerificaDataAnterior(Valor("dhEmi_B09"), aCorte); }
    // NA01_30, NA09_10 and NA11_10 ask this inside the item walk and so for each item, while
    // NA01_20 and N23_10 ask it once before they start walking.
    bool ComPartilha() { return PossuiCampoPreenchido("NA"); }
    // An interstate operation with a final consumer who is not a contributor.
    bool ConsumidorFinalInterestadual() {
        // All four conditions must hold: destination 2 (interstate), final consumer 1, recipient
        // indicator 9 (not a contributor) and no ISSQN base. A filled vBC_U02 marks a service,
        // which does not bear ICMS.
        return Valor("idDest_B11a") == "2" && Valor("indFinal_B25a") == "1" &&
               Valor("indIEDest_E16a") == "9" && Valor("vBC_U02").empty();
    }
    // Walks the items until aFalha says an item breaks the rule.
    bool AlgumItem(const std::function<bool()>& aFalha) {
        // The two negations turn "keep walking while the item is sound" into "some item is
        // broken": the callback gives false at the first failing item, which ends the walk, and
        // the outer negation reports it as true.
        return !PercorrerGrupo("H", [&] { return !aFalha(); });
    }
    bool Importado() { return NaLista(Valor("orig_N11"), kOrigensImportadas); }
    // A return of documents issued before 2016: every key from the current record of
    // "NREF" to its end is of an earlier year.
    bool DevolucaoAnteriorA2016() {
        // The loop starts at the current record and does not rewind, so the caller must place NREF
        // first, as NA01_20 does. A note without references, or whose finNFe_B25 is not 4, is no
        // such return and gets false.
        TXmlDataSetNFe& nref = Grupo("NREF");
        if (nref.RecordCount() == 0 || Valor("finNFe_B25") != "4") return false;
        // The first two digits of the key's AAMM are the year: "1512" gives 15 and the loop goes
        // on, "1601" gives 16 and the exemption is refused at once.
        for (; !nref.Eof(); nref.Next())
            if (StrToInt(Copy(DecodeChave(Valor("refNFe_BA02"), vm50a, DiretorioLogErro()).AAMM, 1, 2)) >= 16)
                return false;
        return true;
    }
};

// Holds the fields that ConsumidorFinalInterestadual reads, for the field list that a rule hands
// to ZEB_LE. When the helper starts reading another field, add it here so that the rules using it
// declare it too.
#define ZEB_LE_CONSUMIDOR "idDest_B11a", "indFinal_B25a", "indIEDest_E16a", "vBC_U02"

// Requires group NA on an interstate sale to a final consumer who does not contribute, unless an
// exemption applies.
ZEB_REGRA_DOCUMENTO(TzebNFeNA01_20_NT003_2015, TRegraPartilha, "I", "NREF", "tpNF_B11", ZEB_LE_CONSUMIDOR,
                    "NA", "UFST_N24", "dhEmi_B09", "CFOP_I08", "L1", "cProdANP_LA02", "finNFe_B25",
                    "refNFe_BA02", "UF_C12", "UF_G09") {
    Grupo("I").First();
    // DevolucaoAnteriorA2016 reads NREF from wherever its cursor stands, so without this rewind it
    // could skip references.
    Grupo("NREF").First();
    if (Valor("tpNF_B11") == "0" || !ConsumidorFinalInterestadual() || ComPartilha()) return false;
    bool falha = true;
    // The callback gives true for every item, so the walk does not stop early. Each item
    // overwrites falha, and the last one visited sets the result.
    PercorrerGrupo("I", [&] {
        // An item fails only when none of the exemptions holds. Issued 2016-08-10 with CFOP 6108,
        // no UFST_N24, no ANP code, finNFe_B25 1, UF_C12 SP and UF_G09 RJ, it matches none, so
        // falha becomes true. The return check comes late because it moves the NREF cursor, and
        // the earlier tests often make it needless.
        falha = !(!Valor("UFST_N24").empty() || EmitidaAntes(k2016_07) ||
                  NaLista(Valor("CFOP_I08"), kCFOPsSemPartilha) ||
                  NaLista(Valor("cProdANP_LA02"), kANPCombustiveis) ||
                  DevolucaoAnteriorA2016() ||
                  Valor("UF_C12") == Valor("UF_G09"));
        return true;
    });
    return falha;
}

// The counterpart of NA01_20: here a group NA that is present is the failure, either because the
// operation is not of the kind that shares the tax or because the item is a listed fuel.
ZEB_REGRA_DOCUMENTO(TzebNFeNA01_30_NT003_2015, TRegraPartilha, "dhEmi_B09", "H", "NA", ZEB_LE_CONSUMIDOR, "L1",
                    "cProdANP_LA02") {
    if (EmitidaAntes(k2016_01)) return false;
    return AlgumItem([this] {
        // With idDest_B11a 1 a filled NA breaks the rule. With a qualifying consumer it still does
        // when L1 is filled and the ANP code is, say, 820101001.
        return ComPartilha() && (!ConsumidorFinalInterestadual() ||
                                 (PossuiCampoPreenchido("L1") && NaLista(Valor("cProdANP_LA02"), kANPCombustiveis)));
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeNA09_10_NT003_2015, TRegraPartilha, "H", "NA", "pICMSInter_NA09", "orig_N11", "dhEmi_B09") {
    return AlgumItem([this] {
        // An item of origin 0 with a rate of 4 breaks the rule from the July 2016 cut-off on; the
        // same rate with origin 1 passes.
        return ComPartilha() && Decimal("pICMSInter_NA09") == TDecimal(4) && !Importado() && !EmitidaAntes(k2016_07);
    });
}

// The rates of 7 % and 12 % are those of domestic goods; imported goods (the origins
// 1, 2, 3 and 8) pay 4 %.
ZEB_REGRA_DOCUMENTO(TzebNFeNA09_20_NT003_2015, TRegraPartilha, "H", "pICMSInter_NA09", "orig_N11", "dhEmi_B09") {
    return AlgumItem([this] {
        const TDecimal aliquota = Decimal("pICMSInter_NA09");
        // Origin 2 with a rate of 12 breaks the rule, origin 0 with 12 passes. Unlike NA09_10,
        // this does not ask for a filled group NA first.
        return (aliquota == TDecimal(7) || aliquota == TDecimal(12)) && Importado() && !EmitidaAntes(k2016_07);
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeNA09_30_NT003_2015, TRegraPartilha, "dhEmi_B09", "H", "finNFe_B25", "tpNF_B11",
                    "CFOP_I08", "pICMSInter_NA09", "UF_C12", "UF_E12") {
    if (EmitidaAntes(k2016_07)) return false;
    return AlgumItem([this] {
        // Incoming returns (finNFe_B25 4 and tpNF_B11 0) with an exempt CFOP are let through
        // before their rate is looked at.
        if (Valor("finNFe_B25") == "4" && Valor("tpNF_B11") == "0" && NaLista(Valor("CFOP_I08"), kCFOPsSemPartilha))
            return false;
        // An absent rate must leave here, otherwise it would reach the final return and be judged
        // as a rate outside 4, 7 and 12.
        if (Valor("pICMSInter_NA09").empty()) return false;
        const TDecimal aliquota = Decimal("pICMSInter_NA09");
        // Rates of 4 and 12 pass for any pair of states. Only 7 depends on the states, and any
        // other rate, such as 10, breaks the rule.
        if (aliquota == TDecimal(4) || aliquota == TDecimal(12)) return false;
        if (aliquota == TDecimal(7))
            return !NaLista(Valor("UF_C12"), kUFsSulSudeste) && !NaLista(Valor("UF_E12"), kUFsNorteNordesteES);
        return true;
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeNA11_10_NT003_2015, TRegraPartilha, "H", "dhEmi_B09", "NA", "pICMSInterPart_NA11") {
    return AlgumItem([this] {
        // The empty test comes before any conversion, so an item that leaves the share out is not
        // compared with the table.
        if (EmitidaAntes(k2016_01) || !ComPartilha() || Valor("pICMSInterPart_NA11").empty()) return false;
        const std::string emissao = Valor("dhEmi_B09");
        // Copy and StrToInt below need four characters of year; a shorter text raises the date
        // exception instead of yielding a wrong year.
        if (Length(emissao) < 4)
            throw EzebNFEConvertDateException("Erro na conversão de datas: ano inválido", DiretorioLogErro());
        const int ano = StrToInt(Copy(emissao, 1, 4));
        // A note of 2017 expects 60, so a share of 40 breaks the rule. For 2020 no row matches and
        // the loop falls through to false.
        for (const TPartilha& p : kPartilhaPorAno)
            if (p.Ano == ano) return Decimal("pICMSInterPart_NA11") != XmlStrToDecimal(p.Percentual);
        return false;
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeNA13_10_NT003_2015, TRegraPartilha, "dhEmi_B09", "H", "vBCUFDest_NA03",
                    "pFCPUFDest_NA05", "vFCPUFDest_NA13") {
    if (EmitidaAntes(k2016_01)) return false;
    return AlgumItem([this] {
        // The factor 0.01 turns the percentage into a fraction: a base of 1000 at 2 gives 20.00,
        // so a stated value of 20.00 passes and 20.50 fails.
        const TDecimal esperado = Decimal("vBCUFDest_NA03") * Decimal("pFCPUFDest_NA05") * XmlStrToDecimal("0.01");
        const TDecimal fcp = Decimal("vFCPUFDest_NA13");
        // Items where both amounts are zero are skipped. If only one is, the comparison still
        // runs: 20.00 expected against 0 stated breaks the rule.
        return esperado + fcp > TDecimal() && !CompareDecimalComTolerancia(fcp, esperado, XmlStrToDecimal("0.01"));
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeN12_70_NT003_2015, TRegraPartilha, "dhEmi_B09", "J", "tpNF_B11", "H", "indIEDest_E16a",
                    "CST_N12", "tpOp_J02", "CFOP_I08") {
    if (EmitidaAntes(k2016_07) || PossuiCampoPreenchido("J") || Valor("tpNF_B11") == "0") return false;
    // Starts false, so a note in which no item reaches the test below passes.
    bool falha = false;
    PercorrerGrupo("H", [&] {
        // Returning true moves on to the next item; recipients other than 9 and items with an
        // accepted CST do not decide anything.
        if (Valor("indIEDest_E16a") != "9" || NaLista(Valor("CST_N12"), kCSTsNaoContribuinte)) return true;
        falha = !(Um(Valor("tpOp_J02"), {"3", "2"}) || NaLista(Valor("CFOP_I08"), kCFOPsConsignacao));
        return false;  // the first such item decides for the whole note
    });
    return falha;
}

ZEB_REGRA_DOCUMENTO(TzebNFeN12_80_NT003_2015, TRegraPartilha, "indIEDest_E16a", "dhEmi_B09", "H", "CST_N12",
                    "CFOP_I08") {
    if (Valor("indIEDest_E16a") != "2" || EmitidaAntes(k2016_07)) return false;
    return AlgumItem([this] {
        const std::string cst = Valor("CST_N12");
        // CST 51 breaks the rule under any CFOP, whereas 50 is accepted for the consignment list:
        // 50 with 6915 passes, 50 with 6102 fails.
        return cst == "51" || (cst == "50" && !NaLista(Valor("CFOP_I08"), kCFOPsConsignacao));
    });
}

ZEB_REGRA_DOCUMENTO(TzebNFeN12a_70_NT003_2015, TRegraPartilha, "dhEmi_B09", "indIEDest_E16a", "tpNF_B11", "H",
                    "CSOSN_N12a", "CFOP_I08") {
    if (EmitidaAntes(k2016_07) || Valor("indIEDest_E16a") != "9" || Valor("tpNF_B11") == "0") return false;
    return AlgumItem([this] {
        // An empty CSOSN means the item is not taxed under that code, so it passes. A value of 101
        // with CFOP 6102 breaks the rule, while 102 passes.
        const std::string csosn = Valor("CSOSN_N12a");
        return !csosn.empty() && !NaLista(csosn, kCSOSNsNaoContribuinte) &&
               !NaLista(Valor("CFOP_I08"), kCFOPsConsignacao);
    });
}

// No exemption before 2016-07-01 (the outcome the rule has), though the issue date is read
// so that a malformed one raises as in the other rules of the family.
ZEB_REGRA_DOCUMENTO(TzebNFeN16_20_NT003_2015, TRegraPartilha, "dhEmi_B09", "UF_C12", "UF_G09", "indIEDest_E16a",
                    "J", "tpOp_J02", "finNFe_B25", "I", "CFOP_I08", "orig_N11", "NA", "pICMSInter_NA09",
                    "UF_E12") {
    (void)EmitidaAntes(k2016_07);
    // Any one of these conditions takes the note out of the rule. The CFOP must begin with 6, so
    // an empty one also ends here.
    if (Valor("UF_C12") == Valor("UF_G09") || Valor("indIEDest_E16a") == "9" ||
        Um(ValorNoGrupo("J", "tpOp_J02"), {"2", "3"}) || Valor("finNFe_B25") == "4" ||
        Copy(ValorNoGrupo("I", "CFOP_I08"), 1, 1) != "6" || Importado())
        return false;
    const TDecimal aliquota = XmlStrToDecimal(ValorNoGrupo("NA", "pICMSInter_NA09"));
    // Above 12 breaks the rule for any pair of states: 18 always fails. Between 7 and 12 the route
    // matters: 12 from SP to BA fails, 12 from GO to SP passes because GO is not in the first
    // list.
    return aliquota > TDecimal(12) ||
           (aliquota > TDecimal(7) && NaLista(Valor("UF_C12"), kUFsSulSudeste) &&
            NaLista(Valor("UF_E12"), kUFsNorteNordesteES));
}

ZEB_REGRA_DOCUMENTO(TzebNFeN23_10_NT003_2015, TRegraPartilha, "dhEmi_B09", "NA", "H", "CEST_I05c", "vICMSST_N23",
                    "CST_N12", "CSOSN_N12a", "UFST_N24") {
    if (EmitidaAntes(k2016_04) || ComPartilha()) return false;
    return AlgumItem([this] {
        // The empty test guards the decimal conversion. CST 10 with a substitution amount of 15.00
        // and no CEST breaks the rule; a zero amount, or a filled UFST_N24, lets the item pass.
        return Valor("CEST_I05c").empty() && !Valor("vICMSST_N23").empty() && !Decimal("vICMSST_N23").IsZero() &&
               (NaLista(Valor("CST_N12"), kCSTsComST) || NaLista(Valor("CSOSN_N12a"), kCSOSNsComST)) &&
               Valor("UFST_N24").empty();
    });
}

// No list runs it: the destination's ICMS against the difference of the rates.
ZEB_REGRA_DOCUMENTO(TzebNFeNA15_10_NT003_2015, TRegraPartilha, "pICMSUFDest_NA07", "pICMSInter_NA09",
                    "vICMSUFDest_NA15", "vBCUFDest_NA03", "pICMSInterPart_NA11") {
    const TDecimal diferenca = Decimal("pICMSUFDest_NA07") - Decimal("pICMSInter_NA09");
    const TDecimal valor = Decimal("vICMSUFDest_NA15");
    // When the destination rate does not exceed the interstate one, as with 12 against 12, nothing
    // is due and any non-zero amount breaks the rule.
    if (diferenca <= TDecimal()) return !valor.IsZero();
    const TDecimal esperado = Decimal("vBCUFDest_NA03") * diferenca * (Decimal("pICMSInterPart_NA11") * TDecimal(4));
    return !CompareDecimalComTolerancia(valor, esperado, XmlStrToDecimal("0.10"));
}

}  // namespace

// The rule classes live in the unnamed namespace, so this list is how the factory reaches them.
// ZEB_CLASSE stores the class identifier as text, so renaming a class also changes the name it is
// registered under.
std::vector<TzebClasseDeRegra> regras::ClassesDifal() {
    return {
        ZEB_CLASSE(TzebNFeNA01_20_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA01_30_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA09_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA09_20_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA09_30_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA11_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA13_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN12_70_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN12_80_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN12a_70_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN16_20_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeN23_10_NT003_2015, frDifal),
        ZEB_CLASSE(TzebNFeNA15_10_NT003_2015, frDifal),
    };
}

}  // namespace zeb
