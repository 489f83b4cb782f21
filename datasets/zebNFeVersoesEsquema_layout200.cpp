// The writers that the schema versions up to layout 2.00 change.
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeEscrita.h"
#include "datasets/zebNFeVersoesEsquema.h"

namespace zeb {

using namespace escrita;

namespace {

// These lists must stay above the tables that copy them: objects at namespace level are
// initialised from top to bottom within a file, and a list used before its turn would not be
// constructed yet.
const std::vector<std::string> kOrigCST = {"orig_N11", "CST_N12"};
const std::vector<std::string> kICMSProprio = {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15",
                                               "pICMS_N16", "vICMS_N17"};
const std::vector<std::string> kICMSReduzido = {"orig_N11", "CST_N12", "modBC_N13", "pRedBC_N14",
                                                "vBC_N15", "pICMS_N16", "vICMS_N17"};
const std::vector<std::string> kICMSST = {"modBCST_N18", "pMVAST_N19", "pRedBCST_N20",
                                          "vBCST_N21", "pICMSST_N22", "vICMSST_N23"};
const std::vector<std::string> kICMSOutros = {"orig_N11", "CST_N12", "modBC_N13", "vBC_N15",
                                              "pRedBC_N14", "pICMS_N16", "vICMS_N17"};

// ICMS groups by CST of layout 1.10 (pl_005c on).
const std::vector<TPorCodigo> kICMS110 = {
    {{"00"}, "ICMS00", kICMSProprio},
    {{"10"}, "ICMS10", Mais(kICMSProprio, kICMSST)},
    {{"20"}, "ICMS20", kICMSReduzido},
    {{"30"}, "ICMS30", Mais(kOrigCST, kICMSST)},
    {{"40", "41", "50"}, "ICMS40", kOrigCST},
    {{"51"}, "ICMS51", kICMSReduzido},
    {{"60"}, "ICMS60", {"orig_N11", "CST_N12", "vBCST_N21", "vICMSST_N23"}},
    {{"70"}, "ICMS70", Mais(kICMSReduzido, kICMSST)},
    {{"90"}, "ICMS90", Mais(kICMSOutros, kICMSST)},
};

// ICMS groups by CST of layout 2.00 (pl_006e on); 41 with transfer values is ICMSST.
const std::vector<TPorCodigo> kICMS200 = {
    {{"00"}, "ICMS00", kICMSProprio},
    {{"10"}, "ICMS10", Mais(kICMSProprio, kICMSST)},
    {{"20"}, "ICMS20", kICMSReduzido},
    {{"30"}, "ICMS30", Mais(kOrigCST, kICMSST)},
    {{"40", "41", "50"}, "ICMS40", {"orig_N11", "CST_N12", "vICMS_N17", "motDesICMS_N28"}},
    {{"51"}, "ICMS51", kICMSReduzido},
    {{"60"}, "ICMS60", {"orig_N11", "CST_N12", "vBCSTRet_N26", "vICMSSTRet_N27"}},
    {{"70"}, "ICMS70", Mais(kICMSReduzido, kICMSST)},
    {{"90"}, "ICMS90", Mais(kICMSOutros, kICMSST)},
};

const std::vector<std::string> kICMSTransferido = {"orig_N11", "CST_N12", "vBCSTRet_N26",
                                                   "vICMSSTRet_N27", "vBCSTDest_N31",
                                                   "vICMSSTDest_N32"};
const std::vector<std::string> kICMSPartilha = Mais(Mais(kICMSOutros, kICMSST), {"pBCOp_N25", "UFST_N24"});

const std::vector<std::string> kOrigCSOSN = {"orig_N11", "CSOSN_N12a"};
const std::vector<std::string> kCreditoSN = {"pCredSN_N29", "vCredICMSSN_N30"};
// Code 900 spells out its own-operation fields because kICMSOutros would also bring CST_N12, while
// these elements carry CSOSN_N12a.
const std::vector<TPorCodigo> kICMSSN = {
    {{"101"}, "ICMSSN101", Mais(kOrigCSOSN, kCreditoSN)},
    {{"102", "103", "300", "400"}, "ICMSSN102", kOrigCSOSN},
    {{"201"}, "ICMSSN201", Mais(Mais(kOrigCSOSN, kICMSST), kCreditoSN)},
    {{"202", "203"}, "ICMSSN202", Mais(kOrigCSOSN, kICMSST)},
    {{"500"}, "ICMSSN500", Mais(kOrigCSOSN, {"vBCSTRet_N26", "vICMSSTRet_N27"})},
    {{"900"}, "ICMSSN900", Mais(Mais(Mais(kOrigCSOSN, {"modBC_N13", "vBC_N15", "pRedBC_N14",
                                                        "pICMS_N16", "vICMS_N17"}),
                                      kICMSST),
                                 kCreditoSN)},
};

const std::vector<std::string> kNaoTributado110 = {"04", "06", "07", "08", "09"};
// Differs from the 1.10 list by 05 alone.
const std::vector<std::string> kNaoTributado200 = {"04", "05", "06", "07", "08", "09"};

}  // namespace

// ---- pl_005c --------------------------------------------------------------------------

std::string TzebDS_pl005c::ConvPartN() {
    // Elemento writes the ICMS tags even when the CST has no entry and the content is empty;
    // ICMSPorCSTouCSOSN leaves the element out in that case.
    TXmlDataSetNFe& n = FindDataSet("N");
    return Elemento("ICMS", CamposDoCodigo(*this, n, kICMS110, ValorDe(*this, n, "CST_N12")));
}

std::string TzebDS_pl005c::ICMSComb(TXmlDataSetNFe& aDataSet) {
    return Envolver("ICMSComb", ConvertFieldsParaXML(aDataSet, {"vBCICMS_L110", "vICMS_L111",
                                                                 "vBCICMSST_L112", "vICMSST_L113"}));
}

// ---- pl_005f and pl_006g --------------------------------------------------------------

std::string TzebDS_pl005f::ConvPartQ() {
    // Built on the first call and kept. kContribuicaoOutras is not defined in this file, so
    // copying it at namespace level could read it before it is constructed.
    static const auto modelos = ModelosContribuicao('q', kNaoTributado110, kContribuicaoOutras);
    return Elemento("PIS", ModeloDoCodigo(modelos, "Q", "CST_Q06"));
}

std::string TzebDS_pl005f::ConvPartS() {
    static const auto modelos = ModelosContribuicao('s', kNaoTributado110, kContribuicaoOutras);
    return Elemento("COFINS", ModeloDoCodigo(modelos, "S", "CST_S06"));
}

// Needed although pl_005f has a similar writer: pl_006e derives from pl_005d, so pl_005f is not
// among the bases of this class. With the newer list, 05 counts as not taxed.
std::string TzebDS_pl006g::ConvPartQ() {
    static const auto modelos = ModelosContribuicao('q', kNaoTributado200, kContribuicaoOutras);
    return Elemento("PIS", ModeloDoCodigo(modelos, "Q", "CST_Q06"));
}

std::string TzebDS_pl006g::ConvPartS() {
    static const auto modelos = ModelosContribuicao('s', kNaoTributado200, kContribuicaoOutras);
    return Elemento("COFINS", ModeloDoCodigo(modelos, "S", "CST_S06"));
}

// ---- pl_006e --------------------------------------------------------------------------

void TzebDS_pl006e::CreateListDataSets() {
    // The base call comes first, so CANA is appended after whatever it put in the list. The list
    // keeps a pointer, so the group must outlive it.
    TzebDS_pl005d::CreateListDataSets();
    fPartsNFe.push_back(&FindDataSet("CANA"));
}

// aCampoData is the name of a field, read only after B has been sent to its first record, while
// aCNPJ is a value the caller has already read. Both are strings, so the compiler does not notice
// when a name and a value are mixed up.
void TzebDS_pl006e::PreencherChave(const std::string& aCampoData, const std::string& aCNPJ) {
    TXmlDataSetNFe& a = FindDataSet("A");
    FindDataSet("B").First();
    // A has to be in a writing state before the key is stored; a record already being edited or
    // inserted stays as it is.
    if (a.State() != dsEdit && a.State() != dsInsert) a.Edit();
    GravarChave(CalculaChave(Valor(aCampoData), Valor("cUF_B02"), aCNPJ, Valor("mod_B06"),
                             Valor("serie_B07"), Valor("nNF_B08"), Valor("tpEmis_B22"),
                             Valor("cNF_B03"), ""),
                8);
}

void TzebDS_pl006e::CalcularChaveAcesso() {
    // The CNPJ of group D is taken only when it is filled and CPF_C02a is filled too. Otherwise
    // CNPJ_C02 is used, even if group D has a CNPJ.
    const bool cnpjD = !Valor("CNPJ_D02").empty() && !Valor("CPF_C02a").empty();
    PreencherChave("dEmi_B09", cnpjD ? Valor("CNPJ_D02") : Valor("CNPJ_C02"));
}

// Throws through GrupoIdentificacao when B has no record, before any text is built. The fields are
// split into two calls because the references stand between cMunFG_B12 and tpImp_B21.
std::string TzebDS_pl006e::ConvPartB() {
    TXmlDataSetNFe& b = GrupoIdentificacao(*this);
    return Juntar({"<ide>",
                   ConvertFieldsParaXML(b, {"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05",
                                            "mod_B06", "serie_B07", "nNF_B08", "dEmi_B09",
                                            "dSaiEnt_B10", "hSaiEnt_B10a", "tpNF_B11", "cMunFG_B12"}),
                   ConvPartRef(),
                   ConvertFieldsParaXML(b, {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24",
                                            "finNFe_B25", "procEmi_B26", "verProc_B27",
                                            "dhCont_B28", "xJust_B29"}),
                   "</ide>"});
}

// The address has its own element in the middle of the issuer, so the fields of one record are
// written in three runs.
std::string TzebDS_pl006e::ConvPartC() {
    TXmlDataSetNFe& c = FindDataSet("C");
    return Juntar({"<emit>", ConvertFieldsParaXML(c, {"CNPJ_C02", "CPF_C02a", "xNome_C03", "xFant_C04"}),
                   "<enderEmit>",
                   ConvertFieldsParaXML(c, {"xLgr_C06", "nro_C07", "xCpl_C08", "xBairro_C09",
                                            "cMun_C10", "xMun_C11", "UF_C12", "CEP_C13",
                                            "cPais_C14", "xPais_C15", "fone_C16"}),
                   "</enderEmit>",
                   ConvertFieldsParaXML(c, {"IE_C17", "IEST_C18", "IM_C19", "CNAE_C20", "CRT_C21"}),
                   "</emit>"});
}

std::string TzebDS_pl006e::ConvPartE() { return Destinatario({"IE_E17", "ISUF_E18", "email_E19"}); }

// The order here is the order of the tax elements in the item. The writers of N, O, Q and S are
// virtual, so pl_006g can replace Q and S and still keep this sequence.
std::string TzebDS_pl006e::ImpostosDoItem() {
    return Juntar({ConvPartN(), ConvPartO(), ConvPartP(), ConvPartU(), ConvPartQ(), ConvPartR(),
                   ConvPartS(), ConvPartT()});
}

std::string TzebDS_pl006e::ConvPartItens() {
    return Itens([&] { return ImpostosDoItem(); });
}

// CIDE is dropped when its fields write nothing, and comb when all three parts are empty. aResto
// arrives as finished text, so the writer that made it ran before the fields here are read.
std::string TzebDS_pl006e::Combustivel(const std::vector<std::string>& aCampos,
                                       const std::vector<std::string>& aCIDE,
                                       const std::string& aResto) {
    TXmlDataSetNFe& l1 = FindDataSet("L1");
    return Envolver("comb", Juntar({ConvertFieldsParaXML(l1, aCampos),
                                    Envolver("CIDE", ConvertFieldsParaXML(l1, aCIDE)), aResto}));
}

std::string TzebDS_pl006e::ConvPartL1() {
    return Combustivel({"cProdANP_L102", "CODIF_L103", "qTemp_L104", "UFCons_L120"},
                       {"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108"}, "");
}

// Tries the choices in order and lets the last one that applies win. CST 10 with UFST_N24 filled
// first renders ICMS10, then replaces it with ICMSPart; a known CSOSN would replace that in turn.
std::string TzebDS_pl006e::ICMSPorCSTouCSOSN(const std::vector<TPorCodigo>& aTabelaCST) {
    TXmlDataSetNFe& n = FindDataSet("N");
    const std::string cst = ValorDe(*this, n, "CST_N12");
    std::string icms;
    // One filled value of the three is enough. CST 41 with vBCSTRet_N26 gives ICMSST; with all
    // three empty it falls to the table and gives ICMS40.
    const bool transferido = !(ValorDe(*this, n, "vBCSTRet_N26").empty() &&
                               ValorDe(*this, n, "vICMSSTRet_N27").empty() &&
                               ValorDe(*this, n, "vBCSTDest_N31").empty());
    if (cst == "41" && transferido)
        icms = Elemento("ICMSST", ConvertFieldsParaXML(n, kICMSTransferido));
    else
        icms = CamposDoCodigo(*this, n, aTabelaCST, cst);
    if ((cst == "10" || cst == "90") && !ValorDe(*this, n, "UFST_N24").empty())
        icms = Elemento("ICMSPart", ConvertFieldsParaXML(n, kICMSPartilha));
    const std::string csosn = ValorDe(*this, n, "CSOSN_N12a");
    // Without this test an item with no CSOSN would lose its CST element, because an unknown code
    // renders as an empty text.
    if (Escolher(kICMSSN, csosn)) icms = CamposDoCodigo(*this, n, kICMSSN, csosn);
    return Envolver("ICMS", icms);
}

std::string TzebDS_pl006e::ConvPartN() { return ICMSPorCSTouCSOSN(kICMS200); }

std::string TzebDS_pl006e::ConvPartO() {
    return IPI({"clEnq_O02", "CNPJProd_O03", "cSelo_O04", "qSelo_O05", "cEnq_O06"});
}

// CST_O09 decides whether there is an IPI element at all: with a code in neither entry the head
// fields are not written either. Code 53 gives the head followed by IPINT, code 50 the head
// followed by IPITrib.
std::string TzebDS_pl006e::IPI(const std::vector<std::string>& aCabeca) {
    TXmlDataSetNFe& o = FindDataSet("O");
    const std::string cst = ValorDe(*this, o, "CST_O09");
    static const std::vector<TPorCodigo> kIPI = {
        {{"00", "49", "50", "99"}, "IPITrib", {"CST_O09", "vBC_O10", "pIPI_O13", "qUnid_O11", "vUnid_O12", "vIPI_O14"}},
        {{"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"}, "IPINT", {"CST_O09"}},
    };
    if (!Escolher(kIPI, cst)) return {};
    return Elemento("IPI", Juntar({ConvertFieldsParaXML(o, aCabeca), CamposDoCodigo(*this, o, kIPI, cst)}));
}

// The order fields are a parameter because pl_006s adds nFCI_I70 to those of pl_006e. They stand
// after the imports and before the specific products, so they cannot simply join the main run of
// fields.
std::string TzebDS_pl006e::Produto(const std::vector<std::string>& aPedido) {
    TXmlDataSetNFe& i = FindDataSet("I");
    return Juntar({"<prod>",
                   ConvertFieldsParaXML(i, {"cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05",
                                            "EXTIPI_I06", "CFOP_I08", "uCom_I09", "qCom_I10",
                                            "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13",
                                            "qTrib_I14", "vUnTrib_I14a", "vFrete_I15", "vSeg_I16",
                                            "vDesc_I17", "vOutro_I17a", "indTot_I17b"}),
                   ConvDI(), ConvertFieldsParaXML(i, aPedido), ConvPartJ(), ConvPartK(),
                   ConvPartL(), ConvPartL1(), "</prod>"});
}

std::string TzebDS_pl006e::ConvPartI() { return Produto({"xPed_I30", "nItemPed_I31"}); }

// Only the closing tag is written here, so Transportador has to supply the opening one and must
// stay first.
std::string TzebDS_pl006e::ConvPartX() {
    return Juntar({Transportador(), ParserConverter("@x(vagao_X25a)"), ParserConverter("@x(balsa_X25b)"),
                   Volumes(), "</transp>"});
}

// The daily supplies are rendered beforehand and inserted between ref_ZC03 and the totals. The
// walk leaves FORDIA past its last record.
std::string TzebDS_pl006e::ConvPartZCCana() {
    TXmlDataSetNFe& cana = FindDataSet("CANA");
    TXmlDataSetNFe& dia = FindDataSet("FORDIA");
    dia.SetTagXML("forDia");
    const std::string fornecimentos = PorRegistro(dia, [&] {
        const std::string qtde = ConvertFieldParaXML(dia, "qtde_ZC06");
        // dia_ZC05 goes inside the opening tag, so its text must have the form of an attribute;
        // that is why the element is put together by hand. A day without a quantity writes
        // nothing.
        return qtde.empty() ? qtde : "<forDia " + ConvertFieldParaXML(dia, "dia_ZC05") + ">" + qtde + "</forDia>";
    });
    return Envolver("cana",
                    Juntar({ConvertFieldsParaXML(cana, {"safra_ZC02", "ref_ZC03"}), fornecimentos,
                            ConvertFieldsParaXML(cana, {"qTotMes_ZC07", "qTotAnt_ZC08", "qTotGer_ZC09"}),
                            Registros(*this, FindDataSet("DEDUC"), "deduc"),
                            ConvertFieldsParaXML(cana, {"vFor_ZC13", "vTotDed_ZC14", "vLiqFor_ZC15"})}));
}

std::string TzebDS_pl006e::ConvPartZ() {
    return Juntar({InformacoesAdicionais(), ConvExporta(), ConvCompra(), ConvPartZCCana()});
}

// Each record gives one reference at most, by the first form that applies. A single refNF field
// that writes text ends the search, and the fields of the later forms in that record are then
// ignored.
std::string TzebDS_pl006e::Referencias(const TCamposReferencia& aCampos) {
    return ReferenciasPorRegistro([&](TXmlDataSetNFe& nref) {
        // A signature digest, when given, replaces the access key.
        if (!aCampos.NFeSig.empty() && !ValorDe(*this, nref, aCampos.NFeSig).empty())
            return ConvertFieldParaXML(nref, aCampos.NFeSig);
        if (!ValorDe(*this, nref, aCampos.NFe).empty()) return ConvertFieldParaXML(nref, aCampos.NFe);
        std::string ref = Envolver("refNF", ConvertFieldsParaXML(nref, aCampos.NF));
        if (ref.empty()) ref = Envolver("refNFP", ConvertFieldsParaXML(nref, aCampos.NFP));
        if (ref.empty()) ref = ConvertFieldParaXML(nref, aCampos.CTe);
        if (ref.empty()) ref = Envolver("refECF", ConvertFieldsParaXML(nref, aCampos.ECF));
        return ref;
    });
}

// The values fill TCamposReferencia by position: NFe, NF, NFP, CTe, ECF. The last member, NFeSig,
// is left out and stays empty, which switches off the digest form.
std::string TzebDS_pl006e::ConvPartRef() {
    return Referencias({"refNFe_B13",
                        {"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20"},
                        {"cUF_B20b", "AAMM_B20c", "CNPJ_B20d", "CPF_B20e", "IE_B20f", "mod_B20g",
                         "serie_B20h", "nNF_B20ha"},
                        "refCTe_B20i",
                        {"mod_B20k", "nECF_B20l", "nCOO_B20m"}});
}

// ---- pl_006r and pl_006s --------------------------------------------------------------

std::string TzebDS_pl006r::ConvPartM() { return ConvertFieldParaXML(FindDataSet("M"), "vTotTrib_M02"); }

// The approximate total goes in front of the taxes it sums up, and both are written by the same
// callable, so they run together.
std::string TzebDS_pl006r::ConvPartItens() {
    return Itens([&] { return Juntar({ConvPartM(), ImpostosDoItem()}); });
}

// The extra template is joined at the end, so vTotTrib_W16a follows the base ICMS totals.
std::string TzebDS_pl006r::ConvPartW() { return Totais(kICMSTotBase + "@w(vTotTrib_W16a)", kISSQNTotBase); }

std::string TzebDS_pl006s::ConvPartI() { return Produto({"xPed_I30", "nItemPed_I31", "nFCI_I70"}); }

}  // namespace zeb
