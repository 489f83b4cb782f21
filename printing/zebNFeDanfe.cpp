// The print-data object: its datasets, fields and links by version, the UF list, and the
// server objects it creates on first use.
#include "printing/zebNFeDanfe.h"

#include "core/zebNFeUtils.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe_internal.h"

namespace zeb {

namespace {

using danfe::TCampos;

const TCampos kDados = {
    "CodBarra", "CodBarraDadosNFe", "NatOper", "Serie", "DtEmissao", "DtSaida", "nNF", "nTpNF",
    "tpEmis", "EmitNome", "EmitCNPJ", "EmitIE", "EmitIEST", "EmitLogradouro", "EmitEnd",
    "EmitNumero", "EmitBairro", "EmitMun", "EmitUF", "EmitCep", "EmitIM", "EmitFone", "EmitPais",
    "EmitFantasia", "EmitCRT", "LogotipoEmitente", "DestNome", "DestCNPJ", "DestIE", "DestIndIE",
    "DestLogradouro", "DestEnd", "DestNumero", "DestBairro", "DestMun", "DestUF", "DestCep",
    "DestFoneFax", "DestPais", "DestEmail", "BaseCalcIcms", "ValorIcms", "BaseCalcIcmsSubs",
    "ValorIcmsSubs", "ValorIcmsDeson", "ValorFCP", "ValorFCPST", "ValorFCPSTRet", "ValorTotProd",
    "ValorFrete", "ValorSeguro", "Desconto", "OutrasDesp", "ValorIPI", "ValorIPIDevol", "ValorII",
    "ValorTotNota", "BaseCalcISSQN", "ValorTotServ", "ValorTotISSQN", "ValorTotCOFINS",
    "ValorTotPIS", "ValorTotTrib", "vISSRet", "TraModFrete", "TraCNPJ", "TraNome", "TraIE",
    "TraEnd", "TraMun", "TraUF", "TraDescMod", "VeiCodigoANTT", "VeiPlaca", "VeiUF",
    "VolQuantidade", "VolEspecie", "VolMarca", "VolNumeracao", "VolPesoBruto", "VolPesoLiquido",
    "ContinuaObsContribuinte", "ObsContribuinte", "nProt", "dhRecbto", "nProtEpec",
    "FraseHomologacao", "FraseContingencia", "DestComplemento", "EmitComplemento", "IdentCampo",
    "ContCampo", "EntCNPJ", "EntEnd", "EntNumero", "EntComplemento", "EntBairro", "EntMun",
    "EntUF", "JustContingencia", "dhContingencia", "hSaida", "indPag", "imprimirDuplicata",
    "vICMSUFDest", "vFCPUFDest", "vICMSUFRemet", "TarjaCancelada", "vRetPIS", "vRetCOFINS",
    "vRetCSLL", "vBCIRRF", "vIRRF", "vBCRetPrev", "vRetPrev", "vTroco",
    "imprimirLocalRetiradaEntrega", "xMsg", "ConfigTextoRodapeEsq", "ConfigTextoRodapeDir",
    "TarjaDenegada", "cNF", "TotalItemBCalcIcms", "TotalItemBCalcPIS", "TotalItemBCalcCOFINS",
    "TotalItemBCalcIcmsST", "TotalItemBcalcFCP", "TotalItemBcalcFCPST", "TotalItemBcalcFCPSTRet",
    "TotalItemVBcEfet", "TotalItemVBCSTRet", "TotalItemIIvBC", "EmailEmitente",
    "ImprimirFrenteVerso", "ImprimirVlrTotalDanfeSimplific"};

// The item fields of every version; vm60 inserts its own after two of them.
const TCampos kItensAte = {
    "nNF", "Item", "ItemCodigo", "ItemEAN", "ItemNCM", "ItemCEST", "ItemDescricao", "ItemCST",
    "ItemORIG", "ItemCFOP", "ItemUnidade", "ItemQuantidade", "ItemVUnit", "ItemUnidadeTributada",
    "ItemQuantidadeTributada", "ItemVUnitTributado", "ItemVTotal", "ItemEANTributada",
    "ItemBCalcIcms", "ItemVIcms", "ItemVIPI", "ItemPDevol", "ItemVIPIDevol", "ItemAliqIcms",
    "ItemAliqIPI", "ItemObs", "ItemNLote", "ItemQLote", "ItemDFab", "ItemDVal", "ItemVPMC"};
const TCampos kItensMeio = {
    "ItemClEnq", "ItemCNPJProd", "ItemCSelo", "ItemQCelo", "ItemCEnq", "ItemVPIS", "ItemBCalcPIS",
    "ItemAliqPIS", "ItemCSTPIS", "ItemQBCProdPIS", "ItemVAliqProdPIS", "ItemVCOFINS",
    "ItemBCalcCOFINS", "ItemAliqCOFINS", "ItemCSTCOFINS", "ItemQBCProdCOFINS",
    "ItemVAliqProdCOFINS", "ItemBCalcIcmsST", "ItemAliqIcmsST", "ItemVIcmsST", "ItemVDesc",
    "ItemVSeg", "ItemVFrete", "ItemVOutro", "ItemVTotTrib", "ItemNFCI", "ItemPedido", "ItemIIVBC",
    "ItemIIvIOF", "ItemIIvDespAdu", "ItemIIvII", "ItemEX_TIPI", "ItemNumeroPed",
    "ItemPercMargemValorAdiICMSST", "ItemVIcmsDesonerado", "ItemMotivoDesoneracaoICMS"};
const TCampos kItensFim = {"ItemCBarra", "ItemCBarraTributada"};
const TCampos kItens60Anvisa = {"ItemCProdANVISA"};
const TCampos kItens60Icms = {
    "ItemBcalcFCP", "ItemAliqFCP", "ItemVFCP", "ItemPRedBcEfet", "ItemVBcEfet", "ItemPImcsEfet",
    "ItemVIcmsEfet", "ItemBcalcFCPST", "ItemAliqFCPST", "ItemVFCPST", "ItemBcalcFCPSTRet",
    "ItemAliqFCPSTRet", "ItemVFCPSTRet", "ItemAliqSuport", "ItemXMotivoIsencao", "ItemVBCSTRet",
    "ItemVICMSSubstituto"};

const TCampos kVolume = {"nNF", "VolQuantidade", "VolEspecie", "VolMarca", "VolNumeracao",
                         "VolPesoBruto", "VolPesoLiquido"};
const TCampos kCobranca = {"nNF", "NumDuplicata", "DtVencimento", "ValorDuplicata", "Handle_Duplicata"};
const TCampos kFatura = {"nNF", "NumeroFatura", "valorOriginalFatura", "ValorDesconto", "ValorLiquido"};
const TCampos kMed = {"Item", "nLote", "qLote", "dFab", "dVal", "vPMC"};
const TCampos kRastro = {"Item", "nLote", "qLote", "dFab", "dVal", "cAgreg"};
const TCampos kVeic = {"Item", "tpOp", "chassi", "cCor", "xCor", "pot", "pesoL", "pesoB",
                       "nSerie", "tpComb", "nMotor", "CMT", "dist", "RENAVAM", "anoMod", "anoFab",
                       "tpPint", "tpVeic", "espVeic", "VIN", "condVeic", "cMod", "cilin", "lota",
                       "cCorDENATRAN"};
const TCampos kPagamento = {"nNF", "indPag", "tPag", "xPag", "vPag", "tpIntegra", "CNPJ", "tBand", "cAut"};
const TCampos kDeclaracoes = {"Item", "nDI", "dDI", "xLocDesemb", "UFDesemb", "dDesemb",
                              "tpViaTransp", "vAFRMM", "tpIntermedio", "CNPJ", "UFTerceiro",
                              "cExportador", "nAdicao", "nSeqAdic", "cFabricante", "vDescDI", "nDraw"};
const TCampos kLocal = {"nNF", "CnpjCpf", "xNome", "xLgr", "nro", "xCpl", "xBairro", "cMun",
                        "xMun", "UF", "CEP", "cPais", "xPais", "fone", "email", "IE"};
const TCampos kObsCont = {"nNF", "xCampo", "xTexto"};
const TCampos kRefNFe = {"nNF", "ChaveNFeRef", "ChaveNFeSigRef"};
const TCampos kRefNF1A = {"nNF", "UFNF1ARef", "AnoMesNF1ARef", "ModeloNF1ARef", "SerieNF1ARef",
                          "NumeroNF1ARef", "CNPJNF1ARef"};
const TCampos kRefProdutor = {"nNF", "UFNFProdutorRef", "AnoMesNFProdutorRef",
                              "ModeloNFProdutorRef", "SerieNFProdutorRef", "NumeroNFProdutorRef",
                              "IENFProdutorRef", "CNPJNFProdutorRef"};
const TCampos kRefCupom = {"nNF", "NumeroECFCupomFiscalRef", "NumeroCOOCupomFiscalRef",
                           "ModeloCupomFiscalRef"};
const TCampos kRefCTe = {"nNF", "ChaveCTeRef"};

TCampos Juntar(std::initializer_list<const TCampos*> partes) {
    TCampos r;
    for (const TCampos* p : partes) r.insert(r.end(), p->begin(), p->end());
    return r;
}

const TCampos& CamposItens(TVersaoManual v) {
    static const TCampos ate60 = Juntar({&kItensAte, &kItensMeio, &kItensFim});
    static const TCampos de60 =
        Juntar({&kItensAte, &kItens60Anvisa, &kItensMeio, &kItens60Icms, &kItensFim});
    return v == vm60 ? de60 : ate60;
}

enum TExiste { exSempre, exAte60, exSo60 };

// One dataset of the object: its name, where it lives, its master and link, its fields.
struct TDefDataSet {
    const char* Nome;
    std::unique_ptr<TzebDataSet> TzebNFeDanfeDados::*DataSet;
    std::unique_ptr<TDataSource> TzebNFeDanfeDados::*DataSource;
    TExiste Existe;
    std::unique_ptr<TDataSource> TzebNFeDanfeDados::*Mestre;  // nullptr: the main dataset
    const char* Ligacao;
    const TCampos* Campos;  // nullptr: the item list of the version
};

}  // namespace

// A friend-free view of the members the table names: the table is built inside a member
// function so that it may take the protected members' addresses.
struct TzebNFeDanfeDadosShape : TzebNFeDanfeDados {
    static const std::vector<TDefDataSet>& Tabela() {
        using D = TzebNFeDanfeDadosShape;
        static const std::vector<TDefDataSet> t = {
            {"Dados", &D::fDataSet, &D::fDataSource, exSempre, nullptr, "", &kDados},
            {"DadosItens", &D::fDataSetItens, &D::fDataSourceItens, exSempre, &D::fDataSource, "nNF", nullptr},
            {"vol", &D::fDataSetVolume, &D::fDataSourceVolume, exSempre, &D::fDataSource, "nNF", &kVolume},
            {"DadosCobranca", &D::fDataSetCobranca, &D::fDataSourceCobranca, exSempre, &D::fDataSource, "nNF", &kCobranca},
            {"DadosFatura", &D::fDataSetFatura, &D::fDataSourceFatura, exSempre, &D::fDataSource, "nNF", &kFatura},
            {"DadosLotesMedicamento", &D::fDataSetMed, &D::fDataSourceMed, exAte60, &D::fDataSourceItens, "Item", &kMed},
            {"DadosLotesRastreabilidade", &D::fDataSetRastro, &D::fDataSourceRastro, exSo60, &D::fDataSourceItens, "Item", &kRastro},
            {"DadosVeiculosNovos", &D::fDataSetVeic, &D::fDataSourceVeic, exSempre, &D::fDataSourceItens, "Item", &kVeic},
            {"DadosPagamento", &D::fDataSetPagamento, &D::fDataSourcePagamento, exSo60, &D::fDataSource, "nNF", &kPagamento},
            {"DadosDeclaracoesImportacao", &D::fDataSetDeclaracoesImportacao, &D::fDataSourceDeclaracoesImportacao, exSo60, &D::fDataSourceItens, "Item", &kDeclaracoes},
            {"DadosLocalRetirada", &D::fDataSetLocalRetirada, &D::fDataSourceLocalRetirada, exSempre, &D::fDataSource, "nNF", &kLocal},
            {"DadosLocalEntrega", &D::fDataSetLocalEntrega, &D::fDataSourceLocalEntrega, exSempre, &D::fDataSource, "nNF", &kLocal},
            {"DadosObsCont", &D::fDataSetObsCont, &D::fDataSourceObsCont, exSempre, &D::fDataSource, "nNF", &kObsCont},
            {"DadosNFeReferenciada", &D::fDataSetRefNFe, &D::fDataSourceRefNFe, exSempre, &D::fDataSource, "nNF", &kRefNFe},
            {"DadosNF1AReferenciada", &D::fDataSetRefNF1A, &D::fDataSourceRefNF1A, exSempre, &D::fDataSource, "nNF", &kRefNF1A},
            {"DadosNFProdutorRuralReferenciada", &D::fDataSetRefProdutor, &D::fDataSourceRefProdutor, exSempre, &D::fDataSource, "nNF", &kRefProdutor},
            {"DadosCupomFiscalReferenciado", &D::fDataSetRefCupomFiscal, &D::fDataSourceRefCupomFiscal, exSempre, &D::fDataSource, "nNF", &kRefCupom},
            {"DadosCTeReferenciado", &D::fDataSetRefCTe, &D::fDataSourceRefCTe, exSempre, &D::fDataSource, "nNF", &kRefCTe},
        };
        return t;
    }
};

namespace {

bool Existe(const TDefDataSet& d, TVersaoManual v) {
    return d.Existe == exSempre || (d.Existe == exSo60) == (v == vm60);
}

// Blob fields and their sizes; every other field is a string of 255.
int TamanhoBlob(const std::string& dataSet, const std::string& campo) {
    if (dataSet == "Dados" && (campo == "ObsContribuinte" || campo == "ContinuaObsContribuinte"))
        return 8000;
    if (dataSet == "DadosItens" && campo == "ItemObs") return 500;
    return 0;
}

}  // namespace

TzebNFeDanfeDados::TApartment::TApartment() { CoInitialize(); }
TzebNFeDanfeDados::TApartment::~TApartment() { CoUninitialize(); }

TzebNFeDanfeDados::TzebNFeDanfeDados() : TzebNFeDanfeDados(vm202a) {}

TzebNFeDanfeDados::TzebNFeDanfeDados(TVersaoManual aVersao) {
    fVersaoManual = std::max(fVersaoManual, aVersao);
    LoadUFs();
    const auto& tabela = TzebNFeDanfeDadosShape::Tabela();
    for (const TDefDataSet& d : tabela) {
        if (!Existe(d, fVersaoManual)) continue;
        (this->*d.DataSet) = std::make_unique<TzebDataSet>();
        (this->*d.DataSet)->SetName(d.Nome);
    }
    for (const TDefDataSet& d : tabela) {
        if (!Existe(d, fVersaoManual)) continue;
        (this->*d.DataSource) = std::make_unique<TDataSource>();
        (this->*d.DataSource)->SetDataSet((this->*d.DataSet).get());
    }
    DatasetCreateFields();
    for (const TDefDataSet& d : tabela) {
        if (!Existe(d, fVersaoManual) || !d.Mestre) continue;
        TzebDataSet& ds = *(this->*d.DataSet);
        ds.SetMasterSource((this->*d.Mestre).get());
        ds.SetIndexFieldNames(d.Ligacao);
        ds.SetMasterFields(d.Ligacao);
    }
    SetDiretorioLogErro("");
}

TzebNFeDanfeDados::~TzebNFeDanfeDados() {
    // Details before their masters, data sources before their datasets.
    for (auto& d : TzebNFeDanfeDadosShape::Tabela()) (this->*d.DataSource).reset();
    FUtils.reset();
    FGov.reset();
}

std::vector<TzebDataSet*> TzebNFeDanfeDados::DataSets() const {
    std::vector<TzebDataSet*> r;
    for (const TDefDataSet& d : TzebNFeDanfeDadosShape::Tabela())
        if (auto* ds = (this->*d.DataSet).get()) r.push_back(ds);
    return r;
}

void TzebNFeDanfeDados::DatasetCreateFields() {
    for (const TDefDataSet& d : TzebNFeDanfeDadosShape::Tabela()) {
        TzebDataSet* ds = (this->*d.DataSet).get();
        if (!ds) continue;
        if (ds->Active()) ds->Close();
        ds->ClearFields();
        ds->FieldDefs().Clear();
        for (const std::string& nome : d.Campos ? *d.Campos : CamposItens(fVersaoManual)) {
            const int blob = TamanhoBlob(d.Nome, nome);
            ds->FieldDefs().Add(nome, blob ? ftBlob : ftString, blob ? blob : 255, false);
            TField* f = ds->FieldDefs()[ds->FieldDefs().Count() - 1].CreateField(*ds);
            f->SetKeepWhole(true);
        }
        ds->CreateDataSet();
    }
}

void TzebNFeDanfeDados::LoadUFs() {
    fUFList.Clear();
    for (const char* uf : {"AC=12", "AL=27", "AP=16", "AM=13", "BA=29", "CE=23", "DF=53", "ES=32",
                           "GO=52", "MA=21", "MT=51", "MS=50", "MG=31", "PA=15", "PB=25", "PR=41",
                           "PE=26", "PI=22", "RJ=33", "RN=24", "RS=43", "RO=11", "RR=14", "SC=42",
                           "SP=35", "SE=28", "TO=17", "EX=99"})
        fUFList.Add(uf);
}

std::string TzebNFeDanfeDados::GetUFCode(const std::string& aUF) const {
    return aUF.empty() ? "" : fUFList.Values(aUF);
}

void TzebNFeDanfeDados::LimparDataSets() {
    for (TzebDataSet* ds : DataSets()) ds->EmptyDataSet();
}

TzebVelkor& TzebNFeDanfeDados::GetGov() {
    if (!FGov) FGov = std::make_unique<TzebVelkor>();
    return *FGov;
}

TzebGovUtils& TzebNFeDanfeDados::GetGovUtils() {
    if (!FUtils) FUtils = std::make_unique<TzebGovUtils>();
    return *FUtils;
}

int TzebNFeDanfeDados::GetNumNotas() {
    auto utils = std::make_unique<TzebNFeXmlUtils>();
    return utils->GetNumNotasXPath(fXml);
}

void TzebNFeDanfeDados::ValidarXmlEntrada() {
    throw EAbstractCallError("Abstract Error");
}

int TzebNFeDanfeDados::GetTpEmis() { throw EAbstractCallError("Abstract Error"); }

}  // namespace zeb
