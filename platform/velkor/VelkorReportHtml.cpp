/*
 * Writes a report as one HTML document through a byte writer: the head with its styles, one block
 * per planned page, then the closing tags. THtmlPainter turns each box of a page plan into an
 * absolutely positioned element, choosing the Draw overload by the box's type. Positions are given
 * in millimetres and font sizes in points, so that the page keeps its printed measures. The logo
 * is embedded in the document, which therefore needs no image file beside it.
 */
#include "platform/velkor/VelkorReportHtml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/velkor/VelkorEncoding.h"
#include "platform/velkor/VelkorReportBarcode.h"
#include "platform/velkor/VelkorReportImage.h"
#include "platform/velkor/VelkorReportPainter.h"

namespace zeb::velkor {

namespace {

// Millimetres of a length in points, as CSS text.
std::string MmOf(double points) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2fmm", points / kPointsPerMm);
    return buf;
}

std::string Num(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", value);
    return buf;
}

// Expects a level from 0 (black) to 1 (white), since each channel must stay within two hex digits.
// 0.5 gives 127.5 + 0.5 = 128 and so #808080.
std::string Grey(double level) {
    char buf[16];
    const int v = static_cast<int>(level * 255 + 0.5);
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", v, v, v);
    return buf;
}

std::string Place(const TRect& r) {
    return "left:" + MmOf(r.X) + ";top:" + MmOf(r.Y) + ";width:" + MmOf(r.W) + ";height:" + MmOf(r.H) + ";";
}

// The style's own family wins over the page's. The name stands in single quotes because the style
// attribute around it uses double quotes.
std::string FontCss(const TTextStyle& style, const std::string& defaultFamily) {
    const std::string& family = style.Family.empty() ? defaultFamily : style.Family;
    std::string css = "font-family:'" + HtmlEscape(family) + "',serif;font-size:" + Num(style.Size) + "pt;";
    if (style.Bold) css += "font-weight:bold;";
    if (style.Italic) css += "font-style:italic;";
    return css;
}

// PNG bytes of the logo, as a data URI.
std::string DataUri(const TReportImage& image) {
    std::string png;
    // Cairo hands over the PNG in chunks. The lambda captures nothing, so that it converts to a C
    // callback, and reaches the string through closure.
    cairo_surface_write_to_png_stream(
        image.Surface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    return "data:image/png;base64," + EncodeBase64(png);
}

class THtmlPainter {
public:
    // Encodes the logo once for all pages. Without a logo the URI stays empty and image boxes draw
    // nothing. The writer is held by reference and has to outlive the painter.
    THtmlPainter(std::string family, const TReportImage* logo, const TByteWriter& write)
        : fFamily(std::move(family)), fWrite(write) {
        if (logo) {
            fLogoUri = DataUri(*logo);
            fLogoW = logo->Width();
            fLogoH = logo->Height();
        }
    }

    void Emit(const std::string& s) { fWrite(s.data(), s.size()); }

    // Collects the whole page in memory and passes it to the writer in one call.
    void Page(const TPagePlan& plan) {
        std::string out = "<div class=\"page\" style=\"width:" + MmOf(plan.Width) + ";height:" + MmOf(plan.Height) + "\">\n";
        for (const TBox& box : plan.Boxes) std::visit([&](const auto& b) { Draw(out, b); }, box);
        out += "</div>\n";
        Emit(out);
    }

private:
    // With border-box the border lies inside the rectangle, so the frame keeps its planned size. A
    // line width of 0 gives no border, a negative fill no background.
    void Draw(std::string& out, const TFrameBox& b) {
        out += "<div class=\"box\" style=\"" + Place(b.Rect) + "box-sizing:border-box;";
        if (b.LineWidth > 0) out += "border:" + Num(b.LineWidth) + "pt solid #000;";
        if (b.Fill >= 0) out += "background:" + Grey(b.Fill) + ";";
        out += "\"></div>\n";
    }
    void Draw(std::string& out, const TLineBox& b) {
        const double x = std::min(b.X1, b.X2), y = std::min(b.Y1, b.Y2);
        const double w = std::max(std::abs(b.X2 - b.X1), b.LineWidth), h = std::max(std::abs(b.Y2 - b.Y1), b.LineWidth);
        // The drawing area is widened by the stroke so that the line is not clipped. A level line
        // from x 10 to 110 at y 50, 0.2 wide, gets an area from 9.9 and 49.9, 100.2 wide and 0.4
        // high. The viewBox uses the same page coordinates, so the end points need no conversion.
        out += "<svg class=\"box\" style=\"" + Place({x - b.LineWidth / 2, y - b.LineWidth / 2, w + b.LineWidth, h + b.LineWidth}) +
               "\" viewBox=\"" + Num(x - b.LineWidth / 2) + " " + Num(y - b.LineWidth / 2) + " " + Num(w + b.LineWidth) + " " +
               Num(h + b.LineWidth) + "\"><line x1=\"" + Num(b.X1) + "\" y1=\"" + Num(b.Y1) + "\" x2=\"" + Num(b.X2) +
               "\" y2=\"" + Num(b.Y2) + "\" stroke=\"#000\" stroke-width=\"" + Num(b.LineWidth) + "\"/></svg>\n";
    }
    void Draw(std::string& out, const TTextBox& b) {
        // Indexed by the alignment enums, so the order here has to follow theirs. The text box is
        // a flex column, which is why justify-content sets the vertical position.
        static const char* const kAlign[] = {"left", "center", "right"};
        static const char* const kVAlign[] = {"flex-start", "center", "flex-end"};
        out += "<div class=\"text\" style=\"" + Place(b.Rect) + FontCss(b.Style, fFamily) + "text-align:" +
               kAlign[b.Style.Align] + ";justify-content:" + kVAlign[b.Style.VAlign] + ";" +
               (b.Style.Wrap ? "white-space:pre-wrap;overflow-wrap:anywhere;" : "white-space:pre;text-overflow:ellipsis;") +
               "\"><span>" + HtmlEscape(b.Text) + "</span></div>\n";
    }
    void Draw(std::string& out, const TBarcodeBox& b) {
        const TBarcode code = Code128(b.Data);
        // The viewBox counts in barcode modules, with the quiet zone on both sides, and is
        // stretched to the rectangle without keeping its proportions. Each bar is shifted right by
        // one quiet zone.
        const int total = code.Modules + 2 * kBarcodeQuietModules;
        out += "<svg class=\"box barcode\" style=\"" + Place(b.Rect) + "\" viewBox=\"0 0 " + std::to_string(total) +
               " 100\" preserveAspectRatio=\"none\" xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"" +
               std::to_string(total) + "\" height=\"100\" fill=\"#fff\"/>";
        for (const TBar& bar : code.Bars)
            out += "<rect x=\"" + Num(kBarcodeQuietModules + bar.X) + "\" y=\"0\" width=\"" + Num(bar.Width) +
                   "\" height=\"100\" fill=\"#000\"/>";
        out += "</svg>\n";
    }
    void Draw(std::string& out, const TImageBox& b) {
        if (fLogoUri.empty()) return;
        const TRect fit = FitImage(b.Rect, fLogoW, fLogoH);
        out += "<img class=\"box\" alt=\"\" style=\"" + Place(fit) + "\" src=\"" + fLogoUri + "\">\n";
    }
    // CSS turns clockwise for positive angles, hence the changed sign.
    void Draw(std::string& out, const TStampBox& b) {
        out += "<div class=\"stamp\" style=\"" + Place(b.Rect) + FontCss(b.Style, fFamily) + "color:" + Grey(b.Grey) +
               ";\"><span style=\"transform:rotate(" + Num(-b.Angle) + "deg)\">" + HtmlEscape(b.Text) + "</span></div>\n";
    }

    std::string fFamily;
    const TByteWriter& fWrite;
    std::string fLogoUri;
    int fLogoW = 0, fLogoH = 0;
};

// The class names are the ones Page and Draw write. The relative position of .page makes it the
// origin of the boxes inside it.
const char kHead[] =
    "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n<title>%TITLE%</title>\n"
    "<style>\n"
    "body{margin:0;background:#888}\n"
    ".page{position:relative;overflow:hidden;background:#fff;margin:5mm auto;box-sizing:border-box}\n"
    ".box,.text,.stamp{position:absolute;margin:0;padding:0}\n"
    ".text{display:flex;flex-direction:column;overflow:hidden;line-height:1.15}\n"
    ".stamp{display:flex;align-items:center;justify-content:center;white-space:nowrap;pointer-events:none}\n"
    ".stamp span{display:inline-block}\n"
    "@media print{body{background:none}.page{margin:0;page-break-after:always}}\n"
    "</style>\n</head>\n<body>\n";

}  // namespace

// Escapes in one pass, so an ampersand it adds is not escaped again. Both quotes are covered
// because the result is also used inside attributes. UTF-8 text passes unchanged, as its
// multi-byte characters contain no ASCII bytes.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Output is written as it is made, so an exception while planning a page leaves the writer with
// the part before it.
void WriteReportHtml(TReportRun& run, const TByteWriter& write) {
    THtmlPainter painter(run.Context().Page().Font, run.Logo(), write);
    std::string head = kHead;
    // 7 is the length of %TITLE%, which has to stay in kHead for find to succeed.
    head.replace(head.find("%TITLE%"), 7, HtmlEscape(run.JobName()));
    painter.Emit(head);
    run.ForEachPage([&](const TPagePlan& plan) { painter.Page(plan); });
    painter.Emit("</body>\n</html>\n");
}

}  // namespace zeb::velkor
