// The items of a typed note: product detail, the item taxes, their edge cases, ownership
// of items and groups, and notes whose items are filled through the classes against the
// same notes written field by field.
#include "TipadoTestSupport.h"
#include "core/zebNFeException.h"
#include "support/NFeAssinadaTestSupport.h"
#include "support/zebXmlCanonico.h"

namespace zeb::test {
namespace {

TDecimal D(const char* aTexto) { return TDecimal::Parse(aTexto); }

// nota refers into comp, item to what New opens in it, prod and imposto into that item. A test on
// this fixture therefore starts with one item already open, and the declaration order has to stay
// as it is.
class TipadoItem : public ::testing::Test {
protected:
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    TDetCollectionItem& item = nota.NFe().Det().New();
    TProd& prod = item.Prod();
    TImposto& imposto = item.Imposto();
};

// --- Product detail -----------------------------------------------------------------------

TEST_F(TipadoItem, ProductValuesByKind) {
    EXPECT_EQ(TProd().indEscala(), ieNenhum);
    const struct {
        std::function<void()> Escrita;
        // Rows run in order on one item, so indEscala going from S to empty shows that ieNenhum
        // clears the field, and rastro().GetItem(0) relies on the New in the row above.
        const char* Campo;
        // Decimals tell the kinds apart. qCom writes what the value needs, 3 as "3" and 1.5 as
        // "1.5"; qTemp has four fixed places, 25 giving "25.0000"; vEncIni has three. vUnCom stops
        // at ten and keeps its final zero, because twelve decimals were given.
        const char* Texto;
    } casos[] = {
        {[&] { prod.SetFIndTot(itSomaTotalNFe); }, "indTot_I17b", "1"},
        {[&] { prod.SetFIndTot(itNaoSomaTotalNFe); }, "indTot_I17b", "0"},
        {[&] { prod.SetFindEscala(ieRelevante); }, "indEscala_I05d", "S"},
        {[&] { prod.SetFindEscala(ieNenhum); }, "indEscala_I05d", ""},
        {[&] { prod.veicProd().SetFtpOP(toOutros); }, "tpOp_J02", "0"},
        {[&] { prod.DI().New().SetFtpViaTransp(tvHandcarry); }, "tpViaTransp_I23a", "12"},
        {[&] { prod.arma().New().SetFtpArma(taUsoRestrito); }, "tpArma_L02", "1"},
        {[&] { prod.SetFqCom(TDecimal(3)); }, "qCom_I10", "3"},
        {[&] { prod.SetFqCom(D("1.5")); }, "qCom_I10", "1.5"},
        {[&] { prod.SetFvUnCom(10.123456789012); }, "vUnCom_I10a", "10.1234567890"},
        {[&] { prod.SetFvProd(TDecimal(10)); }, "vProd_I11", "10.00"},
        {[&] { prod.comb().SetFqTemp(TDecimal(25)); }, "qTemp_LA05", "25.0000"},
        {[&] { prod.comb().encerrante().SetFvEncIni(D("1234.5")); }, "vEncIni_LA15", "1234.500"},
        {[&] { prod.comb().CIDE().SetFvAliqProd(D("0.1")); }, "vAliqProd_LA09", "0.1000"},
        {[&] { prod.rastro().New().SetFqLote(TDecimal(1)); }, "qLote_I82", "1.000"},
        {[&] { prod.rastro().GetItem(0).SetFdVal(EncodeDate(2026, 1, 10)); }, "dVal_I84", "2026-01-10"},
        {[&] { prod.detExport().New().SetFqExport(TDecimal(2)); }, "qExport_I55", "2.0000"},
        {[&] { prod.detExport().GetItem(0).SetFnRE("123456789012"); }, "nRE_I53", "123456789012"},
        {[&] { item.SetFpDevol(D("12.5")); }, "pDevol_UA02", "12.50"},
    };
    for (const auto& c : casos) {
        c.Escrita();
        EXPECT_EQ(Valor(nota, c.Campo), c.Texto) << c.Campo;
    }
}

TEST(TipadoVeiculo, FuelDescription) {
    // A known code is padded to two digits before its description, so "1" becomes "01 - ALCOOL". A
    // code with no description comes back as given, without padding: "0" stays "0", and "abc" and
    // the empty text stay as they are.
    const std::pair<const char*, const char*> casos[] = {
        {"16", "16 - ALCOOL/GASOLINA"}, {"1", "01 - ALCOOL"}, {"18", "18 - GASOLINA/ELETRICO"},
        {"99", "99"}, {"", ""}, {"abc", "abc"}, {"0", "0"}};
    TComponenteTipado comp;
    // The vehicle stands alone, but its setter still writes a field and needs a note with an item
    // open; this note is added for that.
    comp.NotasFiscais().Add().NFe().Det().New();
    TveicProd veiculo;
    for (const auto& [tpComb, descricao] : casos) {
        veiculo.SetFtpComb(tpComb);
        EXPECT_EQ(veiculo.CombDescricao(), descricao) << tpComb;
    }
}

TEST_F(TipadoItem, MedicinesShareTheItemsRecord) {
    TXmlDataSetNFe& k = nota.Documento().FindDataSet("K");
    const int registros = k.StoredRecordCount();
    prod.med().New().SetFcProdANVISA("1111111111111");
    prod.med().New().SetFcProdANVISA("2222222222222");
    EXPECT_EQ(k.StoredRecordCount(), registros) << "med.New opens no record";
    // With one record for both medicines the second write replaces the first, so the note holds
    // just the last one, while the objects keep their own values.
    EXPECT_EQ(Valor(nota, "cProdANVISA_K01a"), "2222222222222");
    EXPECT_EQ(prod.med().GetItem(0).cProdANVISA(), "1111111111111");
    EXPECT_EQ(prod.med().Count(), 2);
}

// Every field of the group's tables is written by its Assign: after the fields are
// overwritten, a second Assign brings each back to what the first one wrote.
template <class TGrupo, class... TSub>
void ConfereAssignEscreveTudo(TzebNFeDataSetsTipado& comp, NotaFiscal& nota, TGrupo& alvo, const TGrupo& fonte) {
    // Campos appends, so the group's own names and those of each TSub end up in one list. A
    // subgroup the caller leaves out of the template arguments is not checked.
    std::vector<std::string> campos;
    TGrupo::Campos(campos);
    (TSub::Campos(campos), ...);
    alvo.Assign(fonte);
    std::map<std::string, std::string> esperado;
    for (const auto& c : campos) esperado[c] = Valor(nota, c);
    // "Z" marks the fields: one that Assign skips still reads Z afterwards and fails the
    // comparison.
    for (const auto& c : campos) comp.SetCampo(c, "Z");
    alvo.Assign(fonte);
    for (const auto& c : campos) EXPECT_EQ(Valor(nota, c), esperado[c]) << c;
}

TEST_F(TipadoItem, CombAssignWritesEveryField) {
    TComb fonte;
    fonte.SetFcProdANP(320102001);
    fonte.SetFpGLP(D("0.5"));
    fonte.SetFpGNn(D("0.25"));
    fonte.SetFpGNi(D("0.25"));
    fonte.SetFvPart(TDecimal(3));
    fonte.CIDE().SetFvCIDE(TDecimal(1));
    fonte.encerrante().SetFnBico(2);
    ConfereAssignEscreveTudo<TComb, TCIDE, Tencerrante>(comp, nota, prod.comb(), fonte);
    // The helper compares Assign with itself, so a wrong text written twice would pass it. These
    // lines pin down a few texts: 0.5 with four fixed decimals, 3 with two, an integer as it is.
    EXPECT_EQ(Valor(nota, "pGLP_LA03a"), "0.5000");
    EXPECT_EQ(Valor(nota, "vPart_LA03d"), "3.00");
    EXPECT_EQ(Valor(nota, "nBico_LA12"), "2");
}

// --- Item taxes -------------------------------------------------------------------------

TEST_F(TipadoItem, IcmsCstTableRowByRow) {
    // Several values share a code: cst10 and cstPart10 both write 10, while cst90, cstPart90 and
    // cstICMSOutraUF write 90. The field text therefore cannot tell them apart, and code that
    // needs the difference has to read the property.
    const std::pair<TCstIcms, const char*> casos[] = {
        {cst00, "00"},      {cst02, "02"},      {cst10, "10"},          {cst15, "15"},     {cst20, "20"},
        {cst30, "30"},      {cst40, "40"},      {cst41, "41"},          {cst45, "45"},     {cst50, "50"},
        {cst51, "51"},      {cst53, "53"},      {cst60, "60"},          {cst61, "61"},     {cst70, "70"},
        {cst80, "80"},      {cst81, "81"},      {cst90, "90"},          {cstPart10, "10"}, {cstPart90, "90"},
        {cstRep41, "41"},   {cstVazio, ""},     {cstICMSOutraUF, "90"}, {cstICMSSN, "SN"}, {cstRep60, "60"}};
    for (const auto& [cst, codigo] : casos) {
        imposto.ICMS().SetFCST(cst);
        EXPECT_EQ(Valor(nota, "CST_N12"), codigo) << cst;
    }
}

TEST_F(TipadoItem, TaxValuesByKind) {
    TICMS& icms = imposto.ICMS();
    const struct {
        std::function<void()> Escrita;
        const char* Campo;
        // Values named as empty are not written alike: csosnVazio gives "0" while dbiNenhum gives
        // an empty text. pICMS keeps two to four decimals, so 7 becomes 7.00 and 12.3456 stays,
        // but amounts are rounded to two: vBC 100.1234 gives 100.12 and vTotTrib 3.456 gives 3.46.
        const char* Texto;
    } casos[] = {
        {[&] { icms.SetFCSOSN(csosnVazio); }, "CSOSN_N12a", "0"},
        {[&] { icms.SetFmodBC(dbiNenhum); }, "modBC_N13", ""},
        {[&] { icms.SetFmotDesICMS(mdiOlimpiadaRio2016); }, "motDesICMS_N28", "16"},
        {[&] { icms.SetFmotDesICMS(mdiSolicitadoFisco); }, "motDesICMS_N28", "90"},
        {[&] { icms.SetFpICMS(TDecimal(7)); }, "pICMS_N16", "7.00"},
        {[&] { icms.SetFpICMS(D("12.3456")); }, "pICMS_N16", "12.3456"},
        {[&] { icms.SetFpICMS(TDecimal(0)); }, "pICMS_N16", "0.00"},
        {[&] { icms.SetFvBC(D("100.1234")); }, "vBC_N15", "100.12"},
        {[&] { imposto.ICMSUFDest().SetFpICMSInter(D("4.5")); }, "pICMSInter_NA09", "4.50"},
        {[&] { imposto.ICMSUFDest().SetFpICMSUFDest(D("4.5")); }, "pICMSUFDest_NA07", "4.50"},
        {[&] { imposto.IPI().SetFqUnid(D("1.5")); }, "qUnid_O11", "1.5"},
        {[&] { imposto.IPI().SetFvUnid(D("1.5")); }, "vUnid_O12", "1.5"},
        {[&] { imposto.PIS().SetFqBCProd(D("1.5")); }, "qBCProd_Q10", "1.5"},
        {[&] { imposto.PIS().SetFvAliqProd(D("1.5")); }, "vAliqProd_Q11", "1.5"},
        {[&] { imposto.PISST().SetFqBCProd(D("1.5")); }, "qBCProd_R04", "1.5"},
        {[&] { imposto.PISST().SetFvAliqProd(D("1.5")); }, "vAliqProd_R05", "1.5"},
        {[&] { imposto.COFINS().SetFqBCProd(D("1.5")); }, "qBCProd_S09", "1.5"},
        {[&] { imposto.COFINS().SetFvAliqProd(D("1.5")); }, "vAliqProd_S10", "1.5"},
        {[&] { imposto.COFINSST().SetFqBCProd(D("1.5")); }, "qBCProd_T04", "1.5"},
        {[&] { imposto.COFINSST().SetFvAliqProd(D("1.5")); }, "vAliqProd_T05", "1.5"},
        {[&] { imposto.IPI().SetFCST(ipi99); }, "CST_O09", "99"},
        {[&] { imposto.PIS().SetFCST(pis75); }, "CST_Q06", "75"},
        {[&] { imposto.COFINS().SetFCST(cof98); }, "CST_S06", "98"},
        {[&] { imposto.ISSQN().SetFindISS(iiExigSuspProcessoAdm); }, "indISS_U12", "7"},
        {[&] { imposto.ISSQN().SetFindIncentivo(iiNao); }, "indIncentivo_U17", "2"},
        {[&] { imposto.SetFvTotTrib(D("3.456")); }, "vTotTrib_M02", "3.46"},
    };
    for (const auto& c : casos) {
        c.Escrita();
        EXPECT_EQ(Valor(nota, c.Campo), c.Texto) << c.Campo;
    }
}

TEST_F(TipadoItem, ImpostoAssignFromANewObjectWritesEveryTaxField) {
    ConfereAssignEscreveTudo<TImposto, TICMS, TIPI, TII, TPIS, TPISST, TCOFINS, TCOFINSST, TISSQN, TICMSUFDest>(
        comp, nota, imposto, TImposto());
    // An unset object is not blank. Its enums write the code of their initial value, such as 00,
    // 01 or 1, amounts write 0.00, quantities such as qUnid write 0, and UFST stays empty.
    // Assigning a new TImposto thus replaces what was there with these defaults.
    const std::pair<const char*, const char*> zeros[] = {
        {"orig_N11", "0"},       {"CST_N12", "00"},        {"CSOSN_N12a", "0"},   {"modBC_N13", "0"},
        {"modBCST_N18", "0"},    {"motDesICMS_N28", "1"},  {"CST_O09", "00"},     {"CST_Q06", "01"},
        {"CST_S06", "01"},       {"indISS_U12", "1"},      {"indIncentivo_U17", "1"}, {"vBC_N15", "0.00"},
        {"pICMS_N16", "0.00"},   {"qUnid_O11", "0"},       {"qSelo_O05", "0"},    {"UFST_N24", ""},
        {"vTotTrib_M02", "0.00"}, {"pICMSInter_NA09", "0.00"}, {"cMunFG_U05", "0"}};
    for (const auto& [campo, texto] : zeros) EXPECT_EQ(Valor(nota, campo), texto) << campo;
}

TEST_F(TipadoItem, WritesGoToTheItemOpenedLast) {
    Produto(prod, 1);
    Isento(imposto);
    TDetCollectionItem& segundo = nota.NFe().Det().New();
    // imposto still belongs to the first item, yet the field goes to the record of the second,
    // which is the current one, while the property changes in the first object. An item has to be
    // filled completely before the next New.
    imposto.ICMS().SetFvICMS(TDecimal(7));
    EXPECT_EQ(Valor(nota, "vICMS_N17"), "7.00");
    EXPECT_EQ(segundo.Imposto().ICMS().vICMS(), TDecimal(0));
    EXPECT_EQ(imposto.ICMS().vICMS(), TDecimal(7));

}

TEST(TipadoImposto, AFailedWriteKeepsTheNewValue) {
    TComponenteTipado comp;
    // No note has been added, so the setter has no record to write to and throws. The property is
    // stored before the field is written, which is why it already reads 5 afterwards.
    TICMS icms;
    EXPECT_THROW(icms.SetFvBC(TDecimal(5)), EzebNFeDataSetException);
    EXPECT_EQ(icms.vBC(), TDecimal(5));
}

TEST(TipadoItens, ItemsTaxesAndCollectionsSharedReplacedAndDestroyedInAnyOrder) {
    auto icms = std::make_shared<TICMS>();
    auto produto = std::make_shared<TProd>();
    std::unique_ptr<TDICollection> declaracoes;
    {
        TComponenteTipado comp;
        NotaFiscal& primeira = comp.NotasFiscais().Add();
        TDetCollectionItem& item = primeira.NFe().Det().New();
        item.Imposto().SetFICMS(icms);
        item.SetFProd(produto);
        EXPECT_THROW(item.Imposto().SetFICMS(nullptr), EzebNFeCheckParams);
        produto->DI().New().adi().New().SetFnAdicao(1);
        declaracoes = std::make_unique<TDICollection>();
        declaracoes->Assign(produto->DI());

        NotaFiscal& segunda = comp.NotasFiscais().Add();
        // SetDet hands the items over by sharing, as the equal addresses show, so the first note
        // can be deleted without taking the item along.
        segunda.NFe().SetDet(primeira.NFe().Det());
        EXPECT_EQ(&segunda.NFe().Det().GetItem(0), &item);
        comp.NotasFiscais().Delete(0);
        // The item objects came over by sharing, without a New on this note; this opens an item in
        // its document, the one the SetFvBC below writes to.
        segunda.Documento().IncluirItem();
        EXPECT_EQ(segunda.NFe().Det().GetItem(0).Prod().DI().GetItem(0).adi().GetItem(0).nAdicao(), 1);
        segunda.NFe().Det().GetItem(0).Imposto().ICMS().SetFvBC(TDecimal(1));
        EXPECT_EQ(Valor(segunda, "vBC_N15"), "1.00");
    }
    EXPECT_EQ(icms.use_count(), 1);
    EXPECT_EQ(produto.use_count(), 1);
    // With the count at 1 this destroys the product; the declaration survives because declaracoes
    // holds it too.
    produto.reset();
    EXPECT_EQ(declaracoes->GetItem(0).adi().Count(), 1);
}

// --- Whole notes: items through the classes ------------------------------------------------

void Importacao(TNFe& nfe) {
    // Two declarations with two additions each. The fields of a declaration are written before its
    // additions open, and the manufacturer codes carry their position: FAB12 is addition 2 of
    // declaration 1.
    TDetCollectionItem& item = nfe.Det().New();
    Produto(item.Prod(), 1, "3102");
    for (int d = 1; d <= 2; ++d) {
        TDICollectionItem& di = item.Prod().DI().New();
        di.SetFnDi("DI00" + std::to_string(d));
        di.SetFdDi(EncodeDate(2024, 4, d));
        di.SetFxLocDesemb("SANTOS");
        di.SetFUFDesemb("SP");
        di.SetFdDesemb(EncodeDate(2024, 4, d + 2));
        di.SetFtpViaTransp(tvMaritima);
        di.SetFvAFRMM(TDecimal(10));
        di.SetFtpIntermedio(tiContaPropria);
        di.SetFcExportador("EXP" + std::to_string(d));
        for (int a = 1; a <= 2; ++a) {
            TAdiCollectionItem& adi = di.adi().New();
            adi.SetFnAdicao(a);
            adi.SetFnSeqAdic(a);
            adi.SetFcFabricante("FAB" + std::to_string(d) + std::to_string(a));
        }
    }
    // The origin chosen here is the one IsentoPassos("1") writes on the other side; the two have
    // to change together.
    Isento(item.Imposto(), oeEstrangeiraImportacaoDireta);
    item.Imposto().II().SetFvBc(TDecimal(20));
    item.Imposto().II().SetFvDespAdu(TDecimal(1));
    item.Imposto().II().SetFvII(TDecimal(2));
    item.Imposto().II().SetFvIOF(D("0.5"));
}
TPassos ImportacaoPassos() {
    // In a step list the pair with "+" opens a record in the named dataset and the other pairs set
    // fields, so "DI" and "ADI" have to stand where the typed code calls New.
    TPassos p = ProdutoPassos(1, "3102");
    for (int d = 1; d <= 2; ++d) {
        const std::string n = std::to_string(d);
        p = p + TPassos{{"+", "DI"},           {"nDI_I19", "DI00" + n}, {"dDI_I20", "2024-04-0" + n},
                        {"xLocDesemb_I21", "SANTOS"}, {"UFDesemb_I22", "SP"},
                        {"dDesemb_I23", "2024-04-0" + std::to_string(d + 2)}, {"tpViaTransp_I23a", "1"},
                        {"vAFRMM_I23b", "10.00"}, {"tpIntermedio_I23c", "1"}, {"cExportador_I24", "EXP" + n}};
        for (int a = 1; a <= 2; ++a)
            p = p + TPassos{{"+", "ADI"}, {"nAdicao_I26", std::to_string(a)}, {"nSeqAdic_I27", std::to_string(a)},
                            {"cFabricante_I28", "FAB" + n + std::to_string(a)}};
    }
    return p + IsentoPassos("1") +
           TPassos{{"vBC_P02", "20.00"}, {"vDespAdu_P03", "1.00"}, {"vII_P04", "2.00"}, {"vIOF_P05", "0.50"}};
}

void Medicamento(TNFe& nfe) {
    TDetCollectionItem& item = nfe.Det().New();
    Produto(item.Prod(), 1, "5102", "30049099");
    // med().New() opens no record, which is why MedicamentoPassos has no "+" for it, whereas each
    // batch below opens one, matched by the "+" on I80.
    TmedCollectionItem& med = item.Prod().med().New();
    med.SetFcProdANVISA("1234567890123");
    med.SetFvPMC(D("12.5"));
    for (int l = 1; l <= 2; ++l) {
        TRastroCollectionItem& lote = item.Prod().rastro().New();
        lote.SetFnLote("LOTE-" + std::to_string(l));
        lote.SetFqLote(TDecimal(1));
        lote.SetFdFab(EncodeDate(2024, l, 10));
        lote.SetFdVal(EncodeDate(2026, l, 10));
    }
    Isento(item.Imposto());
}
TPassos MedicamentoPassos() {
    TPassos p = ProdutoPassos(1, "5102", "30049099") +
                TPassos{{"cProdANVISA_K01a", "1234567890123"}, {"vPMC_K06", "12.50"}};
    for (int l = 1; l <= 2; ++l) {
        const std::string n = std::to_string(l);
        p = p + TPassos{{"+", "I80"}, {"nLote_I81", "LOTE-" + n}, {"qLote_I82", "1.000"},
                        {"dFab_I83", "2024-0" + n + "-10"}, {"dVal_I84", "2026-0" + n + "-10"}};
    }
    return p + IsentoPassos();
}

// Used by Combustivel and Monofasico alike, and paired with kCombustivelPassos; a field added here
// needs its step there.
void CombustivelProduto(TProd& p) {
    p.comb().SetFcProdANP(320102001);
    p.comb().SetFdescANP("GASOLINA C COMUM");
    p.comb().SetFUFcons("SP");
}
const TPassos kCombustivelPassos = {
    {"cProdANP_LA02", "320102001"}, {"descANP_LA03", "GASOLINA C COMUM"}, {"UFCons_LA06", "SP"}};

void Combustivel(TNFe& nfe) {
    TDetCollectionItem& item = nfe.Det().New();
    Produto(item.Prod(), 1, "5656", "27101259");
    CombustivelProduto(item.Prod());
    item.Prod().comb().SetFqTemp(TDecimal(25));
    // The CIDE numbers agree with each other: 100 at 0.1 makes 10.00. The meter readings fit them
    // too, as 1334.5 less 1234.5 is 100.
    item.Prod().comb().CIDE().SetFqBCProd(TDecimal(100));
    item.Prod().comb().CIDE().SetFvAliqProd(D("0.1"));
    item.Prod().comb().CIDE().SetFvCIDE(TDecimal(10));
    Tencerrante& bomba = item.Prod().comb().encerrante();
    bomba.SetFnBico(1);
    bomba.SetFnBomba(2);
    bomba.SetFnTanque(3);
    bomba.SetFvEncIni(D("1234.5"));
    bomba.SetFvEncFin(D("1334.5"));
    Isento(item.Imposto());
}
TPassos CombustivelPassos() {
    // Spelled with the decimals the typed setters produce, because a step is given as finished
    // text: 25 has to be "25.0000" and 1234.5 has to be "1234.500", or the two notes would differ.
    return ProdutoPassos(1, "5656", "27101259") + kCombustivelPassos +
           TPassos{{"qTemp_LA05", "25.0000"},   {"qBCProd_LA08", "100"},   {"vAliqProd_LA09", "0.1000"},
                   {"vCIDE_LA10", "10.00"},     {"nBico_LA12", "1"},       {"nBomba_LA13", "2"},
                   {"nTanque_LA14", "3"},       {"vEncIni_LA15", "1234.500"}, {"vEncFin_LA16", "1334.500"}} +
           IsentoPassos();
}

// The monophasic values have no property: SetCampo writes them (on both roads alike).
const TPassos kMonofasico = {{"qBCMonoRet_N43a", "2.0000"}, {"adRemICMSRet_N44", "1.2000"},
                             {"vICMSMonoRet_N45", "2.40"}};
void Monofasico(TNFe& nfe, TzebNFeDataSetsTipado& comp) {
    TDetCollectionItem& item = nfe.Det().New();
    Produto(item.Prod(), 1, "5656", "27101259");
    CombustivelProduto(item.Prod());
    item.Imposto().ICMS().SetForig(oeNacional);
    item.Imposto().ICMS().SetFCST(cst61);
    item.Imposto().PIS().SetFCST(pis07);
    item.Imposto().COFINS().SetFCST(cof07);
    // SetCampo names no item and writes to the current one, so this comes after Det().New(). The
    // values agree: 2.0000 times 1.2000 is 2.40.
    for (const auto& [campo, valor] : kMonofasico) comp.SetCampo(campo, valor);
}
TPassos MonofasicoPassos() {
    return ProdutoPassos(1, "5656", "27101259") + kCombustivelPassos +
           TPassos{{"orig_N11", "0"}, {"CST_N12", "61"}, {"CST_Q06", "07"}, {"CST_S06", "07"}} + kMonofasico;
}

struct TCasoItens {
    const char* Nome;
    // Each case gets the component too, although Monofasico is the one that uses it; SoNFe adapts
    // the others to this signature.
    void (*Itens)(TNFe&, TzebNFeDataSetsTipado&);
    TPassos (*Passos)();
    // Fragments looked for in the typed XML. They catch a group missing on both roads, which the
    // comparison would let through, and those running over a closing tag also fix the order of the
    // groups.
    std::vector<std::string> Contem;
};

// Without this GoogleTest would print the struct as raw bytes when a case fails.
void PrintTo(const TCasoItens& caso, std::ostream* os) { *os << caso.Nome; }

// The function is a template argument, so each use is a plain function that converts to the
// pointer in TCasoItens; a capturing lambda would not.
template <void (*F)(TNFe&)>
void SoNFe(TNFe& nfe, TzebNFeDataSetsTipado&) { F(nfe); }

const TCasoItens kCasos[] = {
    {"DoisItensComST", SoNFe<DoisItensComST>, DoisItensComSTPassos,
     {"<ICMS00><orig>0</orig><CST>00</CST>", "<vFCPST>0.16</vFCPST></ICMS10>", "<IPITrib><CST>50</CST>"}},
    {"Importacao", SoNFe<Importacao>, ImportacaoPassos,
     {"<DI><nDI>DI001</nDI>", "<adi><nAdicao>2</nAdicao><nSeqAdic>2</nSeqAdic><cFabricante>FAB12</cFabricante></adi>"
      "</DI><DI><nDI>DI002</nDI>",
      "<II><vBC>20.00</vBC><vDespAdu>1.00</vDespAdu><vII>2.00</vII><vIOF>0.50</vIOF></II>"}},
    {"Medicamento", SoNFe<Medicamento>, MedicamentoPassos,
     {"<rastro><nLote>LOTE-1</nLote>", "<rastro><nLote>LOTE-2</nLote>", "<cProdANVISA>1234567890123</cProdANVISA>"}},
    {"Combustivel", SoNFe<Combustivel>, CombustivelPassos,
     {"<CIDE><qBCProd>100</qBCProd><vAliqProd>0.1000</vAliqProd><vCIDE>10.00</vCIDE></CIDE>",
      "<vEncIni>1234.500</vEncIni>"}},
    {"MonofasicoICMS61", Monofasico, MonofasicoPassos, {"<ICMS61><orig>0</orig><CST>61</CST>"}},
    {"Exportacao", SoNFe<ItemExportado>, ItemExportadoPassos,
     {"<detExport><nDraw>20240000001</nDraw><exportInd><nRE>123456789012</nRE>"}},
};

class TipadoNotaItens : public ::testing::TestWithParam<TCasoItens> {};

// Versions, totals, payment and transport (modFrete) are written with SetCampo.
const TPassos kFechamento = TPassos{{"versao_A02", "4.00"}, {"modFrete_X02", "9"},
                                    {"tPag_YA02", "01"},   {"vPag_YA03", "20.00"}} +
                            notas::Totais("20.00");

TEST_P(TipadoNotaItens, ItemsThroughTheClassesEqualTheDatasetsNoteAndAreValidSigned) {
    const TCasoItens& caso = GetParam();
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    Cabecalho(nota.NFe());
    // The closing fields go in before an item is opened, and kFechamento also feeds the other
    // road, so a difference has to come from the header or the items.
    PreencherComSetCampo(comp, nota, kFechamento);
    caso.Itens(nota.NFe(), comp);
    const std::string tipada = PrimeiroInfNFe(nota.GerarXML());
    const std::string campoACampo = GerarInfNFe(kPadroesDaNota + CabecalhoPassos() + kFechamento + caso.Passos(), pl_009k);
    EXPECT_TRUE(MesmoXmlCanonico(campoACampo, tipada));
    for (const auto& trecho : caso.Contem) EXPECT_NE(tipada.find(trecho), std::string::npos) << trecho << "\n" << tipada;
    for (const std::string& nfe : {tipada, campoACampo}) {
        const std::string assinada = AssinarNFe(nfe);
        EXPECT_EQ(ErrosDoEsquema(assinada), "");
        EXPECT_TRUE(AssinaturaConfere(assinada));
    }
}

// Nome becomes part of the test name, so it has to be unique in kCasos and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Notas, TipadoNotaItens, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.Nome); });

}  // namespace
}  // namespace zeb::test
