/*
 * Stores each print action with its settings and data in a list shared between threads under
 * fLock. The four public actions differ only in the name they pass to Record.
 */
#include "platform/velkor/VelkorReportRecorder.h"

namespace zeb::velkor {

void TRecordingReportEngine::Record(const char* action, const TPrintSettingsData& settings,
                                    const TReportEvents& events) {
    // Read runs before anything is stored, so data that raises an error here leaves no record.
    TRecordedReport report{action, settings, TReportData::Read(settings.DataSources)};
    // Called without fLock, so the callback may itself use Reports or Clear.
    if (events.AfterLoadData) events.AfterLoadData();
    std::string failure;
    {
        std::lock_guard lock(fLock);
        fReports.push_back(std::move(report));
        // Copied under the lock and raised after it is released; the report stays recorded.
        failure = fFailure;
    }
    if (!failure.empty()) throw EReportError(failure);
}

void TRecordingReportEngine::Print(const TPrintSettingsData& s, const TReportEvents& e) { Record("Print", s, e); }
void TRecordingReportEngine::Preview(const TPrintSettingsData& s, const TReportEvents& e) { Record("Preview", s, e); }
void TRecordingReportEngine::Edit(const TPrintSettingsData& s, const TReportEvents& e) { Record("Edit", s, e); }
void TRecordingReportEngine::Export(const TPrintSettingsData& s, const TReportEvents& e) { Record("Export", s, e); }

std::vector<TRecordedReport> TRecordingReportEngine::Reports() const {
    std::lock_guard lock(fLock);
    return fReports;
}

void TRecordingReportEngine::Clear() {
    std::lock_guard lock(fLock);
    // A failure set by FailWith stays in force.
    fReports.clear();
}

void TRecordingReportEngine::FailWith(const std::string& message) {
    std::lock_guard lock(fLock);
    fFailure = message;
}

}  // namespace zeb::velkor
