#pragma once
// Draws a planned page on a cairo surface (PDF for export and printing).
#include <cairo.h>
#include <pango/pango.h>

#include <string>

#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

class TReportImage;

class TCairoPainter {
public:
    // cr's user units are points; logo may be nullptr.
    TCairoPainter(cairo_t* cr, std::string defaultFamily, const TReportImage* logo);
    void Paint(const TPagePlan& plan);

private:
    void Draw(const TFrameBox& box);
    void Draw(const TLineBox& box);
    void Draw(const TTextBox& box);
    void Draw(const TBarcodeBox& box);
    void Draw(const TImageBox& box);
    void Draw(const TStampBox& box);

    cairo_t* fCr;
    std::string fFamily;
    const TReportImage* fLogo;
    PangoLayout* fText = nullptr;  // while a page is painted
};

// Where an image of w x h pixels goes inside box, centred, keeping its proportions.
TRect FitImage(const TRect& box, int w, int h);

}  // namespace zeb::velkor
