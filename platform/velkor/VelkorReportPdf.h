#pragma once
// A report's pages drawn into one PDF (fonts embedded as subsets, text kept as text).
#include <functional>
#include <string>

#include "platform/velkor/VelkorReportRun.h"

namespace zeb::velkor {

// The report as PDF, in pieces handed to write in order.
void WriteReportPdf(TReportRun& run, const std::function<void(const char*, size_t)>& write);
// The report as PDF in target (expanded): streamed to a temporary file in its folder and
// renamed over it. Raises "Arquivo de destino não informado.", "Pasta de destino não
// encontrada: %s" and "Não foi possível gravar o relatório em %s: %s"; on any failure the
// temporary file is removed and the previous target stays whole.
void ExportReportPdf(TReportRun& run, const std::string& target);
// The target of an export: expanded, its folder checked.
std::string ExportTarget(const std::string& saveAs);

}  // namespace zeb::velkor
