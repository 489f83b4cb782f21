#pragma once
// Helpers shared by the parts of zebNFeDanfe; not for other units.
#include <string>
#include <vector>

#include "platform/runtime/zebDecimal.h"

namespace zeb::danfe {

using TCampos = std::vector<std::string>;

// A print field and the tag that feeds it.
struct TDe {
    const char* Campo;
    const char* Tag;
};

// The CNPJ of the group, or its CPF when the CNPJ is blank.
std::string CnpjOuCpf(const std::string& aGrupo);

// The value of a decimal text as the document or the print data writes it ("12.5",
// "1.234,50"); false for an empty or unreadable text.
bool LerDecimal(const std::string& aTexto, bool aImpresso, TDecimal& aValor);

// Whether the note text is of layout 3.10 or 4.00 (its versao attribute, case ignored).
bool VersaoComHora(const std::string& aXmlNF);

// A text that reads as a number above zero ("." decimal separator).
bool AcimaDeZero(const std::string& aTexto);
// YYYY-MM-DD as DD/MM/YYYY by position; a shorter text gives the two slashes alone.
std::string DataPorPosicao(const std::string& aData);

// The single-phase ICMS lines (base, rate, value as printed amounts).
inline constexpr char kMonoProprio[] =
    "ICMS monofásico próprio: BC %s (em litros); Alíquota: R$ %s; ICMS mono: R$ %s";
inline constexpr char kMonoRetencao[] =
    "ICMS monofásico sujeito a retenção: BC %s (em litros); Alíquota: R$ %s; ICMS mono: R$ %s";
inline constexpr char kMonoDiferido[] =
    "ICMS monofásico sobre combustíveis diferido conforme Convênio ICMS 199/2022";
inline constexpr char kMonoCobrado[] =
    "ICMS monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022";
std::string Monofasico(const char* aFormato, const std::string& aBC, const std::string& aAliquota,
                       const std::string& aValor);

}  // namespace zeb::danfe
