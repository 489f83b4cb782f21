// The rules that hold the totals against the sums of the items. Sums and tolerances are
// exact decimals: 0.10 + 0.20 is 0.30, and a difference of exactly the tolerance passes.
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

// Which items a pattern-A sum counts.
enum TContagem {
    ctTodos,
    // An empty CST_N12 differs from "51", so an item without that field still counts. The
    // exempt-CST mode below treats an empty value the same way.
    ctSemCST51,            // CST_N12 is not "51"
    ctSemCSTIsentos,       // CST_N12 is none of "40", "41", "50", "51"
    // Both conditions must hold. With indTot_I17b "1" and an empty Orig_N11 the item's value stays
    // out of the sum.
    ctTotalizaComOrigem,   // indTot_I17b "1" and an ICMS origin
    ctComOrigem,           // an ICMS origin
    ctComISSQN,            // vISSQN_U04 filled
    // The two NA modes differ on case. A value "null" in lower case counts here and goes on to the
    // decimal parser, while the next mode leaves the item out before parsing.
    ctNAComNullZero,       // NA filled; a value "NULL" (exactly) counts 0
    ctNASemNull,           // NA filled and the value, in any case, not "NULL"
};

// A pattern-A row: the item value of its group, the items counted, the total.
struct TPadraoA {
    // Read through Grupo when the value is summed. Conta also reads it by its plain name, in the
    // mode that drops "NULL".
    const char* Valor;
    const char* Grupo;
    TContagem Contagem;
    const char* Total;
    bool TotalPorGrupo;  // read from group "W" rather than through Campo
};

// Each row from kGW03 to kGW22 is shared by two rule classes that differ in tolerance, so a change
// to a row changes both.
constexpr TPadraoA kGW03{"vBC_N15", "N", ctSemCST51, "vBC_W03", false};
constexpr TPadraoA kGW04{"vICMS_N17", "N", ctSemCSTIsentos, "vICMS_W04", false};
constexpr TPadraoA kGW05{"vBCST_N21", "N", ctTodos, "vBCST_W05", false};
constexpr TPadraoA kGW06{"vICMSST_N23", "N", ctTodos, "vST_W06", false};
// Sums the same field as kGW18, with another filter. An item of 100.00 with an origin and
// indTot_I17b "1" goes to vProd_W07, one of 40.00 with vISSQN_U04 filled goes to vServ_W18, and an
// item meeting both conditions is counted in both. vPIS_Q09 and vCOFINS_S11 are divided in a
// similar way between their own pairs of rows.
constexpr TPadraoA kGW07{"vProd_I11", "I", ctTotalizaComOrigem, "vProd_W07", false};
constexpr TPadraoA kGW08{"vFrete_I15", "I", ctTodos, "vFrete_W08", false};
constexpr TPadraoA kGW09{"vSeg_I16", "I", ctTodos, "vSeg_W09", false};
constexpr TPadraoA kGW10{"vDesc_I17", "I", ctTodos, "vDesc_W10", false};
constexpr TPadraoA kGW11{"vII_P04", "P", ctTodos, "vII_W11", false};
constexpr TPadraoA kGW12{"vIPI_O14", "O", ctTodos, "vIPI_W12", false};
constexpr TPadraoA kGW13{"vPIS_Q09", "Q", ctComOrigem, "vPIS_W13", false};
constexpr TPadraoA kGW14{"vCOFINS_S11", "S", ctComOrigem, "vCOFINS_W14", false};
constexpr TPadraoA kGW15{"vOutro_I17a", "I", ctTodos, "vOutro_W15", false};
constexpr TPadraoA kGW18{"vProd_I11", "I", ctComISSQN, "vServ_W18", false};
constexpr TPadraoA kGW19{"vBC_U02", "U", ctTodos, "vBC_W19", false};
constexpr TPadraoA kGW20{"vISSQN_U04", "U", ctTodos, "vISS_W20", false};
constexpr TPadraoA kGW21{"vPIS_Q09", "Q", ctComISSQN, "vPIS_W21", false};
constexpr TPadraoA kGW22{"vCOFINS_S11", "S", ctComISSQN, "vCOFINS_W22", false};
constexpr TPadraoA kW04e10{"vICMSUFDest_NA15", "NA", ctNAComNullZero, "vICMSUFDest_W04e", false};
// This row and the next read their total from group "W" by name, while the row above goes through
// the plain field lookup.
constexpr TPadraoA kW04c10{"vFCPUFDest_NA13", "NA", ctNASemNull, "vFCPUFDest_W04c", true};
constexpr TPadraoA kW04g10{"vICMSUFRemet_NA17", "NA", ctNAComNullZero, "vICMSUFRemet_W04g", true};

// Exact, case-sensitive comparison with each candidate. An empty value matches only if the list
// itself holds an empty text.
bool Um(const std::string& aValor, std::initializer_list<const char*> aValores) {
    for (const char* v : aValores)
        if (aValor == v) return true;
    return false;
}

// The helpers of the family.
class TRegraTotais : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;

protected:
    // The sum of the row's counted items against its total: within the tolerance, or
    // equal when there is none.
    bool SomaDifere(const TPadraoA& p, const char* aTolerancia) {
        // Stays at zero when no item counts, and the comparison still runs: with no counted items
        // and a tolerance of "1.00", a total of 5.00 differs.
        TDecimal soma;
        // Conta and ValorDoItem take no item argument. They read the record the walk stands on, so
        // both belong inside the lambda, and Conta goes first so that an excluded item's text is
        // not parsed.
        PercorrerGrupo("H", [&] {
            if (Conta(p)) soma = soma + ValorDoItem(p);
            return true;
        });
        const TDecimal total =
            XmlStrToDecimal(p.TotalPorGrupo ? ValorNoGrupo("W", p.Total) : Valor(p.Total));
        // True means a difference, which is what the pattern-A rule bodies return. An empty
        // tolerance text selects strict equality. For a sum of 100.00, a total of 101.00 is
        // accepted at "1.00" and 101.01 is not; with "" even 100.01 differs.
        return *aTolerancia ? !CompareDecimalComTolerancia(soma, total, Tolerancia(aTolerancia))
                            : soma != total;
    }
    // Takes text rather than a double, so a limit such as "0.50" goes through the same decimal
    // parser as the document's values.
    static TDecimal Tolerancia(const char* aTexto) { return XmlStrToDecimal(aTexto); }

private:
    // Decides from the current record alone and keeps no state between items.
    bool Conta(const TPadraoA& p) {
        switch (p.Contagem) {
            case ctTodos: return true;
            case ctSemCST51: return Valor("CST_N12") != "51";
            // "40", "41", "50" and "51" are dropped here, where the mode above drops only "51". An
            // item with "40" therefore counts towards vBC_W03 but not towards vICMS_W04.
            case ctSemCSTIsentos: return !Um(Valor("CST_N12"), {"40", "41", "50", "51"});
            case ctTotalizaComOrigem: return Valor("indTot_I17b") == "1" && !Valor("Orig_N11").empty();
            case ctComOrigem: return !Valor("Orig_N11").empty();
            case ctComISSQN: return !Valor("vISSQN_U04").empty();
            // Looks only at the group. A value "NULL" is let through and turned into zero later by
            // ValorDoItem.
            case ctNAComNullZero: return PossuiCampoPreenchido("NA");
            // The group is tested first, so the value is read only when NA is filled.
            case ctNASemNull: return PossuiCampoPreenchido("NA") && !SameText(Valor(p.Valor), "NULL");
        }
        // Each enumerator returns above. A new one added without its case would end here and count
        // no item, leaving the sum at zero.
        return false;
    }
    // Called only for items Conta has accepted. The group is named in the read, unlike the plain
    // lookups Conta makes.
    TDecimal ValorDoItem(const TPadraoA& p) {
        const std::string texto = ValorNoGrupo(p.Grupo, p.Valor);
        // The comparison is exact and limited to this one mode. In the others a text "NULL" that
        // reaches this point goes to the parser.
        if (p.Contagem == ctNAComNullZero && texto == "NULL") return TDecimal();
        return XmlStrToDecimal(texto);
    }
};

// A pattern-A class: the row, the tolerance ("" for an exact comparison) and what it reads.
#define ZEB_PADRAO_A(Classe, Linha, Tol, ...)                             \
    ZEB_REGRA_DOCUMENTO(Classe, TRegraTotais, "H", "W", __VA_ARGS__) {    \
        return SomaDifere(Linha, Tol);                                    \
    }

// Expands to two arguments, a field and its group, so one name inside a rule's list supplies both.
#define ZEB_LE_ORIGEM "Orig_N11", "N"
#define ZEB_LE_ISSQN "vISSQN_U04", "U"

// The row drives the calculation, and SomaDifere never looks at the names listed after the
// tolerance. When a row gets another field or filter, the lists of the classes using it must be
// changed by hand. The NT003_2012 classes pass "0.50", except the one for kGW08, which passes ""
// and so requires equality.
ZEB_PADRAO_A(TzebNFeGW03, kGW03, "1.00", "N", "vBC_N15", "CST_N12", "vBC_W03")
ZEB_PADRAO_A(TzebNFeGW03_NT003_2012, kGW03, "0.50", "N", "vBC_N15", "CST_N12", "vBC_W03")
ZEB_PADRAO_A(TzebNFeGW04, kGW04, "1.00", "N", "vICMS_N17", "CST_N12", "vICMS_W04")
ZEB_PADRAO_A(TzebNFeGW04_NT003_2012, kGW04, "0.50", "N", "vICMS_N17", "CST_N12", "vICMS_W04")
ZEB_PADRAO_A(TzebNFeGW05, kGW05, "1.00", "N", "vBCST_N21", "vBCST_W05")
ZEB_PADRAO_A(TzebNFeGW05_NT003_2012, kGW05, "0.50", "N", "vBCST_N21", "vBCST_W05")
ZEB_PADRAO_A(TzebNFeGW06, kGW06, "1.00", "N", "vICMSST_N23", "vST_W06")
ZEB_PADRAO_A(TzebNFeGW06_NT003_2012, kGW06, "0.50", "N", "vICMSST_N23", "vST_W06")
ZEB_PADRAO_A(TzebNFeGW07, kGW07, "1.00", "I", "vProd_I11", "indTot_I17b", ZEB_LE_ORIGEM, "vProd_W07")
ZEB_PADRAO_A(TzebNFeGW07_NT003_2012, kGW07, "0.50", "I", "vProd_I11", "indTot_I17b", ZEB_LE_ORIGEM,
             "vProd_W07")
ZEB_PADRAO_A(TzebNFeGW08, kGW08, "1.00", "I", "vFrete_I15", "vFrete_W08")
ZEB_PADRAO_A(TzebNFeGW08_NT003_2012, kGW08, "", "I", "vFrete_I15", "vFrete_W08")
ZEB_PADRAO_A(TzebNFeGW09, kGW09, "1.00", "I", "vSeg_I16", "vSeg_W09")
ZEB_PADRAO_A(TzebNFeGW09_NT003_2012, kGW09, "0.50", "I", "vSeg_I16", "vSeg_W09")
ZEB_PADRAO_A(TzebNFeGW10, kGW10, "1.00", "I", "vDesc_I17", "vDesc_W10")
ZEB_PADRAO_A(TzebNFeGW10_NT003_2012, kGW10, "0.50", "I", "vDesc_I17", "vDesc_W10")
ZEB_PADRAO_A(TzebNFeGW11, kGW11, "1.00", "P", "vII_P04", "vII_W11")
ZEB_PADRAO_A(TzebNFeGW11_NT003_2012, kGW11, "0.50", "P", "vII_P04", "vII_W11")
ZEB_PADRAO_A(TzebNFeGW12, kGW12, "1.00", "O", "vIPI_O14", "vIPI_W12")
ZEB_PADRAO_A(TzebNFeGW12_NT003_2012, kGW12, "0.50", "O", "vIPI_O14", "vIPI_W12")
ZEB_PADRAO_A(TzebNFeGW13, kGW13, "1.00", "Q", "vPIS_Q09", ZEB_LE_ORIGEM, "vPIS_W13")
ZEB_PADRAO_A(TzebNFeGW13_NT003_2012, kGW13, "0.50", "Q", "vPIS_Q09", ZEB_LE_ORIGEM, "vPIS_W13")
ZEB_PADRAO_A(TzebNFeGW14, kGW14, "1.00", "S", "vCOFINS_S11", ZEB_LE_ORIGEM, "vCOFINS_W14")
ZEB_PADRAO_A(TzebNFeGW14_NT003_2012, kGW14, "0.50", "S", "vCOFINS_S11", ZEB_LE_ORIGEM, "vCOFINS_W14")
ZEB_PADRAO_A(TzebNFeGW15, kGW15, "1.00", "I", "vOutro_I17a", "vOutro_W15")
ZEB_PADRAO_A(TzebNFeGW15_NT003_2012, kGW15, "0.50", "I", "vOutro_I17a", "vOutro_W15")
ZEB_PADRAO_A(TzebNFeGW18, kGW18, "1.00", "I", "vProd_I11", ZEB_LE_ISSQN, "vServ_W18")
ZEB_PADRAO_A(TzebNFeGW18_NT003_2012, kGW18, "0.50", "I", "vProd_I11", ZEB_LE_ISSQN, "vServ_W18")
ZEB_PADRAO_A(TzebNFeGW19, kGW19, "1.00", "U", "vBC_U02", "vBC_W19")
ZEB_PADRAO_A(TzebNFeGW19_NT003_2012, kGW19, "0.50", "U", "vBC_U02", "vBC_W19")
ZEB_PADRAO_A(TzebNFeGW20, kGW20, "1.00", "U", "vISSQN_U04", "vISS_W20")
ZEB_PADRAO_A(TzebNFeGW20_NT003_2012, kGW20, "0.50", "U", "vISSQN_U04", "vISS_W20")
ZEB_PADRAO_A(TzebNFeGW21, kGW21, "1.00", "Q", "vPIS_Q09", ZEB_LE_ISSQN, "vPIS_W21")
ZEB_PADRAO_A(TzebNFeGW21_NT003_2012, kGW21, "0.50", "Q", "vPIS_Q09", ZEB_LE_ISSQN, "vPIS_W21")
ZEB_PADRAO_A(TzebNFeGW22, kGW22, "1.00", "S", "vCOFINS_S11", ZEB_LE_ISSQN, "vCOFINS_W22")
ZEB_PADRAO_A(TzebNFeGW22_NT003_2012, kGW22, "0.50", "S", "vCOFINS_S11", ZEB_LE_ISSQN, "vCOFINS_W22")
ZEB_PADRAO_A(TzebNFeW04e_10_NT003_2015, kW04e10, "1.00", "NA", "vICMSUFDest_NA15", "vICMSUFDest_W04e")
ZEB_PADRAO_A(TzebNFeW04c_10_NT003_2015, kW04c10, "1.00", "NA", "vFCPUFDest_NA13", "vFCPUFDest_W04c")
ZEB_PADRAO_A(TzebNFeW04g_10_NT003_2015, kW04g10, "1.00", "NA", "vICMSUFRemet_NA17", "vICMSUFRemet_W04g")

// Only when the current ICMS record's CST has exempted ICMS: the exempted ICMS of the
// records "N" presents, of those CSTs, against its total.
ZEB_REGRA_DOCUMENTO(TzebNFeGW04a, TRegraTotais, "N", "CST_N12", "vICMSDeson_N27a", "vICMSDeson_W04a") {
    // One list serves both the entry test and the filter in the walk, so the two cannot drift
    // apart. Being static, it keeps its underlying array alive between calls.
    static const std::initializer_list<const char*> kDesonerados = {"20", "30", "40", "70", "90"};
    // Taken from the record current on entry, before the walk visits others. If its CST is not
    // listed the rule reports nothing, even when other records have exempted ICMS.
    if (!Um(Valor("CST_N12"), kDesonerados)) return false;
    TDecimal soma;
    // Walks "N" directly, not "H" as the pattern-A sum does.
    PercorrerGrupo("N", [&] {
        // Records of other CSTs add nothing. With 5.00 under "20", 3.00 under "00" and 2.00 under
        // "40" the sum is 7.00, and a total of 7.50 is still accepted.
        if (Um(Valor("CST_N12"), kDesonerados)) soma = soma + Decimal("vICMSDeson_N27a");
        return true;
    });
    return !CompareDecimalComTolerancia(soma, Decimal("vICMSDeson_W04a"), Tolerancia("0.50"));
}

// Pattern B: an item rule whose one evaluation sums every item; a zero sum or an empty
// total passes.
class TRegraPadraoB : public TzebNFeTemplateItem {
public:
    using TzebNFeTemplateItem::TzebNFeTemplateItem;

protected:
    // The answer has the opposite sense to SomaDifere: true means the total agrees. Moving a body
    // between the two patterns needs the result inverted.
    bool SomaConfere(const char* aGrupo, const char* aValor, const char* aTotal) {
        TDecimal soma;
        PercorrerGrupo("H", [&] {
            // The item records are walked inside each "H" record, and the value is added once for
            // each "I" record visited. Both lambdas return true whatever they find, so neither
            // marks a record as failing.
            PercorrerGrupo("I", [&] {
                const std::string texto = ValorNoGrupo(aGrupo, aValor);
                // An empty value is skipped before parsing and adds nothing.
                if (!texto.empty()) soma = soma + XmlStrToDecimal(texto);
                return true;
            });
            return true;
        });
        // Comes before the comparison, so a zero sum is accepted whatever the total says: no
        // values in the items and a total of 50.00 passes. The reverse also passes, a sum of 50.00
        // with an empty total.
        if (soma == TDecimal() || Valor(aTotal).empty()) return true;
        return CompareDecimalComTolerancia(soma, Decimal(aTotal), XmlStrToDecimal("1.00"));
    }
};

// The three names given here serve both as the rule's list and as the arguments of the sum, so
// unlike pattern A they cannot disagree.
#define ZEB_PADRAO_B(Classe, GrupoDoValor, ValorDoItem, Total)                       \
    ZEB_REGRA_ITEM(Classe, TRegraPadraoB, "H", "I", GrupoDoValor, ValorDoItem, Total) { \
        return SomaConfere(GrupoDoValor, ValorDoItem, Total);                         \
    }

// These rules pass no tolerance. SomaConfere applies 1.00 to all of them.
ZEB_PADRAO_B(TzebNFeGW16a, "M", "vTotTrib_M02", "vTotTrib_W16a")
ZEB_PADRAO_B(TzebNFeGW22b, "U", "vDeducao_U07", "vDeducao_W22b")
ZEB_PADRAO_B(TzebNFeGW22c, "U", "vOutro_U08", "vOutro_W22c")
ZEB_PADRAO_B(TzebNFeGW22d, "U", "vDescIncond_U09", "vDescIncond_W22d")
ZEB_PADRAO_B(TzebNFeGW22e, "U", "vDescCond_U10", "vDescCond_W22e")
ZEB_PADRAO_B(TzebNFeGW22f, "U", "vISSRet_U11", "vISSRet_W22f")

// The approximate taxes of the items against each record of "W", where the fields exist.
ZEB_REGRA_DOCUMENTO(TzebNFeGW16b_NT003_2013, TRegraTotais, "H", "M", "vTotTrib_M02", "W",
                    "vTotTrib_W16a") {
    // Summed once, before the "W" walk, because each "W" record is compared with this same value.
    TDecimal soma;
    PercorrerGrupo("H", [&] {
        // The field may be absent from the group, so the pointer is tested before its text is
        // read. An absent field and an empty one both add nothing.
        TField* campo = Grupo("M").FindField("vTotTrib_M02");
        if (campo && !campo->AsString().empty()) soma = soma + Decimal("vTotTrib_M02");
        return true;
    });
    // The lambda answers whether a "W" record agrees, so the walk's result is negated to give this
    // kind of rule its sense of true for a difference.
    return !PercorrerGrupo("W", [&] {
        TField* total = Grupo("W").FindField("vTotTrib_W16a");
        // The tolerance applies only to a total that exists and is filled.
        if (total && !total->AsString().empty())
            return CompareDecimalComTolerancia(soma, Decimal("vTotTrib_W16a"), Tolerancia("1.00"));
        // Without a total the record agrees only if the items sum to zero or less. A sum of 3.00
        // against an empty total is a difference here, whereas pattern B accepts it.
        return soma <= TDecimal();
    });
}

// The note's total rebuilt from the other totals, in three forms.
enum TFormaGW16 { fgOriginal, fgNT003_2012, fgNT005_2013 };

class TRegraTotalDaNota : public TRegraTotais {
public:
    using TRegraTotais::TRegraTotais;

protected:
    // Builds the expected total from group "W" and compares vNF_W16 with it. True means they
    // differ, and the early returns of false leave the note unreported.
    bool TotalDifere(TFormaGW16 aForma) {
        if (Valor("tpNF_B11") != "1") return false;
        // Looks at the first character of CFOP_I08 in the record current on entry, and only in
        // this form. The other two forms examine such notes too.
        if (aForma == fgNT005_2013 && StartsStr("3", Valor("CFOP_I08"))) return false;
        auto w = [&](const char* campo) { return XmlStrToDecimal(ValorNoGrupo("W", campo)); };
        TDecimal esperado = w("vProd_W07");
        // Only the exact value "2" leaves vST_W06 out. An empty tpOp_J02 adds it.
        if (Valor("tpOp_J02") != "2") esperado = esperado + w("vST_W06");
        // With vProd_W07 100.00, vST_W06 10.00, vFrete_W08 5.00, vDesc_W10 3.00 and the rest zero,
        // the expected total is 112.00.
        for (const char* campo : {"vFrete_W08", "vSeg_W09", "vOutro_W15", "vII_W11", "vIPI_W12", "vServ_W18"})
            esperado = esperado + w(campo);
        esperado = esperado - w("vDesc_W10");
        const TDecimal vNF = Decimal("vNF_W16");
        if (aForma == fgNT005_2013) {
            // This form accepts two totals, but the first only by exact equality. If 112.00 is
            // expected and vICMSDeson_W04a is 12.00, then 112.00 passes here, 100.80 passes below
            // against 100.00, and 111.50 fails both.
            if (vNF == esperado) return false;  // the total without the exempted ICMS deducted
            esperado = esperado - w("vICMSDeson_W04a");
        }
        // Only fgNT003_2012 uses the narrower limit. The other two forms share "1.00".
        return !CompareDecimalComTolerancia(vNF, esperado, Tolerancia(aForma == fgNT003_2012 ? "0.50" : "1.00"));
    }
};

// Names the fields TotalDifere reads in every form, so a new term in the formula needs its name
// here as well.
#define ZEB_LE_GW16 "tpNF_B11", "tpOp_J02", "W", "vProd_W07", "vDesc_W10", "vST_W06", "vFrete_W08", \
                    "vSeg_W09", "vOutro_W15", "vII_W11", "vIPI_W12", "vServ_W18", "vNF_W16"

ZEB_REGRA_DOCUMENTO(TzebNFeGW16, TRegraTotalDaNota, ZEB_LE_GW16) { return TotalDifere(fgOriginal); }
ZEB_REGRA_DOCUMENTO(TzebNFeGW16_NT003_2012, TRegraTotalDaNota, ZEB_LE_GW16) {
    return TotalDifere(fgNT003_2012);
}
// Adds the two fields that only this form reads, one for its early exit and one for the deduction.
ZEB_REGRA_DOCUMENTO(TzebNFeGW16_NT005_2013, TRegraTotalDaNota, ZEB_LE_GW16, "CFOP_I08", "vICMSDeson_W04a") {
    return TotalDifere(fgNT005_2013);
}

}  // namespace

// The rule classes sit in an unnamed namespace, so other source files cannot name them and receive
// them through this list. A new rule needs its own entry here besides its definition.
std::vector<TzebClasseDeRegra> regras::ClassesTotais() {
    return {
        ZEB_CLASSE(TzebNFeGW03, frTotais),
        ZEB_CLASSE(TzebNFeGW03_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW04, frTotais),
        ZEB_CLASSE(TzebNFeGW04_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW05, frTotais),
        ZEB_CLASSE(TzebNFeGW05_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW06, frTotais),
        ZEB_CLASSE(TzebNFeGW06_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW07, frTotais),
        ZEB_CLASSE(TzebNFeGW07_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW08, frTotais),
        ZEB_CLASSE(TzebNFeGW08_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW09, frTotais),
        ZEB_CLASSE(TzebNFeGW09_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW10, frTotais),
        ZEB_CLASSE(TzebNFeGW10_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW11, frTotais),
        ZEB_CLASSE(TzebNFeGW11_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW12, frTotais),
        ZEB_CLASSE(TzebNFeGW12_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW13, frTotais),
        ZEB_CLASSE(TzebNFeGW13_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW14, frTotais),
        ZEB_CLASSE(TzebNFeGW14_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW15, frTotais),
        ZEB_CLASSE(TzebNFeGW15_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW18, frTotais),
        ZEB_CLASSE(TzebNFeGW18_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW19, frTotais),
        ZEB_CLASSE(TzebNFeGW19_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW20, frTotais),
        ZEB_CLASSE(TzebNFeGW20_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW21, frTotais),
        ZEB_CLASSE(TzebNFeGW21_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW22, frTotais),
        ZEB_CLASSE(TzebNFeGW22_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeW04e_10_NT003_2015, frTotais),
        ZEB_CLASSE(TzebNFeW04c_10_NT003_2015, frTotais),
        ZEB_CLASSE(TzebNFeW04g_10_NT003_2015, frTotais),
        ZEB_CLASSE(TzebNFeGW16a, frTotais),
        ZEB_CLASSE(TzebNFeGW22b, frTotais),
        ZEB_CLASSE(TzebNFeGW22c, frTotais),
        ZEB_CLASSE(TzebNFeGW22d, frTotais),
        ZEB_CLASSE(TzebNFeGW22e, frTotais),
        ZEB_CLASSE(TzebNFeGW22f, frTotais),
        ZEB_CLASSE(TzebNFeGW04a, frTotais),
        ZEB_CLASSE(TzebNFeGW16b_NT003_2013, frTotais),
        ZEB_CLASSE(TzebNFeGW16, frTotais),
        ZEB_CLASSE(TzebNFeGW16_NT003_2012, frTotais),
        ZEB_CLASSE(TzebNFeGW16_NT005_2013, frTotais),
    };
}

}  // namespace zeb
