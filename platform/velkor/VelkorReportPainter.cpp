/*
 * Draws a page plan on a cairo context. Paint creates one pango layout for the page, then goes
 * through the boxes in plan order, so later ones cover earlier ones, and passes each to the Draw
 * overload for its type. Colour, clip and transform are saved and restored around each box, so a
 * Draw may change them freely. The text overloads use fText, which is set only while Paint runs.
 */
#include "platform/velkor/VelkorReportPainter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/velkor/VelkorReportBarcode.h"
#include "platform/velkor/VelkorReportImage.h"
#include "platform/velkor/VelkorReportText.h"

namespace zeb::velkor {

namespace {

// A pango layout for the painter's cairo context, configured as the measuring one.
class TCairoText {
public:
    explicit TCairoText(cairo_t* cr) : fLayout(pango_cairo_create_layout(cr)) {
        ConfigureTextContext(pango_layout_get_context(fLayout));
        // The layout already existed when its context was configured, so pango must be told to
        // drop what it worked out from the old settings.
        pango_layout_context_changed(fLayout);
    }
    ~TCairoText() { g_object_unref(fLayout); }
    TCairoText(const TCairoText&) = delete;
    TCairoText& operator=(const TCairoText&) = delete;
    PangoLayout* Layout() const { return fLayout; }

private:
    PangoLayout* fLayout;
};

}  // namespace

TRect FitImage(const TRect& box, int w, int h) {
    if (w <= 0 || h <= 0) return {box.X, box.Y, 0, 0};
    // The smaller ratio keeps the whole image inside: 200 x 100 in a box of 76 x 50 scales by 0.38
    // to 76 x 38, centred with 6 points free above and below.
    const double scale = std::min(box.W / w, box.H / h);
    const double fw = w * scale, fh = h * scale;
    return {box.X + (box.W - fw) / 2, box.Y + (box.H - fh) / 2, fw, fh};
}

TCairoPainter::TCairoPainter(cairo_t* cr, std::string defaultFamily, const TReportImage* logo)
    : fCr(cr), fFamily(std::move(defaultFamily)), fLogo(logo) {}

void TCairoPainter::Paint(const TPagePlan& plan) {
    TCairoText text(fCr);  // one layout for every text of the page
    fText = text.Layout();
    for (const TBox& box : plan.Boxes) {
        cairo_save(fCr);
        std::visit([this](const auto& b) { Draw(b); }, box);
        cairo_restore(fCr);
    }
    // The layout is released when this method ends, so the pointer must not stay behind.
    fText = nullptr;
}

void TCairoPainter::Draw(const TFrameBox& box) {
    const TRect& r = box.Rect;
    cairo_rectangle(fCr, r.X, r.Y, r.W, r.H);
    if (box.Fill >= 0) {
        cairo_set_source_rgb(fCr, box.Fill, box.Fill, box.Fill);
        // Keeps the rectangle as the current path, since the border below strokes the same one.
        cairo_fill_preserve(fCr);
    }
    if (box.LineWidth > 0) {
        cairo_set_source_rgb(fCr, 0, 0, 0);
        cairo_set_line_width(fCr, box.LineWidth);
        cairo_stroke(fCr);
    }
    // cairo_restore does not bring back the path, so a rectangle left over from a box without a
    // border would be drawn along with the next box.
    cairo_new_path(fCr);
}

void TCairoPainter::Draw(const TLineBox& box) {
    cairo_set_source_rgb(fCr, 0, 0, 0);
    cairo_set_line_width(fCr, box.LineWidth);
    cairo_move_to(fCr, box.X1, box.Y1);
    cairo_line_to(fCr, box.X2, box.Y2);
    cairo_stroke(fCr);
}

void TCairoPainter::Draw(const TTextBox& box) {
    const TRect& r = box.Rect;
    SetUpText(fText, box.Text, box.Style, fFamily, r.W, r.H);
    const double h = LayoutHeight(fText);
    double y = r.Y;
    // Text taller than its box starts at the top edge instead of above it. In a box 20 points
    // high, text of 12 moves down 4 when centred and 8 at the bottom.
    if (box.Style.VAlign == tvMiddle) y += std::max(0.0, (r.H - h) / 2);
    if (box.Style.VAlign == tvBottom) y += std::max(0.0, r.H - h);
    cairo_rectangle(fCr, r.X, r.Y, r.W, r.H);
    cairo_clip(fCr);
    cairo_set_source_rgb(fCr, 0, 0, 0);
    cairo_move_to(fCr, r.X, y);
    pango_cairo_show_layout(fCr, fText);
}

void TCairoPainter::Draw(const TBarcodeBox& box) {
    const TBarcode code = Code128(box.Data);
    const TRect& r = box.Rect;
    // The clear margins count as modules too: a code of 100 modules with ten on each side, in a
    // box 240 points wide, gets 2 points per module.
    const double module = r.W / (code.Modules + 2 * kBarcodeQuietModules);
    cairo_set_source_rgb(fCr, 0, 0, 0);
    for (const TBar& bar : code.Bars)
        cairo_rectangle(fCr, r.X + (kBarcodeQuietModules + bar.X) * module, r.Y, bar.Width * module, r.H);
    cairo_fill(fCr);
}

void TCairoPainter::Draw(const TImageBox& box) {
    if (!fLogo) return;
    const TRect fit = FitImage(box.Rect, fLogo->Width(), fLogo->Height());
    // Scaling by zero would put the cairo context in an error state and stop all later drawing.
    if (fit.W <= 0 || fit.H <= 0) return;
    cairo_translate(fCr, fit.X, fit.Y);
    cairo_scale(fCr, fit.W / fLogo->Width(), fit.H / fLogo->Height());
    cairo_set_source_surface(fCr, fLogo->Surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(fCr), CAIRO_FILTER_GOOD);
    cairo_paint(fCr);
}

void TCairoPainter::Draw(const TStampBox& box) {
    const TRect& r = box.Rect;
    TTextStyle style = box.Style;
    style.Wrap = false;
    SetUpText(fText, box.Text, style, fFamily, 0, 0);
    const double w = LayoutWidth(fText), h = LayoutHeight(fText);
    // A text longer than the box's line through its centre at that angle is set smaller, so
    // that no part of it falls off the page.
    const double angle = box.Angle * G_PI / 180, c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    // The length of that line inside the box: at 30 degrees in 400 x 200 it is the smaller of
    // 461.9 and 400, so text 500 points wide is scaled by 0.8. The 1e-9 tests avoid dividing by
    // zero for level or upright text, where one side alone sets the limit.
    const double line = std::min(c > 1e-9 ? r.W / c : 1e12, s > 1e-9 ? r.H / s : 1e12);
    const double scale = w > line && w > 0 ? line / w : 1;
    cairo_translate(fCr, r.X + r.W / 2, r.Y + r.H / 2);
    // With y growing downwards cairo turns clockwise for positive angles, hence the minus sign.
    cairo_rotate(fCr, -angle);
    cairo_scale(fCr, scale, scale);
    cairo_set_source_rgb(fCr, box.Grey, box.Grey, box.Grey);
    // The origin is now the box's centre, so starting half the text's size back keeps it centred
    // at any angle and scale.
    cairo_move_to(fCr, -w / 2, -h / 2);
    pango_cairo_show_layout(fCr, fText);
}

}  // namespace zeb::velkor
