// The item rows of a note: one "DadosItens" row per det element with its lot and vehicle
// rows, its observation, its taxes, and the running item totals of the main row.
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"
#include "printing/zebNFeDanfe_internal.h"

namespace zeb {

namespace {

using danfe::TDe;

// Namespace declaration as it appears in the text of a selected det element, including the leading
// blank so that its removal leaves a well-formed tag.
const char kDeclaracaoNFe[] = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// Each name is both the tag inside veicProd and the field of the vehicle dataset, so an entry must
// exist under the same name in both.
const char* const kVeiculo[] = {"tpOp", "chassi", "cCor", "xCor", "pot", "cilin", "pesoL", "pesoB",
                                "nSerie", "tpComb", "nMotor", "CMT", "dist", "RENAVAM", "anoMod",
                                "anoFab", "tpPint", "tpVeic", "espVeic", "VIN", "condVeic", "cMod",
                                "lota", "cCorDENATRAN"};

// Item field first, then the main row field that accumulates it; SomarTotaisItem reads this table.
const std::pair<const char*, const char*> kTotais[] = {
    {"ItemBCalcIcms", "TotalItemBCalcIcms"},       {"ItemBCalcPIS", "TotalItemBCalcPIS"},
    {"ItemBCalcCOFINS", "TotalItemBCalcCOFINS"},   {"ItemBCalcIcmsST", "TotalItemBCalcIcmsST"},
    {"ItemBcalcFCP", "TotalItemBcalcFCP"},         {"ItemBcalcFCPST", "TotalItemBcalcFCPST"},
    {"ItemBcalcFCPSTRet", "TotalItemBcalcFCPSTRet"}, {"ItemVBcEfet", "TotalItemVBcEfet"},
    {"ItemVBCSTRet", "TotalItemVBCSTRet"},         {"ItemIIVBC", "TotalItemIIvBC"}};

}  // namespace

namespace danfe {

// Text that LerDecimal cannot read counts as not above zero, so absent tags simply suppress the
// messages that depend on them.
bool AcimaDeZero(const std::string& aTexto) {
    TDecimal v;
    return LerDecimal(aTexto, false, v) && v.Sign() > 0;
}

// The argument order must follow the placeholders of the format: base, rate, value. The deferred
// and previously collected texts have no placeholders and are used without this function.
std::string Monofasico(const char* aFormato, const std::string& aBC, const std::string& aAliquota,
                       const std::string& aValor) {
    return Format(aFormato, {TzebNFeDanfeDados::VirgulaDecimal(aBC),
                             TzebNFeDanfeDados::VirgulaDecimal(aAliquota),
                             TzebNFeDanfeDados::VirgulaDecimal(aValor)});
}


}  // namespace danfe

// The item row stays open while GetDadosItem runs, because the lot and vehicle methods read the
// item number back from it.
void TzebNFeDanfeDados::GetDadosItens(const std::string& aInfNFe) {
    TStringList nos;
    GetGovUtils().XPathSelectNodes(aInfNFe, ".//nfx:infNFe/nfx:det", nos, kNFeNamespaceDecl, false);
    for (int i = 0; i < nos.Count(); ++i) {
        fDataSetItens->Append();
        std::string no = nos[i];
        const size_t d = no.find(kDeclaracaoNFe);
        // The declaration is removed before the attribute at index 0 is read as the item number,
        // since it could otherwise take that position. The -1 leaves out the terminating NUL that
        // sizeof counts.
        if (d != std::string::npos) no.erase(d, sizeof(kDeclaracaoNFe) - 1);
        GetDadosItem(no, GetGovUtils().GetXMLAttributeByIndex(no, "", 0));
        fDataSetItens->Post();
    }
}

// A field missing from the dataset is skipped silently, so the same code can fill item datasets
// with different field sets. A misspelt field name therefore shows up only as a missing value.
void TzebNFeDanfeDados::CampoItem(const char* aCampo, const std::string& aValor) {
    if (TField* f = fDataSetItens->FindField(aCampo)) f->SetAsString(aValor);
}

// The order matters: Item is set first because the lot and vehicle rows copy it, and the totals
// come last because they read fields written by GetDadosImpostosItem.
void TzebNFeDanfeDados::GetDadosItem(const std::string& aXmlItem, const std::string& aItem) {
    // TratarCDATA changes its argument in place, so it works on a copy and aXmlItem keeps the
    // original text.
    std::string t = aXmlItem;
    TratarCDATA(t);
    // Tags such as CST and vBC also occur in the PIS and COFINS groups, so ICMS values are read
    // from this extract and not from the whole item.
    const std::string icms = GetValueTagTratado("ICMS", t, false);
    CampoItem("Item", aItem);
    for (const TDe& d : {TDe{"ItemCodigo", "cProd"}, {"ItemEAN", "cEAN"}, {"ItemCBarra", "cBarra"},
                         {"ItemNCM", "NCM"}, {"ItemCEST", "CEST"}})
        CampoItem(d.Campo, TagTexto(d.Tag, t));
    // The inner call returns the element with its tags, hence the second extraction.
    CampoItem("ItemDescricao", GetValueTag("xProd", GetValueTagTratado("xProd", t, true)));
    CampoItem("ItemPedido", TagTexto("xPed", t));
    // The CST of the ICMS group itself: an item taxed by CSOSN has none.
    CampoItem("ItemCST", GetValueTag("CSOSN", icms).empty() ? GetValueTag("CST", icms) : "");
    for (const TDe& d : {TDe{"ItemEX_TIPI", "EXTIPI"}, {"ItemNumeroPed", "nItemPed"}, {"ItemORIG", "orig"},
                         {"ItemCFOP", "CFOP"}, {"ItemUnidade", "uCom"}})
        CampoItem(d.Campo, TagTexto(d.Tag, t));
    CampoItem("ItemQuantidade", VirgulaDecimal(GetValueTag("qCom", t)));
    CampoItem("ItemVUnit", VirgulaDecimal(GetValueTag("vUnCom", t)));
    if (ImprimirUnidadeTributada()) {
        CampoItem("ItemUnidadeTributada", TagTexto("uTrib", t));
        CampoItem("ItemQuantidadeTributada", VirgulaDecimal(GetValueTag("qTrib", t)));
        CampoItem("ItemVUnitTributado", VirgulaDecimal(GetValueTag("vUnTrib", t)));
    }
    CampoItem("ItemVTotal", VirgulaDecimal(GetValueTag("vProd", t)));
    CampoItem("ItemEANTributada", TagTexto("cEANTrib", t));
    CampoItem("ItemCBarraTributada", TagTexto("cBarraTrib", t));
    for (const TDe& d : {TDe{"ItemVDesc", "vDesc"}, {"ItemVSeg", "vSeg"}, {"ItemVFrete", "vFrete"},
                         {"ItemVOutro", "vOutro"}, {"ItemVTotTrib", "vTotTrib"}})
        CampoItem(d.Campo, VirgulaDecimal(GetValueTag(d.Tag, t)));
    CampoItem("ItemNFCI", TagTexto("nFCI", t));

    // Rebuilding prod with a bare tag makes it the root element without a namespace, which is what
    // the path /prod/med expects.
    GetDadosMed_NLotes("<prod>" + GetValueTag("prod", aXmlItem) + "</prod>");
    // Puts lot data on the item row itself, in addition to the separate rows written by the call
    // above.
    GetDadosMed_1Lote(t);
    GetDadosVeiculoNovo(t);
    CampoItem("ItemAliqIPI", VirgulaDecimal(GetValueTag("pIPI", t)));
    CampoItem("ItemVIPI", VirgulaDecimal(GetValueTag("vIPI", t)));
    for (const TDe& d : {TDe{"ItemClEnq", "clEnq"}, {"ItemCNPJProd", "CNPJProd"}, {"ItemCSelo", "cSelo"},
                         {"ItemQCelo", "qSelo"}, {"ItemCEnq", "cEnq"}, {"ItemPDevol", "pDevol"},
                         {"ItemVIPIDevol", "vIPIDevol"}})
        CampoItem(d.Campo, TagTexto(d.Tag, t));
    CampoItem("ItemObs", ObservacaoDoItem(t, icms));
    GetDadosImpostosItem(t, icms);
    SomarTotaisItem();
}

// One row is posted per item, even when it has no veicProd group, so vehicle rows keep pace with
// item rows.
void TzebNFeDanfeDados::GetDadosVeiculoNovo(const std::string& t) {
    const std::string g = GetValueTagTratado("veicProd", t, false);
    const std::string item = fDataSetItens->FieldByName("Item").AsString();
    fDataSetVeic->Append();
    fDataSetVeic->FieldByName("Item").SetAsString(item);
    for (const char* tag : kVeiculo) fDataSetVeic->FieldByName(tag).SetAsString(GetValueTag(tag, g));
    fDataSetVeic->Post();
}

void TzebNFeDanfeDados::GetDadosMed_NLotes(const std::string& aProd) {
    if (!fDataSetMed) return;  // vm60 keeps traceability rows instead
    TStringList lotes;
    GetGovUtils().XPathSelectNodes(aProd, "/prod/med", lotes, "", false);
    const std::string item = fDataSetItens->FieldByName("Item").AsString();
    TzebDataSet& med = *fDataSetMed;
    for (int i = 0; i < lotes.Count(); ++i) {
        const std::string& l = lotes[i];
        med.Append();
        med.FieldByName("Item").SetAsString(item);
        med.FieldByName("nLote").SetAsString(TagTexto("nLote", l));
        med.FieldByName("qLote").SetAsString(GetValueTag("qLote", l));
        med.FieldByName("dFab").SetAsString(ConverteData(GetValueTag("dFab", l), DiretorioLogErro()));
        med.FieldByName("dVal").SetAsString(ConverteData(GetValueTag("dVal", l), DiretorioLogErro()));
        med.FieldByName("vPMC").SetAsString(VirgulaDecimal(GetValueTag("vPMC", l)));
        med.Post();
    }
    // The blank row is added only while the whole dataset is empty, not once per item. If item 1
    // has no lots and item 2 has three, the result is four rows; if neither has lots, it is one.
    if (lotes.Count() == 0 && med.RecordCount() == 0) {
        med.Append();
        med.Post();
    }
}

void TzebNFeDanfeDados::GetDadosMed_1Lote(const std::string& aXmlItem) {
    for (const TDe& d : {TDe{"ItemNLote", "nLote"}, {"ItemQLote", "qLote"}, {"ItemDFab", "dFab"},
                         {"ItemDVal", "dVal"}})
        CampoItem(d.Campo, TagTexto(d.Tag, aXmlItem));
    CampoItem("ItemVPMC", VirgulaDecimal(GetValueTag("vPMC", aXmlItem)));
}

// Joins up to three parts: the item's own additional text, the FCP amounts when MensagemFCP() is
// on, and a single-phase ICMS line chosen by CST. t is the whole item, while g is only its ICMS
// group.
std::string TzebNFeDanfeDados::ObservacaoDoItem(const std::string& t, const std::string& g) {
    const std::string obs = GetValueTag("infAdProd", GetValueTagTratado("infAdProd", t, true));
    auto money = [&](const char* tag) { return VirgulaDecimal(GetValueTag(tag, g)); };
    std::string fcp;
    if (MensagemFCP()) {
        // Under CST 00 the base shown is vBC; under other codes it is vBCFCP.
        if (danfe::AcimaDeZero(GetValueTag("vFCP", g)))
            fcp = "Base de Cálculo FCP: R$" + money(GetValueTag("CST", g) == "00" ? "vBC" : "vBCFCP") +
                  "\r\nAlíquota FCP: " + money("pFCP") + "%\r\nValor FCP: R$" + money("vFCP");
        if (danfe::AcimaDeZero(GetValueTag("vFCPST", g)))
            fcp += "\r\nBase de Cálculo FCP ST: R$" + money("vBCFCPST") + "\r\nAlíquota FCP ST: " +
                   money("pFCPST") + "%\r\nValor FCP ST: R$" + money("vFCPST");
        if (danfe::AcimaDeZero(GetValueTag("vFCPSTRet", g)))
            fcp += "\r\nBase Cálculo FCP ST Retido Ant. R$" + money("vBCFCPSTRet") +
                   "\r\nAlíquota FCP ST Retido Ant.: " + money("pFCPSTRet") +
                   "%\r\nValor FCP ST Retido Ant. R$: " + money("vFCPSTRet");
    }
    std::string mono;
    int cst = 0;
    // The code is compared as a number, so "02" matches 2. An item without a readable CST, such as
    // one that carries only CSOSN, gets no single-phase line.
    if (TryStrToInt(GetValueTag("CST", g), cst)) {
        auto tag = [&](const char* n) { return GetValueTag(n, g); };
        if ((cst == 2 || cst == 15) && danfe::AcimaDeZero(tag("qBCMono")))
            mono = danfe::Monofasico(danfe::kMonoProprio, tag("qBCMono"), tag("adRemICMS"), tag("vICMSMono"));
        // This assigns and does not append: for CST 15 with both bases above zero, the retention
        // line is the one that remains.
        if (cst == 15 && danfe::AcimaDeZero(tag("qBCMonoReten")))
            mono = danfe::Monofasico(danfe::kMonoRetencao, tag("qBCMonoReten"), tag("adRemICMSReten"),
                                     tag("vICMSMonoReten"));
        // These two codes print a fixed sentence, with no amount checked.
        if (cst == 53) mono = danfe::kMonoDiferido;
        if (cst == 61) mono = danfe::kMonoCobrado;
    }
    // Each non-empty part brings its own line break, so absent parts leave no blank line. With
    // only a single-phase text, "A" becomes "A", a line break and that text.
    return obs + (fcp.empty() ? "" : "\r\n" + fcp) + (mono.empty() ? "" : "\r\n" + mono);
}

// Every amount is read from the group of its own tax, since the tag vBC is shared by ICMS, PIS,
// COFINS and II. money converts the decimal point for printing and stores through CampoItem, so
// fields the dataset lacks are passed over.
void TzebNFeDanfeDados::GetDadosImpostosItem(const std::string& t, const std::string& icms) {
    auto money = [&](const std::string& g, const char* campo, const char* tag) {
        CampoItem(campo, VirgulaDecimal(GetValueTag(tag, g)));
    };
    // For exemption reason 7 the ICMS value is left blank, while the reason itself is still stored
    // below.
    CampoItem("ItemVIcms", GetValueTag("motDesICMS", icms) == "7" ? "" : VirgulaDecimal(GetValueTag("vICMS", icms)));
    for (const TDe& d :
         {TDe{"ItemBCalcIcms", "vBC"}, {"ItemAliqIcms", "pICMS"}, {"ItemAliqIcmsST", "pICMSST"},
          {"ItemVIcmsST", "vICMSST"}, {"ItemBCalcIcmsST", "vBCST"}, {"ItemPercMargemValorAdiICMSST", "pMVAST"},
          {"ItemBcalcFCP", "vBCFCP"}, {"ItemAliqFCP", "pFCP"}, {"ItemVFCP", "vFCP"},
          {"ItemBcalcFCPST", "vBCFCPST"}, {"ItemAliqFCPST", "pFCPST"}, {"ItemVFCPST", "vFCPST"},
          {"ItemBcalcFCPSTRet", "vBCFCPSTRet"}, {"ItemAliqFCPSTRet", "pFCPSTRet"},
          {"ItemVFCPSTRet", "vFCPSTRet"}, {"ItemPRedBcEfet", "pRedBCEfet"}, {"ItemVBcEfet", "vBCEfet"},
          {"ItemPImcsEfet", "pICMSEfet"}, {"ItemVIcmsEfet", "vICMSEfet"}, {"ItemAliqSuport", "pST"},
          {"ItemVBCSTRet", "vBCSTRet"}, {"ItemVICMSSubstituto", "vICMSSubstituto"},
          {"ItemVIcmsDesonerado", "vICMSDeson"}})
        money(icms, d.Campo, d.Tag);
    CampoItem("ItemMotivoDesoneracaoICMS", GetValueTag("motDesICMS", icms));
    // Field and tag names are built from the group name: PIS gives ItemVPIS from vPIS and
    // ItemAliqPIS from pPIS. Renaming such a dataset field breaks the link without an error,
    // because CampoItem ignores unknown names.
    for (const char* grupo : {"PIS", "COFINS"}) {
        const std::string g = GetValueTagTratado(grupo, t, false);
        const std::string s = grupo;
        money(g, ("ItemV" + s).c_str(), ("v" + s).c_str());
        money(g, ("ItemBCalc" + s).c_str(), "vBC");
        money(g, ("ItemAliq" + s).c_str(), ("p" + s).c_str());
        money(g, ("ItemQBCProd" + s).c_str(), "qBCProd");
        money(g, ("ItemVAliqProd" + s).c_str(), "vAliqProd");
        CampoItem(("ItemCST" + s).c_str(), GetValueTag("CST", g));
    }
    const std::string ii = GetValueTagTratado("II", t, false);
    for (const TDe& d : {TDe{"ItemIIVBC", "vBC"}, {"ItemIIvDespAdu", "vDespAdu"}, {"ItemIIvII", "vII"},
                         {"ItemIIvIOF", "vIOF"}})
        money(ii, d.Campo, d.Tag);
}

// Adds the current item to the totals, so it must run exactly once per item, after its taxes are
// stored. The totals live as printed text in the main row: "1.000,00" plus an item's "234,56" is
// read back, summed and written as "1.234,56".
void TzebNFeDanfeDados::SomarTotaisItem() {
    for (const auto& [item, total] : kTotais) {
        const TField* f = fDataSetItens->FindField(item);
        // A total whose item field is not in the dataset is left untouched.
        if (!f) continue;
        TDecimal soma, v;
        // A blank or unreadable text adds nothing, which is how the first item starts from an
        // empty total and how an item without that base leaves the sum unchanged.
        if (danfe::LerDecimal(Campo(total), true, v)) soma += v;
        if (danfe::LerDecimal(f->AsString(), true, v)) soma += v;
        // The sum is stored with two decimals, so the next item adds to the printed figure and not
        // to a more precise one.
        Campo(total, FormatDecimal("#,##0.00", soma.Round(4), BrazilianFormatSettings()));
    }
}

}  // namespace zeb
