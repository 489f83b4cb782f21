/*
 * Carries out print, preview, edit and export requests by building a TReportRun from the settings
 * and passing it to the PDF or HTML writer. The output goes to a print sink, a preview folder or
 * the target file. The process also holds two shared settings here, the preview hook and the
 * scoped engine, each guarded by its own mutex.
 */
#include "platform/velkor/VelkorReportEngine.h"

#include <mutex>
#include <utility>

#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/velkor/VelkorFiles.h"
#include "platform/velkor/VelkorReportHtml.h"
#include "platform/velkor/VelkorReportPdf.h"
#include "platform/velkor/VelkorReportPrint.h"

namespace zeb::velkor {

namespace {

std::mutex gScopedLock;
std::shared_ptr<IReportEngine> gScoped;
std::mutex gPreviewLock;
TReportPreviewHook gPreview;

}  // namespace

void SetReportPreviewHook(TReportPreviewHook hook) {
    std::lock_guard lock(gPreviewLock);
    gPreview = std::move(hook);
}

// Returns a copy, so the caller can run the handler without holding the lock.
TReportPreviewHook ReportPreviewHook() {
    std::lock_guard lock(gPreviewLock);
    return gPreview;
}

// Without a sink, printing goes through CUPS.
TBuiltInReportEngine::TBuiltInReportEngine(std::shared_ptr<IPrintSink> sink)
    : fSink(sink ? std::move(sink) : std::make_shared<TCupsPrintSink>()) {}

TBuiltInReportEngine::~TBuiltInReportEngine() = default;

void TBuiltInReportEngine::Print(const TPrintSettingsData& settings, const TReportEvents& events) {
    TReportRun run(settings, events);
    if (settings.Copies < 1) throw EReportError(Format("Quantidade de cópias inválida: %d", {settings.Copies}));
    TPrintJob job;
    job.Printer = settings.PrinterName;
    job.Title = run.JobName();
    job.Copies = settings.Copies;
    job.Sides = SidesOfDuplex(settings.ReportDuplex);
    // The PDF is produced through the callback, which uses run and therefore must be called before
    // Print returns.
    fSink->Print(job, [&](const TByteWriter& write) { WriteReportPdf(run, write); });
}

void TBuiltInReportEngine::Preview(const TPrintSettingsData& settings, const TReportEvents& events) {
    TReportRun run(settings, events);
    const TReportPreviewHook hook = ReportPreviewHook();
    if (!hook.Handler && hook.Folder.empty())
        throw EReportError("Visualização de relatório não suportada nesta plataforma: o programa não definiu "
                           "um visualizador nem uma pasta de visualização.");
    // A handler takes precedence: with both set, the file goes to the private temporary folder and
    // the configured folder is ignored.
    const std::string folder = hook.Handler ? PrivateTempDir() : ExpandPath(hook.Folder);
    if (!DirectoryExists(folder)) throw EReportError(Format("Pasta de destino não encontrada: %s", {folder}));
    const std::string pdf = WriteUniqueReportFile(folder, run.JobName(), ".pdf",
                                                  [&](const TByteWriter& write) { WriteReportPdf(run, write); });
    // Called once the file is complete; nothing here deletes it afterwards.
    if (hook.Handler) hook.Handler(pdf, run.JobName());
}

void TBuiltInReportEngine::Edit(const TPrintSettingsData& settings, const TReportEvents& events) {
    // Built before the refusal, so an error raised by its construction is reported instead of the
    // one below.
    TReportRun run(settings, events);
    throw EReportError("Edição de modelo de relatório não suportada nesta plataforma.");
}

void TBuiltInReportEngine::Export(const TPrintSettingsData& settings, const TReportEvents& events) {
    TReportRun run(settings, events);
    const std::string target = ExportTarget(settings.SaveAs);
    WriteReportFile(target, 0644, [&](const TByteWriter& write) {
        // Any format other than HTML is written as PDF.
        if (settings.ReportFormat == kReportFormatHtml)
            WriteReportHtml(run, write);
        else
            WriteReportPdf(run, write);
    });
}

// Installs the engine and keeps the one it replaces, which lets scopes nest.
TScopedReportEngine::TScopedReportEngine(std::shared_ptr<IReportEngine> engine) {
    std::lock_guard lock(gScopedLock);
    fPrevious = std::exchange(gScoped, std::move(engine));
}

// Scopes must end in reverse order: with A then B installed, ending B brings back A, and ending A
// brings back what was there before.
TScopedReportEngine::~TScopedReportEngine() {
    std::lock_guard lock(gScopedLock);
    gScoped = std::move(fPrevious);
}

// The returned shared pointer keeps the engine alive even if its scope ends meanwhile; it is null
// when no engine is installed.
std::shared_ptr<IReportEngine> ScopedReportEngine() {
    std::lock_guard lock(gScopedLock);
    return gScoped;
}

}  // namespace zeb::velkor
