/*
 * Builds the ICMS element of an item from tables instead of a branch per code. Each table builder
 * after the first starts from the set of the version before it and appends or replaces entries, so
 * an edit to an early builder reaches the later versions too. Escrever applies a finished set to
 * the current record of group N, and a later choice overwrites an earlier one: CST, then the
 * shared operation, then CSOSN. Nothing here walks N, so the caller must have placed its cursor on
 * the item.
 */
#include "datasets/zebNFeICMS400.h"

namespace zeb::icms400 {

namespace {

using escrita::TPorCodigo;
using Campos = std::vector<std::string>;

// A braced list cannot be an operand of +, which is why the tables below spell out Campos{...}.
Campos operator+(Campos a, const Campos& b) { return escrita::Mais(std::move(a), b); }

const Campos kOrigCST = {"orig_N11", "CST_N12"};
const Campos kOrigCSOSN = {"orig_N11", "CSOSN_N12a"};
const Campos kProprio = {"modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"};
const Campos kProprioRed = {"modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"};
// Holds the same five fields as kProprioRed, but with vBC_N15 ahead of pRedBC_N14; the order
// matters, so the two are not interchangeable.
const Campos kProprioOutr = {"modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17"};
const Campos kFCP = {"vBCFCP_N17a", "pFCP_N17b", "vFCP_N17c"};
const Campos kST = {"modBCST_N18", "pMVAST_N19", "pRedBCST_N20", "vBCST_N21", "pICMSST_N22",
                    "vICMSST_N23"};
const Campos kFCPST = {"vBCFCPST_N23a", "pFCPST_N23b", "vFCPST_N23d"};
const Campos kDeson = {"vICMSDeson_N28a", "motDesICMS_N28"};
const Campos kDesonST = {"vICMSSTDeson_N33a", "motDesICMSST_N33b"};
const Campos kRetido = {"vBCSTRet_N26", "pST_N26a", "vICMSSubstituto_N26b", "vICMSSTRet_N27",
                        "vBCFCPSTRet_N27a", "pFCPSTRet_N27b", "vFCPSTRet_N27d"};
const Campos kEfetivo = {"pRedBCEfet_N34", "vBCEfet_N35", "pICMSEfet_N36", "vICMSEfet_N37"};
const Campos kDiferido = {"modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMSOp_N16a",
                          "pDif_N16b", "vICMSDif_N16c", "vICMS_N17"};
const Campos kFCPDif = {"pFCPDif_N17d", "vFCPDif_N17e", "vFCPEfet_N17f"};
const Campos kMono = {"qBCMono_N37a", "adRemICMS_N38", "vICMSMono_N39"};
const Campos kSN = {"pCredSN_N29", "vCredICMSSN_N30"};

TRegrasICMS RegrasPl009() {
    TRegrasICMS r;
    // ICMS00 names its two FCP fields itself because kFCP would also bring vBCFCP_N17a.
    r.PorCST = {
        {{"00"}, "ICMS00", kOrigCST + kProprio + Campos{"pFCP_N17b", "vFCP_N17c"}},
        {{"10"}, "ICMS10", kOrigCST + kProprio + kFCP + kST + kFCPST},
        {{"20"}, "ICMS20", kOrigCST + kProprioRed + kFCP + kDeson},
        {{"30"}, "ICMS30", kOrigCST + kST + kFCPST + kDeson},
        {{"40", "41", "50"}, "ICMS40", kOrigCST + Campos{"vICMS_N17"} + kDeson},
        {{"51"}, "ICMS51", kOrigCST + kDiferido + kFCP},
        {{"60"}, "ICMS60", kOrigCST + kRetido + kEfetivo},
        {{"70"}, "ICMS70", kOrigCST + kProprioRed + kFCP + kST + kFCPST + kDeson},
        {{"90"}, "ICMS90", kOrigCST + kProprioOutr + kFCP + kST + kFCPST + kDeson},
    };
    r.CamposST = kOrigCST + kRetido + Campos{"vBCSTDest_N31", "vICMSSTDest_N32"} + kEfetivo;
    r.CamposPart = kOrigCST + kProprioOutr + kST + Campos{"pBCOp_N25", "UFST_N24"};
    r.PorCSOSN = {
        {{"101"}, "ICMSSN101", kOrigCSOSN + kSN},
        {{"102", "103", "300", "400"}, "ICMSSN102", kOrigCSOSN},
        {{"201"}, "ICMSSN201", kOrigCSOSN + kST + kFCPST + kSN},
        {{"202", "203"}, "ICMSSN202", kOrigCSOSN + kST + kFCPST},
        {{"500"}, "ICMSSN500", kOrigCSOSN + kRetido + kEfetivo},
        {{"900"}, "ICMSSN900", kOrigCSOSN + kProprioOutr + kST + kFCPST + kSN},
    };
    return r;
}

// Finds the entry by tag, not by code, and adds the fields at its end. A tag that matches no entry
// changes nothing and raises no error, so it must be spelled as in the table.
void Acrescentar(TRegrasICMS& r, const std::string& aTag, const Campos& aCampos) {
    for (TPorCodigo& e : r.PorCST)
        if (e.Tag == aTag) e.Campos = e.Campos + aCampos;
}

// pl_009g: relieved ICMS-ST at the end of 10, 70 and 90; the FCP deferral in 51.
TRegrasICMS RegrasPl009g() {
    TRegrasICMS r = RegrasPl009();
    for (const char* tag : {"ICMS10", "ICMS70", "ICMS90"}) Acrescentar(r, tag, kDesonST);
    Acrescentar(r, "ICMS51", kFCPDif);
    return r;
}

// pl_009i: FCP-ST in the shared operation, before its share and its state.
TRegrasICMS RegrasPl009i() {
    TRegrasICMS r = RegrasPl009g();
    // Rebuilt as a whole because kFCPST belongs in the middle, and Acrescentar can only add at the
    // end of a PorCST entry.
    r.CamposPart = kOrigCST + kProprioOutr + kST + kFCPST + Campos{"pBCOp_N25", "UFST_N24"};
    return r;
}

// pl_009k: the monophasic fuel ICMS.
TRegrasICMS RegrasPl009k() {
    TRegrasICMS r = RegrasPl009i();
    r.PorCST.push_back({{"02"}, "ICMS02", kOrigCST + kMono});
    r.PorCST.push_back({{"15"}, "ICMS15", kOrigCST + kMono +
                                              Campos{"qBCMonoReten_N39a", "adRemICMSReten_N40",
                                                     "vICMSMonoReten_N41", "pRedAdRem_N47",
                                                     "motRedAdRem_N48"}});
    // Does not use kMono because vICMSMono_N39 has to come last, after the deferral fields.
    r.PorCST.push_back({{"53"}, "ICMS53", kOrigCST + Campos{"qBCMono_N37a", "adRemICMS_N38",
                                                             "vICMSMonoOp_N41a", "pDif_N42",
                                                             "vICMSMonoDif_N43", "vICMSMono_N39"}});
    r.PorCST.push_back({{"61"}, "ICMS61", kOrigCST + Campos{"qBCMonoRet_N43a", "adRemICMSRet_N44",
                                                             "vICMSMonoRet_N45"}});
    return r;
}

}  // namespace

const TRegrasICMS& Regras(TVersaoEsquema aVersao) {
    // All four sets are built on the first call, whichever version asks, and the returned
    // references stay valid until the program ends. The field lists above must be initialised by
    // then, so a static initialiser of another source file must not call this.
    static const TRegrasICMS pl009 = RegrasPl009(), pl009g = RegrasPl009g(),
                             pl009i = RegrasPl009i(), pl009k = RegrasPl009k();
    // Tested from newest to oldest, so the first match is the nearest set at or below the version:
    // pl_009j fails pl_009k, passes pl_009i and gets that set.
    if (aVersao >= pl_009k) return pl009k;
    if (aVersao >= pl_009i) return pl009i;
    if (aVersao >= pl_009g) return pl009g;
    return pl009;
}

std::string Escrever(TzebNFeCustomDataSet& aDoc, const TRegrasICMS& aRegras) {
    using escrita::ValorDe;
    TXmlDataSetNFe& n = aDoc.FindDataSet("N");
    const std::string cst = ValorDe(aDoc, n, "CST_N12");
    const bool repasse =
        !ValorDe(aDoc, n, "vBCSTDest_N31").empty() || !ValorDe(aDoc, n, "vICMSSTDest_N32").empty();
    // ICMSST requires the values sent on to the destination state, so it is written for CST
    // 41 and 60 only when they are there: a fuel item with only the values withheld before
    // is an ICMS60.
    const bool comST = (cst == "41" || cst == "60") && repasse;

    // CST 60 with vICMSSTDest_N32 filled gives ICMSST; CST 41 with neither destination value goes
    // to the table and gives ICMS40. A CST in no entry leaves the text empty here.
    std::string xml = comST ? escrita::Elemento("ICMSST", aDoc.ConvertFieldsParaXML(n, aRegras.CamposST))
                            : escrita::CamposDoCodigo(aDoc, n, aRegras.PorCST, cst);
    if ((cst == "10" || cst == "90") && !ValorDe(aDoc, n, "UFST_N24").empty())
        xml = escrita::Elemento("ICMSPart", aDoc.ConvertFieldsParaXML(n, aRegras.CamposPart));
    const std::string csosn = ValorDe(aDoc, n, "CSOSN_N12a");
    // The lookup comes first because CamposDoCodigo returns an empty text for an unknown code,
    // which would wipe out the element chosen by CST.
    if (escrita::Escolher(aRegras.PorCSOSN, csosn))
        xml = escrita::CamposDoCodigo(aDoc, n, aRegras.PorCSOSN, csosn);
    return escrita::Envolver("ICMS", xml);
}

}  // namespace zeb::icms400
