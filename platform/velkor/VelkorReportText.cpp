/*
 * Configures pango so that lengths are in points and text measures alike at any position, then
 * fills layouts from a style and reads their size back. SetUpText sets width, height and ellipsis
 * in both its branches, so one layout can serve boxes of different styles in turn.
 */
#include "platform/velkor/VelkorReportText.h"

#include <pango/pangocairo.h>

#include <memory>

namespace zeb::velkor {

namespace {

struct TFontFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

// Rounds to the nearest unit for positive lengths: 10.4 points * 1024 = 10649.6, which gives
// 10650.
int PangoUnits(double points) { return static_cast<int>(points * PANGO_SCALE + 0.5); }

// Text handed to pango must be UTF-8; anything else is shown as replacement characters.
std::string ValidUtf8(const std::string& text) {
    // With an explicit length an embedded NUL also counts as invalid, so it is replaced and cannot
    // cut the copy below short.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

}  // namespace

void ConfigureTextContext(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // At 72 dpi one point is one cairo unit.
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
}

void SetUpText(PangoLayout* layout, const std::string& text, const TTextStyle& style,
               const std::string& defaultFamily, double width, double height) {
    std::unique_ptr<PangoFontDescription, TFontFree> font(pango_font_description_new());
    const std::string& family = style.Family.empty() ? defaultFamily : style.Family;
    pango_font_description_set_family(font.get(), family.c_str());
    // An absolute size bypasses the resolution: 10 points is 10240 pango units.
    pango_font_description_set_absolute_size(font.get(), style.Size * PANGO_SCALE);
    pango_font_description_set_weight(font.get(), style.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(), style.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font.get());

    const std::string plain = ValidUtf8(text);
    pango_layout_set_text(layout, plain.data(), static_cast<int>(plain.size()));
    pango_layout_set_width(layout, width > 0 ? PangoUnits(width) : -1);
    static const PangoAlignment kAlign[] = {PANGO_ALIGN_LEFT, PANGO_ALIGN_CENTER, PANGO_ALIGN_RIGHT};
    // Align indexes the table directly, so it must be 0, 1 or 2.
    pango_layout_set_alignment(layout, kAlign[style.Align]);
    if (style.Wrap) {
        pango_layout_set_single_paragraph_mode(layout, FALSE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_height(layout, height > 0 ? PangoUnits(height) : -1);
        // With ellipsis on, a height of -1 would keep just one line per paragraph, so a box
        // without a height limit must leave it off.
        pango_layout_set_ellipsize(layout, height > 0 && width > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    } else {
        // Line breaks in the text do not start new lines in this mode.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_height(layout, -1);
        pango_layout_set_ellipsize(layout, width > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    }
}

double LayoutHeight(PangoLayout* layout) {
    PangoRectangle logical;
    // The logical rectangle counts line spacing and blanks, which the ink rectangle would leave
    // out.
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<double>(logical.height) / PANGO_SCALE;
}

double LayoutWidth(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

}  // namespace zeb::velkor
