#pragma once
// Code 128 symbols through zint, as bars in module units, for any painter.
#include <string>
#include <vector>

namespace zeb::velkor {

// Modules of clear margin that a painter leaves on each side of a symbol.
inline constexpr int kBarcodeQuietModules = 10;

struct TBar {
    double X = 0, Width = 0;  // modules from the symbol's left edge
};

struct TBarcode {
    int Modules = 0;  // width of the symbol without its clear margins
    std::vector<TBar> Bars;
};

// Code 128 of the text without a human-readable line; zint picks the shortest encoding,
// which for an even run of digits (a 44-digit key, 36-digit contingency data) is all
// subset C. Raises EReportError "Código de barras inválido: %s" for text zint refuses.
TBarcode Code128(const std::string& text);

}  // namespace zeb::velkor
