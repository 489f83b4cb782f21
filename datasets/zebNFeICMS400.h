#pragma once
// The ICMS group of an item in layout 4.00: one algorithm over tables of the element and
// fields that each CST or CSOSN selects, with the additions each later schema version made.
#include <string>
#include <vector>

#include "core/zebNFeType.h"
#include "datasets/zebNFeEscrita.h"

namespace zeb::icms400 {

struct TRegrasICMS {
    std::vector<escrita::TPorCodigo> PorCST;    // the element of each CST (41 and 60 without ST)
    std::vector<std::string> CamposST;          // ICMSST: ST withheld before or sent on
    std::vector<std::string> CamposPart;        // ICMSPart: operation shared between states
    std::vector<escrita::TPorCodigo> PorCSOSN;  // simplified-regime taxpayers
};

// The tables of the schema version (pl_009 and later; an earlier one gets pl_009's).
const TRegrasICMS& Regras(TVersaoEsquema aVersao);

// "<ICMS>...</ICMS>" of the current item, or "" when neither code is known.
std::string Escrever(TzebNFeCustomDataSet& aDoc, const TRegrasICMS& aRegras);

}  // namespace zeb::icms400
