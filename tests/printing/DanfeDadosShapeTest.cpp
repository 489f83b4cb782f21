// The shape of the print data per version: datasets, fields, links, defaults, the UF list
// and the value helpers.
#include <gtest/gtest.h>

#include <functional>

#include "DanfeDadosTestSupport.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::test {
namespace {

// The lists below are cut at single spaces. A string literal that continues on the next line
// therefore needs its closing space, or the last name of one line and the first of the next would
// become a single name.
std::vector<std::string> Nomes(const std::string& s) { return Split(s, " "); }

// The order counts as much as the names, since the test compares the whole list with the fields in
// their positions. A field added to the main dataset has to be added here at the same place.
const std::string kDados =
    "CodBarra CodBarraDadosNFe NatOper Serie DtEmissao DtSaida nNF nTpNF tpEmis EmitNome EmitCNPJ "
    "EmitIE EmitIEST EmitLogradouro EmitEnd EmitNumero EmitBairro EmitMun EmitUF EmitCep EmitIM "
    "EmitFone EmitPais EmitFantasia EmitCRT LogotipoEmitente DestNome DestCNPJ DestIE DestIndIE "
    "DestLogradouro DestEnd DestNumero DestBairro DestMun DestUF DestCep DestFoneFax DestPais "
    "DestEmail BaseCalcIcms ValorIcms BaseCalcIcmsSubs ValorIcmsSubs ValorIcmsDeson ValorFCP "
    "ValorFCPST ValorFCPSTRet ValorTotProd ValorFrete ValorSeguro Desconto OutrasDesp ValorIPI "
    "ValorIPIDevol ValorII ValorTotNota BaseCalcISSQN ValorTotServ ValorTotISSQN ValorTotCOFINS "
    "ValorTotPIS ValorTotTrib vISSRet TraModFrete TraCNPJ TraNome TraIE TraEnd TraMun TraUF "
    "TraDescMod VeiCodigoANTT VeiPlaca VeiUF VolQuantidade VolEspecie VolMarca VolNumeracao "
    "VolPesoBruto VolPesoLiquido ContinuaObsContribuinte ObsContribuinte nProt dhRecbto nProtEpec "
    "FraseHomologacao FraseContingencia DestComplemento EmitComplemento IdentCampo ContCampo "
    "EntCNPJ EntEnd EntNumero EntComplemento EntBairro EntMun EntUF JustContingencia "
    "dhContingencia hSaida indPag imprimirDuplicata vICMSUFDest vFCPUFDest vICMSUFRemet "
    "TarjaCancelada vRetPIS vRetCOFINS vRetCSLL vBCIRRF vIRRF vBCRetPrev vRetPrev vTroco "
    "imprimirLocalRetiradaEntrega xMsg ConfigTextoRodapeEsq ConfigTextoRodapeDir TarjaDenegada "
    "cNF TotalItemBCalcIcms TotalItemBCalcPIS TotalItemBCalcCOFINS TotalItemBCalcIcmsST "
    "TotalItemBcalcFCP TotalItemBcalcFCPST TotalItemBcalcFCPSTRet TotalItemVBcEfet "
    "TotalItemVBCSTRet TotalItemIIvBC EmailEmitente ImprimirFrenteVerso "
    "ImprimirVlrTotalDanfeSimplific";

// The item fields of the versions before 60. Itens60 derives the longer list from this one, so a
// field added here is expected in all the versions.
const std::string kItens =
    "nNF Item ItemCodigo ItemEAN ItemNCM ItemCEST ItemDescricao ItemCST ItemORIG ItemCFOP "
    "ItemUnidade ItemQuantidade ItemVUnit ItemUnidadeTributada ItemQuantidadeTributada "
    "ItemVUnitTributado ItemVTotal ItemEANTributada ItemBCalcIcms ItemVIcms ItemVIPI ItemPDevol "
    "ItemVIPIDevol ItemAliqIcms ItemAliqIPI ItemObs ItemNLote ItemQLote ItemDFab ItemDVal "
    "ItemVPMC ItemClEnq ItemCNPJProd ItemCSelo ItemQCelo ItemCEnq ItemVPIS ItemBCalcPIS "
    "ItemAliqPIS ItemCSTPIS ItemQBCProdPIS ItemVAliqProdPIS ItemVCOFINS ItemBCalcCOFINS "
    "ItemAliqCOFINS ItemCSTCOFINS ItemQBCProdCOFINS ItemVAliqProdCOFINS ItemBCalcIcmsST "
    "ItemAliqIcmsST ItemVIcmsST ItemVDesc ItemVSeg ItemVFrete ItemVOutro ItemVTotTrib ItemNFCI "
    "ItemPedido ItemIIVBC ItemIIvIOF ItemIIvDespAdu ItemIIvII ItemEX_TIPI ItemNumeroPed "
    "ItemPercMargemValorAdiICMSST ItemVIcmsDesonerado ItemMotivoDesoneracaoICMS ItemCBarra "
    "ItemCBarraTributada";

// Seventeen fields that version 60 puts together as one block in the middle of the item list, not
// at its end.
const std::string kItens60Icms =
    "ItemBcalcFCP ItemAliqFCP ItemVFCP ItemPRedBcEfet ItemVBcEfet ItemPImcsEfet ItemVIcmsEfet "
    "ItemBcalcFCPST ItemAliqFCPST ItemVFCPST ItemBcalcFCPSTRet ItemAliqFCPSTRet ItemVFCPSTRet "
    "ItemAliqSuport ItemXMotivoIsencao ItemVBCSTRet ItemVICMSSubstituto";

// Builds the item list of version 60 by walking the common one and inserting behind two anchor
// names: one field after ItemVPMC and the block of seventeen after ItemMotivoDesoneracaoICMS,
// eighteen more in all.
std::vector<std::string> Itens60() {
    std::vector<std::string> r;
    for (const std::string& n : Nomes(kItens)) {
        r.push_back(n);
        // The anchor itself has already been added, so the new name lands right behind it. If an
        // anchor were renamed in the common list, its insertion would silently drop out and the
        // comparison for version 60 would fail.
        if (n == "ItemVPMC") r.push_back("ItemCProdANVISA");
        if (n == "ItemMotivoDesoneracaoICMS")
            for (const std::string& m : Nomes(kItens60Icms)) r.push_back(m);
    }
    return r;
}

// Shared by the pick-up and the delivery place, whose datasets have the same fields.
const std::string kLocal = "nNF CnpjCpf xNome xLgr nro xCpl xBairro cMun xMun UF CEP cPais xPais fone email IE";

// Name, master (empty for the main dataset), link field, fields.
struct TForma {
    std::string Nome, Mestre, Ligacao;
    std::vector<std::string> Campos;
};

// The position in the returned list matters, because the test pairs it by index with DataSets().
// It comes to seventeen datasets for version 60 and fifteen for the others.
std::vector<TForma> FormaEsperada(bool vm60) {
    std::vector<TForma> f = {
        {"Dados", "", "", Nomes(kDados)},
        {"DadosItens", "Dados", "nNF", vm60 ? Itens60() : Nomes(kItens)},
        {"vol", "Dados", "nNF", Nomes("nNF VolQuantidade VolEspecie VolMarca VolNumeracao VolPesoBruto VolPesoLiquido")},
        {"DadosCobranca", "Dados", "nNF", Nomes("nNF NumDuplicata DtVencimento ValorDuplicata Handle_Duplicata")},
        {"DadosFatura", "Dados", "nNF", Nomes("nNF NumeroFatura valorOriginalFatura ValorDesconto ValorLiquido")},
    };
    // Both variants take the same position and hang on the item. They differ in the last field:
    // cAgreg for the batches of version 60, vPMC for the medicines of the earlier ones.
    if (vm60)
        f.push_back({"DadosLotesRastreabilidade", "DadosItens", "Item", Nomes("Item nLote qLote dFab dVal cAgreg")});
    else
        f.push_back({"DadosLotesMedicamento", "DadosItens", "Item", Nomes("Item nLote qLote dFab dVal vPMC")});
    f.push_back({"DadosVeiculosNovos", "DadosItens", "Item",
                 Nomes("Item tpOp chassi cCor xCor pot pesoL pesoB nSerie tpComb nMotor CMT dist RENAVAM "
                       "anoMod anoFab tpPint tpVeic espVeic VIN condVeic cMod cilin lota cCorDENATRAN")});
    // Version 60 alone has these two, placed between the new vehicles and the pick-up place.
    // Payments hang on the note and import declarations on the item.
    if (vm60) {
        f.push_back({"DadosPagamento", "Dados", "nNF", Nomes("nNF indPag tPag xPag vPag tpIntegra CNPJ tBand cAut")});
        f.push_back({"DadosDeclaracoesImportacao", "DadosItens", "Item",
                     Nomes("Item nDI dDI xLocDesemb UFDesemb dDesemb tpViaTransp vAFRMM tpIntermedio CNPJ "
                           "UFTerceiro cExportador nAdicao nSeqAdic cFabricante vDescDI nDraw")});
    }
    // The eight datasets that close the list in all the versions, each linked to the note by its
    // number.
    std::vector<TForma> resto = {
        {"DadosLocalRetirada", "Dados", "nNF", Nomes(kLocal)},
        {"DadosLocalEntrega", "Dados", "nNF", Nomes(kLocal)},
        {"DadosObsCont", "Dados", "nNF", Nomes("nNF xCampo xTexto")},
        {"DadosNFeReferenciada", "Dados", "nNF", Nomes("nNF ChaveNFeRef ChaveNFeSigRef")},
        {"DadosNF1AReferenciada", "Dados", "nNF",
         Nomes("nNF UFNF1ARef AnoMesNF1ARef ModeloNF1ARef SerieNF1ARef NumeroNF1ARef CNPJNF1ARef")},
        {"DadosNFProdutorRuralReferenciada", "Dados", "nNF",
         Nomes("nNF UFNFProdutorRef AnoMesNFProdutorRef ModeloNFProdutorRef SerieNFProdutorRef "
               "NumeroNFProdutorRef IENFProdutorRef CNPJNFProdutorRef")},
        {"DadosCupomFiscalReferenciado", "Dados", "nNF",
         Nomes("nNF NumeroECFCupomFiscalRef NumeroCOOCupomFiscalRef ModeloCupomFiscalRef")},
        {"DadosCTeReferenciado", "Dados", "nNF", Nomes("nNF ChaveCTeRef")},
    };
    f.insert(f.end(), resto.begin(), resto.end());
    return f;
}

// Criar returns a new object through a pointer to the base, and Versao is what that object must
// report right after construction.
struct TClasse {
    const char* Nome;
    std::function<std::unique_ptr<TzebNFeDanfeDados>()> Criar;
    TVersaoManual Versao;
};

// The class for 202 reports vm202a, which is also the value of the bare base class.
const TClasse kClasses[] = {
    {"202", [] { return std::make_unique<TzebNFeDanfeDados202>(); }, vm202a},
    {"30", [] { return std::make_unique<TzebNFeDanfeDados30>(); }, vm30},
    {"40", [] { return std::make_unique<TzebNFeDanfeDados40>(); }, vm40},
    {"50", [] { return std::make_unique<TzebNFeDanfeDados50>(); }, vm50},
    {"50a", [] { return std::make_unique<TzebNFeDanfeDados50a>(); }, vm50a},
    {"60", [] { return std::make_unique<TzebNFeDanfeDados60>(); }, vm60},
};

TEST(DanfeDadosForma, EachVersionShapesItsDatasetsFieldsAndLinks) {
    for (const TClasse& c : kClasses) {
        SCOPED_TRACE(c.Nome);
        auto dados = c.Criar();
        EXPECT_EQ(dados->GetVersao(), c.Versao);
        // The shape depends on one question, whether the version is 60. The five earlier versions
        // must match the same expected list exactly.
        const std::vector<TForma> esperada = FormaEsperada(c.Versao == vm60);
        const std::vector<TzebDataSet*> ds = dados->DataSets();
        // A different count ends the test here, because the loop below uses the same index on both
        // lists.
        ASSERT_EQ(ds.size(), esperada.size());
        for (size_t i = 0; i < ds.size(); ++i) {
            const TForma& e = esperada[i];
            SCOPED_TRACE(e.Nome);
            EXPECT_EQ(ds[i]->Name(), e.Nome);
            // The datasets are already open after construction, before any XML has been given.
            EXPECT_TRUE(ds[i]->Active());
            std::vector<std::string> campos;
            for (int k = 0; k < ds[i]->FieldCount(); ++k) {
                const TField& f = ds[i]->Fields(k);
                campos.push_back(f.FieldName());
                // Three fields hold long text: the two ObsContribuinte ones of the main dataset
                // and ItemObs of the items. The dataset name is part of the condition because a
                // field name alone does not say which dataset it is in.
                const bool blob = (e.Nome == "Dados" && (f.FieldName() == "ObsContribuinte" ||
                                                         f.FieldName() == "ContinuaObsContribuinte")) ||
                                  (e.Nome == "DadosItens" && f.FieldName() == "ItemObs");
                EXPECT_EQ(f.DataType(), blob ? ftBlob : ftString) << f.FieldName();
                // Reads as a chain: a plain string has 255, a blob of the main dataset 8000, and
                // the remaining blob, ItemObs, 500.
                EXPECT_EQ(f.Size(), !blob ? 255 : e.Nome == "Dados" ? 8000 : 500) << f.FieldName();
                // No field is required, so a row can be stored with values left unset.
                EXPECT_FALSE(f.Required());
            }
            EXPECT_EQ(campos, e.Campos);
            // The main dataset is the top of the tree. Its master is null, so the link checks
            // below, which go through the master, have to be skipped.
            if (e.Mestre.empty()) {
                EXPECT_EQ(ds[i]->MasterSource(), nullptr);
                continue;
            }
            // Must stop the test on null, since the next line dereferences the master source.
            ASSERT_NE(ds[i]->MasterSource(), nullptr);
            EXPECT_EQ(ds[i]->MasterSource()->DataSet()->Name(), e.Mestre);
            // The link field has one name on both sides, so the master field and the index of the
            // detail are the same text: nNF below the note, Item below an item.
            EXPECT_EQ(ds[i]->MasterFields(), e.Ligacao);
            EXPECT_EQ(ds[i]->IndexFieldNames(), e.Ligacao);
        }
        // The data sources follow the datasets of the version.
        EXPECT_EQ(dados->DataSourceMed() != nullptr, c.Versao != vm60);
        // A data source whose dataset the version lacks is null, so code that handles several
        // versions has to test for it before use.
        EXPECT_EQ(dados->DataSourceRastro() != nullptr, c.Versao == vm60);
        EXPECT_EQ(dados->DataSourcePagamento() != nullptr, c.Versao == vm60);
        EXPECT_EQ(dados->DataSourceDeclaracoesImportacao() != nullptr, c.Versao == vm60);
        // The items come second in DataSets(), right after the main dataset, and the accessor must
        // lead to that very object.
        EXPECT_EQ(dados->DataSourceItens()->DataSet(), ds[1]);
    }
}

TEST(DanfeDadosForma, DefaultsUfCodesAndAbstractOperations) {
    // The base class can be created and has its datasets and defaults. What it leaves to the
    // versions raises an exception when called.
    TzebNFeDanfeDados base;
    EXPECT_EQ(base.GetVersao(), vm202a);
    EXPECT_EQ(base.InfCplMaxCol(), 68);
    EXPECT_EQ(base.InfCplMaxRow(), 7);
    EXPECT_TRUE(base.ValidarRegrasNegocio());
    EXPECT_EQ(base.ImprimirFrenteVerso(), fvDesabilitado);
    // All the print options start switched off. A new one belongs in this expression if it is to
    // follow the same rule.
    EXPECT_FALSE(base.ImprimirVolume() || base.ImprimirDuplicata() || base.ImprimirTarjaCancelada() ||
                 base.MensagemPartilhaAutomatica() || base.MensagemFCP() ||
                 base.ImprimirUnidadeTributada() || base.ImprimirObsCont() ||
                 base.ImprimirLocalRetiradaEntrega() || base.InfCplQuebrarLinhaAut() ||
                 base.ImprimirTarjaDenegada() || base.MensagemIcmsDesonerado() ||
                 base.ImprimirVlrTotalDanfeSimplificado());
    EXPECT_EQ(base.DiretorioLogErro(), "");
    // The entry check and the emission type are supplied by the version classes; on the base they
    // raise instead of giving a neutral answer.
    EXPECT_THROW(base.ValidarXmlEntrada(), EAbstractCallError);
    EXPECT_THROW(base.GetTpEmis(), EAbstractCallError);
    // A filling of the base class stops at the entry check, before any row.
    base.SetXml(Assinada(Nota("1")));
    // The input is a properly signed note, so the exception comes from the operation the base
    // lacks and not from the XML.
    EXPECT_THROW(base.PopulaDataSet(), EAbstractCallError);
    EXPECT_EQ(base.DataSets()[0]->StoredRecordCount(), 0);

    // EX has a code of its own, 99. AN, an unknown pair of letters and an empty text give an empty
    // code and no exception.
    const std::pair<const char*, const char*> ufs[] = {
        {"AC", "12"}, {"SP", "35"}, {"TO", "17"}, {"EX", "99"}, {"AN", ""}, {"", ""}, {"XX", ""}};
    for (const auto& [uf, codigo] : ufs) EXPECT_EQ(base.GetUFCode(uf), codigo) << uf;

    TzebNFeDanfeDados60 v60;
    // The object starts as vm60, so reading vm30 back shows that the setter overrides what the
    // class chose for itself.
    v60.SetVersao(vm30);  // plain accessors
    EXPECT_EQ(v60.GetVersao(), vm30);
}

TEST(DanfeDadosForma, VirgulaDecimalPrintsTheBrazilianForm) {
    // The point becomes a comma and the decimals keep their number, with no rounding or padding:
    // 1234.5 gives 1.234,5 and 12.3456 gives 12,3456. Thousands are grouped only when there is a
    // decimal part, so 1234567.89 gives 1.234.567,89 but 1234567 stays as it is. The sign does not
    // count as a digit: -123.45 gives -123,45 with no point after the minus. An empty text prints
    // as 0,00.
    const std::pair<const char*, const char*> casos[] = {
        {"", "0,00"},           {"0.00", "0,00"},           {"1234.5", "1.234,5"},
        {"999.99", "999,99"},   {"1000", "1000"},           {"12.3456", "12,3456"},
        {"0.50", "0,50"},       {"1234567.89", "1.234.567,89"}, {"1234567", "1234567"},
        {"-123.45", "-123,45"}, {"-1234.5", "-1.234,5"},    {"5", "5"}};
    for (const auto& [valor, impresso] : casos)
        EXPECT_EQ(TzebNFeDanfeDados::VirgulaDecimal(valor), impresso) << valor;
}

TEST(DanfeDadosForma, TratarCDATARemovesTheMarkersInAnyCase) {
    std::string t = "<infCpl><![CDATA[Pedido 1]]> e <![cdata[2]]></infCpl>";
    // Works on the string in place and takes out the opening and closing markers, leaving the text
    // between them. Both sections in the sample go, the lower-case one included.
    TzebNFeDanfeDados::TratarCDATA(t);
    EXPECT_EQ(t, "<infCpl>Pedido 1 e 2</infCpl>");
}

TEST(DanfeDadosForma, GetValueTagTratadoRestoresEntitiesAndTheLineDelimiter) {
    TzebNFeDanfeDados60 d;
    // The delimiter is an ordinary character that stands for a line break inside the text of a
    // note.
    d.SetLineDelimiter("|");
    const std::string xml = "<infAdic><infCpl>A &amp; B|C</infCpl></infAdic>";
    // The result includes the tag itself, not just its content. The entity is restored in both
    // calls, while the delimiter becomes a carriage return only when the last argument is true.
    EXPECT_EQ(d.GetValueTagTratado("infAdic", xml, true), "<infAdic><infCpl>A & B\rC</infCpl></infAdic>");
    EXPECT_EQ(d.GetValueTagTratado("infAdic", xml, false), "<infAdic><infCpl>A & B|C</infCpl></infAdic>");
    // A tag that the XML does not contain comes back as an empty element, not as an empty string.
    EXPECT_EQ(d.GetValueTagTratado("veicTransp", xml, false), "<veicTransp></veicTransp>");
    d.SetLineDelimiter("");  // an empty delimiter replaces nothing
    EXPECT_EQ(d.GetValueTagTratado("infAdic", xml, true), "<infAdic><infCpl>A & B|C</infCpl></infAdic>");
}

}  // namespace
}  // namespace zeb::test
