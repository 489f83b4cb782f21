/*
 * Builds the same NF-e notes in two forms: a TNFe filled through its setters, and a TPassos list
 * of field names with the text expected for them. Small builders for the head, products, taxes,
 * totals and payments are combined into whole notes, and a change to a typed builder has to be
 * repeated in its step twin, since nothing here checks one against the other. A "+" step opens a
 * row and the fields after it belong to that row, so step order matters. Where a field occurs
 * twice, the later step holds the value the typed note ends with, as a later setter replaces an
 * earlier one.
 */
#include "NFeTipadoNotas.h"

#include <algorithm>

namespace zeb::test::tipadas {

// These steps go first in a list so that a note can put its own value after them: Exportacao ends
// with cPais_E14 639 after 1058, and a note with change ends with its own vTroco_YA09 after 0.00.
const TPassos kPadroesDaNota = {{"xPais_C15", "BRASIL"}, {"cPais_C14", "1058"}, {"xPais_E15", "BRASIL"},
                                 {"cPais_E14", "1058"},     {"vTroco_YA09", "0.00"}};
// The digits repeat what IdentificacaoEEmitente sets: 35, then 2405 for May 2024, the issuer's
// CNPJ, 55, series 001, number 000000001 and, near the end, 10203040.
const char kChaveReferenciada[] = "35240512345678000195550010000000011102030405";

namespace {

// Fractions are given as text, not as double literals, so a value such as 0.33 is not rounded to
// binary before TDecimal receives it.
TDecimal D(const char* aTexto) { return TDecimal::Parse(aTexto); }

// Identification and issuer of a note without places or authorised parties.
void IdentificacaoEEmitente(TNFe& nfe, int aModelo, int aNumero) {
    nfe.infNFe().SetFVersao(4);
    TIde& ide = nfe.Ide();
    ide.SetFcUF(35);
    ide.SetFcNF(10203040);
    ide.SetFnatOp("VENDA");
    ide.SetFmodelo(aModelo);
    ide.SetFserie(1);
    ide.SetFnNF(aNumero);
    ide.SetFdhEmi(EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
    ide.SetFtpNF(tnSaida);
    ide.SetFidDest(doInterna);
    ide.SetFcMunFG(3550308);
    // The print format follows the model: 65 takes the NFC-e format, and any other number falls to
    // portrait.
    ide.SetFtpImp(aModelo == 65 ? tiNFCe : tiRetrato);
    ide.SetFtpEmis(teNormal);
    ide.SetFtpAmb(taHomologacao);
    ide.SetFfinNFe(fnNormal);
    ide.SetFindFinal(cfConsumidorFinal);
    ide.SetFindPres(pcPresencial);
    ide.SetFprocEmi(peAplicativoContribuinte);
    ide.SetFverProc("zeb 1.0");
    TEmit& emit = nfe.Emit();
    emit.SetFCNPJCPF("12345678000195");
    emit.SetFxNome("EMPRESA TESTE LTDA");
    emit.EnderEmit().SetFxLgr("RUA UM");
    emit.EnderEmit().SetFnro("100");
    emit.EnderEmit().SetFxBairro("CENTRO");
    emit.EnderEmit().SetFcMun(3550308);
    emit.EnderEmit().SetFxMun("SAO PAULO");
    emit.EnderEmit().SetFUF("SP");
    // The typed CEP is a number, so its leading zero is left out here and appears only in the step
    // text "01001000". Writing 01001000 in C++ would be an octal literal with the value 262656.
    emit.EnderEmit().SetFCEP(1001000);
    emit.SetFIE("111222333444");
    emit.SetFCRT(crtRegimeNormal);
}
// Starts from the shared issuer steps and adapts them to what IdentificacaoEEmitente sets, with
// the model's defaults in front and the issuer's CEP behind.
TPassos IdentificacaoEEmitentePassos(const std::string& aModelo, const std::string& aNumero) {
    TPassos passos = notas::Emitente(aModelo, aNumero);
    // The typed helper sets no freight mode, and the notes that need one add modFrete_X02
    // themselves with their own value, so a step for it is taken out here. remove_if only moves
    // the kept steps forward; erase then cuts off the tail.
    passos.erase(std::remove_if(passos.begin(), passos.end(), [](const TPasso& p) { return p.first == "modFrete_X02"; }),
                 passos.end());
    return kPadroesDaNota + passos + TPassos{{"CEP_C13", "01001000"}};
}

}  // namespace

// Starts from the common identification and adds the optional head groups. It sets neither
// freight, totals nor payments, which stay with the caller.
void Cabecalho(TNFe& nfe) {
    IdentificacaoEEmitente(nfe, 55, 1);
    nfe.Ide().NFref().New().SetFrefNFe(kChaveReferenciada);
    // Replaces the plain name set by IdentificacaoEEmitente with one holding &, < and >,
    // characters that XML text has to escape, so the call must come after the helper.
    nfe.Emit().SetFxNome("A&B <x>");

    TDest& dest = nfe.Dest();
    dest.SetFCNPJCPF("11222333000181");
    dest.SetFxNome("CLIENTE TESTE SA");
    dest.EnderDest().SetFxLgr("AV BRASIL");
    dest.EnderDest().SetFnro("2000");
    dest.EnderDest().SetFxBairro("JARDIM");
    dest.EnderDest().SetFcMun(3550308);
    dest.EnderDest().SetFxMun("SAO PAULO");
    dest.EnderDest().SetFUF("SP");
    // Becomes "01402000" in the steps: the seven digits are padded to eight.
    dest.EnderDest().SetFCEP(1402000);
    dest.SetFindIEDest(inNaoContribuinte);

    // The parameter is auto& so that one body fills both the pick-up and the delivery place,
    // whatever their types are, as long as they share these setters.
    auto local = [](auto& l, const char* aDocumento, const char* aNome) {
        l.SetFCNPJCPF(aDocumento);
        l.SetFxNome(aNome);
        l.SetFxLgr("RUA DOIS");
        l.SetFnro("5");
        l.SetFxBairro("CENTRO");
        l.SetFcMun(3550308);
        l.SetFxMun("SAO PAULO");
        l.SetFUF("SP");
        l.SetFCEP(4001000);
    };
    local(nfe.Retirada(), "12345678000195", "DEPOSITO");
    // An 11-digit CPF goes through the same setter as the 14-digit CNPJ above, but the steps
    // expect it in a different field, CPF_G02a instead of CNPJ_F02.
    local(nfe.Entrega(), "12345678909", "CONSUMIDOR");
    nfe.autXML().New().SetFCNPJCPF("99888777000166");
}

TPassos CabecalhoPassos() {
    // xNome_C03 follows the issuer steps for the same reason that Cabecalho sets the name after
    // its helper: the last value is the one that counts.
    TPassos passos = IdentificacaoEEmitentePassos("55", "1") +
                     TPassos{{"+", "NREF"},
                             {"refNFe_BA02", kChaveReferenciada},
                             {"xNome_C03", "A&B <x>"},
                             {"CNPJ_E02", "11222333000181"},
                             {"xNome_E04", "CLIENTE TESTE SA"},
                             {"xLgr_E06", "AV BRASIL"},
                             {"nro_E07", "2000"},
                             {"xBairro_E09", "JARDIM"},
                             {"cMun_E10", "3550308"},
                             {"xMun_E11", "SAO PAULO"},
                             {"UF_E12", "SP"},
                             {"CEP_E13", "01402000"},
                             {"indIEDest_E16a", "9"}};
    // Makes the field names from the group letter, so "F" gives xNome_F02b and CEP_F10, and "G"
    // gives xNome_G02b and CEP_G10. The document's field is passed whole because its ending varies
    // with the group and the kind of document.
    auto local = [](const std::string& l, const std::string& aCampo, const char* aDocumento, const char* aNome) {
        return TPassos{{aCampo, aDocumento},          {"xNome_" + l + "02b", aNome},
                       {"xLgr_" + l + "03", "RUA DOIS"}, {"nro_" + l + "04", "5"},
                       {"xBairro_" + l + "06", "CENTRO"}, {"cMun_" + l + "07", "3550308"},
                       {"xMun_" + l + "08", "SAO PAULO"}, {"UF_" + l + "09", "SP"},
                       {"CEP_" + l + "10", "04001000"}};
    };
    passos = passos + local("F", "CNPJ_F02", "12345678000195", "DEPOSITO") +
             local("G", "CPF_G02a", "12345678909", "CONSUMIDOR");
    return passos + TPassos{{"+", "autXML"}, {"CNPJ_GA02", "99888777000166"}};
}

TPassos SemCabecalho(const TPassos& aPassos) {
    TPassos resto;
    for (const auto& passo : aPassos) {
        // Takes the layout id after the first underscore: "vBC_N15" gives "N15". For a name
        // without an underscore, find returns npos and npos + 1 wraps to 0, so substr returns the
        // whole name instead of throwing.
        const std::string id = passo.first.substr(passo.first.find('_') + 1);
        // Of group A only the version, A02, is dropped. The other groups are judged by the first
        // letter of the id alone, so indIntermed_B25c goes, while vTroco_YA09 and vBC_W03 stay.
        if (passo.first == "+" || (id != "A02" && std::string("BCDEFG").find(id[0]) == std::string::npos))
            resto.push_back(passo);
    }
    return resto;
}

// The item number also goes into the code and the name, so n = 2 gives "P2" and "PRODUTO 2" and a
// mixed-up item shows in the text. The callers here number from 1 in the order they add items.
void Produto(TProd& p, int n, const char* aCfop, const char* aNcm) {
    const std::string numero = std::to_string(n);
    p.SetFnItem(n);
    p.SetFcProd("P" + numero);
    p.SetFcEAN("SEM GTIN");
    p.SetFxProd("PRODUTO " + numero);
    p.SetFNCM(aNcm);
    p.SetFCFOP(aCfop);
    p.SetFuCom("UN");
    // Quantity 2 at unit price 10 gives the product value 20, and the tax unit below repeats the
    // same figures. Changing one means changing the tax bases and totals built on 20 as well.
    p.SetFqCom(TDecimal(2));
    p.SetFvUnCom(10);
    p.SetFvProd(TDecimal(20));
    p.SetFcEANTrib("SEM GTIN");
    p.SetFuTrib("UN");
    p.SetFqTrib(TDecimal(2));
    p.SetFvUnTrib(10);
    p.SetFIndTot(itSomaTotalNFe);
}

// Opens the ITEM row, so the tax steps a caller appends next fall into this item. Quantity and
// unit price are expected without padding ("2", "10"), but the value with two decimals ("20.00").
TPassos ProdutoPassos(int n, const char* aCfop, const char* aNcm) {
    const std::string numero = std::to_string(n);
    return {{"+", "ITEM"},          {"nItem_H02", numero},   {"cProd_I02", "P" + numero},
            {"cEAN_I03", "SEM GTIN"}, {"xProd_I04", "PRODUTO " + numero}, {"NCM_I05", aNcm},
            {"CFOP_I08", aCfop},    {"uCom_I09", "UN"},      {"qCom_I10", "2"},
            {"vUnCom_I10a", "10"},  {"vProd_I11", "20.00"},  {"cEANTrib_I12", "SEM GTIN"},
            {"uTrib_I13", "UN"},    {"qTrib_I14", "2"},      {"vUnTrib_I14a", "10"},
            {"indTot_I17b", "1"}};
}

// Sets only the origin and the three tax codes, with no base, rate or amount, so a note made of
// such items adds nothing to the tax totals.
void Isento(TImposto& i, TOrigemMercadoria aOrigem) {
    i.ICMS().SetForig(aOrigem);
    i.ICMS().SetFCST(cst40);
    i.PIS().SetFCST(pis07);
    i.COFINS().SetFCST(cof07);
}
// The origin is passed here as its code in text and to Isento as an enum value; the caller has to
// keep the two in agreement, as the defaults "0" and oeNacional do.
TPassos IsentoPassos(const char* aOrigem) {
    return {{"orig_N11", aOrigem}, {"CST_N12", "40"}, {"CST_Q06", "07"}, {"CST_S06", "07"}};
}

// The amounts are worked out on the base of 20 from Produto: 5% is 1.00 for IPI, 1.65% is 0.33 for
// PIS and 7.6% is 1.52 for COFINS.
void IpiPisCofins(TImposto& i) {
    i.IPI().SetFcEnq("999");
    i.IPI().SetFCST(ipi50);
    i.IPI().SetFvBC(TDecimal(20));
    i.IPI().SetFpIPI(TDecimal(5));
    i.IPI().SetFvIPI(TDecimal(1));
    i.PIS().SetFCST(pis01);
    i.PIS().SetFvBC(TDecimal(20));
    i.PIS().SetFpPIS(D("1.65"));
    i.PIS().SetFvPIS(D("0.33"));
    i.COFINS().SetFCST(cof01);
    i.COFINS().SetFvBC(TDecimal(20));
    i.COFINS().SetFpCOFINS(D("7.6"));
    i.COFINS().SetFvCOFINS(D("1.52"));
}
// Rates are expected with two decimals like the amounts, so the 7.6 set above is "7.60" here. The
// list opens no row and therefore has to follow the item it describes.
const TPassos kIpiPisCofins = {{"cEnq_O06", "999"},  {"CST_O09", "50"},     {"vBC_O10", "20.00"},
                               {"pIPI_O13", "5.00"}, {"vIPI_O14", "1.00"},  {"CST_Q06", "01"},
                               {"vBC_Q07", "20.00"}, {"pPIS_Q08", "1.65"},  {"vPIS_Q09", "0.33"},
                               {"CST_S06", "01"},    {"vBC_S07", "20.00"},  {"pCOFINS_S08", "7.60"},
                               {"vCOFINS_S11", "1.52"}};

void DoisItensComST(TNFe& nfe) {
    TDetCollectionItem& a = nfe.Det().New();
    Produto(a.Prod(), 1);
    TICMS& icms00 = a.Imposto().ICMS();
    icms00.SetForig(oeNacional);
    icms00.SetFCST(cst00);
    icms00.SetFmodBC(dbiValorOperacao);
    icms00.SetFvBC(TDecimal(20));
    icms00.SetFpICMS(TDecimal(18));
    // 18% of 20 is 3.60, and the FCP below is 2% of 20, or 0.40.
    icms00.SetFvICMS(D("3.6"));
    // This item has an FCP rate and amount but no FCP base, whereas the second one also sets
    // vBCFCP; the steps differ in the same way.
    icms00.SetFpFCP(TDecimal(2));
    icms00.SetFvFCP(D("0.4"));
    IpiPisCofins(a.Imposto());

    // The first item is finished before New is called again, so the code does not depend on the
    // earlier reference staying valid.
    TDetCollectionItem& b = nfe.Det().New();
    Produto(b.Prod(), 2);
    TICMS& icms10 = b.Imposto().ICMS();
    icms10.SetForig(oeNacional);
    icms10.SetFCST(cst10);
    icms10.SetFmodBC(dbiValorOperacao);
    icms10.SetFvBC(TDecimal(20));
    icms10.SetFpICMS(TDecimal(18));
    icms10.SetFvICMS(D("3.6"));
    icms10.SetFvBCFCP(TDecimal(20));
    icms10.SetFpFCP(TDecimal(2));
    icms10.SetFvFCP(D("0.4"));
    icms10.SetFmodBCST(dbisMargemValorAgregado);
    icms10.SetFpMVAST(TDecimal(40));
    // The ST base is the value plus the 40% margin: 20 x 1.40 = 28.
    icms10.SetFvBCST(TDecimal(28));
    icms10.SetFpICMSST(TDecimal(18));
    // The item's own tax is deducted from the tax on the ST base: 18% of 28 is 5.04, less 3.60
    // leaves 1.44.
    icms10.SetFvICMSST(D("1.44"));
    icms10.SetFvBCFCPST(TDecimal(28));
    icms10.SetFpFCPST(TDecimal(2));
    // FCP works the same way: 2% of 28 is 0.56, less 0.40 leaves 0.16.
    icms10.SetFvFCPST(D("0.16"));
    IpiPisCofins(b.Imposto());
}
// kIpiPisCofins appears once after each item, because its steps apply to the row opened last.
TPassos DoisItensComSTPassos() {
    return ProdutoPassos(1) +
           TPassos{{"orig_N11", "0"}, {"CST_N12", "00"},     {"modBC_N13", "3"},   {"vBC_N15", "20.00"}, {"pICMS_N16", "18.00"},
                   {"vICMS_N17", "3.60"}, {"pFCP_N17b", "2.00"}, {"vFCP_N17c", "0.40"}} +
           kIpiPisCofins + ProdutoPassos(2) +
           TPassos{{"orig_N11", "0"}, {"CST_N12", "10"},        {"modBC_N13", "3"},       {"vBC_N15", "20.00"},
                   {"pICMS_N16", "18.00"},   {"vICMS_N17", "3.60"},    {"vBCFCP_N17a", "20.00"},
                   {"pFCP_N17b", "2.00"},    {"vFCP_N17c", "0.40"},    {"modBCST_N18", "4"},
                   {"pMVAST_N19", "40.00"},  {"vBCST_N21", "28.00"},   {"pICMSST_N22", "18.00"},
                   {"vICMSST_N23", "1.44"},  {"vBCFCPST_N23a", "28.00"}, {"pFCPST_N23b", "2.00"},
                   {"vFCPST_N23d", "0.16"}} +
           kIpiPisCofins;
}

void ItemExportado(TNFe& nfe) {
    TDetCollectionItem& item = nfe.Det().New();
    // Only the CFOP differs from the common product; the NCM keeps its default, and
    // ItemExportadoPassos relies on the same default.
    Produto(item.Prod(), 1, "7101");
    TdetExportCollectionItem& exp = item.Prod().detExport().New();
    exp.SetFnDraw("20240000001");
    exp.SetFnRE("123456789012");
    exp.SetFchNFe(kChaveReferenciada);
    exp.SetFqExport(TDecimal(2));
    item.Imposto().ICMS().SetForig(oeNacional);
    item.Imposto().ICMS().SetFCST(cst41);
    item.Imposto().PIS().SetFCST(pis07);
    item.Imposto().COFINS().SetFCST(cof07);
}
// The typed model holds the export detail in one object, while the steps spread it over two rows:
// DETEXPORT for nDraw, then EXPORTIND for the registration, key and quantity. The exported
// quantity is expected with four decimals, unlike the "2" of qCom.
TPassos ItemExportadoPassos() {
    return ProdutoPassos(1, "7101") +
           TPassos{{"+", "DETEXPORT"},       {"nDraw_I51", "20240000001"}, {"+", "EXPORTIND"},
                   {"nRE_I53", "123456789012"}, {"chNFe_I54", kChaveReferenciada}, {"qExport_I55", "2.0000"},
                   {"orig_N11", "0"},         {"CST_N12", "41"}, {"CST_Q06", "07"}, {"CST_S06", "07"}};
}

namespace {

// Card and cash, with change.
void CartaoEDinheiro(TpagCollection& pag, const char* aCartao, const char* aDinheiro, const char* aTroco) {
    // The card goes in before the cash, which fixes the order of the two YA rows in the steps.
    // Only the card row has integration and brand fields.
    TpagCollectionItem& cartao = pag.New();
    cartao.SetFtPag(fpCartaoCredito);
    cartao.SetFvPag(D(aCartao));
    cartao.SetFtpIntegra(tiPagNaoIntegrado);
    cartao.SetFtBand(bcVisa);
    Pagamento(pag, fpDinheiro, aDinheiro);
    // Change belongs to the whole collection and not to one payment, so it is set once. The
    // callers choose it so that card plus cash less change equals the note's value.
    pag.SetFvTroco(D(aTroco));
}
TPassos CartaoEDinheiroPassos(const std::string& aCartao, const std::string& aDinheiro, const std::string& aTroco) {
    return {{"+", "YA"},        {"tPag_YA02", "03"}, {"vPag_YA03", aCartao}, {"tpIntegra_YA04a", "2"},
            {"tBand_YA06", "01"}, {"+", "YA"},       {"tPag_YA02", "01"},    {"vPag_YA03", aDinheiro},
            {"vTroco_YA09", aTroco}};
}

}  // namespace

// Zeroes the listed totals before setting products and note value, so callers must set their own
// tax totals afterwards; in the other order they would be wiped. aNF is taken as given and not
// derived from the rest.
void Totais(TICMSTot& t, const char* aProd, const char* aNF) {
    // The braced list of member pointers needs one common type, so a setter with a different
    // parameter type cannot be added to it and needs its own call.
    for (auto setter : {&TICMSTot::SetFvBC, &TICMSTot::SetFvICMS, &TICMSTot::SetFvICMSDeson, &TICMSTot::SetFvFCP,
                        &TICMSTot::SetFvBCST, &TICMSTot::SetFvST, &TICMSTot::SetFvFCPST, &TICMSTot::SetFvFCPSTRet,
                        &TICMSTot::SetFvFrete, &TICMSTot::SetFvSeg, &TICMSTot::SetFvDesc, &TICMSTot::SetFvII,
                        &TICMSTot::SetFvIPI, &TICMSTot::SetFvIPIDevol, &TICMSTot::SetFvPIS, &TICMSTot::SetFvCOFINS,
                        &TICMSTot::SetFvOutro})
        (t.*setter)(TDecimal(0));
    t.SetFvProd(D(aProd));
    t.SetFvNF(D(aNF));
}

// Each call appends a row, so the order of calls is the order of payments.
void Pagamento(TpagCollection& pag, TFormaPagamento aForma, const char* aValor) {
    TpagCollectionItem& p = pag.New();
    p.SetFtPag(aForma);
    p.SetFvPag(D(aValor));
}

// Numbers items from 1 and gives each a value of 20 with ICMS of 3.60. The note's totals are not
// touched, so the caller must set them to match; a count below 1 adds nothing.
void Itens(TNFe& nfe, int aItens) {
    for (int n = 1; n <= aItens; ++n) {
        TDetCollectionItem& item = nfe.Det().New();
        Produto(item.Prod(), n);
        TICMS& icms = item.Imposto().ICMS();
        icms.SetForig(oeNacional);
        icms.SetFCST(cst00);
        icms.SetFmodBC(dbiValorOperacao);
        icms.SetFvBC(TDecimal(20));
        icms.SetFpICMS(TDecimal(18));
        icms.SetFvICMS(D("3.6"));
        item.Imposto().PIS().SetFCST(pis07);
        item.Imposto().COFINS().SetFCST(cof07);
    }
}
TPassos ItensPassos(int aItens) {
    // Stays empty when aItens is below 1, as Itens adds no item then.
    TPassos passos;
    for (int n = 1; n <= aItens; ++n)
        passos = passos + ProdutoPassos(n) +
                 TPassos{{"orig_N11", "0"}, {"CST_N12", "00"},  {"modBC_N13", "3"}, {"vBC_N15", "20.00"},
                         {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"}, {"CST_Q06", "07"}, {"CST_S06", "07"}};
    return passos;
}

void Completa55(TNFe& nfe) {
    nfe.infNFe().SetFVersao(4);
    Cabecalho(nfe);
    // Goes with the infIntermed group filled at the end of this function, which names the
    // intermediary.
    nfe.Ide().SetIndIntermed(iiOperacaoEmSiteOuPlataformaDeTerceiros);
    DoisItensComST(nfe);

    TICMSTot& t = nfe.Total().ICMSTot();
    // The note's value is products plus ST, FCP ST and IPI: 40 + 1.44 + 0.16 + 2 = 43.60. PIS,
    // COFINS and the ordinary ICMS are not added.
    Totais(t, "40", "43.6");
    // These are the sums of the two items, for example ICMS 3.60 + 3.60 = 7.20 and COFINS 1.52 +
    // 1.52 = 3.04. The ST figures come from the second item alone.
    t.SetFvBC(TDecimal(40));
    t.SetFvICMS(D("7.2"));
    t.SetFvFCP(D("0.8"));
    t.SetFvBCST(TDecimal(28));
    t.SetFvST(D("1.44"));
    t.SetFvFCPST(D("0.16"));
    t.SetFvIPI(TDecimal(2));
    t.SetFvPIS(D("0.66"));
    t.SetFvCOFINS(D("3.04"));

    TTransp& transp = nfe.Transp();
    transp.SetFmodFrete(mfContaEmitente);
    // Filled completely as a separate object and then handed over with SetFTransporta, unlike the
    // vehicle and the trailer, which are filled in place.
    TTransporta transportadora;
    transportadora.SetFCNPJCPF("11222333000181");
    transportadora.SetFxNome("TRANSPORTADORA LTDA");
    transportadora.SetFIE("123456789");
    transportadora.SetFxEnder("RUA TRES 30");
    transportadora.SetFxMun("SAO PAULO");
    transportadora.SetFUF("SP");
    transp.SetFTransporta(transportadora);
    transp.veicTransp().SetFplaca("ABC1D23");
    transp.veicTransp().SetFUF("SP");
    TreboqueCollectionItem& reboque = transp.Reboque().New();
    reboque.SetFplaca("XYZ9A87");
    reboque.SetFUF("SP");
    for (int v = 1; v <= 2; ++v) {
        TVolCollectionItem& vol = transp.Vol().New();
        vol.SetFqVol(1);
        vol.SetFesp("CAIXA");
        vol.SetFmarca("ZEB");
        vol.SetFnVol(std::to_string(v));
        vol.SetFpesoL(D("1.5"));
        vol.SetFpesoB(D("1.75"));
        // The number of seals falls with the volume: the first gets L11 and L12, the second only
        // L21. The differing counts and names show which volume a seal ended up in.
        for (int l = 1; l <= 3 - v; ++l) vol.Lacres().New().SetFnLacre("L" + std::to_string(v) + std::to_string(l));
    }

    TFat& fat = nfe.Cobr().Fat();
    fat.SetFnFat("FAT-1");
    fat.SetFvOrig(D("43.6"));
    fat.SetFvDesc(TDecimal(0));
    fat.SetFvLiq(D("43.6"));
    for (int d = 1; d <= 2; ++d) {
        TDupCollectionItem& dup = nfe.Cobr().Dup().New();
        dup.SetFnDup("00" + std::to_string(d));
        // The month is 5 + d, giving 10 June and 10 July; more than seven instalments would run
        // past December. Two of 21.80 make up the invoice's 43.60.
        dup.SetFdVenc(EncodeDate(2024, 5 + d, 10));
        dup.SetFvDup(D("21.8"));
    }

    // 40 by card plus 10 in cash less 6.40 change is 43.60, the value of the note.
    CartaoEDinheiro(nfe.pag(), "40", "10", "6.4");

    TInfAdic& adic = nfe.InfAdic();
    adic.SetFinfCpl("PEDIDO 123");
    TobsContCollectionItem& cont = adic.obsCont().New();
    cont.SetFxCampo("Vendedor");
    cont.SetFxTexto("ANA");
    TobsFiscoCollectionItem& fisco = adic.obsFisco().New();
    fisco.SetFxCampo("Regime");
    fisco.SetFxTexto("NORMAL");
    TprocRefCollectionItem& proc = adic.procRef().New();
    proc.SetFnProc("PROC-1");
    proc.SetFindProc(ipJusticaFederal);

    nfe.compra().SetFxNEmp("EMP-1");
    nfe.compra().SetFxPed("PED-1");
    nfe.compra().SetFxCont("CONT-1");

    TCana& cana = nfe.cana();
    cana.SetFsafra("2024/2025");
    cana.SetFref("05/2024");
    for (int d = 1; d <= 2; ++d) {
        TForDiaCollectionItem& dia = cana.fordia().New();
        dia.SetFdia(d);
        dia.SetFqtde(d == 1 ? D("1.5") : TDecimal(2));
    }
    // The days add up to 1.5 + 2 = 3.5, and with the previous 10 the overall total is 13.5. These
    // three are passed as plain numbers and have exact binary forms, so the ten expected decimals
    // are all zeros after the 5.
    cana.SetFqTotMes(3.5);
    cana.SetFqTotAnt(10);
    cana.SetFqTotGer(13.5);
    TDeducCollectionItem& deducao = cana.deduc().New();
    deducao.SetFxDed("TAXA");
    deducao.SetFvDed(TDecimal(1));
    cana.SetFvFor(TDecimal(100));
    cana.SetFvTotDed(TDecimal(1));
    // Supply value less deductions: 100 - 1 = 99.
    cana.SetFvLiqFor(TDecimal(99));

    nfe.infRespTec().SetFCNPJ("11222333000181");
    nfe.infRespTec().SetFxContato("SUPORTE");
    nfe.infRespTec().SetFemail("suporte@example.com");
    nfe.infRespTec().SetFfone("1133334444");
    nfe.infIntermed().SetFCNPJ("99888777000166");
    nfe.infIntermed().SetFidCadIntTran("LOJA-1");
}

TPassos Completa55Passos() {
    // CabecalhoPassos brings kPadroesDaNota again with the same values. vNF_W16 is given to
    // notas::Totais because 43.60 differs from the products' 40.00; the notes where both are equal
    // leave it out.
    return kPadroesDaNota + TPassos{{"versao_A02", "4.00"}} + CabecalhoPassos() +
           TPassos{{"indIntermed_B25c", "1"}} + DoisItensComSTPassos() +
           notas::Totais("40.00", {{"vBC_W03", "40.00"}, {"vICMS_W04", "7.20"}, {"vFCP_W04h", "0.80"},
                                   {"vBCST_W05", "28.00"}, {"vST_W06", "1.44"}, {"vFCPST_W06a", "0.16"},
                                   {"vIPI_W12", "2.00"}, {"vPIS_W13", "0.66"}, {"vCOFINS_W14", "3.04"},
                                   {"vNF_W16", "43.60"}}) +
           TPassos{{"modFrete_X02", "0"},      {"CNPJ_X04", "11222333000181"}, {"xNome_X06", "TRANSPORTADORA LTDA"},
                   {"IE_X07", "123456789"},    {"xEnder_X08", "RUA TRES 30"},  {"xMun_X09", "SAO PAULO"},
                   {"UF_X10", "SP"},           {"placa_X19", "ABC1D23"},       {"UF_X20", "SP"},
                   {"+", "REBOQUE"},           {"placa_X23", "XYZ9A87"},       {"UF_X24", "SP"},
                   {"+", "VOL"},               {"qVol_X27", "1"},              {"esp_X28", "CAIXA"},
                   {"marca_X29", "ZEB"},       {"nVol_X30", "1"},              {"pesoL_X31", "1.500"},
                   {"pesoB_X32", "1.750"},     {"+", "LACRE"},                 {"nLacre_X34", "L11"},
                   {"+", "LACRE"},             {"nLacre_X34", "L12"},          {"+", "VOL"},
                   {"qVol_X27", "1"},          {"esp_X28", "CAIXA"},           {"marca_X29", "ZEB"},
                   {"nVol_X30", "2"},          {"pesoL_X31", "1.500"},         {"pesoB_X32", "1.750"},
                   {"+", "LACRE"},             {"nLacre_X34", "L21"},          {"nFat_Y03", "FAT-1"},
                   {"vOrig_Y04", "43.60"},     {"vDesc_Y05", "0.00"},          {"vLiq_Y06", "43.60"},
                   {"+", "DUP"},               {"nDup_Y08", "001"},            {"dVenc_Y09", "2024-06-10"},
                   {"vDup_Y10", "21.80"},      {"+", "DUP"},                   {"nDup_Y08", "002"},
                   {"dVenc_Y09", "2024-07-10"}, {"vDup_Y10", "21.80"}} +
           CartaoEDinheiroPassos("40.00", "10.00", "6.40") +
           TPassos{{"infCpl_Z03", "PEDIDO 123"}, {"+", "OBSCONT"},   {"xCampo_Z05", "Vendedor"},
                   {"xTexto_Z06", "ANA"},        {"+", "OBSFISCO"},  {"xCampo_Z08", "Regime"},
                   {"xTexto_Z09", "NORMAL"},     {"+", "PROCREF"},   {"nProc_Z11", "PROC-1"},
                   {"indProc_Z12", "1"},         {"xNEmp_ZB02", "EMP-1"}, {"xPed_ZB03", "PED-1"},
                   {"xCont_ZB04", "CONT-1"},     {"safra_ZC02", "2024/2025"}, {"ref_ZC03", "05/2024"},
                   {"+", "FORDIA"},              {"dia_ZC05", "1"},  {"qtde_ZC06", "1.5000000000"},
                   {"+", "FORDIA"},              {"dia_ZC05", "2"},  {"qtde_ZC06", "2.0000000000"},
                   {"qTotMes_ZC07", "3.5000000000"}, {"qTotAnt_ZC08", "10.0000000000"},
                   {"qTotGer_ZC09", "13.5000000000"}, {"+", "DEDUC"}, {"xDed_ZC11", "TAXA"},
                   {"vDed_ZC12", "1.00"},        {"vFor_ZC13", "100.00"}, {"vTotDed_ZC14", "1.00"},
                   {"vLiqFor_ZC15", "99.00"},    {"CNPJ_ZD02", "11222333000181"}, {"xContato_ZD04", "SUPORTE"},
                   {"email_ZD05", "suporte@example.com"}, {"fone_ZD06", "1133334444"},
                   {"CNPJ_YB02", "99888777000166"}, {"idCadIntTran_YB03", "LOJA-1"}};
}

void Exportacao(TNFe& nfe) {
    IdentificacaoEEmitente(nfe, 55, 5);
    // The helper has already set a domestic destination and a sale, so both are replaced here and
    // the order of the calls matters.
    nfe.Ide().SetFidDest(doExterior);
    nfe.Ide().SetFnatOp("EXPORTACAO");
    TDest& dest = nfe.Dest();
    dest.SetFidEstrangeiro("AR30712345");
    dest.SetFxNome("COMPRADOR EXTERIOR SA");
    dest.EnderDest().SetFxLgr("AV CORRIENTES");
    dest.EnderDest().SetFnro("1234");
    dest.EnderDest().SetFxBairro("CENTRO");
    dest.EnderDest().SetFcMun(9999999);
    dest.EnderDest().SetFxMun("EXTERIOR");
    dest.EnderDest().SetFUF("EX");
    // A new TNFe starts with Brazil as the recipient's country, so code and name both have to be
    // replaced.
    dest.EnderDest().SetFcPais(639);
    dest.EnderDest().SetFxPais("ARGENTINA");
    dest.SetFindIEDest(inNaoContribuinte);
    nfe.exporta().SetFUFSaidaPais("SP");
    nfe.exporta().SetFxLocExporta("PORTO DE SANTOS");
    ItemExportado(nfe);
    Totais(nfe.Total().ICMSTot(), "20", "20");
    nfe.Transp().SetFmodFrete(mfSemFrete);
    // The form for no payment still needs a row of its own, expected as code 90 with 0.00; the
    // change keeps its default.
    Pagamento(nfe.pag(), fpSemPagamento, "0");
}
TPassos ExportacaoPassos() {
    return IdentificacaoEEmitentePassos("55", "5") +
           TPassos{{"idDest_B11a", "3"},         {"natOp_B04", "EXPORTACAO"},
                   {"idEstrangeiro_E03a", "AR30712345"}, {"xNome_E04", "COMPRADOR EXTERIOR SA"},
                   {"xLgr_E06", "AV CORRIENTES"}, {"nro_E07", "1234"},
                   {"xBairro_E09", "CENTRO"},     {"cMun_E10", "9999999"},
                   {"xMun_E11", "EXTERIOR"},      {"UF_E12", "EX"},
                   {"cPais_E14", "639"},          {"xPais_E15", "ARGENTINA"},
                   {"indIEDest_E16a", "9"},       {"UFSaidaPais_ZA02", "SP"},
                   {"xLocExporta_ZA03", "PORTO DE SANTOS"}} +
           ItemExportadoPassos() + notas::Totais("20.00") +
           TPassos{{"modFrete_X02", "9"}, {"+", "YA"}, {"tPag_YA02", "90"}, {"vPag_YA03", "0.00"}};
}

void SemConsumidor65(TNFe& nfe) {
    IdentificacaoEEmitente(nfe, 65, 2);
    Itens(nfe, 1);
    TICMSTot& t = nfe.Total().ICMSTot();
    Totais(t, "20", "20");
    t.SetFvBC(TDecimal(20));
    t.SetFvICMS(D("3.6"));
    nfe.Transp().SetFmodFrete(mfSemFrete);
    // 25 by card plus 5 in cash less 10 change is 20, the value of the single item.
    CartaoEDinheiro(nfe.pag(), "25", "5", "10");
}
TPassos SemConsumidor65Passos() {
    return IdentificacaoEEmitentePassos("65", "2") + ItensPassos(1) +
           notas::Totais("20.00", {{"vBC_W03", "20.00"}, {"vICMS_W04", "3.60"}}) +
           TPassos{{"modFrete_X02", "9"}} + CartaoEDinheiroPassos("25.00", "5.00", "10.00");
}

// Builds on the note without a consumer and adds only the CPF and the IE indicator, so a change to
// SemConsumidor65 alters both notes.
void Consumidor65(TNFe& nfe) {
    SemConsumidor65(nfe);
    nfe.Dest().SetFCNPJCPF("12345678909");
    nfe.Dest().SetFindIEDest(inNaoContribuinte);
}
TPassos Consumidor65Passos() {
    // The consumer's steps come last, after the payments, although their group E belongs before
    // the items in the layout; they open no row.
    return SemConsumidor65Passos() + TPassos{{"CPF_E03", "12345678909"}, {"indIEDest_E16a", "9"}};
}
}  // namespace zeb::test::tipadas
