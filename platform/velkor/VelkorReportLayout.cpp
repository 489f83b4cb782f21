/*
 * Supplies what report layouts build on: text measuring, access to the report's inputs, a registry
 * of layout factories and ready-made groups of boxes. ResolvePage merges a model with a layout's
 * defaults; the context takes that page and starts its text measuring with the page's font. A
 * layout then reads through the context, and the Add functions append boxes to the plan in the
 * order they are to be drawn. The registry is guarded by a mutex, while a context has no lock of
 * its own.
 */
#include "platform/velkor/VelkorReportLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFormat.h"
#include "platform/velkor/VelkorReportText.h"
#include "platform/velkor/VelkorText.h"
#include "platform/velkor/VelkorXml.h"

namespace zeb::velkor {

// ---- measuring ------------------------------------------------------------------------------

struct TTextMeasure::TImpl {
    std::string Family;
    PangoContext* Context = nullptr;
    // One layout serves every measurement and is set up again by each call, so even the const
    // methods change it and an object must not be used by two threads at once.
    PangoLayout* Layout = nullptr;
};

TTextMeasure::TTextMeasure(std::string defaultFamily) : fImpl(std::make_unique<TImpl>()) {
    fImpl->Family = std::move(defaultFamily);
    // The calling thread's font map: pango keeps one per thread.
    fImpl->Context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Done before the layout is created, so that the layout starts out with these settings.
    ConfigureTextContext(fImpl->Context);
    fImpl->Layout = pango_layout_new(fImpl->Context);
}

TTextMeasure::~TTextMeasure() {
    // The layout holds its own reference to the context, so both need releasing.
    g_object_unref(fImpl->Layout);
    g_object_unref(fImpl->Context);
}

double TTextMeasure::Height(const std::string& text, const TTextStyle& style, double width) const {
    SetUpText(fImpl->Layout, text, style, fImpl->Family, width, 0);
    return LayoutHeight(fImpl->Layout);
}

double TTextMeasure::Width(const std::string& text, const TTextStyle& style) const {
    TTextStyle line = style;
    // Without this a style that wraps could break the text, and the result would not be the width
    // of one line.
    line.Wrap = false;
    SetUpText(fImpl->Layout, text, line, fImpl->Family, 0, 0);
    return LayoutWidth(fImpl->Layout);
}

double TTextMeasure::LineHeight(const TTextStyle& style) const {
    TTextStyle line = style;
    line.Wrap = false;
    // The sample has an accented capital and a descender, so it reaches both the top and the
    // bottom of a line.
    SetUpText(fImpl->Layout, "Ág", line, fImpl->Family, 0, 0);
    return LayoutHeight(fImpl->Layout);
}

// ---- context --------------------------------------------------------------------------------

struct TReportContext::TXml {
    TXPathCache Cache;
};

// Settings, model and data are kept as references and must outlive the context. The page is moved
// into fPage first and fMeasure then reads fPage.Font, which relies on fPage being declared before
// fMeasure.
TReportContext::TReportContext(const TPrintSettingsData& settings, const TReportModel& model,
                               const TReportData& data, TReportPage page, bool hasLogo)
    : fSettings(settings), fModel(model), fData(data), fPage(std::move(page)), fHasLogo(hasLogo),
      fMeasure(fPage.Font) {}

// Defined here because the unique_ptr can delete TXml only where that type is complete.
TReportContext::~TReportContext() = default;

std::string TReportContext::Text(const std::string& key, const std::string& def) const {
    auto it = fModel.Texts.find(key);
    // A key that is present with an empty text returns that empty text; def stands in only for a
    // missing key.
    return it == fModel.Texts.end() ? def : it->second;
}

std::string TReportContext::Param(const std::string& key) const {
    return GetValueParam(fSettings.Params, key);
}

std::string TReportContext::XmlValue(const std::string& xpath, const std::string& namespaces) const {
    if (fSettings.XML.empty()) return "";
    // The cache is made by the first lookup that has an XML and kept for later ones, which is why
    // a const method needs fXml to be mutable.
    if (!fXml) {
        fXml = std::make_unique<TXml>();
        fXml->Cache.Add(fSettings.XML);  // parsed once, hardened
    }
    std::string value;
    try {
        if (!XPathSelectSingleNode(fSettings.XML, xpath, value, namespaces, true, &fXml->Cache)) return "";
    } catch (const EServerError& e) {
        throw EReportError("XML do relatório inválido: " + e.Message());
    }
    return value;
}

// ---- layouts --------------------------------------------------------------------------------

std::string IReportLayout::JobName(const TReportContext& ctx) const {
    const std::string title = ctx.Text("Titulo");
    // Covers both a missing title and an empty one, so a job never goes out without a name.
    return title.empty() ? "Relatório" : title;
}

namespace {

std::mutex gLayoutsLock;
std::map<std::string, TReportLayoutFactory, TCaseLess>& Layouts() {
    // A local static is built on first use, so a registration that runs during the start-up of
    // another source file still finds a map. Callers hold gLayoutsLock for as long as they use the
    // reference.
    static std::map<std::string, TReportLayoutFactory, TCaseLess> layouts;
    return layouts;
}

}  // namespace

void RegisterReportLayout(const std::string& name, TReportLayoutFactory factory) {
    std::lock_guard lock(gLayoutsLock);
    if (factory)
        Layouts()[name] = std::move(factory);
    else
        Layouts().erase(name);
}

std::unique_ptr<IReportLayout> CreateReportLayout(const std::string& name) {
    // The factory is copied under the lock but called after its release: it may then use the
    // registry itself without a deadlock, and a removal by another thread cannot destroy it while
    // it runs.
    TReportLayoutFactory factory;
    {
        std::lock_guard lock(gLayoutsLock);
        auto it = Layouts().find(name);
        if (it != Layouts().end()) factory = it->second;
    }
    std::unique_ptr<IReportLayout> layout = factory ? factory() : nullptr;
    // An unregistered name and a factory that returns null both end here.
    if (!layout) throw EReportError(Format("Layout de relatório desconhecido: %s", {name}));
    return layout;
}

TReportPage ResolvePage(const TReportModel& model, const TLayoutDefaults& defaults) {
    TReportPage page;
    double w = model.WidthMm.value_or(defaults.WidthMm), h = model.HeightMm.value_or(defaults.HeightMm);
    const bool landscape = model.Landscape.value_or(defaults.Landscape);
    // The orientation decides, whatever order the sizes come in: 210 x 297 with landscape set
    // becomes 297 x 210, and 300 x 100 under a portrait default becomes 100 x 300.
    if (landscape != (w > h)) std::swap(w, h);
    page.Width = Mm(w);
    page.Height = Mm(h);
    page.Margin = Mm(model.MarginMm.value_or(defaults.MarginMm));
    page.Font = model.Font.value_or(defaults.Font);
    return page;
}

// ---- shared pieces --------------------------------------------------------------------------

std::string KeyInGroups(const std::string& key) {
    std::string r;
    // The separator goes before each group but the first, and the last group may be short:
    // "3524051" gives "3524 051".
    for (size_t i = 0; i < key.size(); i += 4) r += (i ? " " : "") + key.substr(i, 4);
    return r;
}

std::string XsdDateTimeText(const std::string& t) {
    // The slices below need 19 characters, so a bare date such as "2024-05-10" comes back
    // unchanged. Fractions of a second and the zone offset, which follow the 19th character, are
    // dropped.
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T') return t;
    return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4) + " " + t.substr(11, 8);
}

TLayoutDefaults FormDefaults(bool landscape) {
    TLayoutDefaults d;
    d.Landscape = landscape;
    d.Font = "Liberation Sans";
    d.MarginMm = 10;
    return d;
}

void AddFormHeader(const TReportContext& ctx, const std::string& defaultTitle, int pageNo, int pageCount,
                   TPagePlan& plan) {
    // The title and subtitle stay 90 points clear of both sides: the logo ends 80 points from the
    // left edge and the page number starts 86 points from the right one, so changing one width
    // affects the others.
    const double m = ctx.Page().Margin, cw = ctx.Page().ContentWidth();
    plan.Add(TFrameBox{{m, m, cw, kFormHeaderHeight}});
    plan.Add(TImageBox{{m + 4, m + 4, 76, kFormHeaderHeight - 8}});
    plan.Add(TTextBox{{m + 90, m + 8, cw - 180, 18}, ctx.Text("Titulo", defaultTitle), {"", 13, true, false, taCenter}});
    plan.Add(TTextBox{{m + 90, m + 30, cw - 180, 12}, ctx.Text("Subtitulo"), {"", 8, false, false, taCenter}});
    plan.Add(TTextBox{{m + cw - 86, m + 8, 80, 12}, "FOLHA " + std::to_string(pageNo) + "/" + std::to_string(pageCount),
                      {"", 8, false, false, taRight}});
}

void AddKeyBlock(const TReportContext& ctx, double y, const std::string& caption, const std::string& key,
                 const std::string& text, TPagePlan& plan) {
    const double m = ctx.Page().Margin, cw = ctx.Page().ContentWidth();
    // An empty key or one with any other character gets no barcode; the frame, caption and text
    // are still added and the block keeps its height.
    const bool digits =
        !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    plan.Add(TFrameBox{{m, y, cw, kKeyBlockHeight}});
    plan.Add(TTextBox{{m + 4, y + 2, cw - 8, 8}, caption, {"", 6, false, false, taLeft, tvTop, false}});
    if (digits) plan.Add(TBarcodeBox{{m + cw * 0.2, y + 11, cw * 0.6, 26}, key});
    plan.Add(TTextBox{{m + 4, y + 40, cw - 8, 14}, text, {"", 10, true, false, taCenter, tvTop, false}});
}

void AddCaptionedField(TPagePlan& plan, const TRect& r, const std::string& caption, const std::string& value,
                       TTextAlign align) {
    constexpr double kCaption = 6;
    plan.Add(TFrameBox{r, 0.5});
    plan.Add(TTextBox{{r.X + 2, r.Y + 1, r.W - 4, kCaption + 2}, caption, {"", kCaption, false, false, taLeft, tvTop, false}});
    // The value starts 8 points down and ends one point above the frame, so a field 20 points high
    // leaves it 11 points. A field must be more than 9 points high to have room for a value.
    plan.Add(TTextBox{{r.X + 2, r.Y + kCaption + 2, r.W - 4, r.H - kCaption - 3}, value,
                      {"", 8, false, false, align, tvTop, false}});
}

}  // namespace zeb::velkor
