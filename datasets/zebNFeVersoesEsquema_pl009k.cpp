// Writers of the schema versions that followed pl_009: pl_009g, pl_009i, pl_009j, pl_009k.
#include "datasets/zebNFeEscrita.h"
#include "datasets/zebNFeICMS400.h"
#include "datasets/zebNFeVersoesEsquema.h"

namespace zeb {

using escrita::Envolver;
using escrita::Juntar;

namespace {

// The fields, each found by name in whichever group holds it.
std::string CamposPorNome(TzebNFeCustomDataSet& aDoc, const std::vector<std::string>& aNomes) {
    std::string xml;
    for (const std::string& nome : aNomes) xml += aDoc.ConvertFieldParaXML(aDoc.Campo(nome));
    return xml;
}

}  // namespace

// pl_009g

std::string TzebDS_pl009g::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009g)); }

std::vector<std::string> TzebDS_pl009g::CamposProdInicio() const {
    return {"cProd_I02", "cEAN_I03", "cBarra_I03a", "xProd_I04", "NCM_I05"};
}

std::vector<std::string> TzebDS_pl009g::CamposProdMeio() const {
    std::vector<std::string> campos = TzebDS_pl009::CamposProdMeio();
    for (auto it = campos.begin(); it != campos.end(); ++it)
        if (*it == "cEANTrib_I12") {
            campos.insert(it + 1, "cBarraTrib_I12a");
            break;
        }
    return campos;
}

std::string TzebDS_pl009g::ConvPartR() {
    return Envolver("PISST", CamposPorNome(*this, {"vBC_R02", "pPIS_R03", "qBCProd_R04",
                                                   "vAliqProd_R05", "vPIS_R06", "indSomaPISST_R07"}));
}

std::string TzebDS_pl009g::ConvPartT() {
    return Envolver("COFINSST",
                    CamposPorNome(*this, {"vBC_T02", "pCOFINS_T03", "qBCProd_T04", "vAliqProd_T05",
                                          "vCOFINS_T06", "indSomaCOFINSST_T07"}));
}

// pl_009i

void TzebDS_pl009i::AddDataSetsListaItemNFe() {
    AdicionarGrupos(fPartsNFeItem, {"H", "I", "I80", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P",
                                    "Q", "R", "S", "T", "U", "UB", "V", "V01", "DI", "ADI",
                                    "DETEXPORT", "EXPORTIND", "L1", "L2"});
}

std::string TzebDS_pl009i::ConvPartItens() {
    TXmlDataSetNFe& h = FindDataSet("H");
    return escrita::PorRegistro(h, [&] {
        return Juntar({ParserConverter("<det @h(nItem_H02)>"), ConvPartI(), std::string("<imposto>"),
                       ConvPartM(), ConvPartN(), ConvPartO(), ConvPartP(), ConvPartU(), ConvPartQ(),
                       ConvPartR(), ConvPartS(), ConvPartT(), convPartNA(), std::string("</imposto>"),
                       ConvPartUB(), ConvPartV(), ConvPartV01(), std::string("</det>")});
    });
}

std::string TzebDS_pl009i::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009i)); }

// pl_009j

std::string TzebDS_pl009j::ConvPartRef() {
    TXmlDataSetNFe& ref = FindDataSet("NRef");
    return escrita::PorRegistro(ref, [&] {
        // A note referenced by its signature digest replaces its access key.
        std::string xml = ConvertFieldParaXML(ref, "refNFe_BA02");
        const std::string sig = ConvertFieldParaXML(ref, "refNFeSig_BA02a");
        if (!sig.empty()) xml = sig;
        if (xml.empty())
            xml = Envolver("refNF", ConvertFieldsParaXML(ref, {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06",
                                                               "mod_BA07", "serie_BA08", "nNF_BA09"}));
        if (xml.empty())
            xml = Envolver("refNFP", ConvertFieldsParaXML(ref, {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13",
                                                                "CPF_BA14", "IE_BA15", "mod_BA16",
                                                                "serie_BA17", "nNF_BA18"}));
        if (xml.empty()) xml = ConvertFieldParaXML(ref, "refCTe_BA19");
        if (xml.empty())
            xml = Envolver("refECF",
                           ConvertFieldsParaXML(ref, {"mod_BA21", "nECF_BA22", "nCOO_BA23"}));
        return Envolver("NFref", xml);
    });
}

// pl_009k

void TzebDS_pl009k::AddDataSetsListaItemNFe() {
    TzebDS_pl009j::AddDataSetsListaItemNFe();
    AdicionarGrupos(fPartsNFeItem, {"LA18"});
}

std::string TzebDS_pl009k::ConvPartL1() {
    TXmlDataSetNFe& l1 = FindDataSet("L1");
    return Envolver("comb",
                    Juntar({ConvertFieldsParaXML(l1, {"cProdANP_LA02", "descANP_LA03", "pGLP_LA03a",
                                                      "pGNn_LA03b", "pGNi_LA03c", "vPart_LA03d",
                                                      "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"}),
                            CombCideEncerrante(), ConvertFieldParaXML(l1, "pBio_LA17"),
                            ConvPartLA18()}));
}

std::string TzebDS_pl009k::ConvPartLA18() {
    TXmlDataSetNFe& g = FindDataSet("LA18");
    return escrita::PorRegistro(g, [&] {
        return Envolver("origComb",
                        ConvertFieldsParaXML(g, {"indImport_LA19", "cUFOrig_LA20", "pOrig_LA21"}));
    });
}

std::string TzebDS_pl009k::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009k)); }

std::string TzebDS_pl009k::ConvPartW() {
    return TotalNota(*this, true,
                     {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c", "vICMSUFDest_W04e",
                      "vICMSUFRemet_W04g", "vFCP_W04h", "vBCST_W05", "vST_W06", "vFCPST_W06a",
                      "vFCPSTRet_W06b", "qBCMono_W06b1", "vICMSMono_W06c", "qBCMonoReten_W06c1",
                      "vICMSMonoReten_W06d", "qBCMonoRet_W06d1", "vICMSMonoRet_W06e", "vProd_W07",
                      "vFrete_W08", "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12", "vIPIDevol_W12a",
                      "vPIS_W13", "vCOFINS_W14", "vOutro_W15", "vNF_W16", "vTotTrib_W16a"});
}

}  // namespace zeb
