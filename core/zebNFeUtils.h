#pragma once
// Free functions shared by every NF-e subsystem: access keys and their check digits, the
// contingency data string, GTIN and municipality checks, the state code table, tolerance
// comparison of amounts, XML date and time texts, the text forms of the enumerations and
// versions, plain-text tag pickers, XPath helpers, escaping, and path and folder helpers.
//
// Nothing here keeps state. Functions that need the server's utility object create one for
// the call, between CoInitialize and CoUninitialize. Exceptions are created with the
// error-log directory passed as the last text argument (empty where there is none).
#include <set>
#include <string>
#include <vector>

#include "core/zebNFeType.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFormat.h"

namespace zeb {

// --- Enumerations of the event requests -------------------------------------------------

enum TTipoManifestacaoDestinatario {
    tmdConfirmacaoOperacao = 210200,
    tmdCienciaOperacao = 210210,
    tmdDesconhecimentoOperacao = 210220,
    tmdOperacaoNaoRealizada = 210240
};
enum TTipoPedidoProrrogacao { tEPP1, tEPP2 };
enum TTipoCancelamentoPedidoProrrogacao { tECPP1, tECPP2 };
enum TTipoAutorInteressado { taiEmitente = 1, taiDestinatario = 2, taiTransportador = 3 };
enum TTipoAutorCompEntrega {
    tacEmitente = 1, tacDestinatario = 2, tacTransportador = 3, tacFisco = 5,
    tacRFB = 6, tacOutros = 9
};

// The fields of an access key, in key order.
struct TzebDecodeChaveNFe {
    std::string cUF, AAMM, CNPJ, Modelo, Serie, nNF, tpEmis, cNF, cDV;
};

// Namespace of the NF-e documents and the declaration that binds the prefix nfx to it.
inline constexpr char kNFeNamespace[] = "http://www.portalfiscal.inf.br/nfe";
inline constexpr char kNFeNamespaceDecl[] = "xmlns:nfx=\"http://www.portalfiscal.inf.br/nfe\"";

// Names of the schema versions, indexed by the value.
extern const char* const VersaoEsquemaStr[pl_009k + 1];

// --- Keys and codes ---------------------------------------------------------------------

// Modulus-11 check digit of a digit text (weights 2..9 from the right; remainders 0 and 1
// give "0"). A non-digit raises EConversionError.
std::string CalculaDigitoModulo11(const std::string& digitos);

// Access key in the current layout (with emission type and an 8-digit numeric code).
// Every failure is raised as EzebNFeCheckParams "Falha ao montar chave da NFe - Motivo: ...".
std::string CalculaChave(const std::string& aDataEmissao, const std::string& aCodigoUF,
                         const std::string& aCNPJCPF, const std::string& aModelo,
                         const std::string& aSerie, const std::string& aNumeroNota,
                         const std::string& aTpEmis, const std::string& aCodigoNumerico,
                         const std::string& aDiretorioLogErro);
// Access key in the old layout (9-digit numeric code, no emission type).
std::string CalculaChave(const std::string& aDataEmissao, const std::string& aCodigoUF,
                         const std::string& aCNPJCPF, const std::string& aModelo,
                         const std::string& aSerie, const std::string& aNumeroNota,
                         const std::string& aCodigoNumerico);
// The 36-digit contingency data string of the printed document.
std::string CalculaDadosDaNFe(const std::string& aCodigoUF, const std::string& aTpEmis,
                              const std::string& aCNPJCPF, const std::string& aValor,
                              const std::string& aICMSProprio, const std::string& aICMSST,
                              const std::string& aDia, const std::string& aDiretorioLogErro);
TzebDecodeChaveNFe DecodeChave(const std::string& aChave, TVersaoManual aVersaoManual,
                               const std::string& aDiretorioLogErro);
// Whether the key's check digit matches the one rebuilt from its fields.
bool ValidaAutenticidadeDV(const std::string& aChave, TVersaoManual aVersaoManual,
                           const std::string& aDiretorioLogErro);

// GTIN-8/12/13/14 and the 18-digit SSCC; the empty text is valid.
bool ValidaEAN(const std::string& aCodigo);
bool ValidaCodigoMunicipio(const std::string& aCodigo);
// Check digit of the first six digits of an IBGE municipality code; aUF has no effect.
std::string CalcDigVerificadorCodMunicipio(const std::string& aCodigo, const std::string& aUF);

// IBGE code of a state ("SP" -> "35", "AN" -> "91") and back; "" when not in the table.
std::string GetCodeUF(const std::string& aUF);
std::string GetUF(const std::string& aCodigo);
// The state table as "UF=code" lines, the 27 states and "AN=91".
const TStringList& ListaCodigosUF();

// reference - tolerance <= value <= reference + tolerance, compared exactly (the operands'
// shortest decimal texts), bounds included; false when any operand is NaN.
bool CompareComTolerancia(double aValor, double aReferencia, double aTolerancia);
// The note's DigestValue equals the protocol's digVal.
bool CompareDigValLogsNFe(const std::string& aXmlAssinado, const std::string& aXmlProtocolo);

// --- Dates and times --------------------------------------------------------------------

TDateTime XmlDateToDateTime(const std::string& aData, const std::string& aDiretorioLogErro);
// "YYYY-MM-DD..." -> "DD/MM/YYYY"; "" for a blank text.
std::string ConverteData(const std::string& aData, const std::string& aDiretorioLogErro);
std::string ConverteDataComVersaoNFe(const std::string& aData, const std::string& aVersaoLayout,
                                     const std::string& aDiretorioLogErro);
// "YYYY-MM-DDThh:mm:ss+hh:mm" -> "hh:mm:ss"; "" for a blank text.
std::string ConverteHora(const std::string& aDataHora, const std::string& aDiretorioLogErro);

// --- Versions, modes and enumeration texts ----------------------------------------------

std::string VersaoManualToStr(TVersaoManual aVersao);
TVersaoManual StrToVersaoManual(const std::string& aTexto, const std::string& aDiretorioLogErro);
std::string VersaoEsquemaToStr(TVersaoEsquema aVersao);
TVersaoEsquema StrToVersaoEsquema(const std::string& aTexto, const std::string& aDiretorioLogErro);
std::string ListVersaoEsquemaToStr(const TVersaoEsquemaSet& aVersoes);
TVersaoManual GetVersaoManualDoEsquema(TVersaoEsquema aVersao,
                                       const std::string& aDiretorioLogErro);
std::string ModoOperacaoToString(TModoOperacao aModo);
TModoOperacao StrToModoOperacao(const std::string& aTexto, const std::string& aDiretorioLogErro);
// 0, 1 or 2 (the order of TNSUKind) for "ULTIMO", "ESPECIFICO", "CHAVE".
int StrToTipoConsulta(const std::string& aTexto, const std::string& aDiretorioLogErro);
std::string GetDescricaoManifestacao(TTipoManifestacaoDestinatario aTipo);

std::string TipoCertificadoToString(TCertificadoKind aTipo);
TCertificadoKind StrToTipoCertificado(const std::string& aTexto);
std::string ImprimirFrenteVersoToStr(TImprimirFrenteVersoKind aTipo);
TImprimirFrenteVersoKind StrToImprimirFrenteVerso(const std::string& aTexto);
std::string UseTLSToStr(TUseTLS aTipo);
TUseTLS StrToUseTLS(const std::string& aTexto, const std::string& aDiretorioLogErro);
std::string tpEvePedProrrogacaoToStr(TTipoPedidoProrrogacao aTipo);
std::string tpEveCanPedProrrogacaoToStr(TTipoCancelamentoPedidoProrrogacao aTipo);
std::string tpEveAutorInteressadoToStr(TTipoAutorInteressado aTipo);
std::string tpEveTpAutorizacaoAutorInterToStr(TTipoAutorizacaoAtorInter aTipo);
std::string tpEveTpAutorCompEntregaToStr(TTipoAutorCompEntrega aTipo);
// tpAmb of the environment: "1" production, "2" homologation.
std::string GetTipoAmbiente(TAmbienteKind aAmbiente);

// --- Tag pickers (plain text, never raise) ----------------------------------------------

// Text between the first "<tag>" and the first "</tag>", after the NF-e default namespace
// declarations that close start tags are dropped. A start tag that carries other
// attributes is not found; the value then starts at character length(tag) + 2 of the
// text and runs to the first end tag (GetValueTagFilho of "protNFe" relies on this).
std::string GetValueTag(const std::string& aTag, const std::string& aXml);
std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho,
                             const std::string& aXml);
// The access key of the first note: its infNFe Id without "NFe", the Id read as an XML
// attribute whatever the attribute order, quoting or blanks; "" when it has none.
std::string ObterNotaID(const std::string& aXml);
std::string ObterChaveNota(const std::string& aXml);  // 44 after "<chNFe>"
std::string ObterNumProt(const std::string& aXml);    // 15 after "<nProt>"
std::string ObterTpAmb(const std::string& aXml);      // 1 after "<tpAmb>"
std::string ObtercStat(const std::string& aXml);      // 3 after "<cStat>"
std::string ObterNumRecibo(const std::string& aXml);  // GetValueTag("nRec")

class TzebNFeXmlUtils {
public:
    virtual ~TzebNFeXmlUtils() = default;

    // The Index-th note (0 first) of the batch, from its "<infNFe" up to and including
    // "</protNFe>" (bolAprovada) or "</infNFe>"; "" when there is none.
    static std::string GetNota(int Index, const std::string& aLote, bool bolAprovada);
    // Markup of the Index-th element named nfeProc (bolAprovada) or infNFe, in any namespace.
    static std::string getNotaXPath(int Index, const std::string& aLote, bool bolAprovada);
    // Markup of every such element in document order, from one reading of the batch; none
    // when the text cannot be read.
    static std::vector<std::string> getNotasXPath(const std::string& aLote, bool bolAprovada);
    // Number of infNFe elements (never infNFeSupl) in the text.
    static int GetNumNotas(const std::string& aLote);
    static int GetNumNotasXPath(const std::string& aLote);
    // Id of the note's infNFe: "NFe" + key with aLiteralNFE, else the key.
    static std::string getIDNotaXPath(const std::string& aXml, bool aLiteralNFE);
    static std::string GetXMLAttribute(const std::string& aXml, const std::string& aTag,
                                       const std::string& aAtributo,
                                       const std::string& aDiretorioLogErro);
    // Whether the text holds a cancellation event (110111) of the key.
    static bool NFeIsCancelado(const std::string& aChave, const std::string& aXml);
    // The keys NFeIsCancelado finds in the text, from one reading of it.
    static std::set<std::string> ChavesCanceladas(const std::string& aXml);
};

// --- Event and reference helpers --------------------------------------------------------

// Markup of the first retEvento element; EzebEventoRetException when there is none.
std::string GetRetEvento(const std::string& aXml, const std::string& aDiretorioLogErro);
// Value of the first Id attribute of the document; EzebNFeException when there is none.
std::string GetReferenceInfo(const std::string& aXml, const std::string& aDiretorioLogErro);
// Whether the text holds the Signature start tag that the signing server writes.
bool ValidaAssinatura(const std::string& aXml);
// Lot numbers are the request's idLote and name its logs: 1 to 15 digits, in batches and
// event lots alike. kMensagemNumeroLote is the message of a number that breaks the rule.
inline constexpr char kMensagemNumeroLote[] = "Numero do Lote deve conter de 1 a 15 dígitos: %s";
bool NumeroLoteValido(const std::string& aNumLote);
// "<CPF>n</CPF>" for 11 characters, else "<CNPJ>n</CNPJ>"; the number alone without aWrap.
std::string GetTagCnpjCpf(bool aWrap, const std::string& aNumero);

// Item and quantity lists of an ICMS-suspension extension request; entry i of
// quantidade belongs to entry i of itens.
class TzebAdicionaPedidoProrrogacao {
public:
    explicit TzebAdicionaPedidoProrrogacao(void* AOwner = nullptr) { (void)AOwner; }
    void AdicionarItens(const std::string& aPedido, const std::string& aQuantidade);
    void LimparLista();
    const TStringList& itens() const { return Fitens; }
    const TStringList& quantidade() const { return Fquantidade; }

private:
    TStringList Fitens;
    TStringList Fquantidade;
};

// UTF-8 without a byte-order mark: the encoding of every recipient file.
class TUTF8EncodingNoBOM {
public:
    static std::string GetPreamble() { return {}; }
};
// "," decimal and "." thousand separators, for money and quantities in print data.
TFormatSettings FormatBR();

// --- Text helpers -----------------------------------------------------------------------

// Pieces between any of the delimiter characters; empty pieces kept; "" gives none.
std::vector<std::string> SplitString(const std::string& aTexto, const std::string& aDelimitadores);
// Four "."-separated integers, none negative ("1.2.3.4").
bool ValidarVersao(const std::string& aVersao);
// XML special characters as entities; existing entities and numeric character references
// are kept, so escaping twice changes nothing.
std::string EscapeCaracteres(const std::string& aTexto);
bool ExisteCaracteresEscapados(const std::string& aTexto);
// The server's escaping of a document.
std::string EscapeXml(const std::string& aXml);
// Every processing instruction removed (the XML declarations among them), so that the text
// can be wrapped in another element.
std::string SemInstrucoesXml(std::string aXml);

// --- Print parameters -------------------------------------------------------------------

// A value as it goes into a key=value line of the print parameters: each run of CR and LF
// becomes one blank, so that no value can add a line (a key) of its own.
std::string ValorDeParametro(const std::string& aValor);

// --- Files and folders ------------------------------------------------------------------

// Appends the full name of every file of aPasta matching aMascara, then (aRecursivo) those
// of its sub-folders; links to folders are not walked into. Failures raise EzebNFeException.
void PercorrerArquivos(const std::string& aPasta, const std::string& aMascara, bool aRecursivo,
                       TStringList& aLista, const std::string& aDiretorioLogErro);
// Whether the path names a folder (a link to a folder counts; a broken link does not).
bool zebDirectoryExists(const std::string& aPath);
// The base directory (the executable's folder), ending with "/".
std::string GetActualDir(const std::string& aDiretorioLogErro);
// Separators written as "/"; an existing folder gets a final "/".
void FixSlash(std::string& aPath);
// aPastaVista (when given): whether the look at the path found a folder at the path
// returned, so that the caller need not look again; false when it could not tell.
std::string ExpandPathFull(const std::string& aPath, bool* aPastaVista = nullptr);
// A configured path made usable: relative paths from the base directory, an existing
// folder with a final "/"; absolute and network paths are never prefixed.
std::string ExpandPath(const std::string& aPath, bool* aPastaVista = nullptr);
// A private folder (mode 0700) below aBase for one call's files, removed with its files
// when the object goes; EzebNFeException (with aPathLog) when it cannot be made.
class TPastaAnexos {
public:
    TPastaAnexos(const std::string& aBase, const std::string& aPathLog);
    ~TPastaAnexos();
    TPastaAnexos(const TPastaAnexos&) = delete;
    TPastaAnexos& operator=(const TPastaAnexos&) = delete;
    std::string operator/(const std::string& aNome) const { return fPasta + aNome; }

private:
    std::string fPasta;
};

// Cuts the path before its manual-version folder ("/Vm50a/..."), then FixSlash.
void RemoveVersaoManualDoPath(std::string& aPath);
// The cut alone, for a caller that ends the path with "/" itself (FixSlash's look at the
// folder would change nothing then).
void CortarVersaoManualDoPath(std::string& aPath);

}  // namespace zeb
