#pragma once
// Built-in report layouts. A layout works in two steps over one report: Paginate finds where
// each page starts (measuring text, keeping nothing else), then PlanPage plans one page as
// boxes (frames, lines, texts, barcodes, the logo, rotated stamps), which a painter draws on
// any surface. The engine calls PlanPage once per page and drops each plan once painted, so
// memory does not grow with the page count. Layouts are registered by name; a model file
// names the one it uses.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/velkor/VelkorReportData.h"
#include "platform/velkor/VelkorReportModel.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// Geometry is in points (1/72 inch) from the page's top left corner.
inline constexpr double kPointsPerMm = 72.0 / 25.4;
inline constexpr double Mm(double mm) { return mm * kPointsPerMm; }

struct TRect {
    double X = 0, Y = 0, W = 0, H = 0;
};

enum TTextAlign { taLeft, taCenter, taRight };
enum TTextVAlign { tvTop, tvMiddle, tvBottom };

struct TTextStyle {
    std::string Family;  // "" = the model's font
    double Size = 8;     // points
    bool Bold = false;
    bool Italic = false;
    TTextAlign Align = taLeft;
    TTextVAlign VAlign = tvTop;
    // Wrapped at words (and inside words too long for a line); the lines that do not fit
    // the box's height are left out, the last shown one ending in an ellipsis. Not
    // wrapped: one line, cut with an ellipsis when too wide.
    bool Wrap = true;
};

struct TFrameBox {
    TRect Rect;
    double LineWidth = 0.5;  // 0: no border
    double Fill = -1;        // grey level 0 (black) .. 1 (white); below 0: not filled
};
struct TLineBox {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double LineWidth = 0.5;
};
// Plain text, never markup.
struct TTextBox {
    TRect Rect;
    std::string Text;
    TTextStyle Style;
};
// Code 128 of Data (digits in subset C), filling the box's width with ten modules of clear
// margin on each side; no human-readable line (layouts print the digits themselves).
struct TBarcodeBox {
    TRect Rect;
    std::string Data;
};
// The report's logo, fitted into the box keeping its proportions; nothing without a logo.
struct TImageBox {
    TRect Rect;
};
// Text turned by Angle degrees (counter-clockwise) around the box's centre, in grey.
struct TStampBox {
    TRect Rect;
    std::string Text;
    double Angle = 30;
    TTextStyle Style{"", 40, true};
    double Grey = 0.7;
};

using TBox = std::variant<TFrameBox, TLineBox, TTextBox, TBarcodeBox, TImageBox, TStampBox>;

struct TPagePlan {
    double Width = 0, Height = 0;  // points
    std::vector<TBox> Boxes;
    template <class B>
    B& Add(B box) {
        return std::get<B>(Boxes.emplace_back(std::move(box)));
    }
};

// The page of a report: the model's values, else the layout's defaults.
struct TReportPage {
    double Width = 0, Height = 0, Margin = 0;  // points
    std::string Font;
    double ContentWidth() const { return Width - 2 * Margin; }
    double ContentHeight() const { return Height - 2 * Margin; }
};

// Text measured as the painters draw it (pango, the same fonts and wrapping).
class TTextMeasure {
public:
    explicit TTextMeasure(std::string defaultFamily);
    ~TTextMeasure();
    TTextMeasure(const TTextMeasure&) = delete;
    TTextMeasure& operator=(const TTextMeasure&) = delete;
    // Height of the text set in a box of that width (wrapped when the style wraps).
    double Height(const std::string& text, const TTextStyle& style, double width) const;
    double Width(const std::string& text, const TTextStyle& style) const;  // one line
    double LineHeight(const TTextStyle& style) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};

// What a layout reads: the model, the report data, the print settings and parameters, the
// document of the print settings (parsed only when asked for, hardened), the logo.
class TReportContext {
public:
    TReportContext(const TPrintSettingsData& settings, const TReportModel& model,
                   const TReportData& data, TReportPage page, bool hasLogo);
    ~TReportContext();

    const TPrintSettingsData& Settings() const { return fSettings; }
    const TReportModel& Model() const { return fModel; }
    const TReportData& Data() const { return fData; }
    const TReportPage& Page() const { return fPage; }
    bool HasLogo() const { return fHasLogo; }
    const TTextMeasure& Measure() const { return fMeasure; }
    // A fixed text of the model ([Textos]), else def.
    std::string Text(const std::string& key, const std::string& def = "") const;
    // The value of a key=value line of the print parameters ("" when absent).
    std::string Param(const std::string& key) const;
    // The text of the first node that the XPath selects in the print settings' XML ("" when
    // there is no XML or no match); namespaces declared as the server's XPath takes them.
    // An XML that does not parse raises EReportError.
    std::string XmlValue(const std::string& xpath, const std::string& namespaces = "") const;

private:
    const TPrintSettingsData& fSettings;
    const TReportModel& fModel;
    const TReportData& fData;
    TReportPage fPage;
    bool fHasLogo;
    TTextMeasure fMeasure;
    struct TXml;
    mutable std::unique_ptr<TXml> fXml;
};

// Where a page's content starts, in the layout's own terms (a row, a part of a row ...).
struct TPageStart {
    size_t Row = 0;
    size_t Part = 0;
};

// Page values a layout takes when its model does not give them.
struct TLayoutDefaults {
    double WidthMm = 210, HeightMm = 297;  // A4
    bool Landscape = false;
    std::string Font = "Liberation Serif";
    double MarginMm = 7;
};

class IReportLayout {
public:
    virtual ~IReportLayout() = default;
    virtual TLayoutDefaults Defaults() const { return {}; }
    // The start of every page, in order; at least one.
    virtual std::vector<TPageStart> Paginate(const TReportContext& ctx) = 0;
    // Plans page pageNo (1-based) of pageCount; plan arrives empty, sized to the page.
    virtual void PlanPage(const TReportContext& ctx, const TPageStart& start, int pageNo,
                          int pageCount, TPagePlan& plan) = 0;
    // The name of a print job of this report.
    virtual std::string JobName(const TReportContext& ctx) const;
};

using TReportLayoutFactory = std::function<std::unique_ptr<IReportLayout>()>;

// Layout names are compared without regard to letter case; registering a name again
// replaces it, an empty factory removes it. Thread-safe.
void RegisterReportLayout(const std::string& name, TReportLayoutFactory factory);
// A new layout of that name; raises EReportError "Layout de relatório desconhecido: %s".
std::unique_ptr<IReportLayout> CreateReportLayout(const std::string& name);

// The page of a model over a layout's defaults.
TReportPage ResolvePage(const TReportModel& model, const TLayoutDefaults& defaults);

// ---- pieces the fiscal layouts share ----
// An access key (or any digits) in groups of four: "3524 0511 ...".
std::string KeyInGroups(const std::string& key);
// "2024-05-10T10:00:05-03:00" as "10/05/2024 10:00:05" (wall-clock time); another text as it is.
std::string XsdDateTimeText(const std::string& text);
// The page values of the forms (CL-e, events): A4 portrait or landscape, Liberation Sans,
// 10 mm margins.
TLayoutDefaults FormDefaults(bool landscape = false);
// The frame on top of every page of a form (kFormHeaderHeight high, from the top margin):
// the logo, the model's title (else defaultTitle) and subtitle, "FOLHA n/N".
inline constexpr double kFormHeaderHeight = 58;
void AddFormHeader(const TReportContext& ctx, const std::string& defaultTitle, int pageNo, int pageCount,
                   TPagePlan& plan);
// A key's block (kKeyBlockHeight high at y, the content's width): the caption, the key's
// Code 128 barcode (when the key is all digits) and the text under it.
inline constexpr double kKeyBlockHeight = 56;
void AddKeyBlock(const TReportContext& ctx, double y, const std::string& caption, const std::string& key,
                 const std::string& text, TPagePlan& plan);
// A framed field: its caption (6 pt) on top, its value (8 pt) under it.
void AddCaptionedField(TPagePlan& plan, const TRect& rect, const std::string& caption, const std::string& value,
                       TTextAlign align = taLeft);

}  // namespace zeb::velkor
