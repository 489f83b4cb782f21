#pragma once
// A report's pages as one HTML document: a fixed-size page element per page (mm units), each
// text an absolutely placed element holding the text escaped once, frames as CSS borders,
// lines, barcodes and stamps as inline SVG, the logo as a data-URI PNG. UTF-8.
#include <functional>
#include <string>

#include "platform/velkor/VelkorReportOutput.h"
#include "platform/velkor/VelkorReportRun.h"

namespace zeb::velkor {

void WriteReportHtml(TReportRun& run, const TByteWriter& write);

// The text with "&", "<", ">", '"' and "'" as character entities.
std::string HtmlEscape(const std::string& text);

}  // namespace zeb::velkor
