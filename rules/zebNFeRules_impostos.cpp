// The rules of each item's tax groups (ICMS, IPI, PIS, COFINS) and of its fuel and RECOPI
// data. Expected values and tolerances are exact decimals.
#include <string_view>

#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

// Only GL101 reads this list, and it compares the full four digits, so a CFOP outside it never
// asks for an ANP code.
constexpr std::string_view kCFOPsDeCombustivel[] = {
    "1651", "1652", "1653", "1658", "1659", "1660", "1661", "1662", "1663", "1664", "2651", "2652",
    "2653", "2658", "2659", "2660", "2661", "2662", "2663", "2664", "3651", "3652", "3653", "5651",
    "5652", "5653", "5654", "5655", "5656", "5657", "5658", "5659", "5660", "5661", "5662", "5663",
    "5664", "5665", "5666", "5667", "6651", "6652", "6653", "6654", "6655", "6656", "6657", "6658",
    "6659", "6660", "6661", "6662", "6663", "6664", "6665", "6666", "6667", "7651", "7654", "7667"};
// The free-trade-zone CFOPs of GN28.1, as stored (some twice), and of GN28_2.
constexpr std::string_view kCFOPsZFM[] = {
    "1203", "1204", "1208", "1209", "2203", "2204", "2208", "2209", "5109", "5110", "5151",
    "5152", "5658", "6109", "6110", "6122", "6123", "6151", "6152", "6910", "5910", "5120",
    "5651", "5652", "5654", "5655", "5658", "5659", "5910", "6120", "6658", "6659", "6910"};
// Compared with kCFOPsZFM, this one adds 6651, 6652, 6654 and 6655 and leaves out 5910 and 6910.
// The two serve different rules, so a change to one must not be copied blindly to the other.
constexpr std::string_view kCFOPsZFM_NT005_2013[] = {
    "1203", "1204", "1208", "1209", "2203", "2204", "2208", "2209", "5109", "5110", "5120",
    "5151", "5152", "5651", "5652", "5654", "5655", "5658", "5659", "6109", "6110", "6120",
    "6122", "6123", "6151", "6152", "6651", "6652", "6654", "6655", "6658", "6659"};
// Interstate CFOPs and ANP codes exempt from the 4 % ceiling of imported goods.
constexpr std::string_view kCFOPsForaDoTeto[] = {
    "6201", "6202", "6208", "6209", "6210", "6410", "6411", "6412", "6413", "6503",
    "6553", "6555", "6556", "6660", "6661", "6662", "6664", "6665", "6902", "6903",
    "6906", "6907", "6909", "6913", "6916", "6918", "6919", "6921", "6925"};
// Consulted only in the ttNT005_2012 form of the ceiling; the other two forms do not look at the
// ANP code.
constexpr std::string_view kANPForaDoTeto[] = {"220101003", "220101004", "220101002",
                                                "220101001", "220101005", "220101006"};
constexpr std::string_view kCSTsDoTeto[] = {"00", "10", "20", "70", "90"};
// Includes 51, the deferred tax, which kCSTsGN17_2 leaves out: with deferral, vICMS_N17 can
// lawfully be lower than rate times base.
constexpr std::string_view kCSTsGN17[] = {"00", "10", "20", "51", "70", "90"};
constexpr std::string_view kCSTsGN17_2[] = {"00", "10", "20", "70", "90"};
constexpr std::string_view kCFOPsDeEncerrante[] = {"5656", "5667"};
// NCMs that need a RECOPI number (chapter 48), in their stored order.
constexpr std::string_view kNCMsRECOPI[] = {
    "48010010", "48010090", "48021000", "48022010", "48022090", "48024010", "48024090", "48025410",
    "48025491", "48025499", "48025510", "48025591", "48025592", "48025599", "48025610", "48025692",
    "48025693", "48025699", "48025710", "48025792", "48025793", "48025799", "48025810", "48025891",
    "48025892", "48025899", "48026110", "48026191", "48026192", "48026199", "48026210", "48026291",
    "48026292", "48026299", "48026910", "48026991", "48026992", "48026999", "48041100", "48041900",
    "48042100", "48042900", "48043110", "48043190", "48043910", "48043990", "48044100", "48044200",
    "48044900", "48045100", "48045200", "48045910", "48045990", "48051100", "48051200", "48051900",
    "48052400", "48052500", "48053000", "48054010", "48054090", "48055000", "48059100", "48059210",
    "48059290", "48059300", "48061000", "48062000", "48063000", "48064000", "48070000", "48081000",
    "48082000", "48083000", "48089000", "48101310", "48101381", "48101382", "48101389", "48101390",
    "48101410", "48101481", "48101482", "48101489", "48101490", "48101910", "48101981", "48101982",
    "48101989", "48101990", "48102210", "48102290", "48102910", "48102990", "48103110", "48103190",
    "48103210", "48103290", "48103910", "48103990", "48109210", "48109290", "48109910", "48109990",
    "48111010", "48111090", "48114110", "48114190", "48114910", "48114990", "48115110", "48115121",
    "48115122", "48115123", "48115129", "48115130", "48115910", "48115921", "48115922", "48115923",
    "48115929", "48115930", "48116010", "48116090", "48119010", "48119090", "48239091", "48239099"};

// A copy private to this unit; the unnamed namespace keeps it apart from the function of the same
// name in the other rule units.
bool Um(const std::string& aValor, std::initializer_list<const char*> aValores) {
    for (const char* v : aValores)
        if (aValor == v) return true;
    return false;
}

// Built from text at program start, not at compile time. The order of such initialisation between
// units is not fixed, so code that runs during another unit's start-up must not depend on these
// two values.
const TDecimal kUmReal = XmlStrToDecimal("1.00");
const TDecimal kCentesimo = XmlStrToDecimal("0.01");

// The helpers of the family, on the current item.
class TRegraImpostos : public TzebNFeTemplateItem {
public:
    using TzebNFeTemplateItem::TzebNFeTemplateItem;

protected:
    std::string CFOP() { return Valor("CFOP_I08"); }
    // The first digit gives the direction of the operation: 1 and 2 are entries, 6 is an
    // interstate exit and 7 an export.
    std::string DigitoCFOP() { return Copy(CFOP(), 1, 1); }
    // The value lies within 1.00 of the expected one.
    bool Confere(const char* aCampo, const TDecimal& aEsperado) {
        // The margin is an absolute amount in the currency of the note, not a percentage, so it
        // weighs more on small items than on large ones.
        return CompareDecimalComTolerancia(Decimal(aCampo), aEsperado, kUmReal);
    }
    // A rate of 18 on a base of 250 gives 18 * 0.01 * 250 = 45. The product is not rounded here;
    // Confere absorbs the difference from the rounded amount in the note.
    TDecimal Percentual(const char* aPercentual, const char* aBase) {
        return Decimal(aPercentual) * kCentesimo * Decimal(aBase);
    }
    const std::string& ProdutoANP() { return NomePorVersao(kANP310, kANP200); }

    // The 4 % ceiling of interstate ICMS on imported goods. The layout 3.10 names under
    // vm50a (issue date, referenced key and month), as the other rules read them.
    enum TTeto { ttNT005_2012, ttNT006_2013, ttGN16_04 };
    // Answers true when the item respects the ceiling. The exemptions come first and each one ends
    // the check; only an item that matches none reaches the combined test of origin, CST, date and
    // rate. aForma selects the variations between the three rules that call it.
    bool DentroDoTeto(TTeto aForma) {
        // A complementary note (finNFe_B25 2) may still carry the rate of the older document it
        // completes, so one reference from before 2013 is enough to excuse it.
        if (Valor("finNFe_B25") == "2" && ReferenciaAnteriorA2013()) return true;
        // These CFOPs are excused in all three forms, before the longer list is consulted.
        if (Um(CFOP(), {"6929", "6107", "6108"})) return true;
        if (Um(Valor("tpOp_J02"), {"2", "3"})) return true;
        if (aForma == ttNT005_2012 && NaLista(Valor(ProdutoANP()), kANPForaDoTeto)) return true;
        if (NaLista(CFOP(), kCFOPsForaDoTeto)) return true;
        // Recipients who do not contribute are excused only in this form, which is why only
        // GN16_04 adds indIEDest_E16a to its field list.
        if (aForma == ttGN16_04 && Valor("indIEDest_E16a") == "9") return true;
        // The ceiling applies only to a recipient with a state registration: an empty value or the
        // word ISENTO keeps foraDoTeto false.
        const std::string ie = Valor("IE_E17");
        const std::string origem = Valor("orig_N11");
        // Origin 8 counts as imported only for ttNT006_2013; in the other two forms an item of
        // origin 8 passes.
        const bool importado = Um(origem, {"1", "2", "3"}) || (aForma == ttNT006_2013 && origem == "8");
        const std::string emissao = Valor(NomePorVersao(kDhEmi, kDEmi));
        // Every condition must hold at once. CFOP 6102, a filled registration, origin 1, CST 00,
        // issue on 2013-05-02 and a rate of 12 exceed the ceiling; the same item at exactly 4 does
        // not, because the comparison is strict.
        const bool foraDoTeto =
            DigitoCFOP() == "6" && !ie.empty() && ie != "ISENTO" && importado &&
            NaLista(Valor("CST_N12"), kCSTsDoTeto) &&
            !VerificaDataAnterior(emissao, "2013-01-01") &&
            Decimal("pICMS_N16") > XmlStrToDecimal("4");
        return !foraDoTeto;
    }

private:
    // One older reference suffices here. The callback gives false to stop at the first one found,
    // and the outer negation turns that into true.
    bool ReferenciaAnteriorA2013() {
        const std::string& chave = NomePorVersao(kRef310, kRef200);
        const std::string& aamm = NomePorVersao(kAAMM310, kAAMM200);
        return !PercorrerGrupo("NREF", [&] {
            // Positions 3 and 4 of an access key are the year, after the two digits of the state:
            // a key beginning "3512" gives 12, which is below 13.
            if (!Valor(chave).empty() && StrToInt(Copy(Valor(chave), 3, 2)) < 13) return false;
            // Covers references given by month instead of by key: "1212" gives 12 and ends the
            // walk, while an empty month says nothing and the walk goes on.
            return Valor(aamm).empty() || StrToInt(Copy(Valor(aamm), 1, 2)) >= 13;
        });
    }
    // Each pair holds the layout 3.10 name and the 2.00 name of one field. They are static members
    // because the functions above hand out references to them, which must outlive the call.
    inline static const std::string kANP310 = "cProdANP_LA02", kANP200 = "cProdANP_L102";
    inline static const std::string kDhEmi = "dhEmi_B09", kDEmi = "dEmi_B09";
    inline static const std::string kRef310 = "refNFe_BA02", kRef200 = "refNFe_B13";
    inline static const std::string kAAMM310 = "AAMM_BA05", kAAMM200 = "AAMM_B16";
};

// Must list what DentroDoTeto reads in every form; fields used by a single form are added by the
// rule that asks for it. Two names joined by a bar are the same field in the two layouts.
#define ZEB_LE_TETO "finNFe_B25", "NREF", "refNFe_BA02|refNFe_B13", "AAMM_BA05|AAMM_B16", "CFOP_I08", \
                    "tpOp_J02", "IE_E17", "orig_N11", "CST_N12", "dhEmi_B09|dEmi_B09", "pICMS_N16"

// ---- ICMS of exports and of the free-trade zone ----

ZEB_REGRA_ITEM(TzebNFeGN12, TRegraImpostos, "CFOP_I08", "CRT_C21", "CST_N12", "CSOSN_N12a") {
    // Exports only. Regime 3 then needs CST 41 and regime 1 needs CSOSN 300; any other regime
    // value passes.
    if (DigitoCFOP() != "7") return true;
    const std::string crt = Valor("CRT_C21");
    return !((crt == "3" && Valor("CST_N12") != "41") || (crt == "1" && Valor("CSOSN_N12a") != "300"));
}

ZEB_REGRA_ITEM(TzebNFeGN28, TRegraImpostos, "motDesICMS_N28", "ISUF_E18") {
    // Reason 7, the relief for the free-trade zone, requires the recipient's SUFRAMA registration.
    return !(Valor("motDesICMS_N28") == "7" && Valor("ISUF_E18").empty());
}

ZEB_REGRA_ITEM(TzebNFeGN28_NT003_2012, TRegraImpostos, "motDesICMS_N28", "ISUF_E18", "CFOP_I08") {
    // Same demand as GN28, but entries are excused: reason 7 without a registration passes under
    // CFOP 1203 and fails under 6109.
    return !(Valor("motDesICMS_N28") == "7" && Valor("ISUF_E18").empty() && !Um(DigitoCFOP(), {"1", "2"}));
}

ZEB_REGRA_ITEM(TzebNFeGN28_1, TRegraImpostos, "motDesICMS_N28", "CFOP_I08") {
    // The strictest of the CFOP checks for reason 7, with two codes accepted; the later variants
    // accept whole lists.
    return !(Valor("motDesICMS_N28") == "7" && !Um(CFOP(), {"6109", "6110"}));
}

ZEB_REGRA_ITEM(TzebNFeGN28_1_NT003_2012, TRegraImpostos, "motDesICMS_N28", "CFOP_I08") {
    return !(Valor("motDesICMS_N28") == "7" && !NaLista(CFOP(), kCFOPsZFM));
}

ZEB_REGRA_ITEM(TzebNFeGN28_2_NT005_2013, TRegraImpostos, "motDesICMS_N28", "CFOP_I08") {
    return !(Valor("motDesICMS_N28") == "7" && !NaLista(CFOP(), kCFOPsZFM_NT005_2013));
}

// In the lists that register it, the rule passes every note.
ZEB_REGRA_ITEM(TzebNFeGN28_2, TRegraImpostos, "motDesICMS_N28") { return true; }

// ---- the 4 % ceiling ----

ZEB_REGRA_ITEM(TzebNFeGN16_NT005_2012, TRegraImpostos, ZEB_LE_TETO, "L1", "cProdANP_LA02|cProdANP_L102") {
    // This form alone consults the ANP code, so L1 and the product code are added to the shared
    // field list.
    return DentroDoTeto(ttNT005_2012);
}
ZEB_REGRA_ITEM(TzebNFeGN16_NT006_2013, TRegraImpostos, ZEB_LE_TETO) { return DentroDoTeto(ttNT006_2013); }
ZEB_REGRA_ITEM(TzebNFeGN16_04, TRegraImpostos, ZEB_LE_TETO, "indIEDest_E16a") {
    return DentroDoTeto(ttGN16_04);
}

// ---- ICMS arithmetic ----

ZEB_REGRA_ITEM(TzebNFeGN17, TRegraImpostos, "CST_N12", "finNFe_B25", "vICMS_N17", "pICMS_N16", "vBC_N15") {
    // Only normal notes (finNFe_B25 1) are checked, since adjustments and complements may state a
    // tax that does not follow from their base. A rate of 18 on 1000 expects 180: 180.50 passes
    // and 185 fails.
    return !(NaLista(Valor("CST_N12"), kCSTsGN17) && Valor("finNFe_B25") == "1" &&
             !Confere("vICMS_N17", Percentual("pICMS_N16", "vBC_N15")));
}

ZEB_REGRA_ITEM(TzebNFeGN17_NT005_2013, TRegraImpostos, "CST_N12", "vICMS_N17", "vICMSOp_N16a", "vICMSDif_N16c") {
    // The last step of the deferral arithmetic: GN16a checks the tax on the operation, GN16c the
    // deferred part, and this their difference. With 180 and 60 the item must state about 120.
    return !(Valor("CST_N12") == "51" &&
             !Confere("vICMS_N17", Decimal("vICMSOp_N16a") - Decimal("vICMSDif_N16c")));
}

ZEB_REGRA_ITEM(TzebNFeGN17_2, TRegraImpostos, "CST_N12", "finNFe_B25", "vICMS_N17", "pICMS_N16", "vBC_N15") {
    // CST 51 falls outside this list, so a deferred item is not measured against the full rate.
    return !(NaLista(Valor("CST_N12"), kCSTsGN17_2) && Valor("finNFe_B25") == "1" &&
             !Confere("vICMS_N17", Percentual("pICMS_N16", "vBC_N15")));
}

// No list runs it; a document rule that judges the current records, without the dataset
// check of the others.
class TzebNFeGN17_10 final : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;
    // Overrides execute() directly, so a plain return means the note passes and a failure has to
    // be reported by calling FalharValidacao.
    ZEB_REGRA(TzebNFeGN17_10)
    ZEB_LE("CST_N12", "finNFe_B25", "vICMSDif_N16c", "vICMS_N17", "pICMS_N16", "vBC_N15")
    void execute() override {
        if (!NaLista(Valor("CST_N12"), kCSTsGN17) || Valor("finNFe_B25") != "1") return;
        // Both amounts must be zero to leave here. With a deferred amount of 60 and a tax of 0 the
        // comparison below still runs.
        if (Decimal("vICMSDif_N16c") == TDecimal() && Decimal("vICMS_N17") == TDecimal()) return;
        const TDecimal esperado = Decimal("pICMS_N16") * Decimal("vBC_N15") * kCentesimo;
        if (!CompareDecimalComTolerancia(Decimal("vICMS_N17"), esperado, kUmReal)) FalharValidacao();
    }
};

ZEB_REGRA_ITEM(TzebNFeGN16a, TRegraImpostos, "CST_N12", "vICMSOp_N16a", "pICMS_N16", "vBC_N15") {
    return !(Valor("CST_N12") == "51" && !Confere("vICMSOp_N16a", Percentual("pICMS_N16", "vBC_N15")));
}

ZEB_REGRA_ITEM(TzebNFeGN16c, TRegraImpostos, "CST_N12", "vICMSDif_N16c", "pDif_N16b", "vICMSOp_N16a") {
    // The base is the tax on the operation, not the base of the item: 33.33 percent of 180 gives
    // 59.994, so 59.99 passes.
    return !(Valor("CST_N12") == "51" && !Confere("vICMSDif_N16c", Percentual("pDif_N16b", "vICMSOp_N16a")));
}

// ---- PIS, COFINS and IPI ----

ZEB_REGRA_ITEM(TzebNFeGQ01_2, TRegraImpostos, "CST_Q06", "CST_Q02", "vBC_Q07", "pPIS_Q08", "vPIS_Q09",
               "qBCProd_Q10", "vAliqProd_Q11") {
    // One filled field among the seven is enough, because the rule asks whether the item carries
    // any PIS data, not whether it is coherent.
    for (const char* campo : {"CST_Q06", "CST_Q02", "vBC_Q07", "pPIS_Q08", "vPIS_Q09", "qBCProd_Q10", "vAliqProd_Q11"})
        if (!Valor(campo).empty()) return true;
    return false;
}

ZEB_REGRA_ITEM(TzebNFeGS01_2, TRegraImpostos, "CST_S06", "vBC_S07", "pCOFINS_S08", "qBCProd_S09",
               "vAliqProd_S10", "vCOFINS_S11") {
    // The COFINS twin of GQ01_2, over its own six fields.
    for (const char* campo : {"CST_S06", "vBC_S07", "pCOFINS_S08", "qBCProd_S09", "vAliqProd_S10", "vCOFINS_S11"})
        if (!Valor(campo).empty()) return true;
    return false;
}

// The IPI CSTs 02/52, 04/54 and 05/55 need a legal-framework code of 3.., 0.. and 1...
ZEB_REGRA_ITEM(TzebNFeGO09_10, TRegraImpostos, "O", "CST_O09", "cEnq_O06") {
    const std::string cst = ValorNoGrupo("O", "CST_O09");
    const std::string enquadramento = Valor("cEnq_O06");
    // Each pair joins the entry and exit codes of one situation. CST 52 with a framework code of
    // 301 passes and with 999 fails; a CST outside the three pairs is not checked.
    if (Um(cst, {"02", "52"})) return StartsStr("3", enquadramento);
    if (Um(cst, {"04", "54"})) return StartsStr("0", enquadramento);
    if (Um(cst, {"05", "55"})) return StartsStr("1", enquadramento);
    return true;
}

// ---- fuel and RECOPI ----

ZEB_REGRA_ITEM(TzebNFeGL101_NT003_2012, TRegraImpostos, "I", "CFOP_I08", "L1", "cProdANP_LA02|cProdANP_L102") {
    const std::string& anp = ProdutoANP();
    // Walks the whole group itself, so a single fuel item without an ANP code fails the check. The
    // field name is picked once beforehand, as the layout does not change between items.
    return PercorrerGrupo("I", [&] { return !(NaLista(CFOP(), kCFOPsDeCombustivel) && Valor(anp).empty()); });
}

ZEB_REGRA_ITEM(TzebNFeGL102a, TRegraImpostos, "cProdANP_LA02", "pMixGN_LA03") {
    // The mixture percentage is accepted for this one product code only; leaving it out passes for
    // every product.
    return !(Valor("cProdANP_LA02") != "210203001" && !Valor("pMixGN_LA03").empty());
}

ZEB_REGRA_ITEM(TzebNFeGLA11_10, TRegraImpostos, "L1", "nBico_LA12", "CFOP_I08") {
    // A filled nozzle number is what triggers the check; items without one may use any CFOP.
    return !(!ValorNoGrupo("L1", "nBico_LA12").empty() && !NaLista(CFOP(), kCFOPsDeEncerrante));
}

ZEB_REGRA_ITEM(TzebNFeGLA16_10, TRegraImpostos, "L1", "vEncFin_LA16", "vEncIni_LA15") {
    const std::string final = ValorNoGrupo("L1", "vEncFin_LA16");
    // The closing reading may equal the opening one but not fall below it: 1500 against 1500
    // passes, 1499 fails. Without a closing reading nothing is converted or compared.
    return final.empty() || XmlStrToDecimal(final) >= Decimal("vEncIni_LA15");
}

ZEB_REGRA_ITEM(TzebNFeGLB01_3, TRegraImpostos, "nRECOPI_LB01") {
    const std::string recopi = Valor("nRECOPI_LB01");
    // Checks the length alone, not that the characters are digits. An absent number passes here;
    // GL109_1 decides when one is required.
    return recopi.empty() || Length(recopi) == 20;
}

ZEB_REGRA_ITEM(TzebNFeGL109_1, TRegraImpostos, "CST_N12", "CSOSN_N12a", "NCM_I05", "nRECOPI_LB01") {
    // Needs the untaxed code (CST 41 or CSOSN 300) and a listed NCM together. CST 41 with NCM
    // 48010010 and no RECOPI number fails; the same product under CST 00 passes.
    return !((Valor("CST_N12") == "41" || Valor("CSOSN_N12a") == "300") &&
             NaLista(Valor("NCM_I05"), kNCMsRECOPI) && Valor("nRECOPI_LB01").empty());
}

}  // namespace

// A rule defined above becomes available to the factory only through its entry here. GN28_2 and
// GN17_10 are listed too, so they can still be created by name.
std::vector<TzebClasseDeRegra> regras::ClassesImpostos() {
    return {
        ZEB_CLASSE(TzebNFeGN12, frImpostos),
        ZEB_CLASSE(TzebNFeGN28, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_NT003_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_1, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_1_NT003_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_2_NT005_2013, frImpostos),
        ZEB_CLASSE(TzebNFeGN28_2, frImpostos),
        ZEB_CLASSE(TzebNFeGN16_NT005_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGN16_NT006_2013, frImpostos),
        ZEB_CLASSE(TzebNFeGN16_04, frImpostos),
        ZEB_CLASSE(TzebNFeGN17, frImpostos),
        ZEB_CLASSE(TzebNFeGN17_NT005_2013, frImpostos),
        ZEB_CLASSE(TzebNFeGN17_2, frImpostos),
        ZEB_CLASSE(TzebNFeGN17_10, frImpostos),
        ZEB_CLASSE(TzebNFeGN16a, frImpostos),
        ZEB_CLASSE(TzebNFeGN16c, frImpostos),
        ZEB_CLASSE(TzebNFeGQ01_2, frImpostos),
        ZEB_CLASSE(TzebNFeGS01_2, frImpostos),
        ZEB_CLASSE(TzebNFeGO09_10, frImpostos),
        ZEB_CLASSE(TzebNFeGL101_NT003_2012, frImpostos),
        ZEB_CLASSE(TzebNFeGL102a, frImpostos),
        ZEB_CLASSE(TzebNFeGLA11_10, frImpostos),
        ZEB_CLASSE(TzebNFeGLA16_10, frImpostos),
        ZEB_CLASSE(TzebNFeGLB01_3, frImpostos),
        ZEB_CLASSE(TzebNFeGL109_1, frImpostos),
    };
}

}  // namespace zeb
