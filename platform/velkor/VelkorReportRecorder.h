#pragma once
// A report engine that records each action instead of rendering it: the settings snapshot
// and the data read back from its packet. It reads the data as the built-in engine does
// (the same errors) and calls AfterLoadData once per action. Meant for tests of the print
// components, with TScopedReportEngine.
#include <mutex>
#include <string>
#include <vector>

#include "platform/velkor/VelkorReportData.h"
#include "platform/velkor/VelkorReportEngine.h"

namespace zeb::velkor {

struct TRecordedReport {
    std::string Action;  // "Print", "Preview", "Edit" or "Export"
    TPrintSettingsData Settings;
    TReportData Data;
};

class TRecordingReportEngine : public IReportEngine {
public:
    void Print(const TPrintSettingsData& settings, const TReportEvents& events) override;
    void Preview(const TPrintSettingsData& settings, const TReportEvents& events) override;
    void Edit(const TPrintSettingsData& settings, const TReportEvents& events) override;
    void Export(const TPrintSettingsData& settings, const TReportEvents& events) override;

    std::vector<TRecordedReport> Reports() const;
    void Clear();
    // When not empty, every action raises EReportError with this text after recording.
    void FailWith(const std::string& message);

private:
    void Record(const char* action, const TPrintSettingsData& settings, const TReportEvents& events);
    mutable std::mutex fLock;
    std::vector<TRecordedReport> fReports;
    std::string fFailure;
};

}  // namespace zeb::velkor
