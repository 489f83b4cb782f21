// Writers of layout 4.00 (schema version pl_009), which the later versions inherit.
#include "datasets/zebNFeEscrita.h"
#include "datasets/zebNFeICMS400.h"
#include "datasets/zebNFeVersoesEsquema.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

using namespace escrita;

namespace {

// The fields of a pick-up or delivery place in layout 4.00: party, name, address, contact.
std::vector<std::string> CamposLocal(const std::string& g) {
    // The group letter alone is enough: "G" gives CNPJ_G02, CPF_G02a, xNome_G02b and so on up to
    // IE_G15. The list order is the element order, which is why IE closes the list although it
    // belongs to the party.
    return {"CNPJ_" + g + "02", "CPF_" + g + "02a", "xNome_" + g + "02b", "xLgr_" + g + "03",
            "nro_" + g + "04",  "xCpl_" + g + "05", "xBairro_" + g + "06", "cMun_" + g + "07",
            "xMun_" + g + "08", "UF_" + g + "09",   "CEP_" + g + "10",     "cPais_" + g + "11",
            "xPais_" + g + "12", "fone_" + g + "13", "email_" + g + "14",  "IE_" + g + "15"};
}

}  // namespace

// Fuel fields in output order, shared with pl_009k, which changes only what follows them. The gas
// mixture field pMixGN_LA03 of layout 3.10 gives way to the description and the separate
// percentages.
const std::vector<std::string> TzebDS_pl009::kCamposComb = {
    "cProdANP_LA02", "descANP_LA03", "pGLP_LA03a", "pGNn_LA03b", "pGNi_LA03c",
    "vPart_LA03d",   "CODIF_LA04",   "qTemp_LA05", "UFCons_LA06"};

// Compared with layout 3.10 this adds the payment groups YA01 and YA, the intermediary YB and the
// technical contact ZD, each read by a writer further down.
void TzebDS_pl009::AddDataSetsListaNFE() {
    AdicionarGrupos(fPartsNFe, {"A", "B", "C", "D", "E", "F", "G", "AUTXML", "X", "W", "Y", "YA01",
                                "YA", "YB", "Z", "ZD", "REBOQUE", "VOL", "LACRE", "PROCREF",
                                "OBSCONT", "MANAGER"});
}

// Same groups as pl_008g plus I80, the lot tracking read by ConvPartI80.
void TzebDS_pl009::AddDataSetsListaItemNFe() {
    AdicionarGrupos(fPartsNFeItem, {"H", "I", "I80", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P",
                                    "Q", "R", "S", "T", "U", "UB", "V", "DI", "ADI", "DETEXPORT",
                                    "EXPORTIND", "L1", "L2"});
}

// Runs the parts in the order they are listed, after the master source is active. ConvPartYA is
// not in the list because ConvPartYA01 calls it to fill pag; adding it here would write the
// payments twice.
std::string TzebDS_pl009::ConverterAuto() {
    SetActiveMasterSource(true);
    return Juntar({ConvPartA(), ConvPartB(), ConvPartC(), ConvPartD(), ConvPartE(), ConvPartF(),
                   ConvPartG(), ConvAutXML(), ConvPartItens(), ConvPartW(), ConvPartX(),
                   ConvPartY(), ConvPartYA01(), ConvPartYB(), ConvPartZ(), ConvPartZD(),
                   "</infNFe>"});
}

// Looks for the document in the order CNPJ_D02, CPF_C02a, CNPJ_C02 and takes the first one filled,
// so an issuer's CPF wins over an issuer's CNPJ when both are present. The length then tells them
// apart: 11 characters such as 12345678901 become 00012345678901, while anything of another length
// goes on unchanged.
void TzebDS_pl009::CalcularChaveAcesso() {
    std::string doc = Valor("CNPJ_D02");
    if (doc.empty()) doc = Valor("CPF_C02a");
    if (doc.empty()) doc = Valor("CNPJ_C02");
    // A CPF takes three leading zeros to fill the CNPJ's place in the key.
    PreencherChave("dhEmi_B09", Length(doc) == 11 ? "000" + doc : doc);
}

// Differs from layout 3.10 in two fields: indPag is gone, as it now goes with each payment in
// ConvPartYA, and indIntermed_B25c stands between indPres and procEmi.
std::string TzebDS_pl009::ConvPartB() {
    TXmlDataSetNFe& b = GrupoIdentificacao(*this);
    return Juntar({"<ide>",
                   ConvertFieldsParaXML(b, {"cUF_B02", "cNF_B03", "natOp_B04", "mod_B06",
                                            "serie_B07", "nNF_B08", "dhEmi_B09", "dhSaiEnt_B10",
                                            "tpNF_B11", "idDest_B11a", "cMunFG_B12"}),
                   ConvertFieldsParaXML(b, {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24",
                                            "finNFe_B25", "indFinal_B25a", "indPres_B25b",
                                            "indIntermed_B25c", "procEmi_B26", "verProc_B27",
                                            "dhCont_B28", "xJust_B29"}),
                   ConvPartRef(), "</ide>"});
}

std::string TzebDS_pl009::ConvPartF() { return Local(*this, "F", "retirada", CamposLocal("F")); }

std::string TzebDS_pl009::ConvPartG() { return Local(*this, "G", "entrega", CamposLocal("G")); }

// Product fields that come before the NVE codes. Separate from the next list because Produto
// writes those codes between the two.
std::vector<std::string> TzebDS_pl009::CamposProdInicio() const {
    return {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05"};
}

// Product fields that come after the NVE codes. pl_009g extends this list by looking for
// cEANTrib_I12, so that name must remain in it for the tax barcode to be written.
std::vector<std::string> TzebDS_pl009::CamposProdMeio() const {
    return {"CEST_I05c", "indEscala_I05d", "CNPJFab_I05e", "cBenef_I05f", "EXTIPI_I06",
            "CFOP_I08",  "uCom_I09",       "qCom_I10",     "vUnCom_I10a", "vProd_I11",
            "cEANTrib_I12", "uTrib_I13",   "qTrib_I14",    "vUnTrib_I14a", "vFrete_I15",
            "vSeg_I16",  "vDesc_I17",      "vOutro_I17a",  "indTot_I17b"};
}

std::string TzebDS_pl009::ConvPartI() {
    // The lot tracking is passed as a callback because its place is inside the product, after
    // nFCI_I70 and before part J; Produto calls it when it gets there.
    return Produto(CamposProdInicio(), CamposProdMeio(), [&] { return ConvPartI80(); });
}

// Gives one rastro per lot record. Records without any filled field leave no element, so an item
// without lots adds nothing to the product.
std::string TzebDS_pl009::ConvPartI80() {
    TXmlDataSetNFe& g = FindDataSet("I80");
    return PorRegistro(g, [&] {
        return Envolver("rastro", ConvertFieldsParaXML(g, {"nLote_I81", "qLote_I82", "dFab_I83",
                                                           "dVal_I84", "cAgreg_I85"}));
    });
}

// Written as a single med group without going through the records, and left out when the three
// fields are empty.
std::string TzebDS_pl009::ConvPartK() {
    return Envolver("med", ConvertFieldsParaXML(FindDataSet("K"), {"cProdANVISA_K01a",
                                                                   "xMotivoIsencao_K01b", "vPMC_K06"}));
}

std::string TzebDS_pl009::ConvPartL1() {
    return Combustivel(kCamposComb, {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}, Encerrante());
}

// The ICMS groups of layout 4.00 come from a rule set chosen by schema version. pl_009g, pl_009i
// and pl_009k call the same writer and change only the version.
std::string TzebDS_pl009::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009)); }

// Adds to the pl_008g group the base of the poverty fund, vBCFCPUFDest_NA04, which must stand
// between the ICMS base and the fund's percentage.
std::string TzebDS_pl009::convPartNA() {
    return Envolver("ICMSUFDest",
                    ConvertFieldsParaXML(FindDataSet("NA"),
                                         {"vBCUFDest_NA03", "vBCFCPUFDest_NA04", "pFCPUFDest_NA05",
                                          "pICMSUFDest_NA07", "pICMSInter_NA09", "pICMSInterPart_NA11",
                                          "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"}));
}

std::string TzebDS_pl009::ConvPartO() { return IPI({"CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"}); }

// The ICMSTot tags are fixed text, so the element is present even when no total is filled. The
// fields are named one by one rather than taken from the 3.10 template, as the fund totals and
// vIPIDevol_W12a fall in the middle of it.
std::string TzebDS_pl009::ConvPartW() {
    return Juntar({"<total><ICMSTot>",
                   CamposPorNome({"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c",
                                  "vICMSUFDest_W04e", "vICMSUFRemet_W04g", "vFCP_W04h", "vBCST_W05",
                                  "vST_W06", "vFCPST_W06a", "vFCPSTRet_W06b", "vProd_W07",
                                  "vFrete_W08", "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12",
                                  "vIPIDevol_W12a", "vPIS_W13", "vCOFINS_W14", "vOutro_W15",
                                  "vNF_W16", "vTotTrib_W16a"}),
                   "</ICMSTot>", TotaisISSQNeRetencoes(kISSQNTot310), "</total>"});
}

// Wraps the payments and the change in pag. YA01 is moved to its first record so that vTroco_YA09
// is read from there, and the change comes after the last detPag.
std::string TzebDS_pl009::ConvPartYA01() {
    TXmlDataSetNFe& ya01 = FindDataSet("YA01");
    ya01.First();
    return Elemento("pag", Juntar({ConvPartYA(), ConvertFieldParaXML(ya01, "vTroco_YA09")}));
}

std::string TzebDS_pl009::ConvPartYA() {
    TXmlDataSetNFe& ya = FindDataSet("YA");
    return PorRegistro(ya, [&] {
        const std::string pagamento =
            ConvertFieldsParaXML(ya, {"indPag_YA01b", "tPag_YA02", "xPag_YA02a", "vPag_YA03"});
        // A record without any payment field is skipped whole, along with any card data it holds,
        // so card never appears without a payment.
        if (pagamento.empty()) return std::string();
        // The card group goes inside detPag, after the value. A payment in cash with no card
        // fields has just the payment fields.
        return Elemento("detPag",
                        pagamento + Envolver("card", ConvertFieldsParaXML(ya, {"tpIntegra_YA04a", "CNPJ_YA05",
                                                                               "tBand_YA06", "cAut_YA07"})));
    });
}

std::string TzebDS_pl009::ConvPartYB() {
    return Envolver("infIntermed",
                    ConvertFieldsParaXML(FindDataSet("YB"), {"CNPJ_YB02", "idCadIntTran_YB03"}));
}

// Moves to the first record before reading, so at most one infRespTec is written, and none when
// its fields are empty.
std::string TzebDS_pl009::ConvPartZD() {
    TXmlDataSetNFe& zd = FindDataSet("ZD");
    zd.First();
    return Envolver("infRespTec",
                    ConvertFieldsParaXML(zd, {"CNPJ_ZD02", "xContato_ZD04", "email_ZD05", "fone_ZD06",
                                              "idCSRT_ZD08", "hashCSRT_ZD09"}));
}

}  // namespace zeb
