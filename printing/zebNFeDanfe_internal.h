#pragma once
// Helpers shared by the parts of zebNFeDanfe; not for other units.
#include <string>
#include <vector>

#include "platform/runtime/zebDecimal.h"

namespace zeb::danfe {

using TCampos = std::vector<std::string>;

// The value of a decimal text as the document or the print data writes it ("12.5",
// "1.234,50"); false for an empty or unreadable text.
bool LerDecimal(const std::string& aTexto, bool aImpresso, TDecimal& aValor);

// Whether the note text is of layout 3.10 or 4.00 (its versao attribute, case ignored).
bool VersaoComHora(const std::string& aXmlNF);

}  // namespace zeb::danfe
