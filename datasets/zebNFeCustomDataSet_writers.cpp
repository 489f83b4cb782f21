// The base writers of the parts of the note (layout 1.10 and the parts that later layouts
// keep). Each returns the XML of its part; an empty text leaves the part out.
#include "core/zebNFeException.h"
#include "datasets/zebNFeCustomDataSet.h"
#include "datasets/zebNFeEscrita.h"

namespace zeb {

using namespace escrita;

namespace {

// ICMS element of the item by CST_N12.
const std::vector<TPorCodigo> kTagsICMS = {
    {{"00"}, "ICMS00", {}}, {{"10"}, "ICMS10", {}}, {{"20"}, "ICMS20", {}},
    {{"30"}, "ICMS30", {}}, {{"40", "41", "50"}, "ICMS40", {}}, {{"51"}, "ICMS51", {}},
    {{"60"}, "ICMS60", {}}, {{"70"}, "ICMS70", {}}, {{"90"}, "ICMS90", {}},
};

// The two IPI lists share no code, so the order of the tests in ConvPartO doesn't matter. A code
// added to one of them must stay out of the other, or the first test would win.
const std::vector<std::string> kIPITributado = {"00", "49", "50", "99"};
const std::vector<std::string> kIPINaoTributado = {"01", "02", "03", "04", "05",
                                                   "51", "52", "53", "54", "55"};

// The list is wrapped in a one-row table so that Escolher does the search. The match is on the
// exact text: "0" does not find "00", and an empty code is not found in the two IPI lists.
bool Contem(const std::vector<std::string>& aCodigos, const std::string& aCodigo) {
    return Escolher({{aCodigos, "", {}}}, aCodigo) != nullptr;
}

// PIS and COFINS by CST: the base layout knows only 99 among the other operations.
const std::vector<std::string> kNaoTributado = {"04", "05", "06", "07", "08", "09"};
// The Tag of a row here is not an element name, as in kTagsICMS, but a whole template with
// placeholders, which has to go through ParserConverter. kNaoTributado must stay above both
// tables, because they read it while they are being initialised.
const std::vector<TPorCodigo> kPISBase = ModelosContribuicao('q', kNaoTributado, {"99"});
const std::vector<TPorCodigo> kCOFINSBase = ModelosContribuicao('s', kNaoTributado, {"99"});

}  // namespace

// Picks the row whose codes include the value of aCampoCodigo and expands its Tag as a template.
// It fits only tables built by ModelosContribuicao; with kTagsICMS it would give just the bare
// element name. A code without a row gives an empty text, while a field missing from the group
// raises an exception in ValorDe.
std::string TzebNFeCustomDataSet::ModeloDoCodigo(const std::vector<TPorCodigo>& aTabela,
                                                 const std::string& aGrupo,
                                                 const std::string& aCampoCodigo) {
    const TPorCodigo* e = Escolher(aTabela, ValorDe(*this, FindDataSet(aGrupo), aCampoCodigo));
    return e ? ParserConverter(e->Tag) : std::string();
}

// Needs a record in group B, otherwise GrupoIdentificacao raises an exception before anything is
// written. The field list is split in two because the referenced notes must stand between
// cMunFG_B12 and tpImp_B21.
std::string TzebNFeCustomDataSet::ConvPartB() {
    TXmlDataSetNFe& b = GrupoIdentificacao(*this);
    return Juntar({"<ide>",
                   ConvertFieldsParaXML(b, {"cUF_B02", "cNF_B03", "natOp_B04", "indPag_B05",
                                            "mod_B06", "serie_B07", "nNF_B08", "dEmi_B09",
                                            "dSaiEnt_B10", "tpNF_B11", "cMunFG_B12"}),
                   ConvPartRef(),
                   ConvertFieldsParaXML(b, {"tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24",
                                            "finNFe_B25", "procEmi_B26", "verProc_B27"}),
                   "</ide>"});
}

// The tags emit and enderEmit are literal text of the template, so they don't depend on a field
// being filled, unlike the parts built with Envolver.
std::string TzebNFeCustomDataSet::ConvPartC() {
    return ParserConverter(
        "<emit>@c(CNPJ_C02)@c(xNome_C03)@c(xFant_C04)<enderEmit>@c(xLgr_C06)@c(nro_C07)"
        "@c(xCpl_C08)@c(xBairro_C09)@c(cMun_C10)@c(xMun_C11)@c(UF_C12)@c(CEP_C13)@c(cPais_C14)"
        "@c(xPais_C15)@c(fone_C16)</enderEmit>@c(IE_C17)@c(IEST_C18)@c(IM_C19)@c(CNAE_C20)</emit>");
}

// aCauda names the fields that follow the address, which is where callers differ: ConvPartE passes
// IE_E17 and ISUF_E18. Both dest and enderDest use Elemento, so they are written even when their
// fields give no text.
std::string TzebNFeCustomDataSet::Destinatario(const std::vector<std::string>& aCauda) {
    TXmlDataSetNFe& e = FindDataSet("E");
    return Elemento("dest",
                    Juntar({ConvertFieldsParaXML(e, {"CNPJ_E02", "CPF_E03", "xNome_E04"}),
                            Elemento("enderDest",
                                     ConvertFieldsParaXML(e, {"xLgr_E06", "nro_E07", "xCpl_E08",
                                                              "xBairro_E09", "cMun_E10", "xMun_E11",
                                                              "UF_E12", "CEP_E13", "cPais_E14",
                                                              "xPais_E15", "fone_E16"})),
                            ConvertFieldsParaXML(e, aCauda)}));
}

std::string TzebNFeCustomDataSet::ConvPartE() { return Destinatario({"IE_E17", "ISUF_E18"}); }

// The template carries no element name, so the tag has to be set on the group before
// ParserConverter runs.
std::string TzebNFeCustomDataSet::ConvPartD() {
    FindDataSet("D").SetTagXML("avulsa");
    return ParserConverter("@d(*)");
}

// Registro converts the group once and does not step through its records, so F and G each supply a
// single place.
std::string TzebNFeCustomDataSet::ConvPartF() { return Registro(*this, FindDataSet("F"), "retirada"); }
std::string TzebNFeCustomDataSet::ConvPartG() { return Registro(*this, FindDataSet("G"), "entrega"); }

// Builds one det for each record of H, with prod first, then imposto, the optional text after it,
// part V and the optional closing text. aImpostos must hold a callable, since it is called
// unchecked; the other two may be empty functions and then add nothing. The callbacks run inside
// the loop, so they read the item groups while H stands on its item.
std::string TzebNFeCustomDataSet::Itens(const std::function<std::string()>& aImpostos,
                                        const std::function<std::string()>& aDepoisDoImposto,
                                        const std::function<std::string()>& aDepoisDaInformacao) {
    return PorRegistro(FindDataSet("H"), [&] {
        // The opening tag goes through ParserConverter with nItem_H02 inside it, so that field
        // must convert to an attribute and not to an element.
        return Juntar({ParserConverter("<det @h(nItem_H02)>"), ConvPartI(), "<imposto>",
                       aImpostos(), "</imposto>", aDepoisDoImposto ? aDepoisDoImposto() : "",
                       ConvPartV(), aDepoisDaInformacao ? aDepoisDaInformacao() : "", "</det>"});
    });
}

// The order of the calls is the order of the taxes inside imposto. A tax that returns an empty
// text disappears, but ICMS, PIS and COFINS keep their outer element because those parts build it
// with Elemento.
std::string TzebNFeCustomDataSet::ConvPartItens() {
    return Itens([&] {
        return Juntar({ConvPartN(), ConvPartO(), ConvPartP(), ConvPartQ(), ConvPartR(),
                       ConvPartS(), ConvPartT(), ConvPartU()});
    });
}

std::string TzebNFeCustomDataSet::ConvPartJ() { return Registro(*this, FindDataSet("J"), "veicProd"); }
// Medicines and weapons may repeat within an item, so K and L use Registros, which loops over the
// records, where J converts just one vehicle.
std::string TzebNFeCustomDataSet::ConvPartK() { return Registros(*this, FindDataSet("K"), "med"); }
std::string TzebNFeCustomDataSet::ConvPartL() { return Registros(*this, FindDataSet("L"), "arma"); }

// Each subgroup is wrapped by Envolver on its own, so an empty one leaves no tags behind. If only
// the first field list gives text, the result is comb with those fields and no CIDE, ICMS,
// ICMSInter or ICMSCons; if nothing gives text, comb goes too.
std::string TzebNFeCustomDataSet::ConvPartL1() {
    TXmlDataSetNFe& l1 = FindDataSet("L1");
    return Envolver(
        "comb",
        Juntar({ConvertFieldsParaXML(l1, {"cProdANP_L102", "CODIF_L103", "qTemp_L104"}),
                Envolver("CIDE", ConvertFieldsParaXML(l1, {"qBCProd_L106", "vAliqProd_L107", "vCIDE_L108"})),
                ICMSComb(l1),
                Envolver("ICMSInter", ConvertFieldsParaXML(l1, {"vBCICMSSTDest_L115", "vICMSSTDest_L116"})),
                Envolver("ICMSCons", ConvertFieldsParaXML(l1, {"vBCICMSSTCons_L118", "vICMSSTCons_L119",
                                                               "UFcons_L120"}))}));
}

std::string TzebNFeCustomDataSet::ConvPartL2() {
    return ConvertFieldParaXML(FindDataSet("L2"), "nRECOPI_L109");
}

std::string TzebNFeCustomDataSet::ConvPartN() {
    // A CST outside the table selects no element: the group stays empty instead of
    // reusing the tag the previous item left on the group.
    TXmlDataSetNFe& n = FindDataSet("N");
    // Several codes can share an element: CST 41 finds the row of 40, 41 and 50, so the group is
    // written as ICMS40 inside ICMS. The tag is set again for each item, because the group object
    // keeps it between calls.
    const TPorCodigo* e = Escolher(kTagsICMS, ValorDe(*this, n, "CST_N12"));
    if (!e) return Elemento("ICMS", "");
    return Elemento("ICMS", Registro(*this, n, e->Tag));
}

// The CST decides the inner element. With 50 the common header is followed by IPITrib with base,
// rate, unit and value fields; with 53 it is followed by IPINT, which holds the CST alone.
std::string TzebNFeCustomDataSet::ConvPartO() {
    const std::string cst = ValorDe(*this, FindDataSet("O"), "CST_O09");
    const std::string cabeca = "<IPI>@o(clEnq_O02)@o(CNPJProd_O03)@o(cSelo_O04)@o(qSelo_O05)@o(cEnq_O06)";
    if (Contem(kIPITributado, cst))
        return ParserConverter(cabeca + "<IPITrib>@o(CST_O09)@o(vBC_O10)@o(qUnid_O11)@o(vUnid_O12)"
                                        "@o(pIPI_O13)@o(vIPI_O14)</IPITrib></IPI>");
    if (Contem(kIPINaoTributado, cst)) return ParserConverter(cabeca + "<IPINT>@o(CST_O09)</IPINT></IPI>");
    // A blank or unlisted CST drops the whole IPI element, including the header fields such as
    // cEnq_O06, even if they are filled.
    return {};
}

std::string TzebNFeCustomDataSet::ConvPartP() { return Registro(*this, FindDataSet("P"), "II"); }

// CST 01 gives PISAliq inside PIS. A code outside the base table, such as 49, leaves an empty PIS
// element, because Elemento writes its tags around an empty text as well.
std::string TzebNFeCustomDataSet::ConvPartQ() {
    return Elemento("PIS", ModeloDoCodigo(kPISBase, "Q", "CST_Q06"));
}

std::string TzebNFeCustomDataSet::ConvPartR() { return Registro(*this, FindDataSet("R"), "PISST"); }

std::string TzebNFeCustomDataSet::ConvPartS() {
    return Elemento("COFINS", ModeloDoCodigo(kCOFINSBase, "S", "CST_S06"));
}

std::string TzebNFeCustomDataSet::ConvPartT() { return Registro(*this, FindDataSet("T"), "COFINSST"); }
std::string TzebNFeCustomDataSet::ConvPartU() { return Registro(*this, FindDataSet("U"), "ISSQN"); }
// No tag is set here, unlike in the neighbouring parts, so the output depends on the tag the group
// already carries.
std::string TzebNFeCustomDataSet::ConvPartV() { return ConvertDataSetParaXML(FindDataSet("V")); }

// obsItem appears when at least one of the two notes has content. Both are read from the same
// record of V01.
std::string TzebNFeCustomDataSet::ConvPartV01() {
    TXmlDataSetNFe& v01 = FindDataSet("V01");
    return Envolver("obsItem", Juntar({Observacao(v01, "obsCont", "xCampo_VA03", "XTexto_VA04"),
                                       Observacao(v01, "obsFisco", "xCampo_VA06", "XTexto_VA07")}));
}

// The item's own fields come first, followed by the import declarations and then the
// product-specific groups J, K, L and L1. Those return an empty text when they don't apply, so an
// ordinary product has just its fields inside prod.
std::string TzebNFeCustomDataSet::ConvPartI() {
    return Juntar({"<prod>", ConvertDataSetParaXML(FindDataSet("I")), ConvDI(), ConvPartJ(),
                   ConvPartK(), ConvPartL(), ConvPartL1(), "</prod>"});
}

// Looks each field up by name in the document and not in a given group, so the names must include
// their suffix, as vBC_W03 and vBC_W19 differ by nothing else. The output follows the order of
// aNomes.
std::string TzebNFeCustomDataSet::CamposPorNome(const std::vector<std::string>& aNomes) {
    std::string xml;
    for (const std::string& nome : aNomes) xml += ConvertFieldParaXML(Campo(nome));
    return xml;
}

std::string TzebNFeCustomDataSet::TotaisISSQNeRetencoes(const std::vector<std::string>& aISSQN) {
    return Juntar({Envolver("ISSQNtot", CamposPorNome(aISSQN)),
                   Envolver("retTrib", CamposPorNome({"vRetPIS_W24", "vRetCOFINS_W25", "vRetCSLL_W26",
                                               "vBCIRRF_W27", "vIRRF_W28", "vBCRetPrev_W29",
                                               "vRetPrev_W30"}))});
}

// The two arguments have different forms: aICMSTot is template text with @w placeholders, spliced
// in before ParserConverter runs, while aISSQN is a list of field names for CamposPorNome. ICMSTot
// is written in any case; ISSQNtot and retTrib vanish when empty.
std::string TzebNFeCustomDataSet::Totais(const std::string& aICMSTot,
                                         const std::vector<std::string>& aISSQN) {
    return Juntar({ParserConverter("<total><ICMSTot>" + aICMSTot + "</ICMSTot>"),
                   TotaisISSQNeRetencoes(aISSQN), "</total>"});
}

const std::string TzebNFeCustomDataSet::kICMSTotBase =
    "@w(vBC_W03)@w(vICMS_W04)@w(vBCST_W05)@w(vST_W06)@w(vProd_W07)@w(vFrete_W08)@w(vSeg_W09)"
    "@w(vDesc_W10)@w(vII_W11)@w(vIPI_W12)@w(vPIS_W13)@w(vCOFINS_W14)@w(vOutro_W15)@w(vNF_W16)";
const std::vector<std::string> TzebNFeCustomDataSet::kISSQNTotBase = {
    "vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22"};

std::string TzebNFeCustomDataSet::ConvPartW() { return Totais(kICMSTotBase, kISSQNTotBase); }

// Opens transp without closing it, so that the caller can add further content before the end tag.
// Any caller must append "</transp>" itself, as ConvPartX does after the volumes.
std::string TzebNFeCustomDataSet::Transportador() {
    return Juntar({ParserConverter("<transp>@x(modFrete_X02)"),
                   Envolver("transporta", ParserConverter("@x(CNPJ_X04)@x(CPF_X05)@x(xNome_X06)@x(IE_X07)"
                                                          "@x(xEnder_X08)@x(xMun_X09)@x(UF_X10)")),
                   Envolver("retTransp", ParserConverter("@x(vServ_X12)@x(vBCRet_X13)@x(pICMSRet_X14)"
                                                         "@x(vICMSRet_X15)@x(CFOP_X16)@x(cMunFG_X17)")),
                   Envolver("veicTransp", ParserConverter("@x(placa_X19)@x(UF_X20)@x(RNTC_X21)")),
                   Registros(*this, FindDataSet("REBOQUE"), "reboque")});
}

std::string TzebNFeCustomDataSet::Volumes() {
    TXmlDataSetNFe& vol = FindDataSet("VOL");
    TXmlDataSetNFe& lacre = FindDataSet("LACRE");
    // With an empty tag the conversion returns the bare fields of the volume. The vol element is
    // then added by hand, because the seals have to go inside it, after those fields.
    vol.SetTagXML("");
    return PorRegistro(vol, [&] {
        const std::string v = ConvertDataSetParaXML(vol);
        // A volume without data of its own is skipped, and its seals are not written either.
        return v.empty() ? v : Elemento("vol", Juntar({v, Registros(*this, lacre, "lacres")}));
    });
}

std::string TzebNFeCustomDataSet::ConvPartX() {
    return Juntar({Transportador(), Volumes(), "</transp>"});
}

// fat is written once, from Y, and dup once for each record of DUP that gives text. Instalments
// without invoice data still produce cobr, and the reverse holds too; cobr is left out only when
// both are empty.
std::string TzebNFeCustomDataSet::ConvPartY() {
    TXmlDataSetNFe& y = FindDataSet("Y");
    TXmlDataSetNFe& dup = FindDataSet("DUP");
    return Envolver("cobr",
                    Juntar({Envolver("fat", ConvertFieldsParaXML(y, {"nFat_Y03", "vOrig_Y04", "vDesc_Y05", "vLiq_Y06"})),
                            PorRegistro(dup, [&] {
                                return Envolver("dup", ConvertFieldsParaXML(dup, {"nDup_Y08", "dVenc_Y09", "vDup_Y10"}));
                            })}));
}

std::string TzebNFeCustomDataSet::InformacoesAdicionais() {
    return Envolver("infAdic", Juntar({ParserConverter("@z(infAdFisco_Z02)@z(infCpl_Z03)"),
                                       ConvObsCont(), ConvObsFisco(), ConvProcRef()}));
}

std::string TzebNFeCustomDataSet::ConvPartZ() {
    return Juntar({InformacoesAdicionais(), ConvExporta(), ConvCompra()});
}

// Gives each record of NRef its own NFref. aReferencia receives the group standing on the current
// record and decides which kind of reference to write; if it returns an empty text, that record
// adds nothing.
std::string TzebNFeCustomDataSet::ReferenciasPorRegistro(
    const std::function<std::string(TXmlDataSetNFe&)>& aReferencia) {
    TXmlDataSetNFe& nref = FindDataSet("NRef");
    return PorRegistro(nref, [&] { return Envolver("NFref", aReferencia(nref)); });
}

// A filled refNFe_B13 takes precedence, and the fields of refNF are then ignored for that record.
// Otherwise refNF is built with Elemento, so a record with no data still yields an NFref holding
// an empty refNF.
std::string TzebNFeCustomDataSet::ConvPartRef() {
    return ReferenciasPorRegistro([&](TXmlDataSetNFe& nref) {
        if (!ValorDe(*this, nref, "refNFe_B13").empty()) return ConvertFieldParaXML(nref, "refNFe_B13");
        return Elemento("refNF", ConvertFieldsParaXML(nref, {"cUF_B15", "AAMM_B16", "CNPJ_B17",
                                                             "mod_B18", "serie_B19", "nNF_B20"}));
    });
}

std::string TzebNFeCustomDataSet::ICMSComb(TXmlDataSetNFe& aDataSet) {
    return Envolver("ICMS", ConvertFieldsParaXML(aDataSet, {"vBCICMS_L110", "vICMS_L111",
                                                             "vBCICMSST_L112", "vICMSST_L113"}));
}

// The additions are nested after the fields of their declaration. A declaration without fields is
// skipped together with its additions, since ConvADI is not called for it.
std::string TzebNFeCustomDataSet::ConvDI() {
    TXmlDataSetNFe& di = FindDataSet("DI");
    return PorRegistro(di, [&] {
        const std::string d = ConvertDataSetParaXML(di);
        return d.empty() ? d : Elemento("DI", Juntar({d, ConvADI()}));
    });
}

std::string TzebNFeCustomDataSet::ConvADI() {
    TXmlDataSetNFe& adi = FindDataSet("ADI");
    return PorRegistro(adi, [&] { return Envolver("adi", ConvertDataSetParaXML(adi)); });
}

// The fields end in ZB, and those of ConvExporta in ZA, yet both are reached through the
// placeholder letter z, the same as part Z.
std::string TzebNFeCustomDataSet::ConvCompra() {
    return Envolver("compra", ParserConverter("@z(xNEmp_ZB02)@z(xPed_ZB03)@z(xCont_ZB04)"));
}

std::string TzebNFeCustomDataSet::ConvExporta() {
    return Envolver("exporta", ParserConverter("@z(UFEmbarq_ZA02)@z(xLocEmbarq_ZA03)"));
}

std::string TzebNFeCustomDataSet::ConvProcRef() {
    return Registros(*this, FindDataSet("PROCREF"), "procRef");
}

// aCampo is placed inside the opening tag, so it must convert to an attribute, and aTexto becomes
// the content, giving the shape <obsCont attribute>text</obsCont>. One of the two being filled is
// enough for the element to be written.
std::string TzebNFeCustomDataSet::Observacao(TXmlDataSetNFe& aGrupo, const std::string& aTag,
                                             const std::string& aCampo, const std::string& aTexto) {
    const std::string c = ConvertFieldParaXML(aGrupo, aCampo);
    const std::string t = ConvertFieldParaXML(aGrupo, aTexto);
    return (c + t).empty() ? std::string() : "<" + aTag + " " + c + ">" + t + "</" + aTag + ">";
}

std::string TzebNFeCustomDataSet::Observacoes(const std::string& aGrupo, const std::string& aTag,
                                              const std::string& aCampo, const std::string& aTexto) {
    TXmlDataSetNFe& g = FindDataSet(aGrupo);
    return PorRegistro(g, [&] { return Observacao(g, aTag, aCampo, aTexto); });
}

std::string TzebNFeCustomDataSet::ConvObsCont() {
    return Observacoes("OBSCONT", "obsCont", "xCampo_Z05", "xTexto_Z06");
}

std::string TzebNFeCustomDataSet::ConvObsFisco() {
    return Observacoes("OBSFISCO", "obsFisco", "xCampo_Z08", "xTexto_Z09");
}

std::string TzebNFeCustomDataSet::ConvAutXML() {
    TXmlDataSetNFe& aut = FindDataSet("AUTXML");
    return PorRegistro(aut, [&] { return Envolver("autXML", ConvertDataSetParaXML(aut)); });
}

// The tag of EXPORTIND is the same for the whole loop, so it is set once beforehand. That group is
// converted once for each DETEXPORT record, without a loop of its own, and its element lands
// inside detExport after the record's own fields.
std::string TzebNFeCustomDataSet::ConvDetExport() {
    TXmlDataSetNFe& det = FindDataSet("DETEXPORT");
    TXmlDataSetNFe& ind = FindDataSet("EXPORTIND");
    ind.SetTagXML("exportInd");
    return PorRegistro(det, [&] {
        return Envolver("detExport", Juntar({ConvertDataSetParaXML(det), ConvertDataSetParaXML(ind)}));
    });
}

}  // namespace zeb
