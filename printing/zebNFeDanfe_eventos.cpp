// The print data of the documents that are not notes: a correction letter, a cancellation
// and a list of NF-e summaries, each in the one dataset "Dados".
#include <filesystem>

#include "core/zebNFeUtils.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"

namespace zeb {

namespace {

// A file name the system can open: no NUL, not longer than a path may be.
bool NomeDeArquivoRegular(const std::string& aNome) {
    // A NUL inside the name would cut it short in a system call, so a different file could be
    // tested than the one named.
    if (aNome.empty() || aNome.find('\0') != std::string::npos || aNome.size() >= 4096) return false;
    std::error_code ec;
    // With the error_code overload a failed lookup gives false instead of throwing. A directory
    // also gives false.
    return std::filesystem::is_regular_file(std::filesystem::path(aNome), ec);
}

// Takes the tag names as arguments so the same fallback serves the issuer's CNPJ/CPF and the
// recipient's CNPJDest/CPFDest.
std::string CnpjOuCpf(const std::string& aXml, const char* aCnpj, const char* aCpf) {
    const std::string cnpj = GetValueTag(aCnpj, aXml);
    return cnpj.empty() ? GetValueTag(aCpf, aXml) : cnpj;
}

// Returns the matching elements at any depth, whatever their namespace prefix. A selection that
// throws Exception gives an empty list, so callers handle unreadable text and a document without
// such elements in the same way.
std::vector<std::string> Selecionar(TzebGovUtils& aUtils, const std::string& aXml, const char* aNome) {
    TStringList nos;
    try {
        aUtils.XPathSelectNodes(aXml, std::string("//*[local-name()=\"") + aNome + "\"]", nos, "", false);
    } catch (const Exception&) {  // a text the selection cannot read holds no such element
        return {};
    }
    return nos.Items();
}

}  // namespace

// Looks only at the first meaningful character and does not parse anything. Trimming happens on
// both sides of the BOM removal, so blanks before or after the mark do not matter.
bool TextoEhDocumento(const std::string& aTexto) {
    std::string t = TrimLeft(aTexto);
    t = TrimLeft(StripUtf8Bom(t));
    return !t.empty() && t[0] == '<';
}

// DatasetCreateFields runs here, before the derived part exists, so the field list has to arrive
// through aCampos and not through a virtual call. aUtils is not owned and may be null, in which
// case Utils() supplies an instance.
TzebDadosImpressaoDocumento::TzebDadosImpressaoDocumento(TzebGovUtils* aUtils, std::vector<TCampo> aCampos)
    : FUtils(aUtils), fCampos(std::move(aCampos)) {
    FDataSet = std::make_unique<TzebDataSet>();
    FDataSet->SetName("Dados");
    FDataSource = std::make_unique<TDataSource>();
    FDataSource->SetDataSet(FDataSet.get());
    DatasetCreateFields();
}

// The data source refers to the dataset, so it is released first.
TzebDadosImpressaoDocumento::~TzebDadosImpressaoDocumento() {
    FDataSource.reset();
    FDataSet.reset();
    fProprio.reset();
}

// The owned instance is created on first need and kept for later calls; it is never created while
// FUtils is set.
TzebGovUtils& TzebDadosImpressaoDocumento::Utils() {
    if (FUtils) return *FUtils;
    if (!fProprio) fProprio = std::make_unique<TzebGovUtils>();
    return *fProprio;
}

// Any earlier structure is closed and cleared before the fields are defined, so a repeated call
// does not add them twice. CreateDataSet comes last because it opens the dataset with the fields
// defined by then.
void TzebDadosImpressaoDocumento::DatasetCreateFields() {
    if (FDataSet->Active()) FDataSet->Close();
    FDataSet->ClearFields();
    FDataSet->FieldDefs().Clear();
    for (const TCampo& c : fCampos) {
        FDataSet->FieldDefs().Add(c.Nome, ftString, c.Tamanho, false);
        FDataSet->FieldDefs()[FDataSet->FieldDefs().Count() - 1].CreateField(*FDataSet)->SetKeepWhole(true);
    }
    FDataSet->CreateDataSet();
}

void TzebDadosImpressaoDocumento::LimparDataSet() { FDataSet->EmptyDataSet(); }

// Produces exactly one row. ObterDados only sets fields here, between Append and Post, and
// emptying first keeps a second call from adding to the old row.
void TzebDadosImpressaoDocumento::PopulaDataSet() {
    LimparDataSet();
    FDataSet->Append();
    ObterDados();
    FDataSet->Post();
}

// FXml may hold the document itself or the name of a file. Text starting with '<' is never looked
// up on disk, and text that is neither a document nor an existing file is returned unchanged.
std::string TzebDadosImpressaoDocumento::TextoDoDocumento() {
    if (TextoEhDocumento(FXml) || !NomeDeArquivoRegular(FXml)) return FXml;
    return Utils().LoadFromFile(FXml);
}

// A blank date stays blank instead of going through the conversion. In the format, nn stands for
// minutes because mm already means the month.
std::string TzebDadosImpressaoDocumento::DataHora(const std::string& aXsd) {
    if (Trim(aXsd).empty()) return "";
    return FormatDateTime("dd/mm/yyyy hh:nn:ss", Utils().XsdDateTimeToDateTime(aXsd));
}

void TzebDadosImpressaoDocumento::Campo(const char* aCampo, const std::string& aValor) {
    FDataSet->FieldByName(aCampo).SetAsString(aValor);
}

// ---- correction letter --------------------------------------------------------------------

TzebCCeDadosImpressao::TzebCCeDadosImpressao(TzebGovUtils* aUtils)
    : TzebDadosImpressaoDocumento(aUtils, {{"CNPJ", 255}, {"chNFe", 255}, {"nProt", 255},
                                           {"dhRegEvento", 255}, {"nSeqEvento", 255}, {"xCorrecao", 1000},
                                           {"cOrgao", 255}, {"LogotipoEmitente", 255}, {"CPFCNPJDest", 14}}) {}

// Prints only the correction with the highest nSeqEvento. Sequences 1, 3, 2 leave melhor at index
// 1 and maior at 3; on a tie above zero the earlier event is kept.
void TzebCCeDadosImpressao::ObterDados() {
    const std::vector<std::string> eventos = Selecionar(Utils(), TextoDoDocumento(), "procEventoNFe");
    size_t melhor = 0;
    int maior = 0;
    for (size_t i = 0; i < eventos.size(); ++i) {
        const int n = StrToInt(GetValueTag("nSeqEvento", eventos[i]));
        if (maior == 0 || n > maior) {
            melhor = i;
            maior = n;
        }
    }
    // With no event found, the lookups below run on an empty text and the caller still posts its
    // row.
    const std::string ev = eventos.empty() ? "" : eventos[melhor];
    // Escapes are resolved before the delimiter is searched, so a delimiter containing a character
    // such as '<' can match. With "|" as delimiter, "a|b" becomes two lines; an empty delimiter
    // leaves the text alone.
    std::string correcao = Utils().Unescape(GetValueTag("xCorrecao", ev));
    if (!fLineDelimiter.empty()) correcao = ReplaceAll(correcao, fLineDelimiter, "\r\n");
    Campo("CNPJ", CnpjOuCpf(ev, "CNPJ", "CPF"));
    Campo("chNFe", GetValueTag("chNFe", ev));
    Campo("nProt", GetValueTag("nProt", ev));
    Campo("dhRegEvento", DataHora(GetValueTag("dhRegEvento", ev)));
    Campo("nSeqEvento", GetValueTag("nSeqEvento", ev));
    Campo("xCorrecao", correcao);
    Campo("cOrgao", GetValueTag("cOrgao", ev));
    Campo("CPFCNPJDest", CnpjOuCpf(ev, "CNPJDest", "CPFDest"));
}

// ---- cancellation -------------------------------------------------------------------------

TzebCancDadosImpressao::TzebCancDadosImpressao(TzebGovUtils* aUtils)
    : TzebDadosImpressaoDocumento(aUtils, {{"ChaveCancelamento", 255}, {"CodOrgao", 255}, {"ChaveNFe", 255},
                                           {"DataHoraPedido", 255}, {"NumSeqEvento", 255},
                                           {"NumProtAutorizacaoNFe", 255}, {"Justificativa", 255},
                                           {"TipoEvento", 255}, {"Motivo", 255}, {"DataHoraRegistro", 255},
                                           {"NumProtCancelamento", 255}}) {}

// The document text is obtained once because FXml may name a file. The two dates are copied as
// written in the XML, without passing through DataHora.
void TzebCancDadosImpressao::ObterDados() {
    const std::string doc = TextoDoDocumento();
    Campo("ChaveCancelamento", TzebNFeXmlUtils::GetXMLAttribute(doc, "infEvento", "Id", FDiretorioLogErro));
    Campo("CodOrgao", GetValueTag("cOrgao", doc));
    Campo("ChaveNFe", GetValueTag("chNFe", doc));
    Campo("DataHoraPedido", GetValueTag("dhEvento", doc));
    Campo("NumSeqEvento", GetValueTag("nSeqEvento", doc));
    Campo("NumProtAutorizacaoNFe", GetValueTag("nProt", doc));
    Campo("Justificativa", Utils().Unescape(GetValueTag("xJust", doc)));
    Campo("TipoEvento", GetValueTag("tpEvento", doc));
    Campo("Motivo", Utils().Unescape(GetValueTag("xMotivo", doc)));
    Campo("DataHoraRegistro", GetValueTag("dhRegEvento", doc));
    std::string protocolo;
    // The authorization and the cancellation protocols share the tag nProt, so this one is
    // selected by its path under retEvento. Without a match the field is left unset.
    if (Utils().XPathSelectSingleNode(doc,
                                      "//*[local-name()=\"retEvento\"]/*[local-name()=\"infEvento\"]"
                                      "/*[local-name()=\"nProt\"]",
                                      protocolo, "", true))
        Campo("NumProtCancelamento", protocolo);
}

// ---- summaries ----------------------------------------------------------------------------

TzebResumoDadosImpressao::TzebResumoDadosImpressao(TzebGovUtils* aUtils)
    : TzebDadosImpressaoDocumento(aUtils, {{"chNFe", 255}, {"xNome", 255}, {"CNPJ", 255}, {"IE", 255},
                                           {"dhEmi", 255}, {"tpNF", 255}, {"vNF", 255}, {"digVal", 255},
                                           {"dhRecbto", 255}, {"nProt", 255}, {"cSitNFe", 255}}) {}

// Skips the base class's Append and Post, which would add one more row around those of ObterDados.
// With no resNFe element the dataset stays empty.
void TzebResumoDadosImpressao::PopulaDataSet() {
    LimparDataSet();
    ObterDados();  // appends a row per summary
}

void TzebResumoDadosImpressao::ObterDados() {
    for (const std::string& r : Selecionar(GetGovUtils(), TextoDoDocumento(), "resNFe")) {
        FDataSet->Append();
        Campo("CNPJ", CnpjOuCpf(r, "CNPJ", "CPF"));
        Campo("xNome", Utils().Unescape(GetValueTag("xNome", r)));
        for (const char* tag : {"chNFe", "IE", "tpNF", "digVal", "nProt", "cSitNFe"})
            Campo(tag, GetValueTag(tag, r));
        Campo("dhEmi", DataHora(GetValueTag("dhEmi", r)));
        Campo("dhRecbto", DataHora(GetValueTag("dhRecbto", r)));
        TDecimal vNF;
        // A missing or unreadable amount is printed as 0,00; 1234.5 is printed as 1.234,50.
        if (!TDecimal::TryParse(Trim(GetValueTag("vNF", r)), vNF)) vNF = TDecimal();
        Campo("vNF", FormatDecimal("#,##0.00", vNF, BrazilianFormatSettings()));
        FDataSet->Post();
    }
}

}  // namespace zeb
