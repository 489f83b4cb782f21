/*
 * Turns typed values into field text and writes it into the current record of the current
 * document. Decimals, whether double or TDecimal, are first split into sign, integer digits and
 * decimal digits, then padded or rounded as text, so the last step does no binary arithmetic.
 * Codes, dates and time zones have converters of their own. The globals must be set first:
 * vNFeDataSets before a field is written or a record opened, and vFusoHorario before a date with
 * time is formatted.
 */
#include "typed/zebNFeDataSetsTipado_base.h"

#include <charconv>
#include <cmath>

#include "core/zebNFeException.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

TzebNFeDataSets* vNFeDataSets = nullptr;
TVersaoEsquema vVersaoEsquema = pl_005a;
std::string vXmlDicionario;
std::string vFusoHorario;
std::string vDiretorioLogErro;

namespace {

// A decimal number as text parts: sign, integer digits, decimal digits.
struct TNumeroTexto {
    bool Negativo = false;
    std::string Inteiro = "0";
    std::string Decimais;
};

// Adds one unit in the last place of the digits; returns false when it carries out.
bool Incrementa(std::string& aDigitos) {
    // Works from the last digit and turns each 9 into 0 until a digit can take the carry: "199"
    // becomes "200". "999" becomes "000" with false, and the caller has to place the leading 1. An
    // empty string also gives false.
    for (auto it = aDigitos.rbegin(); it != aDigitos.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

// Between aMin and aMax decimals: zeros appended, or rounded half away from zero.
std::string Ajusta(TNumeroTexto n, int aMin, int aMax) {
    const auto decimais = static_cast<int>(n.Decimais.size());
    if (decimais < aMin) {
        n.Decimais.append(aMin - decimais, '0');
    } else if (decimais > aMax) {
        // Read before resize drops it. The first dropped digit alone decides: 2.345 at two
        // decimals sees the 5 and gives 2.35.
        const bool sobe = n.Decimais[aMax] >= '5';
        n.Decimais.resize(aMax);
        // The carry passes from the decimals to the integer part: 9.996 at two decimals goes from
        // "99" to "00", then "9" to "0", and the inserted 1 makes 10.00. With aMax 0 the decimals
        // are empty, so the integer part is raised directly.
        if (sobe && !Incrementa(n.Decimais) && !Incrementa(n.Inteiro)) n.Inteiro.insert(0, "1");
    }
    // Tested after rounding, so that -0.004 at two decimals becomes 0.00 and not -0.00.
    const bool zero = n.Inteiro.find_first_not_of('0') == std::string::npos &&
                      n.Decimais.find_first_not_of('0') == std::string::npos;
    std::string texto = (n.Negativo && !zero) ? "-" : "";
    texto += n.Inteiro;
    if (!n.Decimais.empty()) texto += "." + n.Decimais;
    return texto;
}

// "-12.50" -> parts, trailing zeros of the decimals dropped.
TNumeroTexto Partes(const std::string& aTexto) {
    TNumeroTexto n;
    std::string s = aTexto;
    if (!s.empty() && s[0] == '-') {
        n.Negativo = true;
        s.erase(0, 1);
    }
    const size_t ponto = s.find('.');
    n.Inteiro = s.substr(0, ponto);
    if (ponto != std::string::npos) n.Decimais = s.substr(ponto + 1);
    while (!n.Decimais.empty() && n.Decimais.back() == '0') n.Decimais.pop_back();
    if (n.Inteiro.empty()) n.Inteiro = "0";
    return n;
}

// The double at 15 significant digits in fixed form, whatever its magnitude.
TNumeroTexto Partes15(double aValor) {
    if (!std::isfinite(aValor)) throw EConversionError("Valor numérico inválido para o campo.");
    char buf[40];
    // One digit before the point and 14 after it make 15 significant digits, which removes binary
    // noise: 1.005, held slightly below that value, becomes 1.00500000000000 and so rounds to 1.01
    // at two decimals.
    const auto r = std::to_chars(buf, buf + sizeof buf, aValor, std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr);  // [-]d.ddddddddddddddde[+-]XX
    TNumeroTexto n;
    size_t i = 0;
    if (s[0] == '-') {
        n.Negativo = true;
        i = 1;
    }
    const size_t e = s.find('e');
    std::string digitos = s.substr(i, 1) + s.substr(i + 2, e - i - 2);
    const int expoente = std::stoi(s.substr(e + 1));
    if (expoente >= 0) {
        // Large values need more digits than the 15 at hand: 1e20 has exponent 20, so 6 zeros are
        // added to reach 21 integer digits.
        if (static_cast<int>(digitos.size()) <= expoente) digitos.append(expoente + 1 - digitos.size(), '0');
        n.Inteiro = digitos.substr(0, expoente + 1);
        n.Decimais = digitos.substr(expoente + 1);
    } else {
        n.Inteiro = "0";
        // For 0.05 the exponent is -2, so one zero goes before the digits 5000... and the decimals
        // start "05".
        n.Decimais = std::string(-expoente - 1, '0') + digitos;
    }
    while (!n.Decimais.empty() && n.Decimais.back() == '0') n.Decimais.pop_back();
    return n;
}

}  // namespace

std::string FormataDecimal(int aMin, int aMax, double aValor) {
    return Ajusta(Partes15(aValor), aMin, aMax);
}

std::string FormataDecimal(int aMin, int aMax, const TDecimal& aValor) {
    return Ajusta(Partes(aValor.ToString()), aMin, aMax);
}

int ContaDecimais(const std::string& aTexto) {
    const size_t ponto = aTexto.find('.');
    return ponto == std::string::npos ? 0 : static_cast<int>(aTexto.size() - ponto - 1);
}

std::string DecodificaValor(int aValor, std::span<const TCodigo> aTabela) {
    std::string codigo;
    for (const TCodigo& entrada : aTabela)
        if (entrada.Valor == aValor) codigo = entrada.Codigo;
    return codigo;
}

bool ValidaFusoHorario(const std::string& aTexto) {
    auto digito = [&](size_t i) { return aTexto[i] >= '0' && aTexto[i] <= '9'; };
    // The length is tested first, so the index reads after it stay within the text.
    return aTexto.size() == 6 && (aTexto[0] == '-' || aTexto[0] == '+') && digito(1) &&
           digito(2) && aTexto[3] == ':' && digito(4) && digito(5);
}

std::string GetFusoHorario() {
    if (!ValidaFusoHorario(vFusoHorario))
        throw EzebNFeEventosFusoHorarioInvalidException(
            "Fuso Horário inválido. Configure o fuso na propriedade FusoHorario com o formato -HH:MM",
            vDiretorioLogErro);
    return vFusoHorario;
}

std::string FormataData(TDateTime aValor) { return FormatDateTime("yyyy-mm-dd", aValor); }

std::string FormataDataHora(TDateTime aValor) {
    // In this format nn stands for minutes, since mm is the month. The zone is only appended; the
    // time itself is not shifted to it.
    return FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", aValor) + GetFusoHorario();
}

namespace tipado {

TzebNFeDataSets& Documento() {
    if (!vNFeDataSets)
        throw EzebNFeDataSetException("Não há NotaFiscal ativa para receber o valor.", vDiretorioLogErro);
    return *vNFeDataSets;
}

void EscreveCampo(const char* aCampo, const std::string& aTexto) {
    Documento().Campo(aCampo).SetAsString(aTexto);
}

void AbreParte(const char* aGrupo) { Documento().IncluirPart(aGrupo); }

bool EhCPF(const std::string& aValor) { return Length(aValor) == 11; }

void ErroIndice(int aIndex, int aCount) {
    throw EListError("Índice fora dos limites da lista (" + std::to_string(aIndex) + " de " +
                     std::to_string(aCount) + ")");
}

}  // namespace tipado
}  // namespace zeb
