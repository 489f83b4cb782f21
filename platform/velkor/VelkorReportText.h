#pragma once
// Text of the reports through pango: one way to set a text box, shared by measuring and
// painting, so that a page planned with measured heights paints as planned.
#include <pango/pango.h>

#include <string>

#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

// Unhinted metrics, as on the PDF surface.
void ConfigureTextContext(PangoContext* context);
// Sets the text (plain, never markup) and its font, alignment and wrapping for a box of
// that width; height > 0 limits the lines shown (the last one then ends in an ellipsis).
void SetUpText(PangoLayout* layout, const std::string& text, const TTextStyle& style,
               const std::string& defaultFamily, double width, double height);
// Points of a layout's logical extent.
double LayoutHeight(PangoLayout* layout);
double LayoutWidth(PangoLayout* layout);

}  // namespace zeb::velkor
