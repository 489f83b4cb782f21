// Writers of layout 4.00 (schema version pl_009), which the later versions inherit.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeEscrita.h"
#include "datasets/zebNFeICMS400.h"
#include "datasets/zebNFeVersoesEsquema.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

using escrita::Envolver;
using escrita::Juntar;

namespace {

bool Editando(const TDataSet& ds) { return ds.State() == dsEdit || ds.State() == dsInsert; }

// A place of pick-up or delivery: its fields in the group's tag, opened by an empty CNPJ
// when the place names neither a CNPJ nor a CPF.
std::string Local(TzebNFeCustomDataSet& aDoc, const std::string& aGrupo, const std::string& aTag,
                  const std::vector<std::string>& aCampos) {
    const std::string xml = Envolver(aTag, aDoc.ConvertFieldsParaXML(aDoc.FindDataSet(aGrupo), aCampos));
    if (xml.empty() || xml.find("<CNPJ>") != std::string::npos || xml.find("<CPF>") != std::string::npos)
        return xml;
    return StringReplace(xml, "<" + aTag + ">", "<" + aTag + "><CNPJ/>", rfReplaceAll | rfIgnoreCase);
}

std::vector<std::string> CamposLocal(const std::string& g, const std::vector<const char*>& ids) {
    static const char* const kTags[] = {"CNPJ", "CPF",  "xNome", "xLgr", "nro",  "xCpl",
                                        "xBairro", "cMun", "xMun", "UF",  "CEP",  "cPais",
                                        "xPais", "fone", "email", "IE"};
    std::vector<std::string> campos;
    for (size_t i = 0; i < ids.size(); ++i) campos.push_back(std::string(kTags[i]) + "_" + g + ids[i]);
    return campos;
}

const std::vector<const char*> kIdsLocal = {"02", "02a", "02b", "03", "04", "05", "06", "07",
                                            "08", "09", "10", "11",  "12",  "13", "14", "15"};

}  // namespace

void TzebDS_pl009::AddDataSetsListaNFE() {
    AdicionarGrupos(fPartsNFe, {"A", "B", "C", "D", "E", "F", "G", "AUTXML", "X", "W", "Y", "YA01",
                                "YA", "YB", "Z", "ZD", "REBOQUE", "VOL", "LACRE", "PROCREF",
                                "OBSCONT", "MANAGER"});
}

void TzebDS_pl009::AddDataSetsListaItemNFe() {
    AdicionarGrupos(fPartsNFeItem, {"H", "I", "I80", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P",
                                    "Q", "R", "S", "T", "U", "UB", "V", "DI", "ADI", "DETEXPORT",
                                    "EXPORTIND", "L1", "L2"});
}

std::string TzebDS_pl009::ConverterAuto() {
    SetActiveMasterSource(true);
    return Juntar({ConvPartA(), ConvPartB(), ConvPartC(), ConvPartD(), ConvPartE(), ConvPartF(),
                   ConvPartG(), ConvAutXML(), ConvPartItens(), ConvPartW(), ConvPartX(),
                   ConvPartY(), ConvPartYA01(), ConvPartYB(), ConvPartZ(), ConvPartZD(),
                   "</infNFe>"});
}

void TzebDS_pl009::CalcularChaveAcesso() {
    TXmlDataSetNFe& a = FindDataSet("A");
    TXmlDataSetNFe& b = FindDataSet("B");
    b.First();
    if (!Editando(a)) a.Edit();
    // The key names the issuer: the CNPJ of group D, else the issuer's CPF, else its CNPJ;
    // a CPF takes three leading zeros to fill the CNPJ's place.
    std::string doc = Valor("CNPJ_D02");
    if (doc.empty()) doc = Valor("CPF_C02a");
    if (doc.empty()) doc = Valor("CNPJ_C02");
    if (Length(doc) == 11) doc = "000" + doc;
    const std::string chave = CalculaChave(Valor("dhEmi_B09"), Valor("cUF_B02"), doc,
                                           Valor("mod_B06"), Valor("serie_B07"), Valor("nNF_B08"),
                                           Valor("tpEmis_B22"), Valor("cNF_B03"), "");
    a.FieldByName("Id_A03").SetAsString("NFe" + chave);
    a.Post();
    if (!Editando(b)) b.Edit();
    TField& cNF = b.FieldByName("cNF_B03");
    cNF.SetAsString(Utils().Czro(cNF.AsString(), 8));
    b.FieldByName("cDV_B23").SetAsString(RightStr(a.FieldByName("Id_A03").AsString(), 1));
    b.Post();
}

std::string TzebDS_pl009::ConvPartA() {
    CalcularChaveAcesso();
    TXmlDataSetNFe& a = FindDataSet("A");
    return "<infNFe " + ConvertFieldParaXML(a, "Id_A03") + " " +
           ConvertFieldParaXML(a, "versao_A02") + ">";
}

std::string TzebDS_pl009::ConvPartB() {
    TXmlDataSetNFe& b = escrita::GrupoIdentificacao(*this);
    return "<ide>" +
           Juntar({ConvertFieldsParaXML(b, {"cUF_B02", "cNF_B03", "natOp_B04", "mod_B06",
                                            "serie_B07", "nNF_B08", "dhEmi_B09", "dhSaiEnt_B10",
                                            "tpNF_B11", "idDest_B11a", "cMunFG_B12"}),
                   ConvertFieldsParaXML(b, {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24",
                                            "finNFe_B25", "indFinal_B25a", "indPres_B25b",
                                            "indIntermed_B25c", "procEmi_B26", "verProc_B27",
                                            "dhCont_B28", "xJust_B29"}),
                   ConvPartRef()}) +
           "</ide>";
}

std::string TzebDS_pl009::ConvPartF() {
    return Local(*this, "F", "retirada", CamposLocal("F", kIdsLocal));
}

std::string TzebDS_pl009::ConvPartG() {
    return Local(*this, "G", "entrega", CamposLocal("G", kIdsLocal));
}

std::vector<std::string> TzebDS_pl009::CamposProdInicio() const {
    return {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05"};
}

std::vector<std::string> TzebDS_pl009::CamposProdMeio() const {
    return {"CEST_I05c", "indEscala_I05d", "CNPJFab_I05e", "cBenef_I05f", "EXTIPI_I06",
            "CFOP_I08",  "uCom_I09",       "qCom_I10",     "vUnCom_I10a", "vProd_I11",
            "cEANTrib_I12", "uTrib_I13",   "qTrib_I14",    "vUnTrib_I14a", "vFrete_I15",
            "vSeg_I16",  "vDesc_I17",      "vOutro_I17a",  "indTot_I17b"};
}

std::string TzebDS_pl009::ConvPartI() {
    TXmlDataSetNFe& i = FindDataSet("I");
    return "<prod>" +
           Juntar({ConvertFieldsParaXML(i, CamposProdInicio()), ConvPartNVE(),
                   ConvertFieldsParaXML(i, CamposProdMeio()), ConvDI(), ConvDetExport(),
                   ConvertFieldsParaXML(i, {"xPed_I60", "nItemPed_I61", "nFCI_I70"}),
                   ConvPartI80(), ConvPartJ(), ConvPartK(), ConvPartL(), ConvPartL1(),
                   ConvPartL2()}) +
           "</prod>";
}

std::string TzebDS_pl009::ConvPartI80() {
    TXmlDataSetNFe& g = FindDataSet("I80");
    return escrita::PorRegistro(g, [&] {
        return Envolver("rastro", ConvertFieldsParaXML(g, {"nLote_I81", "qLote_I82", "dFab_I83",
                                                           "dVal_I84", "cAgreg_I85"}));
    });
}

std::string TzebDS_pl009::ConvPartK() {
    return Envolver("med", ConvertFieldsParaXML(FindDataSet("K"), {"cProdANVISA_K01a",
                                                                   "xMotivoIsencao_K01b", "vPMC_K06"}));
}

std::string TzebDS_pl009::CombCideEncerrante() {
    TXmlDataSetNFe& l1 = FindDataSet("L1");
    return Envolver("CIDE", ConvertFieldsParaXML(l1, {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"})) +
           Envolver("encerrante", ConvertFieldsParaXML(l1, {"nBico_LA12", "nBomba_LA13", "nTanque_LA14",
                                                            "vEncIni_LA15", "vEncFin_LA16"}));
}

std::string TzebDS_pl009::ConvPartL1() {
    TXmlDataSetNFe& l1 = FindDataSet("L1");
    return Envolver("comb", ConvertFieldsParaXML(l1, {"cProdANP_LA02", "descANP_LA03", "pGLP_LA03a",
                                                      "pGNn_LA03b", "pGNi_LA03c", "vPart_LA03d",
                                                      "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"}) +
                                CombCideEncerrante());
}

std::string TzebDS_pl009::ConvPartN() { return icms400::Escrever(*this, icms400::Regras(pl_009)); }

std::string TzebDS_pl009::convPartNA() {
    return Envolver("ICMSUFDest",
                    ConvertFieldsParaXML(FindDataSet("NA"),
                                         {"vBCUFDest_NA03", "vBCFCPUFDest_NA04", "pFCPUFDest_NA05",
                                          "pICMSUFDest_NA07", "pICMSInter_NA09", "pICMSInterPart_NA11",
                                          "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"}));
}

std::string TzebDS_pl009::ConvPartO() {
    TXmlDataSetNFe& o = FindDataSet("O");
    static const std::vector<escrita::TPorCodigo> kPartes = {
        {{"00", "49", "50", "99"}, "IPITrib",
         {"CST_O09", "vBC_O10", "pIPI_O13", "qUnid_O11", "vUnid_O12", "vIPI_O14"}},
        {{"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"}, "IPINT", {"CST_O09"}},
    };
    const std::string parte = escrita::CamposDoCodigo(*this, o, kPartes, escrita::ValorDe(*this, o, "CST_O09"));
    if (parte.empty()) return {};
    return "<IPI>" + ConvertFieldsParaXML(o, {"CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"}) +
           parte + "</IPI>";
}

std::string TzebDS_pl009::ConvPartW() {
    return TotalNota(*this, false,
                     {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c", "vICMSUFDest_W04e",
                      "vICMSUFRemet_W04g", "vFCP_W04h", "vBCST_W05", "vST_W06", "vFCPST_W06a",
                      "vFCPSTRet_W06b", "vProd_W07", "vFrete_W08", "vSeg_W09", "vDesc_W10",
                      "vII_W11", "vIPI_W12", "vIPIDevol_W12a", "vPIS_W13", "vCOFINS_W14",
                      "vOutro_W15", "vNF_W16", "vTotTrib_W16a"});
}

std::string TzebDS_pl009::ConvPartYA01() {
    FindDataSet("YA01").First();
    return "<pag>" + ConvPartYA() + ConvertFieldParaXML(FindDataSet("YA01"), "vTroco_YA09") + "</pag>";
}

std::string TzebDS_pl009::ConvPartYA() {
    TXmlDataSetNFe& ya = FindDataSet("YA");
    return escrita::PorRegistro(ya, [&] {
        const std::string pagamento =
            ConvertFieldsParaXML(ya, {"indPag_YA01b", "tPag_YA02", "xPag_YA02a", "vPag_YA03"});
        if (pagamento.empty()) return std::string();
        const std::string cartao = Envolver(
            "card", ConvertFieldsParaXML(ya, {"tpIntegra_YA04a", "CNPJ_YA05", "tBand_YA06", "cAut_YA07"}));
        return "<detPag>" + pagamento + cartao + "</detPag>";
    });
}

std::string TzebDS_pl009::ConvPartYB() {
    return Envolver("infIntermed",
                    ConvertFieldsParaXML(FindDataSet("YB"), {"CNPJ_YB02", "idCadIntTran_YB03"}));
}

std::string TzebDS_pl009::ConvPartZD() {
    TXmlDataSetNFe& zd = FindDataSet("ZD");
    zd.First();
    return Envolver("infRespTec",
                    ConvertFieldsParaXML(zd, {"CNPJ_ZD02", "xContato_ZD04", "email_ZD05", "fone_ZD06",
                                              "idCSRT_ZD08", "hashCSRT_ZD09"}));
}

std::string TzebDS_pl009::TotalNota(TzebDS_pl009& aDoc, bool aDoGrupoW,
                                    const std::vector<std::string>& aICMSTot) {
    // Each field read from group W, or found by name in whichever group holds it.
    TXmlDataSetNFe& w = aDoc.FindDataSet("W");
    auto campos = [&](const std::vector<std::string>& nomes) {
        if (aDoGrupoW) return aDoc.ConvertFieldsParaXML(w, nomes);
        std::string xml;
        for (const std::string& nome : nomes) xml += aDoc.ConvertFieldParaXML(aDoc.Campo(nome));
        return xml;
    };
    return "<total><ICMSTot>" +
           Juntar({campos(aICMSTot), std::string("</ICMSTot>"),
                   Envolver("ISSQNtot",
                            campos({"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22",
                                    "dCompet_W22a", "vDeducao_W22b", "vOutro_W22c",
                                    "vDescIncond_W22d", "vDescCond_W22e", "vISSRet_W22f",
                                    "cRegTrib_W22g"})),
                   Envolver("retTrib", campos({"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26",
                                               "vBCIRRF_W27", "vIRRF_W28", "vBCRetPrev_W29",
                                               "vRetPrev_W30"}))}) +
           "</total>";
}

}  // namespace zeb
