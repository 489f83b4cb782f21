// The rules of each item: the CFOP against the note's type, destination, purpose and
// parties; NCM and GTIN; import declarations, drawback and export groups; discount; the
// occurrence limits; the ISSQN municipality; the year in the key; the fuel product code.
#include <string_view>

#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebNFeRules_familias.h"

namespace zeb {
namespace {

// Judges the items of a note through small rule classes, most of them built by a macro from a
// class name, a helper base, the dataset names the body reads and the body itself. The two macros
// have opposite conventions: an item rule returns true when the item passes, a document rule
// returns true when the note fails. The rules share the datasets and their current records: Valor
// reads the record a group stands on, while PercorrerGrupo moves along the group until its
// callback returns false and tells whether it reached the end. ClassesItens hands the classes out
// with their family tag.
constexpr std::string_view kImportacaoSemDI[] = {"3201", "3202", "3503", "3553"};
// The return CFOPs, one table serving GI08.12 and GI08.13.
constexpr std::string_view kCFOPsDeDevolucao[] = {
    "1201", "1202", "1203", "1204", "1208", "1209", "1410", "1411", "1503", "1504", "1505", "1506",
    "1553", "1660", "1661", "1662", "1918", "1919", "2201", "2202", "2203", "2204", "2208", "2209",
    "2410", "2411", "2503", "2504", "2505", "2506", "2553", "2660", "2661", "2662", "2918", "2919",
    "3201", "3202", "3211", "3503", "3553", "5201", "5202", "5208", "5209", "5210", "5410", "5411",
    "5412", "5413", "5503", "5553", "5555", "5556", "5660", "5661", "5662", "5918", "5919", "5921",
    "6201", "6202", "6208", "6209", "6210", "6410", "6411", "6412", "6413", "6503", "6553", "6555",
    "6556", "6660", "6661", "6662", "6918", "6919", "6921", "7201", "7202", "7210", "7211", "7553",
    "7556"};
// Accepted by GI08.12 on a return note when indIEDest_E16a is "9". They stay out of
// kCFOPsDeDevolucao because GI08.13 would then refuse them on a note of another purpose.
constexpr std::string_view kDevolucaoSemIE[] = {"1949", "2949"};
// Import CFOPs for which GI29.a demands nDraw_I29a.
constexpr std::string_view kImportacaoComDrawback[] = {"3127", "3211"};
// The union of kImportacaoComDrawback, kExportacaoComDrawback and kExportacaoIndireta, written out
// by hand: a code added to one of those does not reach GI50.1 by itself. Its codes begin with 3 or
// 7, the digits GI50 admits for the same group.
constexpr std::string_view kCFOPsComExportacao[] = {"3127", "3211", "3503", "7127", "7211", "7501"};
// Export CFOPs for which GI51 demands nDraw_I51.
constexpr std::string_view kExportacaoComDrawback[] = {"7127", "7211"};
// Shared by GI52, which wants the EXPORTIND group, and I08.190, which wants a referenced note, so
// a change here moves both.
constexpr std::string_view kExportacaoIndireta[] = {"3503", "7501"};
// Differs from kImportacaoSemII by 3949 alone: such an item may lack group "O" but not group "P".
constexpr std::string_view kImportacaoSemIPI[] = {"3202", "3211", "3503", "3553", "3949"};
// CFOPs that may lack group "P"; kept apart from the list for "O" because the two exemptions are
// not equal.
constexpr std::string_view kImportacaoSemII[] = {"3202", "3211", "3503", "3553"};
// The ANP fuel product codes, in their stored order.
constexpr std::string_view kCodigosANP[] = {
    "810201001", "820101001", "820101010", "610101009", "210202003", "210202001", "210202002",
    "620501002", "620501001", "610101005", "610101006", "620601003", "340101002", "560101002",
    "820101026", "820101032", "820101027", "820101004", "820101005", "820101022", "820101014",
    "820101006", "820101031", "820101030", "820101016", "820101015", "820101025", "820101007",
    "820101002", "820101009", "820101008", "820101017", "820101018", "820101019", "820101020",
    "820101021", "420201001", "420201003", "620101002", "620101007", "210301001", "810102001",
    "810102004", "810102002", "810102003", "810101002", "810101001", "810101003", "210301002",
    "210302004", "210101001", "210302003", "210302002", "210204001", "220101003", "220101004",
    "220101002", "220101001", "220101005", "220101006", "520101001", "320101001", "320101003",
    "320101002", "320103001", "320102002", "320102001", "320102004", "320102003", "320201001",
    "320201002", "220102001", "320301002", "210203001", "210203002", "650101001", "620101001",
    "610201001", "610201002", "610201003", "620101004", "620101005", "220102002", "640201001",
    "640101001", "620502001", "610101002", "610401002", "610101003", "610401003", "610101004",
    "610401004", "510101003", "510101001", "510101002", "510102003", "510102001", "510102002",
    "510201001", "510201002", "510201003", "510301003", "560101001", "420105001", "420101005",
    "420101004", "420101003", "420102006", "420102005", "420102004", "420102003", "420104001",
    "820101033", "820101034", "820101011", "820101003", "820101028", "820101029", "820101013",
    "820101012", "420301003", "420201002", "420202001", "420301001", "610601001", "610701001",
    "510301002", "620601001", "660101001", "620401001", "620301001", "620201001", "630101001",
    "320301001", "320103002", "650101002", "640401001", "810201002", "340101003", "560101003",
    "210302001", "210204002", "610201004", "510301001", "420301002", "620601004", "620505001",
    "610501001", "620101008", "610101010", "610302001", "610301001", "620101003", "210201001",
    "210201002", "210201003", "620601002", "550101001", "550101005", "550101002", "550101003",
    "550101004", "610101001", "610401001", "620101006", "620504001", "620503001", "610101007",
    "610101008", "640301001"};

// Exact comparison of the whole string, case included, against a short list written at the call.
bool Um(const std::string& aValor, std::initializer_list<const char*> aValores) {
    for (const char* v : aValores)
        if (aValor == v) return true;
    // An empty list, or a value that matches none of its entries, ends here.
    return false;
}

// The helpers of the family, on the current item.
class TRegraItem : public TzebNFeTemplateItem {
public:
    using TzebNFeTemplateItem::TzebNFeTemplateItem;

protected:
    // Read afresh at each call, so inside a walk of "I" it follows the record the walk stands on;
    // GI08.9 relies on this.
    std::string CFOP() { return Valor("CFOP_I08"); }
    // The first digit tells direction and reach: 1, 2 and 3 are entries from the same UF, another
    // UF and abroad, while 5, 6 and 7 are the matching exits. "3102" gives "3", an import.
    std::string Digito() { return Copy(CFOP(), 1, 1); }
    // An empty CFOP gives an empty digit, which matches none of the digits listed by the rules
    // here.
    bool DigitoEm(std::initializer_list<const char*> aDigitos) { return Um(Digito(), aDigitos); }
    // The item carries the group: a record of it holding a value. Every item opens an
    // empty record in each of its groups, which alone is no group.
    bool TemGrupo(const char* aGrupo) {
        return Grupo(aGrupo).RecordCount() > 0 && PossuiCampoPreenchido(aGrupo);
    }
    // The UF of the fuel's consumption: the layout 3.10 name under vm50a.
    std::string UFDeConsumo() { return Valor(NomePorVersao(kUFCons310, kUFCons200)); }
    // The product of quantity and unit price, each rounded to cents first, lies more than
    // 0.01 from the item's value.
    bool ProdutoDifere(const char* aQuantidade, const char* aPreco) {
        // Rounding before multiplying changes the verdict. A quantity of 2.344 at 10.00 becomes
        // 2.34 x 10.00 = 23.40; against an item value of 23.44 the gap is 0.04 and the item
        // differs, although the unrounded product would match exactly.
        const TDecimal produto = Decimal(aQuantidade).Round(2) * Decimal(aPreco).Round(2);
        // The comparison answers true when the values are close enough, hence the negation. The
        // tolerance is built from text, which avoids the binary error of a 0.01 literal.
        return !CompareDecimalComTolerancia(produto, Decimal("vProd_I11"), XmlStrToDecimal("0.01"));
    }

private:
    // UFDeConsumo passes the two names to NomePorVersao in this order, and the order decides which
    // layout reads which field.
    inline static const std::string kUFCons310 = "UFCons_LA06", kUFCons200 = "UFCons_L120";
};

// Base of the rules that judge the note as a whole. Their bodies return true for a failure, the
// reverse of those built on TRegraItem, so an expression moved from one kind to the other has to
// be negated.
class TRegraDocumentoItens : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;

protected:
    // Walking "I" from its first record, the first import item whose group holds no value
    // decides: it passes when its CFOP is exempt from the group.
    bool ImportacaoSemGrupo(const char* aGrupo, std::span<const std::string_view> aIsentos) {
        // Carries the verdict out of the walk, whose own result cannot serve: the walk stops early
        // for an exempt item as well as for a failing one.
        bool falha = false;
        PercorrerGrupo("I", [&] {
            // True here means "go on": the item is no import, or its group is filled.
            if (Copy(Valor("CFOP_I08"), 1, 1) != "3" || PossuiCampoPreenchido(aGrupo)) return true;
            // With kImportacaoSemII, an item 3949 lacking "P" sets this to true, while an item
            // 3202 leaves it false.
            falha = !NaLista(Valor("CFOP_I08"), aIsentos);
            return false;
        });
        // Stays false when no import item lacks the group.
        return falha;
    }
};

// ---- the CFOP against the note ----

ZEB_REGRA_ITEM(TzebNFeGI08, TRegraItem, "tpNF_B11", "CFOP_I08") {
    // An exit note ("1") refuses the entry digits: 1102 fails, 5102 passes.
    return !(Valor("tpNF_B11") == "1" && DigitoEm({"1", "2", "3"}));
}

// The mirror of GI08: an entry note ("0") refuses the exit digits.
ZEB_REGRA_ITEM(TzebNFeGI08_1, TRegraItem, "tpNF_B11", "CFOP_I08") {
    return !(Valor("tpNF_B11") == "0" && DigitoEm({"5", "6", "7"}));
}

// Import and export CFOPs need a recipient in "EX"; the opposite case, an "EX" recipient with
// another CFOP, is not judged here.
ZEB_REGRA_ITEM(TzebNFeGI08_2, TRegraItem, "CFOP_I08", "UF_E12") {
    return !(DigitoEm({"3", "7"}) && Valor("UF_E12") != "EX");
}

// The name with a bar pairs the two fields between which UFDeConsumo chooses.
ZEB_REGRA_ITEM(TzebNFeGI08_3, TRegraItem, "CFOP_I08", "UF_E12", "UF_C12", "IE_E17", "UFCons_LA06|UFCons_L120",
               "modFrete_X02") {
    const std::string emitente = Valor("UF_C12");
    // An in-state exit to another UF fails when these conditions hold together, so one exception
    // is enough to pass: no recipient IE, fuel consumed in the issuer's UF, or freight "9". Issuer
    // SP, recipient MG with an IE, freight "0" and consumption UF empty fails; with consumption UF
    // SP it passes.
    return !(Digito() == "5" && Valor("UF_E12") != emitente && !Valor("IE_E17").empty() &&
             UFDeConsumo() != emitente && Valor("modFrete_X02") != "9");
}

// The entry counterpart of GI08.3. It tests IE_C17 instead of the recipient's IE, and freight
// plays no part.
ZEB_REGRA_ITEM(TzebNFeGI08_4, TRegraItem, "CFOP_I08", "UF_E12", "UF_C12", "IE_C17", "UFCons_LA06|UFCons_L120") {
    const std::string emitente = Valor("UF_C12");
    return !(Digito() == "1" && Valor("UF_E12") != emitente && !Valor("IE_C17").empty() &&
             UFDeConsumo() != emitente);
}

// Within one UF the CFOP has to begin with 1 or 5: a 6102 from SP to SP fails. An empty CFOP fails
// too when the UFs are equal.
ZEB_REGRA_ITEM(TzebNFeGI08_5, TRegraItem, "CFOP_I08", "UF_E12", "UF_C12") {
    return !(!DigitoEm({"1", "5"}) && Valor("UF_E12") == Valor("UF_C12"));
}

// Sets an in-state CFOP and equal UFs against the declared destination: 5102 from SP to SP fails
// unless idDest_B11a is "1". The destination is read explicitly from group "B".
ZEB_REGRA_ITEM(TzebNFeGI08_5_NT005_2013, TRegraItem, "CFOP_I08", "B", "idDest_B11a", "UF_E12", "UF_C12") {
    return !(DigitoEm({"1", "5"}) && ValorNoGrupo("B", "idDest_B11a") != "1" &&
             Valor("UF_E12") == Valor("UF_C12"));
}

// An import item needs some filled field in its declaration group, unless its CFOP is in
// kImportacaoSemDI: 3102 without one fails, 3202 passes.
ZEB_REGRA_ITEM(TzebNFeGI08_7, TRegraItem, "DI", "CFOP_I08") {
    return !(!PossuiCampoPreenchido("DI") && Digito() == "3" && !NaLista(CFOP(), kImportacaoSemDI));
}

// An export item needs both the UF and the place of embarkation; one of them alone still fails.
ZEB_REGRA_ITEM(TzebNFeGI08_8, TRegraItem, "CFOP_I08", "UFEmbarq_ZA02", "xLocEmbarq_ZA03") {
    return !(Digito() == "7" && (Valor("UFEmbarq_ZA02").empty() || Valor("xLocEmbarq_ZA03").empty()));
}

// The test of GI08.8 on the other field names of the export group, UFSaidaPais_ZA02 and
// xLocExporta_ZA03.
ZEB_REGRA_ITEM(TzebNFeGI08_8_NT005_2013, TRegraItem, "CFOP_I08", "UFSaidaPais_ZA02", "xLocExporta_ZA03") {
    return !(Digito() == "7" && (Valor("UFSaidaPais_ZA02").empty() || Valor("xLocExporta_ZA03").empty()));
}

ZEB_REGRA_ITEM(TzebNFeGI08_9, TRegraItem, "CFOP_I08", "idDest_B11a", "I", "UFCons_LA06") {
    // The item being judged serves only to open the check: another first digit, or a destination
    // already "3", passes at once.
    if (!DigitoEm({"3", "7"}) || Valor("idDest_B11a") == "3") return true;
    // From here the verdict covers the items of the note, not just the current one. The walk stops
    // at the first item that is neither an export CFOP nor consumed in "EX", so a 3102 with an
    // empty consumption UF fails.
    return PercorrerGrupo("I", [this] { return !(Valor("UFCons_LA06") != "EX" && Digito() != "7"); });
}

// Interstate CFOPs require the interstate destination: 6102 with idDest_B11a "1" fails.
ZEB_REGRA_ITEM(TzebNFeGI08_10, TRegraItem, "CFOP_I08", "idDest_B11a") {
    return !(DigitoEm({"2", "6"}) && Valor("idDest_B11a") != "2");
}

// The same agreement for in-state CFOPs, which require destination "1".
ZEB_REGRA_ITEM(TzebNFeGI08_11, TRegraItem, "CFOP_I08", "idDest_B11a") {
    return !(DigitoEm({"1", "5"}) && Valor("idDest_B11a") != "1");
}

ZEB_REGRA_ITEM(TzebNFeGI08_12, TRegraItem, "finNFe_B25", "CFOP_I08", "indIEDest_E16a") {
    // Passes notes of another purpose and, on a return note, the CFOPs of the return table.
    if (Valor("finNFe_B25") != "4" || NaLista(CFOP(), kCFOPsDeDevolucao)) return true;
    // What remains is a return note with a CFOP outside the table; it passes as 1949 or 2949, and
    // then only if the recipient indicator is "9".
    return Valor("indIEDest_E16a") == "9" && NaLista(CFOP(), kDevolucaoSemIE);
}

// The converse of GI08.12: a return CFOP asks for purpose "4" or "2", so 5202 on a note of purpose
// "1" fails.
ZEB_REGRA_ITEM(TzebNFeGI08_13, TRegraItem, "CFOP_I08", "finNFe_B25") {
    return !(NaLista(CFOP(), kCFOPsDeDevolucao) && !Um(Valor("finNFe_B25"), {"4", "2"}));
}

ZEB_REGRA_DOCUMENTO(TzebNFeGI08_120_NT005_2013, TRegraDocumentoItens, "I", "CFOP_I08", "O") {
    return ImportacaoSemGrupo("O", kImportacaoSemIPI);
}

ZEB_REGRA_DOCUMENTO(TzebNFeGI08_130_NT005_2013, TRegraDocumentoItens, "I", "CFOP_I08", "P") {
    return ImportacaoSemGrupo("P", kImportacaoSemII);
}

// ---- occurrence limits, GTIN, NCM, amounts ----

ZEB_REGRA_ITEM(TzebNFeGI01, TRegraItem, "DI") { return Grupo("DI").RecordCount() <= 100; }
// The limit is inclusive: 100 records pass, 101 fail.
ZEB_REGRA_ITEM(TzebNFeGI18, TRegraItem, "adi") { return Grupo("adi").RecordCount() <= 100; }
ZEB_REGRA_ITEM(TzebNFeGI03, TRegraItem, "cEAN_I03") { return ValidaEAN(Valor("cEAN_I03")); }
ZEB_REGRA_ITEM(TzebNFeGI12, TRegraItem, "cEANTrib_I12") { return ValidaEAN(Valor("cEANTrib_I12")); }
// Matches the whole field, so a bare "98" fails here while an eight-digit code beginning with 98
// does not.
ZEB_REGRA_ITEM(TzebNFeGI05_1, TRegraItem, "NCM_I05") { return !Um(Valor("NCM_I05"), {"77", "98", "99"}); }

ZEB_REGRA_ITEM(TzebNFeGI05_2, TRegraItem, "NCM_I05") {
    const std::string ncm = Valor("NCM_I05");
    // An empty NCM has length 0 and fails. Only the length is tested, not whether the characters
    // are digits.
    return Length(ncm) == 8 || ncm == "00";
}

// GI05.2 admits "00" whatever the purpose; this rule narrows it to notes of purpose "3".
ZEB_REGRA_ITEM(TzebNFeGI05_3, TRegraItem, "NCM_I05", "finNFe_B25") {
    return !(Valor("NCM_I05") == "00" && Valor("finNFe_B25") != "3");
}

ZEB_REGRA_DOCUMENTO(TzebNFeGI05_10, TRegraDocumentoItens, "I", "NCM_I05") {
    // The length test of GI05.2 made once for the whole note. The callback returns true for a good
    // item, so the walk is cut at the first bad one and the negation turns that into a failure.
    return !PercorrerGrupo("I", [this] {
        const std::string ncm = Valor("NCM_I05");
        return ncm == "00" || Length(ncm) == 8;
    });
}

// Judged on purpose "1" alone; notes of another purpose may carry a value that is not quantity
// times price.
ZEB_REGRA_ITEM(TzebNFeGI10_a, TRegraItem, "finNFe_B25", "qCom_I10", "vUnCom_I10a", "vProd_I11") {
    return !(Valor("finNFe_B25") == "1" && ProdutoDifere("qCom_I10", "vUnCom_I10a"));
}

// The check of GI10.a on the taxable unit. Both compare with the same vProd_I11, so an item can
// satisfy one and fail the other.
ZEB_REGRA_ITEM(TzebNFeGI14_a, TRegraItem, "finNFe_B25", "qTrib_I14", "vUnTrib_I14a", "vProd_I11") {
    return !(Valor("finNFe_B25") == "1" && ProdutoDifere("qTrib_I14", "vUnTrib_I14a"));
}

// A discount equal to the item's value passes: 100.00 on 100.00 is accepted, 100.01 is not. No
// discount means nothing to judge.
ZEB_REGRA_ITEM(TzebNFeGI17_10, TRegraItem, "vDesc_I17", "vProd_I11") {
    return Valor("vDesc_I17").empty() || Decimal("vDesc_I17") <= Decimal("vProd_I11");
}

// ---- import declarations and drawback ----

ZEB_REGRA_ITEM(TzebNFeGI23_10, TRegraItem, "dDesemb_I23") {
    const std::string texto = Valor("dDesemb_I23");
    if (texto.empty()) return true;
    const TDateTime desembaraco = XmlDateToDateTime(texto, DiretorioLogErro());
    const TDateTime hoje = Date();
    // A date after today fails. The age is cut to whole years of 365.25 days, so failure begins at
    // six: 2191 days give 5.99, cut to 5, and pass; 2192 give 6.00 and fail.
    return !(desembaraco > hoje || static_cast<int>((hoje - desembaraco) / 365.25) > 5);
}

// Tests presence, not amount: a value of "0.00" is filled and passes.
ZEB_REGRA_ITEM(TzebNFeGI23_b, TRegraItem, "tpViaTransp_I23a", "vAFRMM_I23b") {
    return !(Valor("tpViaTransp_I23a") == "1" && Valor("vAFRMM_I23b").empty());
}

// Import types "2" and "3" involve another party, whose CNPJ has to be given; GI23.e asks for that
// party's UF on the same condition.
ZEB_REGRA_ITEM(TzebNFeGI23_d, TRegraItem, "CNPJ_I23d", "tpIntermedio_I23c") {
    return !(Valor("CNPJ_I23d").empty() && Um(Valor("tpIntermedio_I23c"), {"2", "3"}));
}

// CNPJInvalido answers true for a bad number, so an item rule negates it.
ZEB_REGRA_ITEM(TzebNFeGI23d_1, TRegraItem, "CNPJ_I23d") { return !CNPJInvalido("CNPJ_I23d"); }

ZEB_REGRA_ITEM(TzebNFeGI23_e, TRegraItem, "UFTerceiro_I23e", "tpIntermedio_I23c") {
    return !(Valor("UFTerceiro_I23e").empty() && Um(Valor("tpIntermedio_I23c"), {"2", "3"}));
}

ZEB_REGRA_ITEM(TzebNFeGI29_a, TRegraItem, "nDraw_I29a", "CFOP_I08") {
    // CFOPs 3127 and 3211 need the drawback number; for other items an empty one passes.
    return !(Valor("nDraw_I29a").empty() && NaLista(CFOP(), kImportacaoComDrawback));
}

// ---- export groups ----

ZEB_REGRA_ITEM(TzebNFeGI50, TRegraItem, "DETEXPORT", "CFOP_I08") {
    // A filled export group on a 5102 item fails; TemGrupo keeps an empty record from counting.
    return !(TemGrupo("DETEXPORT") && !DigitoEm({"3", "7"}));
}

// The reverse demand of GI50, but for six CFOPs only: 7102 may come without the group, 7501 may
// not.
ZEB_REGRA_ITEM(TzebNFeGI50_1, TRegraItem, "DETEXPORT", "CFOP_I08") {
    return !(!TemGrupo("DETEXPORT") && NaLista(CFOP(), kCFOPsComExportacao));
}

// The export side of GI29.a, with its own field and its own CFOP list.
ZEB_REGRA_ITEM(TzebNFeGI51, TRegraItem, "nDraw_I51", "CFOP_I08") {
    return !(Valor("nDraw_I51").empty() && NaLista(CFOP(), kExportacaoComDrawback));
}

// CFOPs 3503 and 7501 need a filled EXPORTIND; an empty record of it is not enough.
ZEB_REGRA_ITEM(TzebNFeGI52, TRegraItem, "EXPORTIND", "CFOP_I08") {
    return !(!TemGrupo("EXPORTIND") && NaLista(CFOP(), kExportacaoIndireta));
}

ZEB_REGRA_ITEM(TzebNFeGI54, TRegraItem, "chNFe_I54") {
    const std::string chave = Valor("chNFe_I54");
    // An absent key passes, since GI52 is the rule that demands the group. A present one goes to
    // the check-digit test.
    return chave.empty() || ValidaAutenticidadeDV(chave, VersaoManual(), DiretorioLogErro());
}

ZEB_REGRA_ITEM(TzebNFeGI54_1, TRegraItem, "chNFe_I54") {
    const std::string chave = Valor("chNFe_I54");
    // In the 44-digit key the model follows UF (2), year and month (4) and CNPJ (14), which puts
    // it at positions 21 and 22, counted from 1.
    return chave.empty() || Copy(chave, 21, 2) == "55";
}

// ---- ISSQN, indirect export, the key's year, fuel ----

ZEB_REGRA_DOCUMENTO(TzebNFeGU01, TRegraDocumentoItens, "U", "IM_C19") {
    // A note with a filled ISSQN group needs the issuer's municipal registration.
    return PossuiCampoPreenchido("U") && Valor("IM_C19").empty();
}

// The emptiness test comes first, so a note without this municipality is not failed for lacking
// it.
ZEB_REGRA_DOCUMENTO(TzebNFeGU05, TRegraDocumentoItens, "cMunFG_U05") {
    return !Valor("cMunFG_U05").empty() && MunicipioInvalido("cMunFG_U05");
}

ZEB_REGRA_DOCUMENTO(TzebNFeGU05_10, TRegraDocumentoItens, "cMunFG_U05", "UF_E12") {
    // GU05 with one more condition: a recipient in "EX" excuses the code.
    return !Valor("cMunFG_U05").empty() && MunicipioInvalido("cMunFG_U05") && Valor("UF_E12") != "EX";
}

ZEB_REGRA_DOCUMENTO(TzebNFeU14_10_NT015_002, TRegraDocumentoItens, "cMun_U14") {
    return !Valor("cMun_U14").empty() && MunicipioInvalido("cMun_U14");
}

// An item 3503 or 7501 requires a referenced note; the walk ends at the first such item found
// without one.
ZEB_REGRA_DOCUMENTO(TzebNFeI08_190_NT015_002, TRegraDocumentoItens, "I", "CFOP_I08", "refNFe_BA02") {
    return !PercorrerGrupo("I", [this] {
        return !(NaLista(Valor("CFOP_I08"), kExportacaoIndireta) && Valor("refNFe_BA02").empty());
    });
}

// The year in the key lies between 06 and the current year.
ZEB_REGRA_DOCUMENTO(TzebNFeJ02_c_NT003_2012, TRegraDocumentoItens, "ID_A03") {
    // The Id begins with three letters and the two UF digits, so the year stands at position 6,
    // not at 3 as in a bare key.
    const int ano = StrToInt(Copy(Valor("ID_A03"), 6, 2));
    // Compares two-digit years as numbers: while the current year ends in 25, "26" and "05" fail
    // and "06" to "25" pass.
    return ano > StrToInt(FormatDateTime("yy", Now())) || ano < 6;
}

// No list runs it; a document rule without the dataset check of the others.
class TzebNFeLA02_1 final : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;
    // Name and fields are declared by hand here, where the other rules give them as macro
    // arguments; the body likewise calls FalharValidacao itself instead of returning a verdict.
    ZEB_REGRA(TzebNFeLA02_1)
    ZEB_LE("L1", "cProdANP_LA02")
    void execute() override {
        if (Grupo("L1").RecordCount() > 1 && !NaLista(Valor("cProdANP_LA02"), kCodigosANP)) FalharValidacao();
    }
};

}  // namespace

// The classes live in an unnamed namespace and cannot be named from another source file, so this
// list is how they get out. Being listed does not mean being run, as TzebNFeLA02_1 shows; a new
// rule needs its line here.
std::vector<TzebClasseDeRegra> regras::ClassesItens() {
    return {
        ZEB_CLASSE(TzebNFeGI08, frItens),
        ZEB_CLASSE(TzebNFeGI08_1, frItens),
        ZEB_CLASSE(TzebNFeGI08_2, frItens),
        ZEB_CLASSE(TzebNFeGI08_3, frItens),
        ZEB_CLASSE(TzebNFeGI08_4, frItens),
        ZEB_CLASSE(TzebNFeGI08_5, frItens),
        ZEB_CLASSE(TzebNFeGI08_5_NT005_2013, frItens),
        ZEB_CLASSE(TzebNFeGI08_7, frItens),
        ZEB_CLASSE(TzebNFeGI08_8, frItens),
        ZEB_CLASSE(TzebNFeGI08_8_NT005_2013, frItens),
        ZEB_CLASSE(TzebNFeGI08_9, frItens),
        ZEB_CLASSE(TzebNFeGI08_10, frItens),
        ZEB_CLASSE(TzebNFeGI08_11, frItens),
        ZEB_CLASSE(TzebNFeGI08_12, frItens),
        ZEB_CLASSE(TzebNFeGI08_13, frItens),
        ZEB_CLASSE(TzebNFeGI08_120_NT005_2013, frItens),
        ZEB_CLASSE(TzebNFeGI08_130_NT005_2013, frItens),
        ZEB_CLASSE(TzebNFeGI01, frItens),
        ZEB_CLASSE(TzebNFeGI18, frItens),
        ZEB_CLASSE(TzebNFeGI03, frItens),
        ZEB_CLASSE(TzebNFeGI12, frItens),
        ZEB_CLASSE(TzebNFeGI05_1, frItens),
        ZEB_CLASSE(TzebNFeGI05_2, frItens),
        ZEB_CLASSE(TzebNFeGI05_3, frItens),
        ZEB_CLASSE(TzebNFeGI05_10, frItens),
        ZEB_CLASSE(TzebNFeGI10_a, frItens),
        ZEB_CLASSE(TzebNFeGI14_a, frItens),
        ZEB_CLASSE(TzebNFeGI17_10, frItens),
        ZEB_CLASSE(TzebNFeGI23_10, frItens),
        ZEB_CLASSE(TzebNFeGI23_b, frItens),
        ZEB_CLASSE(TzebNFeGI23_d, frItens),
        ZEB_CLASSE(TzebNFeGI23d_1, frItens),
        ZEB_CLASSE(TzebNFeGI23_e, frItens),
        ZEB_CLASSE(TzebNFeGI29_a, frItens),
        ZEB_CLASSE(TzebNFeGI50, frItens),
        ZEB_CLASSE(TzebNFeGI50_1, frItens),
        ZEB_CLASSE(TzebNFeGI51, frItens),
        ZEB_CLASSE(TzebNFeGI52, frItens),
        ZEB_CLASSE(TzebNFeGI54, frItens),
        ZEB_CLASSE(TzebNFeGI54_1, frItens),
        ZEB_CLASSE(TzebNFeGU01, frItens),
        ZEB_CLASSE(TzebNFeGU05, frItens),
        ZEB_CLASSE(TzebNFeGU05_10, frItens),
        ZEB_CLASSE(TzebNFeU14_10_NT015_002, frItens),
        ZEB_CLASSE(TzebNFeI08_190_NT015_002, frItens),
        ZEB_CLASSE(TzebNFeJ02_c_NT003_2012, frItens),
        ZEB_CLASSE(TzebNFeLA02_1, frItens),
    };
}

}  // namespace zeb
