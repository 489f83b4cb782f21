#include "platform/velkor/VelkorReportEngine.h"

#include <mutex>

#include "platform/runtime/zebFormat.h"
#include "platform/velkor/VelkorReportPdf.h"
#include "platform/velkor/VelkorUnsupported.h"

namespace zeb::velkor {

namespace {

std::mutex gScopedLock;
std::shared_ptr<IReportEngine> gScoped;

[[noreturn]] void NotYet(const char* operation) {
    throw EServerError(std::string(operation) + ": reports are not supported on this platform yet", E_NOTIMPL);
}

}  // namespace

void TBuiltInReportEngine::Print(const TPrintSettingsData&, const TReportEvents&) {
    NotYet("PrintReport");
}

void TBuiltInReportEngine::Preview(const TPrintSettingsData&, const TReportEvents&) {
    NotYet("PreviewReport");
}

void TBuiltInReportEngine::Edit(const TPrintSettingsData&, const TReportEvents&) {
    NotYet("EditReport");
}

void TBuiltInReportEngine::Export(const TPrintSettingsData& settings, const TReportEvents& events) {
    TReportRun run(settings, events);
    if (settings.ReportFormat == kReportFormatHtml)
        throw EReportError(Format("Formato de exportação não suportado: %d", {settings.ReportFormat}));
    ExportReportPdf(run, ExportTarget(settings.SaveAs));
}

TScopedReportEngine::TScopedReportEngine(std::shared_ptr<IReportEngine> engine) {
    std::lock_guard lock(gScopedLock);
    fPrevious = std::exchange(gScoped, std::move(engine));
}

TScopedReportEngine::~TScopedReportEngine() {
    std::lock_guard lock(gScopedLock);
    gScoped = std::move(fPrevious);
}

std::shared_ptr<IReportEngine> ScopedReportEngine() {
    std::lock_guard lock(gScopedLock);
    return gScoped;
}

}  // namespace zeb::velkor
