/*
 * Encodes a text as Code 128 and turns zint's linked list of rectangles into bars measured in
 * modules. The symbol is freed on every way out, exceptions included, because a smart pointer with
 * its own deleter holds it.
 */
#include "platform/velkor/VelkorReportBarcode.h"

#include <zint.h>

#include <memory>

#include "platform/runtime/zebFormat.h"
#include "platform/velkor/VelkorReportError.h"

namespace zeb::velkor {

namespace {
struct TSymbolFree {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
}  // namespace

TBarcode Code128(const std::string& text) {
    std::unique_ptr<zint_symbol, TSymbolFree> symbol(ZBarcode_Create());
    if (!symbol) throw EReportError("out of memory");
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()));
    // Results below ZINT_ERROR are warnings and pass.
    if (rc >= ZINT_ERROR || text.empty())
        throw EReportError(Format("Código de barras inválido: %s", {text}));
    rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        throw EReportError(Format("Código de barras inválido: %s", {text}));
    TBarcode code;
    code.Modules = symbol->width;
    // Dividing by this makes positions independent of zint's scale: at 2 units per module, a
    // rectangle at 22 and 4 wide becomes a bar at 11, 2 wide.
    const double unit = symbol->vector->width / symbol->width;  // vector units per module
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        code.Bars.push_back({r->x / unit, r->width / unit});
    return code;
}

}  // namespace zeb::velkor
