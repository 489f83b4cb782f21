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

// The built-in engine: built-in layouts drawn with cairo and pango.
class TBuiltInReportEngine : public IReportEngine {
public:
    void Print(const TPrintSettingsData& settings, const TReportEvents& events) override;
    void Preview(const TPrintSettingsData& settings, const TReportEvents& events) override;
    void Edit(const TPrintSettingsData& settings, const TReportEvents& events) override;
    // PDF to SaveAs (streamed to a temporary file in its folder, then renamed over it).
    void Export(const TPrintSettingsData& settings, const TReportEvents& events) override;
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
