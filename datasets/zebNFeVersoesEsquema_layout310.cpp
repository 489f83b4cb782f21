// The writers that the schema versions of layout 3.10 change.
#include "datasets/zebNFeEscrita.h"
#include "datasets/zebNFeVersoesEsquema.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

using namespace escrita;

namespace {

// ST fields shared by the rows for CST 10, 30, 70 and 90 below, appended to each row's own fields
// in this order. This list and the next must stay above kICMS310: constants in one source file are
// initialised from top to bottom, and the table copies from both while it is being built.
const std::vector<std::string> kICMSST = {"modBCST_N18", "pMVAST_N19", "pRedBCST_N20",
                                          "vBCST_N21", "pICMSST_N22", "vICMSST_N23"};
// Exemption value and reason, put at the end of the rows for CST 20, 30, 40/41/50, 70 and 90, so
// in 30, 70 and 90 they come after the ST fields.
const std::vector<std::string> kDesoneracao = {"vICMSDeson_N27a", "motDesICMS_N28"};

// ICMS groups by CST of layout 3.10: the exemption value and reason, and the deferral of 51.
const std::vector<TPorCodigo> kICMS310 = {
    {{"00"}, "ICMS00", {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"}},
    {{"10"}, "ICMS10", Mais({"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"}, kICMSST)},
    {{"20"}, "ICMS20", Mais({"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"}, kDesoneracao)},
    {{"30"}, "ICMS30", Mais(Mais({"orig_N11", "CST_N12"}, kICMSST), kDesoneracao)},
    {{"40", "41", "50"}, "ICMS40", Mais({"orig_N11", "CST_N12", "vICMS_N17"}, kDesoneracao)},
    {{"51"}, "ICMS51", {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16",
                        "vICMSOp_N16a", "pDif_N16b", "vICMSDif_N16c", "vICMS_N17"}},
    {{"60"}, "ICMS60", {"orig_N11", "CST_N12", "vBCSTRet_N26", "vICMSSTRet_N27"}},
    {{"70"}, "ICMS70", Mais(Mais({"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14", "vBC_N15", "pICMS_N16", "vICMS_N17"}, kICMSST), kDesoneracao)},
    {{"90"}, "ICMS90", Mais(Mais({"orig_N11", "CST_N12", "modBC_N13", "vBC_N15", "pRedBC_N14", "pICMS_N16", "vICMS_N17"}, kICMSST), kDesoneracao)},
};

// CST codes passed as the untaxed ones to both the PIS and the COFINS models. They are compared as
// text, so the leading zero is part of the code.
const std::vector<std::string> kNaoTributado = {"04", "05", "06", "07", "08", "09"};

// Template of the ICMS totals in output order. pl_008g builds its own version by searching this
// text for the vICMSDeson_W04a token, so that token has to keep exactly this spelling; if it
// changed, the replacement would find nothing and the extra totals would be left out without an
// error.
const std::string kICMSTot310 =
    "@w(vBC_W03)@w(vICMS_W04)@w(vICMSDeson_W04a)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)"
    "@w(vFrete_W08)@w(vSeg_W09)@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)"
    "@w(vOutro_W15)@w(vNF_W16)@w(vTotTrib_W16a)";
}  // namespace

// Service totals in output order. It is a class member rather than a file constant because the
// ConvPartW of pl_009 and of pl_009k use the same list from other source files.
const std::vector<std::string> TzebDS_pl008a::kISSQNTot310 = {
    "vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22", "dCompet_W22a",
    "vDeducao_W22b", "vOutro_W22c", "vDescIncond_W22d", "vDescCond_W22e", "vISSRet_W22f",
    "cRegTrib_W22g"};

namespace {

// The fields of a pick-up or delivery place in layout 3.10.
std::vector<std::string> CamposLocal(const std::string& aLetra, const std::string& aCPF) {
    // Builds the field names from the group letter: "F" with "CPF_F02a" gives CNPJ_F02, CPF_F02a,
    // xLgr_F03 and so on up to UF_F09. The CPF name comes in complete and is used as it stands, so
    // the caller must pass one that belongs to the same letter.
    return {"CNPJ_" + aLetra + "02", aCPF, "xLgr_" + aLetra + "03", "nro_" + aLetra + "04",
            "xCpl_" + aLetra + "05", "xBairro_" + aLetra + "06", "cMun_" + aLetra + "07",
            "xMun_" + aLetra + "08", "UF_" + aLetra + "09"};
}

}  // namespace

// ---- pl_008a --------------------------------------------------------------------------

void TzebDS_pl008a::AddDataSetsListaNFE() {
    // Groups that belong to the note as a whole; those repeated by item go to fPartsNFeItem. The
    // order here is not the output order: X is listed before W, yet ConverterAuto writes W first.
    AdicionarGrupos(fPartsNFe, {"A", "B", "C", "D", "E", "F", "G", "AUTXML", "X", "W", "Y", "Z",
                                "REBOQUE", "VOL", "LACRE", "PROCREF", "OBSCONT", "MANAGER"});
}

// Item groups of this version. The codes are the names that the writers hand to FindDataSet, such
// as "NVE", "UB" or "L2", so the spelling must agree in both places.
void TzebDS_pl008a::AddDataSetsListaItemNFe() {
    AdicionarGrupos(fPartsNFeItem, {"H", "I", "NVE", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                    "S", "T", "U", "UB", "V", "DI", "ADI", "DETEXPORT",
                                    "EXPORTIND", "L1", "L2"});
}

// The master source is switched on before any part is converted. The parts sit in a braced list,
// which C++ evaluates from left to right, so they also run in the order they are written. The
// closing tag of infNFe is added here, after the last part.
std::string TzebDS_pl008a::ConverterAuto() {
    SetActiveMasterSource(true);
    return Juntar({ConvPartA(), ConvPartB(), ConvPartC(), ConvPartD(), ConvPartE(), ConvPartF(),
                   ConvPartG(), ConvAutXML(), ConvPartItens(), ConvPartW(), ConvPartX(),
                   ConvPartY(), ConvPartZ(), "</infNFe>"});
}

// Uses the CNPJ of group D when it is filled and falls back to the one of group C only when D is
// empty.
void TzebDS_pl008a::CalcularChaveAcesso() {
    PreencherChave("dhEmi_B09", Valor("CNPJ_D02").empty() ? Valor("CNPJ_C02") : Valor("CNPJ_D02"));
}

// The field order is the element order, and the references go last inside ide. The payment
// indicator indPag_B05 still belongs to the identification here; pl_009 writes it with each
// payment instead.
std::string TzebDS_pl008a::ConvPartB() {
    TXmlDataSetNFe& b = GrupoIdentificacao(*this);
    return Juntar({"<ide>",
                   ConvertFieldsParaXML(b, {"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05",
                                            "mod_B06", "serie_B07", "nNF_B08", "dhEmi_B09",
                                            "dhSaiEnt_B10", "tpNF_B11", "idDest_B11a", "cMunFG_B12"}),
                   ConvertFieldsParaXML(b, {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24",
                                            "finNFe_B25", "indFinal_B25a", "indPres_B25b",
                                            "procEmi_B26", "verProc_B27", "dhCont_B28", "xJust_B29"}),
                   ConvPartRef(), "</ide>"});
}

// Filled by position, so the order of the entries must follow the struct: electronic note, the two
// paper note lists, CT-e and fiscal coupon. Only the second note list has a CPF and an IE. NFeSig
// is not set here; pl_009j sets it on a copy.
const TzebDS_pl006e::TCamposReferencia TzebDS_pl008a::kReferencias310 = {
    "refNFe_BA02",
    {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09"},
    {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15", "mod_BA16", "serie_BA17", "nNF_BA18"},
    "refCTe_BA19",
    {"mod_BA21", "nECF_BA22", "nCOO_BA23"}};

std::string TzebDS_pl008a::ConvPartRef() { return Referencias(kReferencias310); }

// Converts identification, address and remaining fields separately, because whether dest,
// enderDest and an empty idEstrangeiro are written depends on which of the three pieces came out
// empty.
std::string TzebDS_pl008a::ConvPartE() {
    TXmlDataSetNFe& e = FindDataSet("E");
    std::string id = ConvertFieldsParaXML(e, {"CNPJ_E02", "CPF_E03", "idEstrangeiro_E03a", "xNome_E04"});
    // The country alone (which every typed note writes) is no address.
    const bool semEndereco =
        ConvertFieldsParaXML(e, {"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10",
                                 "xMun_E11", "UF_E12", "CEP_E13", "fone_E16"}).empty();
    // The address is converted again with the country fields included, since they must stand
    // between CEP and fone and cannot simply be appended to the first result. With only cPais and
    // xPais filled, the address stays empty.
    const std::string endereco = semEndereco ? std::string() :
        ConvertFieldsParaXML(e, {"xLgr_E06", "nro_E07", "xCpl_E08", "xBairro_E09", "cMun_E10",
                                 "xMun_E11", "UF_E12", "CEP_E13", "cPais_E14", "xPais_E15", "fone_E16"});
    // These fields count as recipient data too: a note with nothing but indIEDest_E16a filled
    // still gets a dest element.
    const std::string cauda =
        ConvertFieldsParaXML(e, {"indIEDest_E16a", "IE_E17", "ISUF_E18", "IM_E18a", "email_E19"});
    // The recipient and its address are optional in this layout and an empty element of
    // either is refused: a note without recipient data has no "dest", a recipient without
    // address no "enderDest".
    if (id.empty() && endereco.empty() && cauda.empty()) return {};
    // Pos gives 0 when the text is absent, so this is true when none of the three documents was
    // written. It looks at the converted text rather than the fields, and so agrees with what goes
    // into the note.
    const bool semIdentificador =
        Pos("<CNPJ>", id) == 0 && Pos("<CPF>", id) == 0 && Pos("<idEstrangeiro>", id) == 0;
    // A foreign recipient is known by its address or the operation's destination; in an
    // internal operation, by a name without a document (a foreign consumer at the counter).
    const std::string destino = Valor("idDest_B11a");
    // With no document, destination "3" is enough, and destination "1" needs a name. Destination
    // "2" with an address in SP matches none of the conditions, so no identifier is added.
    const bool estrangeiro = Pos("<UF>EX</UF>", endereco) > 0 || destino == "3" ||
                             (destino == "1" && Pos("<xNome>", id) > 0);
    // The empty element goes in front because idEstrangeiro precedes xNome in the field list
    // above. It is written by hand since a field without a value would yield no such element.
    if (semIdentificador && estrangeiro) id = "<idEstrangeiro/>" + id;
    return Elemento("dest", Juntar({id, Envolver("enderDest", endereco), cauda}));
}

std::string TzebDS_pl008a::ConvPartF() { return Local(*this, "F", "retirada", CamposLocal("F", "CPF_F02a")); }
std::string TzebDS_pl008a::ConvPartG() { return Local(*this, "G", "entrega", CamposLocal("G", "CPF_G02a")); }

// Each NVE record gives one element, with no group around them. A record with an empty code adds
// nothing, so a product without codes leaves no trace here.
std::string TzebDS_pl008a::ConvPartNVE() {
    TXmlDataSetNFe& nve = FindDataSet("NVE");
    return PorRegistro(nve, [&] {
        return ValorDe(*this, nve, "NVE_I05a").empty() ? std::string()
                                                       : ConvertFieldParaXML(nve, "NVE_I05a");
    });
}

// Product writer shared by pl_008a and pl_008g, which differ only in the CEST field.
std::string TzebDS_pl008a::Produto310(bool aCEST) {
    std::vector<std::string> meio = {"EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10",
                                     "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13",
                                     "qTrib_I14", "vUnTrib_I14a", "vFrete_I15", "vSeg_I16",
                                     "vDesc_I17", "vOutro_I17a", "indTot_I17b"};
    // CEST heads the second list, not the end of the first, because Produto writes the NVE codes
    // between the two: the result is NCM, NVE, CEST, EXTIPI.
    if (aCEST) meio.insert(meio.begin(), "CEST_I05c");
    return Produto({"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05"}, meio, {});
}

// Common frame of prod for all callers. The two lists exist so that the NVE codes can stand
// between them, and the callback adds text after the order and FCI fields, before parts J to L2.
// Moving a call in the list moves its elements in the note.
std::string TzebDS_pl008a::Produto(const std::vector<std::string>& aInicio,
                                   const std::vector<std::string>& aMeio,
                                   const std::function<std::string()>& aDepoisDoPedido) {
    TXmlDataSetNFe& i = FindDataSet("I");
    // The callback may be empty, as Produto310 leaves it, and calling an empty std::function
    // throws; hence the test before the call.
    return Juntar({"<prod>", ConvertFieldsParaXML(i, aInicio), ConvPartNVE(),
                   ConvertFieldsParaXML(i, aMeio), ConvDI(), ConvDetExport(),
                   ConvertFieldsParaXML(i, {"xPed_I60", "nItemPed_I61", "nFCI_I70"}),
                   aDepoisDoPedido ? aDepoisDoPedido() : "", ConvPartJ(), ConvPartK(), ConvPartL(),
                   ConvPartL1(), ConvPartL2(), "</prod>"});
}

std::string TzebDS_pl008a::ConvPartI() { return Produto310(false); }

// Puts part M ahead of the item's common taxes.
std::string TzebDS_pl008a::ImpostosDoItem310() {
    return Juntar({ConvPartM(), ImpostosDoItem()});
}

// Supplies the returned-tax group UB as the second callback, so versions that call this choose
// only the taxes and, optionally, what follows the item's information. pl_009i uses the last one
// for V01.
std::string TzebDS_pl008a::Itens310(const std::function<std::string()>& aImpostos,
                                    const std::function<std::string()>& aDepoisDaInformacao) {
    return Itens(aImpostos, [&] { return ConvPartUB(); }, aDepoisDaInformacao);
}

std::string TzebDS_pl008a::ConvPartItens() {
    return Itens310([&] { return ImpostosDoItem310(); });
}

// The last argument carries finished text to go with the fuel group. It is empty here; pl_008g
// passes the pump readings.
std::string TzebDS_pl008a::ConvPartL1() {
    return Combustivel({"cProdANP_LA02", "pMixGN_LA03", "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"},
                       {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}, "");
}

std::string TzebDS_pl008a::ConvPartL2() { return ConvertFieldParaXML(FindDataSet("L2"), "nRECOPI_LB01"); }

// The item's code selects a row of kICMS310, and several codes may share one: CST 41 is written as
// ICMS40 with origin, CST, vICMS_N17 and the exemption fields.
std::string TzebDS_pl008a::ConvPartN() { return ICMSPorCSTouCSOSN(kICMS310); }

std::string TzebDS_pl008a::ConvPartQ() {
    // Built on the first call and then shared by all objects, as the models depend only on
    // constants. The COFINS writer below does the same with the letter s.
    static const auto modelos = ModelosContribuicao('q', kNaoTributado, kContribuicaoOutras);
    return Envolver("PIS", ModeloDoCodigo(modelos, "Q", "CST_Q06"));
}

std::string TzebDS_pl008a::ConvPartS() {
    static const auto modelos = ModelosContribuicao('s', kNaoTributado, kContribuicaoOutras);
    return Envolver("COFINS", ModeloDoCodigo(modelos, "S", "CST_S06"));
}

std::string TzebDS_pl008a::ConvPartW() { return Totais(kICMSTot310, kISSQNTot310); }

std::string TzebDS_pl008a::ConvExporta() {
    return Envolver("exporta", ParserConverter("@z(UFSaidaPais_ZA02)@z(xLocExporta_ZA03)@z(xLocDespacho_ZA04)"));
}

// The percentage alone gives impostoDevol without an IPI element inside; with neither value
// filled, the outer group is dropped as well.
std::string TzebDS_pl008a::ConvPartUB() {
    TXmlDataSetNFe& ub = FindDataSet("UB");
    return Envolver("impostoDevol", Juntar({ConvertFieldParaXML(ub, "pDevol_UA02"),
                                            Envolver("IPI", ConvertFieldParaXML(ub, "vIPIDevol_UA04"))}));
}

// ---- pl_008g --------------------------------------------------------------------------

void TzebDS_pl008g::AddDataSetsListaItemNFe() {
    // The full list is repeated instead of extending the inherited one, so that NA can stand right
    // after N. Calling the base method as well would add the other groups twice.
    AdicionarGrupos(fPartsNFeItem, {"H", "I", "NVE", "J", "K", "L", "M", "N", "NA", "O", "P", "Q",
                                    "R", "S", "T", "U", "UB", "V", "DI", "ADI", "DETEXPORT",
                                    "EXPORTIND", "L1", "L2"});
}

std::string TzebDS_pl008g::ConvPartI() { return Produto310(true); }

std::string TzebDS_pl008g::ConvPartItens() {
    // The destination-state ICMS is part of the tax callback, so it follows the item's other taxes
    // and comes before the callback for UB.
    return Itens310([&] { return Juntar({ImpostosDoItem310(), convPartNA()}); });
}

std::string TzebDS_pl008g::ConvPartL1() {
    return Combustivel({"cProdANP_LA02", "pMixGN_LA03", "CODIF_LA04", "qTemp_LA05", "UFCons_LA06"},
                       {"qBCProd_LA08", "vAliqProd_LA09", "vCIDE_LA10"}, Encerrante());
}

// Reads the same L1 data set as the fuel fields. Kept as a method of its own because the fuel
// writers of pl_009 and pl_009k also insert it.
std::string TzebDS_pl008g::Encerrante() {
    return Envolver("encerrante", ConvertFieldsParaXML(FindDataSet("L1"), {"nBico_LA12", "nBomba_LA13",
                                                                           "nTanque_LA14", "vEncIni_LA15",
                                                                           "vEncFin_LA16"}));
}

std::string TzebDS_pl008g::ConvPartW() {
    // Puts the three interstate totals right after the exempted ICMS, so the order becomes
    // vICMSDeson, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vBCST. The searched token is repeated in
    // the new text, otherwise the exempted total would be lost. The shared template itself does
    // not change.
    return Totais(StringReplace(kICMSTot310, "@w(vICMSDeson_W04a)",
                                "@w(vICMSDeson_W04a)@w(vFCPUFDest_W04c)@w(vICMSUFDest_W04e)@w(vICMSUFRemet_W04g)", 0),
                  kISSQNTot310);
}

std::string TzebDS_pl008g::convPartNA() {
    return Envolver("ICMSUFDest",
                    ConvertFieldsParaXML(FindDataSet("NA"), {"vBCUFDest_NA03", "pFCPUFDest_NA05",
                                                             "pICMSUFDest_NA07", "pICMSInter_NA09",
                                                             "pICMSInterPart_NA11", "vFCPUFDest_NA13",
                                                             "vICMSUFDest_NA15", "vICMSUFRemet_NA17"}));
}

}  // namespace zeb
