#pragma once
// A report's pages drawn into one PDF (fonts embedded as subsets, text kept as text).
#include <functional>
#include <string>

#include "platform/velkor/VelkorReportOutput.h"
#include "platform/velkor/VelkorReportRun.h"

namespace zeb::velkor {

// The report as PDF, in pieces handed to write in order.
void WriteReportPdf(TReportRun& run, const TByteWriter& write);

}  // namespace zeb::velkor
