/*
 * Loads the XML of one note into a new datasets document and hands its ownership to the caller.
 * ConvertDataset points DS at that document while it loads, ConvertParts fills it between Incluir
 * and Salvar, and DadosDeAutorizacao then collects the protocol's values. The steps cut elements
 * out of the XML as text and match them to fields by the part of the field name before the first
 * "_". The schema version set beforehand decides which groups are read, so the setters must be
 * called before ConvertDataset.
 */
#include "datasets/conversores/zebNFeConvXmlToDataset.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// A kind of referenced document: its element and its fields by the two namings. An empty
// older name is not read by the older layouts.
struct TReferencia {
    const char* Elemento;
    // A row with a single pair is taken by ConvertNFRef as a leaf whose element holds the value
    // itself, so a kind with child elements needs at least two pairs.
    std::vector<std::pair<const char*, const char*>> Campos;  // {newer, older}
};

const TReferencia kReferencias[] = {
    {"refNFe", {{"refNFe_BA02", "refNFe_B13"}}},
    {"refNFeSig", {{"refNFeSig_BA02a", ""}}},
    {"refNF",
     {{"cUF_BA04", "cUF_B15"}, {"AAMM_BA05", "AAMM_B16"}, {"CNPJ_BA06", "CNPJ_B17"},
      {"mod_BA07", "mod_B18"}, {"serie_BA08", "serie_B19"}, {"nNF_BA09", "nNF_B20"}}},
    {"refNFP",
     {{"cUF_BA11", "cUF_B20b"}, {"AAMM_BA12", "AAMM_B20c"}, {"IE_BA15", "IE_B20f"},
      {"mod_BA16", "mod_B20g"}, {"serie_BA17", "serie_B20h"}, {"nNF_BA18", "nNF_B20ha"},
      {"CNPJ_BA13", "CNPJ_B20d"}, {"CPF_BA14", "CPF_B20e"}}},
    {"refCTe", {{"refCTe_BA19", "refCTe_B20i"}}},
    {"refECF", {{"mod_BA21", "mod_B20k"}, {"nECF_BA22", "nECF_B20l"}, {"nCOO_BA23", "nCOO_B20m"}}},
};

// The tax groups of an item: {group, element}.
const std::pair<const char*, const char*> kImpostos[] = {
    {"O", "IPI"},    {"P", "II"},      {"Q", "PIS"},      {"R", "PISST"},
    {"S", "COFINS"}, {"T", "COFINSST"}, {"U", "ISSQN"},
};

// These names also fix the order of the lines in fDadosAutorizacao.
const char* const kAutorizacao[] = {"tpAmb",  "verAplic", "chNFe", "dhRecbto",
                                    "nProt",  "digVal",   "cStat", "xMotivo"};

// Comparing local-name() finds the element whatever its namespace; a plain "//ide" would miss one
// that stands in the NF-e default namespace. The search covers every depth, including the root
// element.
std::string ElementosDeNome(const std::string& aTag) {
    return "//*[local-name()=\"" + aTag + "\"]";
}

// The XML name of a field: its name up to the first "_".
std::string GetNameXML(const std::string& aFieldName) {
    // "CNPJ_BA06" and "CNPJ_BA13" both give "CNPJ", so only the source text handed to the reader
    // keeps such fields apart.
    const size_t fim = aFieldName.find('_');
    return fim == std::string::npos ? aFieldName : aFieldName.substr(0, fim);
}

// The plain reader's value of the element, only when its start tag stands in the text
// without attributes (the NF-e default namespace declaration aside). Without it the reader
// would return the text from a fixed offset, which holds other elements' values.
std::string ValorDoElemento(const std::string& aTag, const std::string& aXml) {
    // The closing ">" is part of the search so that a longer name does not match: looking for
    // "vBC" must not stop at "<vBCST>". An absent element and an empty one both come back as "".
    if (aXml.find("<" + aTag + ">") == std::string::npos &&
        aXml.find("<" + aTag + " xmlns=\"" + kNFeNamespace + "\">") == std::string::npos)
        return "";
    return GetValueTag(aTag, aXml);
}

}  // namespace

// aUtils is kept by address and must outlive the loader. DS is initialised from fProprio, so
// fProprio has to be declared before it in the class.
TzebNFeConvXmlToDataset::TzebNFeConvXmlToDataset(TzebGovUtils& aUtils)
    : FUtils(&aUtils),
      fDadosAutorizacao(std::make_unique<TStringList>()),
      fProprio(std::make_unique<TzebNFeDataSets>()),
      DS(fProprio.get()) {}

TzebNFeConvXmlToDataset::~TzebNFeConvXmlToDataset() = default;

// Like the two setters below, it keeps the value for the document the next ConvertDataset creates
// and also passes it to the current one.
void TzebNFeConvXmlToDataset::SetXmlDicionario(const std::string& value) {
    FXmlDicionario = value;
    DS->SetXMLDicionario(value);
}

void TzebNFeConvXmlToDataset::SetVersaoEsquema(TVersaoEsquema value) {
    FVersaoEsquema = value;
    DS->SetVersaoEsquema(value);
}

void TzebNFeConvXmlToDataset::SetUsarDatasetExportacao(bool value) {
    fUsarDatasetExportacao = value;
    DS->SetUsarDatasetExportacao(value);
}

void TzebNFeConvXmlToDataset::SetDadosAutorizacao(std::unique_ptr<TStringList> value) {
    // Null becomes an empty list, so DadosDeAutorizacao can use the pointer without a test.
    fDadosAutorizacao = value ? std::move(value) : std::make_unique<TStringList>();
}

std::unique_ptr<TzebNFeDataSets> TzebNFeConvXmlToDataset::ConvertDataset() {
    // Several notes would merge into one whose header is the first note's.
    const int notas = TzebNFeXmlUtils::GetNumNotasXPath(FXml);
    if (notas > 1)
        throw EzebNFeDataSetException(
            "O XML contém %s notas (infNFe); apenas uma nota pode ser carregada.",
            {IntToStr(notas)}, fDiretorioLogErro);
    auto documento = std::make_unique<TzebNFeDataSets>();
    // The loaded document is current only while it is being loaded: once it is handed
    // over (or freed on failure) the setters reach the loader's own document again.
    struct TAtual {
        // Declared after documento and so destroyed before it: when a step throws, DS is turned
        // back to fProprio before the half-loaded document is freed.
        TzebNFeConvXmlToDataset& Self;
        ~TAtual() { Self.DS = Self.fProprio.get(); }
    } atual{*this};
    DS = documento.get();
    DS->SetVersaoEsquema(FVersaoEsquema);
    DS->SetUsarDatasetExportacao(fUsarDatasetExportacao);
    DS->SetXMLDicionario(FXmlDicionario);
    ConvertParts();
    // Runs last, so the authorisation list is replaced only once the note itself has loaded.
    DadosDeAutorizacao();
    return documento;
}

// The first test that holds wins, so they must run from newest to oldest, and the enumerators must
// grow with the schema version. pl_008a itself gives "3.10", and a value just below it gives
// "2.00".
std::string TzebNFeConvXmlToDataset::Layout() const {
    if (FVersaoEsquema >= pl_009) return "4.00";
    if (FVersaoEsquema >= pl_008a) return "3.10";
    if (FVersaoEsquema >= pl_006e) return "2.00";
    return "1.10";
}

void TzebNFeConvXmlToDataset::ConvertParts() {
    DS->Incluir();
    // The version stored is the one of the configured schema, not the versao attribute of the XML.
    Armazenar("versao_A02", Layout());
    ConvertXmlEmDataSet("B", "ide");
    ConvertNFRef();
    for (const auto& [grupo, tag] : {std::pair{"C", "emit"}, {"D", "avulsa"}, {"E", "dest"},
                                     {"F", "retirada"}, {"G", "entrega"}})
        ConvertXmlEmDataSet(grupo, tag);
    if (Desde(pl_008a)) ConvertXmlEmPartDataSet("autXML", "autXML");
    // Group Z is filled in several passes, here and in ConvertInfAdic. Values not found are
    // skipped, so a later pass does not blank what an earlier one stored.
    ConvertXmlEmDataSet("Z", "exporta");
    ConvertXmlEmDataSet("Z", "compra");
    ConvertTotais();
    if (Desde(pl_006e)) ConvertCana();
    ConvertItens();
    ConvertTransporte();
    ConvertInfAdic();
    ConvertCobranca();
    if (Desde(pl_009)) {
        ConvertPagamentos();
        ConvertXmlEmDataSet("YB", "infIntermed");
        ConvertXmlEmDataSet("ZD", "infRespTec");
    }
    DS->Salvar();
}

// --- The three ways of reading -----------------------------------------------------------

std::string TzebNFeConvXmlToDataset::GetNodeXml(const std::string& aTag) {
    std::string no;
    if (!FUtils->XPathSelectSingleNode(FXml, ElementosDeNome(aTag), no, "", false)) return "";
    return no;
}

// Elements are found at any depth of aXml, so a caller that wants the children of one node must
// pass that node's text and not the whole XML.
TStringList TzebNFeConvXmlToDataset::Nos(const std::string& aTag, const std::string& aXml,
                                         bool aComNamespace) {
    TStringList nos;
    FUtils->XPathSelectNodes(aXml, ElementosDeNome(aTag), nos,
                             aComNamespace ? kNFeNamespaceDecl : "", false);
    return nos;
}

std::string TzebNFeConvXmlToDataset::Atributo(const std::string& aXml, const std::string& aNome) {
    // "//@" reaches an attribute at any level, the root element's included. A missing one gives
    // "".
    std::string valor;
    if (!FUtils->XPathSelectSingleNode(aXml, "//@" + aNome, valor, "", true)) return "";
    return valor;
}

// The loop goes over the dataset's fields, not over the XML's children, so an element without a
// matching field is ignored. Without aSource the element is looked up in the whole XML by XPath;
// with it, in that text by the plain reader, which requires a start tag without attributes.
void TzebNFeConvXmlToDataset::ConvertXmlEmDataSet(TXmlDataSetNFe& aDataSet,
                                                  const std::string& aTag,
                                                  const std::string* aSource) {
    const std::string elemento = aSource ? ValorDoElemento(aTag, *aSource) : GetNodeXml(aTag);
    if (elemento.empty()) return;
    for (int i = 0; i < aDataSet.FieldCount(); ++i) {
        const std::string campo = aDataSet.Fields(i).FieldName();
        const std::string valor = ValorDoElemento(GetNameXML(campo), elemento);
        // An empty value is not stored, which leaves the field as it was; AddValueField differs in
        // this.
        if (!valor.empty()) ArmazenarEm(aDataSet, campo, aTag, valor);
    }
}

void TzebNFeConvXmlToDataset::ConvertXmlEmDataSet(const std::string& aGroup,
                                                  const std::string& aTag,
                                                  const std::string* aSource) {
    ConvertXmlEmDataSet(DS->FindDataSet(aGroup), aTag, aSource);
}

void TzebNFeConvXmlToDataset::ConvertXmlEmPartDataSet(const std::string& aTag,
                                                      const std::string& aPart,
                                                      const std::string* aSource) {
    // One record is opened, filled and saved per node. When aSource is itself an aTag element, the
    // search matches that root too.
    const TStringList nos = Nos(aTag, aSource ? *aSource : FXml, false);
    for (int i = 0; i < nos.Count(); ++i) {
        DS->IncluirPart(aPart);
        ConvertXmlEmDataSet(aPart, aTag, &nos[i]);
        DS->SalvarPart(aPart);
    }
}

void TzebNFeConvXmlToDataset::AddValueField(const std::string& aField, const std::string& aSource) {
    // Stores the value even when it is empty, so it also clears what an earlier pass left in the
    // field.
    Armazenar(aField, ValorDoElemento(GetNameXML(aField), aSource));
}

void TzebNFeConvXmlToDataset::Armazenar(const std::string& aField, const std::string& aValue) {
    TzebNFeXMLField& campo = DS->Campo(aField);
    // The cast is unchecked: it relies on the fields DS->Campo returns belonging to a
    // TXmlDataSetNFe.
    ArmazenarEm(static_cast<TXmlDataSetNFe&>(*campo.DataSet()), aField, GetNameXML(aField), aValue);
}

void TzebNFeConvXmlToDataset::ArmazenarEm(TXmlDataSetNFe& aDataSet, const std::string& aField,
                                          const std::string& aElemento,
                                          const std::string& aValue) {
    TXmlFieldNFe* campo = aDataSet.FindXmlField(aField);
    // A field that is not an XML field has no mapped size to compare with, so it is stored without
    // the length check.
    if (!campo) {
        aDataSet.FieldByName(aField).SetAsString(aValue);
        return;
    }
    // An issued note's value longer than its field would be cut silently: refused instead.
    const int tamanho = campo->TamanhoMapeadoDataSet();
    const int comprimento = dsvalues::TextLength(aValue);
    // A size of 0 sets no limit. With a size of 60, a value of 60 characters is stored and one of
    // 61 is refused.
    if (tamanho > 0 && comprimento > tamanho)
        throw EzebNFeDataSetException(
            "O valor do elemento %s tem %s caracteres e o campo %s admite %s.",
            {aElemento, IntToStr(comprimento), aField, IntToStr(tamanho)}, fDiretorioLogErro);
    campo->SetAsString(aValue);
}

// --- The steps -----------------------------------------------------------------------------

void TzebNFeConvXmlToDataset::ConvertNFRef() {
    const TStringList nos = Nos("NFref", FXml, true);
    if (nos.Count() == 0) return;
    // The naming follows the versao attribute of the XML, not the configured schema. With "2.00"
    // none of the four tests matches, the older names are used, and refNFeSig is skipped because
    // its older name is empty.
    bool novos = false;
    for (const auto& [tag, versao] : {std::pair{"nfeProc", "3.10"}, {"infNFe", "3.10"},
                                      {"nfeProc", "4.00"}, {"infNFe", "4.00"}})
        if (!novos)
            novos = TzebNFeXmlUtils::GetXMLAttribute(FXml, tag, "versao", fDiretorioLogErro) ==
                    versao;
    for (int i = 0; i < nos.Count(); ++i) {
        DS->IncluirPart("NREF");
        for (const TReferencia& r : kReferencias) {
            const std::string elemento = ValorDoElemento(r.Elemento, nos[i]);
            if (elemento.empty()) continue;
            // A leaf reference is read from the node, the others from their element.
            const bool folha = r.Campos.size() == 1;
            // For a leaf such as refNFe, elemento is already the bare value; searching it for
            // "<refNFe>" again would find nothing, hence the node.
            for (const auto& [novo, antigo] : r.Campos) {
                const std::string campo = novos ? novo : antigo;
                if (!campo.empty()) AddValueField(campo, folha ? nos[i] : elemento);
            }
        }
        DS->SalvarPart("NREF");
    }
}

void TzebNFeConvXmlToDataset::ConvertItens() {
    const TStringList nos = Nos("det", FXml, false);
    for (int i = 0; i < nos.Count(); ++i) ConvertItem(nos[i]);
}

void TzebNFeConvXmlToDataset::ConvertItem(const std::string& aDet) {
    // Unlike ConvertNFRef, this goes by the configured schema.
    const bool layoutNovo = Layout() == "3.10" || Layout() == "4.00";
    DS->IncluirItem();
    // nItem is an attribute of det, which the element readers cannot reach.
    Armazenar("nItem_H02", Atributo(aDet, "nItem"));
    ConvertXmlEmDataSet("I", "prod", &aDet);
    const TStringList dis = Nos("DI", aDet, true);
    for (int i = 0; i < dis.Count(); ++i) {
        // The text searched is the DI itself, so this opens a single record. Its adi records are
        // stored before the next DI is opened, which keeps them next to their own declaration.
        ConvertXmlEmPartDataSet("DI", "DI", &dis[i]);
        ConvertXmlEmPartDataSet("adi", "ADI", &dis[i]);
    }
    if (layoutNovo) {
        const TStringList exportacoes = Nos("detExport", aDet, true);
        for (int i = 0; i < exportacoes.Count(); ++i) {
            ConvertXmlEmPartDataSet("detExport", "DETEXPORT", &exportacoes[i]);
            ConvertXmlEmPartDataSet("exportInd", "EXPORTIND", &exportacoes[i]);
        }
    }
    if (Desde(pl_009)) ConvertXmlEmPartDataSet("rastro", "I80", &aDet);
    ConvertXmlEmDataSet("J", "veicProd", &aDet);
    ConvertXmlEmPartDataSet("med", "K", &aDet);
    ConvertXmlEmPartDataSet("arma", "L", &aDet);
    ConvertXmlEmDataSet("L1", "comb", &aDet);
    // The fuel's origins, written from pl_009k on, would otherwise be lost.
    if (Desde(pl_009k)) ConvertXmlEmPartDataSet("origComb", "LA18", &aDet);
    if (layoutNovo) {
        AddValueField("nRECOPI_LB01", aDet);
        AddValueField("vTotTrib_M02", aDet);
    }
    // The plain reader searches the element's text, so values are found inside the inner group
    // too, such as ICMS00, without naming it. ICMSUFDest is a sibling of ICMS and needs its own
    // step.
    ConvertXmlEmDataSet("N", "ICMS", &aDet);
    if (Desde(pl_008g)) ConvertXmlEmDataSet("NA", "ICMSUFDest", &aDet);
    for (const auto& [grupo, tag] : kImpostos) ConvertXmlEmDataSet(grupo, tag, &aDet);
    if (Desde(pl_008a)) ConvertXmlEmPartDataSet("impostoDevol", "UB", &aDet);
    // infAdProd stands in det beside prod, not inside it, so it is read from the item's whole
    // text.
    AddValueField("infAdProd_V01", aDet);
    DS->SalvarItem();
}

void TzebNFeConvXmlToDataset::ConvertTotais() {
    ConvertXmlEmDataSet("W", "ICMSTot");
    ConvertXmlEmDataSet("W", "retTrib");
    const std::string issqn = GetNodeXml("ISSQNtot");
    // The ICMSTot pass matches by the short name alone, so its vBC, vPIS and vCOFINS can also land
    // in vBC_W19, vPIS_W21 and vCOFINS_W22. AddValueField overwrites them with the ISSQNtot
    // values, or empties them when the note has no ISSQNtot.
    for (const char* campo : {"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22"})
        AddValueField(campo, issqn);
    if (Desde(pl_008g)) AddValueField("vOutro_W22c", issqn);
}

void TzebNFeConvXmlToDataset::ConvertTransporte() {
    AddValueField("modFrete_X02", FXml);
    ConvertXmlEmDataSet("X", "transporta");
    ConvertXmlEmDataSet("X", "retTransp");
    if (Layout() != "1.10") {
        AddValueField("vagao_X25a", FXml);
        AddValueField("balsa_X25b", FXml);
    }
    const std::string veiculo = GetNodeXml("veicTransp");
    // As with the totals, these writes replace a UF that the transporta pass matched to UF_X20,
    // with the vehicle's own or with an empty value.
    for (const char* campo : {"placa_X19", "UF_X20", "RNTC_X21"}) AddValueField(campo, veiculo);
    ConvertXmlEmPartDataSet("reboque", "reboque");
    // The seals of each volume are read while that volume is the open record: read after
    // all volumes, every seal would belong to the last one.
    const TStringList volumes = Nos("vol", FXml, false);
    for (int i = 0; i < volumes.Count(); ++i) {
        DS->IncluirPart("VOL");
        ConvertXmlEmDataSet("VOL", "vol", &volumes[i]);
        ConvertXmlEmPartDataSet("lacres", "lacre", &volumes[i]);
        DS->SalvarPart("VOL");
    }
}

void TzebNFeConvXmlToDataset::ConvertInfAdic() {
    ConvertXmlEmDataSet("Z", "infAdic");
    ConvertXmlEmPartDataSet("procRef", "PROCREF");
    ConvertPartComAtributo("obsCont", "OBSCONT", "xCampo", "xCampo_Z05", "xTexto_Z06");
}

void TzebNFeConvXmlToDataset::ConvertCana() {
    ConvertXmlEmDataSet("CANA", "cana");
    ConvertXmlEmPartDataSet("deduc", "DEDUC");
    ConvertPartComAtributo("forDia", "FORDIA", "dia", "dia_ZC05", "qtde_ZC06");
}

// Serves elements whose start tag carries an attribute, for which ValorDoElemento gives "". For
// forDia, the attribute dia goes to dia_ZC05 and the child element qtde to qtde_ZC06.
void TzebNFeConvXmlToDataset::ConvertPartComAtributo(const std::string& aTag,
                                                     const std::string& aPart,
                                                     const std::string& aAtributo,
                                                     const std::string& aCampoAtributo,
                                                     const std::string& aCampoValor) {
    const TStringList nos = Nos(aTag, FXml, true);
    for (int i = 0; i < nos.Count(); ++i) {
        const std::string atributo = Atributo(nos[i], aAtributo);
        DS->IncluirPart(aPart);
        Armazenar(aCampoAtributo, atributo);
        AddValueField(aCampoValor, nos[i]);
        DS->SalvarPart(aPart);
    }
}

void TzebNFeConvXmlToDataset::ConvertCobranca() {
    ConvertXmlEmDataSet("Y", "fat");
    ConvertXmlEmPartDataSet("dup", "dup");
}

void TzebNFeConvXmlToDataset::ConvertPagamentos() {
    const TStringList nos = Nos("detPag", FXml, false);
    for (int i = 0; i < nos.Count(); ++i) {
        DS->IncluirPart("YA");
        ConvertXmlEmDataSet("YA", "detPag", &nos[i]);
        // vTroco stands once in the note, outside detPag, so it is read from the whole XML and
        // repeated: with two payments, both records get the same change.
        AddValueField("vTroco_YA09", FXml);
        DS->SalvarPart("YA");
    }
}

void TzebNFeConvXmlToDataset::DadosDeAutorizacao() {
    // The values are looked up under protNFe because a name such as tpAmb also occurs in the
    // note's ide. Clearing first keeps a previous note's lines out.
    fDadosAutorizacao->Clear();
    for (const char* tag : kAutorizacao)
        fDadosAutorizacao->Add(std::string(tag) + "=" + GetValueTagFilho("protNFe", tag, FXml));
}

}  // namespace zeb
