#pragma once
// One action's report: model and data read, layout chosen, pages found. Pages are then
// planned one at a time, each plan dropped once painted.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/velkor/VelkorReportEngine.h"
#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

class TReportImage;

class TReportRun {
public:
    // Reads the model and the data (a first table without rows raises "Nenhum registro
    // para impressão."), calls AfterLoadData, loads the logo and finds the pages.
    TReportRun(const TPrintSettingsData& settings, const TReportEvents& events);
    ~TReportRun();

    const TPrintSettingsData& Settings() const { return fSettings; }
    const TReportContext& Context() const { return *fContext; }
    const TReportImage* Logo() const { return fLogo.get(); }
    int PageCount() const { return static_cast<int>(fPages.size()); }
    std::string JobName() const { return fLayout->JobName(*fContext); }
    // Plans each page in order and hands it to paint; the plan is dropped after the call.
    void ForEachPage(const std::function<void(const TPagePlan&)>& paint);

private:
    TPrintSettingsData fSettings;
    TReportModel fModel;
    std::unique_ptr<IReportLayout> fLayout;
    TReportData fData;
    std::unique_ptr<TReportImage> fLogo;
    std::unique_ptr<TReportContext> fContext;
    std::vector<TPageStart> fPages;
};

}  // namespace zeb::velkor
