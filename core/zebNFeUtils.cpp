// State table, versions, modes and the text forms of the enumerations.
#include "core/zebNFeUtils.h"

#include <utility>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace nfeutils {

// Conversion is tried purely for its outcome and the number is thrown away. Only EConversionError
// means "no"; an exception of another type passes through to the caller.
bool IsInt64(const std::string& s) {
    try {
        (void)StrToInt64(s);
        return true;
    } catch (const EConversionError&) {
        return false;
    }
}

}  // namespace nfeutils

namespace {

// Text of a value from a table indexed by the enumeration; fallback outside it.
template <class E, size_t N>
std::string TextOf(E value, const char* const (&texts)[N], const char* fallback) {
    // The cast to int lets one range test catch negative values as well as those past the end, so
    // a value forced into the enumeration from outside never indexes beyond the table. N is
    // deduced from the array, so the bound follows the table when a row is added.
    const int i = static_cast<int>(value);
    return i >= 0 && i < static_cast<int>(N) ? texts[i] : fallback;
}

// Index of the text in the table, -1 when absent. The tables hold ASCII, so comparing
// without regard to case is the same as comparing the upper-cased text.
template <size_t N>
int IndexOfText(const std::string& text, const char* const (&texts)[N], bool ignoreCase) {
    // The scan runs in table order and stops at the first match, so the returned index is also the
    // enumerator's value wherever a caller casts it back.
    for (size_t i = 0; i < N; ++i)
        if (ignoreCase ? SameText(text, texts[i]) : text == texts[i]) return static_cast<int>(i);
    return -1;
}

// Index of the text in the table; an absent text raises E(message with the text, dir).
template <class E, size_t N>
int IndexOrRaise(const std::string& text, const char* const (&texts)[N], bool ignoreCase,
                 const char* message, const std::string& dir) {
    // E appears in no parameter and so cannot be deduced: callers name it explicitly, while N
    // still comes from the table.
    const int i = IndexOfText(text, texts, ignoreCase);
    if (i < 0) throw E(message, {text}, dir);
    return i;
}

// In the tables read through TextOf or IndexOfText, position is meaning: the text at index i
// belongs to the enumerator with value i. Reordering rows or inserting an enumerator without its
// row silently shifts every later conversion.
const char* const kVersaoManualStr[] = {"2.0.2a", "3.0", "4.0", "5.0", "5.0a", "6.0"};
const char* const kModoOperacaoStr[] = {"NORMAL", "SVCAN", "SVCRS", "EPEC"};
const char* const kTipoConsultaStr[] = {"ULTIMO", "ESPECIFICO", "CHAVE"};
const char* const kTipoCertificadoStr[] = {"MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY",
                                           "SMARTCARD"};
const char* const kFrenteVersoStr[] = {"DESABILITADO", "VERTICAL", "HORIZONTAL"};
const char* const kUseTLSStr[] = {"NoTLSSupport", "UseImplicitTLS", "UseRequireTLS",
                                  "UseExplicitTLS"};
// tEPP1 is 0 and gives "111500", tEPP2 is 1 and gives "111501"; the cancellation table below pairs
// tECPP1 and tECPP2 with its two codes in the same way.
const char* const kPedProrrogacaoStr[] = {"111500", "111501"};
const char* const kCanPedProrrogacaoStr[] = {"111502", "111503"};
const char* const kAutorizacaoAtorInterStr[] = {"0", "1"};
const char* const kTipoAmbienteStr[] = {"1", "2"};

// Each line is name=value, because GetCodeUF searches by the left side and GetUF by the right. The
// codes are all different, so the reverse search has at most one answer.
const char* const kCodigosUF[] = {
    "AC=12", "AL=27", "AP=16", "AM=13", "BA=29", "CE=23", "DF=53", "ES=32", "GO=52", "MA=21",
    "MT=51", "MS=50", "MG=31", "PA=15", "PB=25", "PR=41", "PE=26", "PI=22", "RJ=33", "RN=24",
    "RS=43", "RO=11", "RR=14", "SC=42", "SP=35", "SE=28", "TO=17", "AN=91"};

// Last schema version of each manual version, in order.
const std::pair<TVersaoEsquema, TVersaoManual> kManualDoEsquema[] = {
    {pl_005f, vm30}, {pl_006j, vm40}, {pl_006v, vm50}, {pl_008i2, vm50a}, {pl_009k, vm60}};

}  // namespace

// The declared size ties the table to the last enumerator. An extra text fails to compile, but a
// missing one would leave a null pointer at the end, which StrToVersaoEsquema would then turn into
// a std::string when it builds its message.
const char* const VersaoEsquemaStr[pl_009k + 1] = {
    "pl_005a", "pl_005b", "pl_005c", "pl_005d", "pl_005f", "pl_006e", "pl_006f",
    "pl_006g", "pl_006i", "pl_006j", "pl_006m", "pl_006n", "pl_006p", "pl_006q",
    "pl_006r", "pl_006s", "pl_006t", "pl_006u", "pl_006v", "pl_008a", "pl_008b",
    "pl_008c", "pl_008d", "pl_008e", "pl_008f", "pl_008g", "pl_008h", "pl_008i",
    "pl_008i1", "pl_008i2", "pl_009", "pl_009g", "pl_009i", "pl_009j", "pl_009k"};

// --- State table ------------------------------------------------------------------------

const TStringList& ListaCodigosUF() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language guarantees that concurrent first calls initialise it once.
    static const TStringList list = [] {
        TStringList l;
        for (const char* line : kCodigosUF) l.Add(line);
        return l;
    }();
    return list;
}

std::string GetCodeUF(const std::string& aUF) {
    // No state name in the table contains "=", so a text such as "SP=35" is refused before the
    // name lookup.
    if (aUF.empty() || aUF.find('=') != std::string::npos) return "";
    return ListaCodigosUF().Values(aUF);
}

std::string GetUF(const std::string& aCodigo) {
    const TStringList& list = ListaCodigosUF();
    // Codes are compared as text, not as numbers: "35" finds "SP", while "035" finds nothing.
    for (int i = 0; i < list.Count(); ++i)
        if (!aCodigo.empty() && list.ValueFromIndex(i) == aCodigo) return list.Names(i);
    return "";
}

// --- Versions and modes -----------------------------------------------------------------

std::string VersaoManualToStr(TVersaoManual aVersao) {
    return TextOf(aVersao, kVersaoManualStr, "");
}

// Case matters here, unlike in the schema version and mode conversions: "5.0a" is found at index
// 4, but "5.0A" raises.
TVersaoManual StrToVersaoManual(const std::string& aTexto, const std::string& aDiretorioLogErro) {
    return static_cast<TVersaoManual>(IndexOrRaise<EzebNFeVersaoManualException>(
        aTexto, kVersaoManualStr, false,
        "Versão do Manual informada: %s não é suportada. \rUtilize: 2.0.2a, 3.0, 4.0, 5.0, "
        "5.0a ou 6.0",
        aDiretorioLogErro));
}

std::string VersaoEsquemaToStr(TVersaoEsquema aVersao) {
    return TextOf(aVersao, VersaoEsquemaStr, "");
}

TVersaoEsquema StrToVersaoEsquema(const std::string& aTexto, const std::string& aDiretorioLogErro) {
    // Case is ignored, so "PL_009K" is accepted and gives index 34, the last entry.
    const int i = IndexOfText(aTexto, VersaoEsquemaStr, true);
    if (i < 0) {
        // The list of accepted names is taken from the table itself, so the message follows any
        // version added there; it is built only on failure.
        std::vector<std::string> all(std::begin(VersaoEsquemaStr), std::end(VersaoEsquemaStr));
        throw EzebNFeVersaoManualException(
            "Versão de Esquema informado: %s não é suportada. \rUtilize as seguintes versões: %s",
            {aTexto, Join(all, ", ")}, aDiretorioLogErro);
    }
    return static_cast<TVersaoEsquema>(i);
}

std::string ListVersaoEsquemaToStr(const TVersaoEsquemaSet& aVersoes) {
    std::vector<std::string> names;
    // Walking the enumeration rather than the set puts the names in version order. The counter is
    // an int because a plain enumeration has no increment operator.
    for (int i = pl_005a; i <= pl_009k; ++i)
        if (aVersoes.Contains(static_cast<TVersaoEsquema>(i))) names.push_back(VersaoEsquemaStr[i]);
    return Join(names, ", ");
}

TVersaoManual GetVersaoManualDoEsquema(TVersaoEsquema aVersao,
                                       const std::string& aDiretorioLogErro) {
    // Without this lower bound, a value below pl_005a would satisfy the first comparison and pass
    // as vm30. The rows hold upper limits in ascending order and the first one not exceeded wins:
    // pl_006m is past pl_006j but not past pl_006v, so it gives vm50. A value above pl_009k
    // matches no row and reaches the throw.
    if (aVersao >= pl_005a)
        for (const auto& [last, manual] : kManualDoEsquema)
            if (aVersao <= last) return manual;
    throw EzebNFeVersaoManualException(
        "A Versão de Esquema não está referenciada a nenhuma versão de Manual de Integração.",
        aDiretorioLogErro);
}

std::string ModoOperacaoToString(TModoOperacao aModo) {
    return TextOf(aModo, kModoOperacaoStr, "NORMAL");
}

// Any letter case is accepted: "svcrs" matches index 2. The cast relies on the table following the
// order of TModoOperacao.
TModoOperacao StrToModoOperacao(const std::string& aTexto, const std::string& aDiretorioLogErro) {
    return static_cast<TModoOperacao>(IndexOrRaise<EzebNFeModoOperacaoException>(
        aTexto, kModoOperacaoStr, true,
        "Modo Operação informado: %s não é suportado. \rUtilize: Normal, EPEC, SVCAN ou SVCRS",
        aDiretorioLogErro));
}

int StrToTipoConsulta(const std::string& aTexto, const std::string& aDiretorioLogErro) {
    return IndexOrRaise<EzebTipoConsultaException>(
        aTexto, kTipoConsultaStr, true,
        "Tipo Consulta informado %s não é suportado. \rUtilize: Ultimo, Especifico, Chave",
        aDiretorioLogErro);
}

std::string GetDescricaoManifestacao(TTipoManifestacaoDestinatario aTipo) {
    // The enumerators are the event codes themselves (210200 and up, with gaps), so they cannot
    // index a table; a value outside the four gives an empty text.
    switch (aTipo) {
        case tmdConfirmacaoOperacao: return "Confirmacao da Operacao";
        case tmdCienciaOperacao: return "Ciencia da Operacao";
        case tmdDesconhecimentoOperacao: return "Desconhecimento da Operacao";
        case tmdOperacaoNaoRealizada: return "Operacao nao Realizada";
    }
    return "";
}

// --- Small enumerations -----------------------------------------------------------------

std::string TipoCertificadoToString(TCertificadoKind aTipo) {
    return TextOf(aTipo, kTipoCertificadoStr, "FILE");
}

// Unknown or empty text does not raise but becomes ckFile, matching the "FILE" fallback of the
// opposite conversion. The table is in capitals, so upper-casing the input first makes the exact
// comparison accept "smartcard" as index 4.
TCertificadoKind StrToTipoCertificado(const std::string& aTexto) {
    const int i = IndexOfText(UpperCase(aTexto), kTipoCertificadoStr, false);
    return i < 0 ? ckFile : static_cast<TCertificadoKind>(i);
}

std::string ImprimirFrenteVersoToStr(TImprimirFrenteVersoKind aTipo) {
    return TextOf(aTipo, kFrenteVersoStr, "DESABILITADO");
}

// Tolerant like StrToTipoCertificado: "vertical" gives index 1, and unrecognised text gives
// fvDesabilitado.
TImprimirFrenteVersoKind StrToImprimirFrenteVerso(const std::string& aTexto) {
    const int i = IndexOfText(UpperCase(aTexto), kFrenteVersoStr, false);
    return i < 0 ? fvDesabilitado : static_cast<TImprimirFrenteVersoKind>(i);
}

std::string UseTLSToStr(TUseTLS aTipo) { return TextOf(aTipo, kUseTLSStr, "NoTLSSupport"); }

// Unrecognised text raises the same exception type as StrToModoOperacao, so a handler for that
// type receives both failures.
TUseTLS StrToUseTLS(const std::string& aTexto, const std::string& aDiretorioLogErro) {
    return static_cast<TUseTLS>(IndexOrRaise<EzebNFeModoOperacaoException>(
        aTexto, kUseTLSStr, true,
        "UseTLS informado: %s não é suportado. \rUtilize: NoTLSSupport, UseImplicitTLS, "
        "UseRequireTLS ou UseExplicitTLS",
        aDiretorioLogErro));
}

std::string tpEvePedProrrogacaoToStr(TTipoPedidoProrrogacao aTipo) {
    return TextOf(aTipo, kPedProrrogacaoStr, "");
}

std::string tpEveCanPedProrrogacaoToStr(TTipoCancelamentoPedidoProrrogacao aTipo) {
    return TextOf(aTipo, kCanPedProrrogacaoStr, "");
}

std::string tpEveAutorInteressadoToStr(TTipoAutorInteressado aTipo) {
    // This enumeration starts at 1 and its values are the texts sent out, so the number is written
    // directly: taiTransportador gives "3", and 0 or 4 gives an empty text.
    const int v = static_cast<int>(aTipo);
    return v >= 1 && v <= 3 ? IntToStr(v) : "";
}

std::string tpEveTpAutorizacaoAutorInterToStr(TTipoAutorizacaoAtorInter aTipo) {
    return TextOf(aTipo, kAutorizacaoAtorInterStr, "");
}

std::string tpEveTpAutorCompEntregaToStr(TTipoAutorCompEntrega aTipo) {
    // The values have gaps (4, 7 and 8 are unused), so each valid one is listed; a simple range
    // test from 1 to 9 would let those through.
    switch (aTipo) {
        case tacEmitente: case tacDestinatario: case tacTransportador:
        case tacFisco: case tacRFB: case tacOutros:
            return IntToStr(static_cast<int>(aTipo));
    }
    return "";
}

std::string GetTipoAmbiente(TAmbienteKind aAmbiente) {
    // The text is one more than the index: value 0 gives "1" and value 1 gives "2".
    return TextOf(aAmbiente, kTipoAmbienteStr, "");
}

// --- Extension-request list and print formats -------------------------------------------

void TzebAdicionaPedidoProrrogacao::AdicionarItens(const std::string& aPedido,
                                                   const std::string& aQuantidade) {
    // Both lists grow in the same call, and LimparLista empties both, which keeps an item and its
    // quantity at the same position.
    Fitens.Add(aPedido);
    Fquantidade.Add(aQuantidade);
}

void TzebAdicionaPedidoProrrogacao::LimparLista() {
    Fquantidade.Clear();
    Fitens.Clear();
}

TFormatSettings FormatBR() { return BrazilianFormatSettings(); }

std::string ValorDeParametro(const std::string& aValor) {
    std::string r;
    // The result is never longer than the input, since characters are copied one for one or
    // merged, so one reservation is enough.
    r.reserve(aValor.size());
    for (size_t i = 0; i < aValor.size(); ++i) {
        if (aValor[i] != '\r' && aValor[i] != '\n') {
            r += aValor[i];
            continue;
        }
        // The blank is written once, then the loop below moves i to the last character of the run,
        // and the outer increment steps past it. For example, "a\r\n\nb" becomes "a b", and a
        // break at the very end leaves a trailing blank.
        r += ' ';
        while (i + 1 < aValor.size() && (aValor[i + 1] == '\r' || aValor[i + 1] == '\n')) ++i;
    }
    return r;
}

}  // namespace zeb
