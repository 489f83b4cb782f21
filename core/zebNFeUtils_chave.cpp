// Access keys, the contingency data string, GTIN and municipality check digits, and the
// comparisons of amounts and digests.
#include <algorithm>
#include <cmath>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebDecimal.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

using nfeutils::IsInt64;

namespace {

// Value of one character that must be a decimal digit (EConversionError otherwise).
int DigitOf(const std::string& ch) { return StrToInt(ch); }

// Messages of the key's required-field checks, in the order the fields are tested.
const char* const kMsgInteiro[] = {
    "O Código da UF Emitente \"%s\" deve ser um número Inteiro.",
    "O CNPJ/CPF do Emitente \"%s\" deve ser um número Inteiro.",
    "O Código do Modelo do Documento Fiscal \"%s\" deve ser um número Inteiro.",
    "A Série do Documento Fiscal \"%s\" deve ser um número Inteiro.",
    "O Número da Nota Fiscal \"%s\" deve ser um número Inteiro.",
    "O Código (controle do sistema) Nota Fiscal \"%s\" deve ser um número Inteiro.",
    "O Tipo de Emissão \"%s\" deve ser um número Inteiro.",
};
const char kMsgTamanhoChave[] = "A Chave da NFe %s deve possuir exatamente 44 dígitos.";

// Two lengths pass: 10 for "2024-05-17" and 25 for "2024-05-17T14:30:05-03:00". Both forms start
// with the same ten characters, which is what lets AAMM read the year and month from fixed
// positions: either example gives "2405".
bool IsDateLength(const std::string& aData) {
    const int n = Length(aData);
    return n == 25 || n == 10;
}

// Year and month of the key: characters 3-4 and 6-7 of the issue date.
std::string AAMM(const std::string& aData) { return Copy(aData, 3, 2) + Copy(aData, 6, 2); }

// The 43 or 35 digits with their check digit appended.
std::string ComDigito(const std::string& corpo) { return corpo + CalculaDigitoModulo11(corpo); }

// A key that is not 44 characters long is refused rather than returned wrong.
void CheckTamanhoChave(const std::string& chave, const std::string& aDiretorioLogErro) {
    if (Length(chave) != 44) throw EzebCheckParams(kMsgTamanhoChave, {chave}, aDiretorioLogErro);
}

// Builds the key that carries the emission type. The fields are 2 (UF) + 4 (year and month) + 14
// (CNPJ/CPF) + 2 (model) + 3 (series) + 9 (number) + 1 (tpEmis) + 8 (cNF) = 43 characters, and
// ComDigito adds the 44th. The checks run from length to presence to number, so the first rule
// broken decides the message the caller sees.
std::string MontaChaveAtual(const std::string& aDataEmissao, const std::string& aCodigoUF,
                            const std::string& aCNPJCPF, const std::string& aModelo,
                            const std::string& aSerie, const std::string& aNumeroNota,
                            const std::string& aTpEmis, const std::string& aCodigoNumerico,
                            const std::string& dir) {
    // An 11-character CPF gets three zeros in front to fill the 14 places of the CNPJ field;
    // without them the key would come out three characters short.
    const std::string cnpjCpf = Length(aCNPJCPF) == 11 ? "000" + aCNPJCPF : aCNPJCPF;
    if (Length(aCodigoNumerico) > 8)
        throw EzebCheckParams(
            "O Código da nota(cNF) \"%s\", excede o máximo de 8 dígitos (Manual 4.01)",
            {aCodigoNumerico}, dir);
    // An empty series passes here and again in the number loop below, so it reaches Czro as it is.
    if (Length(aSerie) > 3) throw EzebCheckParams("A série não pode ser maior que 999", dir);
    // An empty emission type already fails here, before the required-field test that also lists
    // it.
    if (Length(aTpEmis) != 1)
        throw EzebCheckParams("O valor do tipo de emissão(tpEmis) \"%s\" é inesperado.",
                              {aTpEmis}, dir);
    if (!IsDateLength(aDataEmissao))
        throw EzebNFeCheckParams(
            "%s Data de Emissão no Formato inválido.Utilizar YYYY-MM-DD para NF-e 2.0 ou "
            "YYYY-MM-DDTHH:mm:ssTZD para NF-e 3.10 e 4.00",
            {aDataEmissao}, dir);
    // The series is left out of this list because it may be empty, whereas these six may not.
    const std::string required[] = {aCodigoUF, cnpjCpf, aModelo, aNumeroNota, aCodigoNumerico,
                                    aTpEmis};
    if (std::any_of(std::begin(required), std::end(required),
                    [](const std::string& s) { return s.empty(); }))
        throw EzebNFeCheckParams(
            "Os Campos: Código da UF Emitente = %s \rCNPJ/CPF do Emitente = %s \rCódigo do "
            "Modelo do Documento Fiscal = %s \rNúmero da Nota Fiscal = %s\rTipo de Emissão = "
            "%s\rCódigo (controle do sistema) Nota Fiscal = %s\rsão campos obrigatórios para o "
            "cálculo do dígito verificador.",
            {aCodigoUF, cnpjCpf, aModelo, aNumeroNota, aTpEmis, aCodigoNumerico}, dir);
    // The order must match kMsgInteiro, since the same index picks the value and its message.
    // Index 3 is the series, which the loop treats apart; adding or moving a field means changing
    // both arrays and that index.
    const std::string numeric[] = {aCodigoUF,   cnpjCpf,         aModelo, aSerie,
                                   aNumeroNota, aCodigoNumerico, aTpEmis};
    for (size_t i = 0; i < std::size(numeric); ++i) {
        if (i == 3 && aSerie.empty()) continue;
        if (!IsInt64(numeric[i])) throw EzebNFeCheckParams(kMsgInteiro[i], {numeric[i]}, dir);
    }
    // One utility object serves the whole concatenation. The widths given to Czro are those of the
    // key layout, so changing one moves every field after it and breaks DecodeChave, which cuts by
    // position.
    const std::string chave = nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return ComDigito(u.Czro(aCodigoUF, 2) + AAMM(aDataEmissao) + cnpjCpf + aModelo +
                         u.Czro(aSerie, 3) + u.Czro(aNumeroNota, 9) + aTpEmis +
                         u.Czro(aCodigoNumerico, 8));
    });
    // The lengths of the CNPJ and of the model are not tested one by one, so a wrong one shows up
    // in this total: a 13-digit CNPJ leaves 43 characters and the key is refused.
    CheckTamanhoChave(chave, dir);
    return chave;
}

}  // namespace

// Modulo 11 check digit, with weights 2 to 9 running from the rightmost digit to the left. For
// "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder is 5 and the digit is 11 - 5 = 6. A
// character that is not a digit raises EConversionError through DigitOf, and an empty text gives
// "0".
std::string CalculaDigitoModulo11(const std::string& digitos) {
    const std::vector<std::string> chars = Utf8Chars(digitos);
    int soma = 0;
    int peso = 2;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        soma += DigitOf(*it) * peso;
        // After 9 the weight goes back to 2, so the ninth digit from the right weighs the same as
        // the first.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int digito = 11 - soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit; both become 0.
    return IntToStr(digito >= 10 ? 0 : digito);
}

// Gives callers one exception type to handle: whatever MontaChaveAtual raises as an Exception or
// std::exception, including the length refusals of type EzebCheckParams, leaves as
// EzebNFeCheckParams with the prefix before the original message.
std::string CalculaChave(const std::string& aDataEmissao, const std::string& aCodigoUF,
                         const std::string& aCNPJCPF, const std::string& aModelo,
                         const std::string& aSerie, const std::string& aNumeroNota,
                         const std::string& aTpEmis, const std::string& aCodigoNumerico,
                         const std::string& aDiretorioLogErro) {
    return nfeutils::Rewrap<EzebNFeCheckParams>(
        "Falha ao montar chave da NFe - Motivo: ", aDiretorioLogErro, [&] {
            return MontaChaveAtual(aDataEmissao, aCodigoUF, aCNPJCPF, aModelo, aSerie,
                                   aNumeroNota, aTpEmis, aCodigoNumerico, aDiretorioLogErro);
        });
}

// The older layout has no emission type and a nine-digit cNF instead: 2 + 4 + 14 + 2 + 3 + 9 + 9 =
// 43 before the check digit. Unlike the other overload, it lets each failure leave with its own
// type, and it does not pad a CPF: 11 digits there make a key of 41 characters, which the final
// length check refuses.
std::string CalculaChave(const std::string& aDataEmissao, const std::string& aCodigoUF,
                         const std::string& aCNPJCPF, const std::string& aModelo,
                         const std::string& aSerie, const std::string& aNumeroNota,
                         const std::string& aCodigoNumerico) {
    // This overload takes no log folder, so its exceptions are raised with an empty one.
    const std::string dir;
    if (!IsDateLength(aDataEmissao))
        throw EzebNFeCheckParams(
            "%s Data de Emissão no Formato inválido. Utilizar YYYY-MM-DD para NF-e 2.0 ou "
            "YYYY-MM-DDTHH:mm:ssTZD para NF-e 3.10 e 4.00",
            {aDataEmissao}, dir);
    // The series is again not required; when empty it goes on to Czro.
    if (aCodigoUF.empty() || aCNPJCPF.empty() || aModelo.empty() || aNumeroNota.empty() ||
        aCodigoNumerico.empty())
        throw EzebNFeCheckParams(
            "Os Campos: Código da UF Emitente =  %s\rCNPJ/CPF do Emitente = %s \rCódigo do "
            "Modelo do Documento Fiscal = %s \rNúmero da Nota Fiscal = %s\rCódigo (controle do "
            "sistema) Nota Fiscal = %s\rsão campos obrigatórios para o cálculo do dígito "
            "verificador.",
            {aCodigoUF, aCNPJCPF, aModelo, aNumeroNota, aCodigoNumerico}, dir);
    if (!IsInt64(aCNPJCPF))
        throw EzebNFeCheckTXT("O campo CNPJ/CPF: %s deve ser um número Inteiro", {aCNPJCPF}, dir);
    const std::string chave = nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return ComDigito(u.Czro(aCodigoUF, 2) + AAMM(aDataEmissao) + aCNPJCPF + aModelo +
                         u.Czro(aSerie, 3) + u.Czro(aNumeroNota, 9) + u.Czro(aCodigoNumerico, 9));
    });
    CheckTamanhoChave(chave, dir);
    return chave;
}

// Fixed-width text of 35 digits plus a check digit, provided the caller passes tpEmis and the two
// ICMS indicators with one character each, a 14-digit CNPJ and a two-digit day: 2 + 1 + 14 + 14 +
// 1 + 1 + 2. The total is not tested here as it is for the keys, so those widths are the caller's
// duty.
std::string CalculaDadosDaNFe(const std::string& aCodigoUF, const std::string& aTpEmis,
                              const std::string& aCNPJCPF, const std::string& aValor,
                              const std::string& aICMSProprio, const std::string& aICMSST,
                              const std::string& aDia, const std::string& aDiretorioLogErro) {
    if (!IsInt64(aCNPJCPF))
        throw EzebNFeCheckTXT("O campo CNPJ: %s deve ser um número Inteiro", {aCNPJCPF},
                              aDiretorioLogErro);
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return ComDigito(u.Czro(aCodigoUF, 2) + aTpEmis + aCNPJCPF + u.Czro(aValor, 14) +
                         aICMSProprio + aICMSST + aDia);
    });
}

// Cuts the key by position, counting from 1, and does not look at the digits or recompute the
// check digit; ValidaAutenticidadeDV does that on top of it. The length test comes first so that
// every cut below falls inside the text.
TzebDecodeChaveNFe DecodeChave(const std::string& aChave, TVersaoManual aVersaoManual,
                               const std::string& aDiretorioLogErro) {
    if (Length(aChave) != 44) throw EzebCheckParams(kMsgTamanhoChave, {aChave}, aDiretorioLogErro);
    // The range test relies on the order in which TVersaoManual declares its values; a version
    // added outside vm202a..vm60 is refused until this line changes.
    if (aVersaoManual < vm202a || aVersaoManual > vm60)
        throw EzebChaveNFeException("Versão de Manual não suportada para decodificação.",
                                    aDiretorioLogErro);
    // In the two older versions positions 35 to 43 are one nine-digit cNF. In the later ones
    // position 35 is tpEmis and cNF keeps the eight digits from 36 to 43, so reading a key with
    // the wrong version shifts the emission type into cNF or the reverse.
    const bool antigo = aVersaoManual == vm202a || aVersaoManual == vm30;
    TzebDecodeChaveNFe d;
    d.cUF = Copy(aChave, 1, 2);
    d.AAMM = Copy(aChave, 3, 4);
    d.CNPJ = Copy(aChave, 7, 14);
    d.Modelo = Copy(aChave, 21, 2);
    d.Serie = Copy(aChave, 23, 3);
    d.nNF = Copy(aChave, 26, 9);
    d.tpEmis = antigo ? "" : Copy(aChave, 35, 1);
    d.cNF = antigo ? Copy(aChave, 35, 9) : Copy(aChave, 36, 8);
    d.cDV = Copy(aChave, 44, 1);
    return d;
}

// Rebuilds the key from its own decoded parts and compares the last digit. A wrong check digit
// gives false, but a key that cannot be decoded or rebuilt, for instance one of 43 characters,
// raises an exception, so callers must expect both outcomes.
bool ValidaAutenticidadeDV(const std::string& aChave, TVersaoManual aVersaoManual,
                           const std::string& aDiretorioLogErro) {
    const TzebDecodeChaveNFe d = DecodeChave(aChave, aVersaoManual, "");
    // The key holds just the year and month, so the century and the day are fillers that make a
    // date of valid length. "2405" becomes "2024-05-01", from which AAMM takes "2405" again.
    const std::string data = "20" + Copy(d.AAMM, 1, 2) + "-" + Copy(d.AAMM, 3, 2) + "-01";
    const std::string refeita =
        aVersaoManual == vm202a || aVersaoManual == vm30
            ? CalculaChave(data, d.cUF, d.CNPJ, d.Modelo, d.Serie, d.nNF, d.cNF)
            : CalculaChave(data, d.cUF, d.CNPJ, d.Modelo, d.Serie, d.nNF, d.tpEmis, d.cNF,
                           aDiretorioLogErro);
    return Copy(refeita, 44, 1) == d.cDV;
}

bool ValidaEAN(const std::string& aCodigo) {
    // An empty code counts as valid, which lets callers pass an optional field without testing it
    // first.
    if (aCodigo.empty()) return true;
    const std::vector<std::string> chars = Utf8Chars(aCodigo);
    const size_t n = chars.size();
    if (n != 8 && n != 12 && n != 13 && n != 14 && n != 18) return false;
    // All zeros would pass the arithmetic below, since a sum of 0 asks for check digit 0, so they
    // are refused here.
    if (std::all_of(chars.begin(), chars.end(), [](const std::string& c) { return c == "0"; }))
        return false;
    // For "12345670" the data digits give 3*(1+3+5+7) + (2+4+6) = 60, so the check digit is 0.
    // Weights are counted from the right, which lets one loop serve all the accepted lengths.
    int soma = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        // The data digit next to the check digit weighs 3, the one before it 1, and so on.
        const bool peso3 = (n - 2 - i) % 2 == 0;
        soma += DigitOf(chars[i]) * (peso3 ? 3 : 1);
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. A character that is
    // not a digit raises EConversionError instead of giving false.
    return (10 - soma % 10) % 10 == DigitOf(chars[n - 1]);
}

// Weights 1 and 2 alternate from the left over the first six digits, so a code may come with or
// without its seventh. For "355030" the terms are 3, 10 (counted as 1+0), 5, 0, 3 and 0; they add
// up to 12 and the digit is 8.
std::string CalcDigVerificadorCodMunicipio(const std::string& aCodigo, const std::string& aUF) {
    (void)aUF;
    const std::vector<std::string> chars = Utf8Chars(Copy(aCodigo, 1, 6));
    int soma = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const int produto = DigitOf(chars[i]) * (i % 2 == 0 ? 1 : 2);
        soma += produto > 9 ? produto / 10 + produto % 10 : produto;
    }
    return IntToStr((10 - soma % 10) % 10);
}

bool ValidaCodigoMunicipio(const std::string& aCodigo) {
    // Codes whose last digit does not follow the calculation and which are accepted by name:
    // 2201919 computes to 1 but ends in 9.
    static const char* const kSemDigito[] = {"2201919", "2201988", "2202251",
                                             "2611533", "3117836", "3152131",
                                             "4305871", "5203939", "5203962"};
    // Empty gives false, while text that is not a number raises an exception from the conversion
    // that follows, before the table is searched.
    if (aCodigo.empty()) return false;
    (void)StrToInt64(aCodigo);
    for (const char* c : kSemDigito)
        if (aCodigo == c) return true;
    // A six-digit code has no seventh character to compare, so it is not valid here.
    return CalcDigVerificadorCodMunicipio(aCodigo, "") == Copy(aCodigo, 7, 1);
}

// Both ends of the range are included: reference 10 with tolerance 0.5 accepts 9.5 and 10.5. A
// negative tolerance leaves an empty range and nothing matches.
bool CompareComTolerancia(double aValor, double aReferencia, double aTolerancia) {
    // NaN is settled before the conversions to TDecimal, and it matches nothing, not even another
    // NaN.
    if (std::isnan(aValor) || std::isnan(aReferencia) || std::isnan(aTolerancia)) return false;
    try {
        const TDecimal valor = TDecimal::FromDouble(aValor);
        const TDecimal referencia = TDecimal::FromDouble(aReferencia);
        const TDecimal tolerancia = TDecimal::FromDouble(aTolerancia);
        return referencia - tolerancia <= valor && valor <= referencia + tolerancia;
    } catch (const EConversionError&) {
        // Infinite, or beyond the exact type's range: compare in extended precision.
        const long double v = aValor, r = aReferencia, t = aTolerancia;
        // Equal infinities still match when the tolerance is finite, because infinity less a
        // finite number stays infinite.
        return r - t <= v && v <= r + t;
    }
}

// The digests are compared as text, without decoding, so a blank or line break inside one of them
// makes them differ.
bool CompareDigValLogsNFe(const std::string& aXmlAssinado, const std::string& aXmlProtocolo) {
    return GetValueTag("DigestValue", aXmlAssinado) == GetValueTag("digVal", aXmlProtocolo);
}

}  // namespace zeb
