// Writers of the schema versions that followed pl_009: pl_009g, pl_009i, pl_009j, pl_009k.
#include "datasets/zebNFeEscrita.h"
#include "datasets/zebNFeICMS400.h"
#include "datasets/zebNFeVersoesEsquema.h"

namespace zeb {

using namespace escrita;

// pl_009g

std::string TzebDS_pl009g::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009g)); }

// Puts cBarra_I03a directly after the EAN it accompanies; the other fields keep the order of
// pl_009.
std::vector<std::string> TzebDS_pl009g::CamposProdInicio() const {
    return {"cProd_I02", "cEAN_I03", "cBarra_I03a", "xProd_I04", "NCM_I05"};
}

std::vector<std::string> TzebDS_pl009g::CamposProdMeio() const {
    // The class name in the call is needed: without it the method would call itself without end.
    std::vector<std::string> campos = TzebDS_pl009::CamposProdMeio();
    for (auto it = campos.begin(); it != campos.end(); ++it)
        if (*it == "cEANTrib_I12") {
            // Inserting after the match gives cEANTrib_I12, cBarraTrib_I12a, uTrib_I13. The
            // insertion makes the iterator invalid, so the loop has to stop at once.
            campos.insert(it + 1, "cBarraTrib_I12a");
            break;
        }
    return campos;
}

// Adds as the last field the indicator indSomaPISST_R07; ConvPartT does the same for COFINS.
std::string TzebDS_pl009g::ConvPartR() {
    return Envolver("PISST", CamposPorNome({"vBC_R02", "pPIS_R03", "qBCProd_R04", "vAliqProd_R05",
                                            "vPIS_R06", "indSomaPISST_R07"}));
}

std::string TzebDS_pl009g::ConvPartT() {
    return Envolver("COFINSST",
                    CamposPorNome({"vBC_T02", "pCOFINS_T03", "qBCProd_T04", "vAliqProd_T05",
                                   "vCOFINS_T06", "indSomaCOFINSST_T07"}));
}

// pl_009i

void TzebDS_pl009i::AddDataSetsListaItemNFe() {
    // The inherited groups are written out again so that V01 can follow V. pl_009k extends this
    // list instead of copying it.
    AdicionarGrupos(fPartsNFeItem, {"H", "I", "I80", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P",
                                    "Q", "R", "S", "T", "U", "UB", "V", "V01", "DI", "ADI",
                                    "DETEXPORT", "EXPORTIND", "L1", "L2"});
}

std::string TzebDS_pl009i::ConvPartItens() {
    // The second callback writes V01 after the item's information, while the returned tax still
    // comes from Itens310.
    return Itens310([&] { return Juntar({ImpostosDoItem310(), convPartNA()}); },
                    [&] { return ConvPartV01(); });
}

std::string TzebDS_pl009i::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009i)); }

// pl_009j

std::string TzebDS_pl009j::ConvPartRef() {
    // Works on a copy, because kReferencias310 is shared by the other versions and must not gain
    // the refNFeSig field.
    TCamposReferencia campos = kReferencias310;
    campos.NFeSig = "refNFeSig_BA02a";
    return Referencias(campos);
}

// pl_009k

void TzebDS_pl009k::AddDataSetsListaItemNFe() {
    // The inherited groups go in first and only LA18 is added, so a group added to the parent's
    // list arrives here by itself.
    TzebDS_pl009j::AddDataSetsListaItemNFe();
    AdicionarGrupos(fPartsNFeItem, {"LA18"});
}

std::string TzebDS_pl009k::ConvPartL1() {
    // The braced list fixes the order of the text after the fuel fields: pump readings, biodiesel
    // percentage, then origins.
    return Combustivel(kCamposComb, {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"},
                       Juntar({Encerrante(), ConvertFieldParaXML(FindDataSet("L1"), "pBio_LA17"),
                               ConvPartLA18()}));
}

std::string TzebDS_pl009k::ConvPartLA18() {
    TXmlDataSetNFe& g = FindDataSet("LA18");
    // One origComb per record, so a fuel from two states gives two elements, each with its own
    // percentage.
    return PorRegistro(g, [&] {
        return Envolver("origComb",
                        ConvertFieldsParaXML(g, {"indImport_LA19", "cUFOrig_LA20", "pOrig_LA21"}));
    });
}

std::string TzebDS_pl009k::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009k)); }

std::string TzebDS_pl009k::ConvPartW() {
    TXmlDataSetNFe& w = FindDataSet("W");
    // The single-phase ICMS totals must stand between vFCPSTRet_W06b and vProd_W07. ICMSTot is
    // written even without values, while ISSQNtot and retTrib disappear when none of their fields
    // is filled.
    return Juntar(
        {"<total><ICMSTot>",
         ConvertFieldsParaXML(w, {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c",
                                  "vICMSUFDest_W04e", "vICMSUFRemet_W04g", "vFCP_W04h", "vBCST_W05",
                                  "vST_W06", "vFCPST_W06a", "vFCPSTRet_W06b", "qBCMono_W06b1",
                                  "vICMSMono_W06c", "qBCMonoReten_W06c1", "vICMSMonoReten_W06d",
                                  "qBCMonoRet_W06d1", "vICMSMonoRet_W06e", "vProd_W07", "vFrete_W08",
                                  "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12", "vIPIDevol_W12a",
                                  "vPIS_W13", "vCOFINS_W14", "vOutro_W15", "vNF_W16", "vTotTrib_W16a"}),
         "</ICMSTot>", Envolver("ISSQNtot", ConvertFieldsParaXML(w, kISSQNTot310)),
         Envolver("retTrib", ConvertFieldsParaXML(w, {"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26",
                                                      "vBCIRRF_W27", "vIRRF_W28", "vBCRetPrev_W29",
                                                      "vRetPrev_W30"})),
         "</total>"});
}

}  // namespace zeb
