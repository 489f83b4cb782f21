// XML dates ("YYYY-MM-DD") and date-times ("YYYY-MM-DDThh:mm:ss-03:00") to values and
// printable texts.
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const char kDiaInvalido[] = "Erro na conversão de datas: dia inválido";
const char kMesInvalido[] = "Erro na conversão de datas: mês inválido";
const char kAnoInvalido[] = "Erro na conversão de datas: ano inválido";
const char kDataInvalida[] = "Erro na conversão de datas: data inválida";

bool IsNumero(const std::string& s) {
    int v;
    return TryStrToInt(s, v);
}

// A part of the text: `count` characters from `index`; raises `message` when it is shorter
// or (numeric) not a number.
template <class E>
std::string Parte(const std::string& texto, int index, int count, bool numeric,
                  const char* message, const std::string& dir) {
    std::string parte = Copy(texto, index, count);
    if (Length(parte) != count || (numeric && !IsNumero(parte))) throw E(message, dir);
    return parte;
}

// "DD/MM/YYYY" of a trimmed text whose length has been checked.
std::string DiaMesAno(const std::string& data, const std::string& dir) {
    // The positions are the same in a date and in a date-time, so both callers can share this:
    // "2024-05-17T14:30:05-03:00" gives "17/05/2024". The year is read first, so when several
    // parts are wrong its message wins.
    const std::string ano = Parte<EzebNFEConvertDateException>(data, 1, 4, true, kAnoInvalido, dir);
    const std::string mes = Parte<EzebNFEConvertDateException>(data, 6, 2, true, kMesInvalido, dir);
    const std::string dia = Parte<EzebNFEConvertDateException>(data, 9, 2, false, kDiaInvalido, dir);
    return Format("%s/%s/%s", {dia, mes, ano});
}

}  // namespace

// Reads the first ten characters and ignores any time after them. The text is not trimmed, unlike
// in the Converte functions, so a leading blank shifts each part. Empty text is an error here, not
// an empty result.
TDateTime XmlDateToDateTime(const std::string& aData, const std::string& aDiretorioLogErro) {
    const std::string dia = Copy(aData, 9, 2);
    const std::string mes = Copy(aData, 6, 2);
    const std::string ano = Copy(aData, 1, 4);
    const std::pair<const std::string*, const char*> partes[] = {
        {&dia, kDiaInvalido}, {&mes, kMesInvalido}, {&ano, kAnoInvalido}};
    // Same order as partes: day, month, year. That is why TryEncodeDate takes valores from last to
    // first.
    const int larguras[] = {2, 2, 4};
    int valores[3];
    for (int i = 0; i < 3; ++i) {
        // The day is tested first, so a cut text such as "2024-05" is reported as an invalid day.
        if (Length(*partes[i].first) < larguras[i])
            throw EzebNFEConvertDateException(partes[i].second, aDiretorioLogErro);
        valores[i] = StrToInt(*partes[i].first);
    }
    TDateTime result;
    // Catches parts that are numbers but form no date, such as "2023-02-30".
    if (!TryEncodeDate(valores[2], valores[1], valores[0], result))
        throw EzebNFEConvertDateException(kDataInvalida, aDiretorioLogErro);
    return result;
}

std::string ConverteData(const std::string& aData, const std::string& aDiretorioLogErro) {
    const std::string data = Trim(aData);
    if (data.empty()) return "";
    // A date-time is refused here; ConverteDataComVersaoNFe is the one that takes it.
    if (Length(data) != 10) throw EzebNFEConvertDateException(kDataInvalida, aDiretorioLogErro);
    return DiaMesAno(data, aDiretorioLogErro);
}

std::string ConverteDataComVersaoNFe(const std::string& aData, const std::string& aVersaoLayout,
                                     const std::string& aDiretorioLogErro) {
    const std::string data = Trim(aData);
    if (data.empty()) return "";
    // Layout "2.00" demands 10 characters and "3.10" demands 25. With any other layout 0 means no
    // length rule, and a text that is too short is left for DiaMesAno to refuse.
    const int exigido = aVersaoLayout == "2.00" ? 10 : aVersaoLayout == "3.10" ? 25 : 0;
    if (exigido != 0 && Length(data) != exigido)
        throw EzebNFEConvertDateException(kDataInvalida, aDiretorioLogErro);
    return DiaMesAno(data, aDiretorioLogErro);
}

// Prints the time as written, with no conversion between zones: "2024-05-17T14:30:05-03:00" gives
// "14:30:05". Blank text gives "", and any other length than 25 raises.
std::string ConverteHora(const std::string& aDataHora, const std::string& aDiretorioLogErro) {
    const std::string texto = Trim(aDataHora);
    if (texto.empty()) return "";
    if (Length(texto) != 25)
        throw EzebNFEConvertHoraException("Erro na conversão de horas: hora inválida", aDiretorioLogErro);
    // Each part: its place in the text, its largest value and the message naming it.
    static const struct {
        int Inicio;
        int Maximo;
        const char* Mensagem;
    } kPartes[] = {{12, 23, "Erro na conversão de horas: Hora inválida"},
                   {15, 59, "Erro na conversão de horas: minuto inválido"},
                   {18, 59, "Erro na conversão de horas: segundo inválido"}};
    std::string partes[3];
    for (int i = 0; i < 3; ++i) {
        partes[i] = Copy(texto, kPartes[i].Inicio, 2);
        // The digit test stands before StrToInt, so a sign or a letter gets the message of its
        // part instead of a conversion error. Seconds stop at 59, so 60 is refused.
        if (partes[i].size() != 2 || !IsDigits(partes[i]) || StrToInt(partes[i]) > kPartes[i].Maximo)
            throw EzebNFEConvertHoraException(kPartes[i].Mensagem, aDiretorioLogErro);
    }
    return Format("%s:%s:%s", {partes[0], partes[1], partes[2]});
}

}  // namespace zeb
