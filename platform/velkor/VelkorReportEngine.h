#pragma once
// The report engine behind the server's PrintReport, PreviewReport, EditReport and
// ExportReport. Each action works on one snapshot of the print settings: it reads the model
// (RTMFile), reads the data (DataSources), calls AfterLoadData once, lays the report out
// and then acts. Failures raise EReportError (the server hands the text on as EServerError).
//
// A recording engine (VelkorReportRecorder.h) can stand in for the built-in one in every
// server object of the process (TScopedReportEngine), so that print components are tested
// without rendering.
#include <functional>
#include <memory>
#include <string>

#include "platform/velkor/VelkorReportError.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// ReportFormat of the HTML export; any other value exports PDF.
inline constexpr int kReportFormatHtml = 2;

struct TReportEvents {
    std::function<void()> AfterLoadData;  // once per action, after the data is read
};

class IReportEngine {
public:
    virtual ~IReportEngine() = default;
    virtual void Print(const TPrintSettingsData& settings, const TReportEvents& events) = 0;
    virtual void Preview(const TPrintSettingsData& settings, const TReportEvents& events) = 0;
    virtual void Edit(const TPrintSettingsData& settings, const TReportEvents& events) = 0;
    virtual void Export(const TPrintSettingsData& settings, const TReportEvents& events) = 0;
};

class IPrintSink;

// The host's preview, set once per process: with a handler, the report's PDF is written to
// the user's private temporary folder (0700, file 0600) and the handler is called with its
// path and the job's name; with a folder only, the PDF is written there under a unique
// name. The files stay for the host.
using TReportPreviewHandler = std::function<void(const std::string& pdfFile, const std::string& jobName)>;
struct TReportPreviewHook {
    TReportPreviewHandler Handler;
    std::string Folder;
};
void SetReportPreviewHook(TReportPreviewHook hook);
TReportPreviewHook ReportPreviewHook();

// The built-in engine: built-in layouts drawn with cairo and pango.
class TBuiltInReportEngine : public IReportEngine {
public:
    // Prints through sink; CUPS when none is given.
    explicit TBuiltInReportEngine(std::shared_ptr<IPrintSink> sink = nullptr);
    ~TBuiltInReportEngine() override;
    // The PDF to PrinterName (the default destination when empty) with Copies (below 1:
    // "Quantidade de cópias inválida: %d", nothing sent) and ReportDuplex's sides.
    void Print(const TPrintSettingsData& settings, const TReportEvents& events) override;
    // The PDF to the host's preview (ReportPreviewHook); without one: "Visualização de
    // relatório não suportada nesta plataforma: ...".
    void Preview(const TPrintSettingsData& settings, const TReportEvents& events) override;
    // Reads model and data as every action does, then raises "Edição de modelo de relatório
    // não suportada nesta plataforma.": there is no report designer.
    void Edit(const TPrintSettingsData& settings, const TReportEvents& events) override;
    // ReportFormat 2 as HTML, any other as PDF, to SaveAs (streamed to a temporary file in
    // its folder, then renamed over it).
    void Export(const TPrintSettingsData& settings, const TReportEvents& events) override;

private:
    std::shared_ptr<IPrintSink> fSink;
};

// While it lives, every server object of the process runs its report actions on engine.
class TScopedReportEngine {
public:
    explicit TScopedReportEngine(std::shared_ptr<IReportEngine> engine);
    ~TScopedReportEngine();
    TScopedReportEngine(const TScopedReportEngine&) = delete;
    TScopedReportEngine& operator=(const TScopedReportEngine&) = delete;

private:
    std::shared_ptr<IReportEngine> fPrevious;
};

// The engine set by a TScopedReportEngine, nullptr when none is.
std::shared_ptr<IReportEngine> ScopedReportEngine();

}  // namespace zeb::velkor
