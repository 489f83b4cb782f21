/*
 * Prepares a report in the constructor and then plans its pages on demand. The steps build on each
 * other: the model picks the layout, the layout's defaults settle the page, and the context built
 * from these drives pagination.
 */
#include "platform/velkor/VelkorReportRun.h"

#include "platform/velkor/VelkorFiles.h"
#include "platform/velkor/VelkorReportImage.h"

namespace zeb::velkor {

TReportRun::TReportRun(const TPrintSettingsData& settings, const TReportEvents& events)
    : fSettings(settings) {
    fModel = ReadReportModel(ExpandPath(fSettings.RTMFile));
    fLayout = CreateReportLayout(fModel.Layout);
    fData = TReportData::Read(fSettings.DataSources);
    if (fData.TableCount() == 0 || fData.Table(0).Empty())
        throw EReportError("Nenhum registro para impressão.");
    if (events.AfterLoadData) events.AfterLoadData();
    fLogo = TReportImage::Load(ExpandPath(fSettings.Logo));
    fContext = std::make_unique<TReportContext>(fSettings, fModel, fData,
                                                ResolvePage(fModel, fLayout->Defaults()), fLogo != nullptr);
    fPages = fLayout->Paginate(*fContext);
    // An empty pagination still gives one page, so PageCount is at least 1.
    if (fPages.empty()) fPages.push_back({});
}

// Defined here, where TReportImage is complete, as its unique_ptr needs to delete it.
TReportRun::~TReportRun() = default;

void TReportRun::ForEachPage(const std::function<void(const TPagePlan&)>& paint) {
    const int count = PageCount();
    for (int i = 0; i < count; ++i) {
        TPagePlan plan;
        plan.Width = fContext->Page().Width;
        plan.Height = fContext->Page().Height;
        // Page numbers start at 1: index 0 of 3 is planned as page 1 of 3.
        fLayout->PlanPage(*fContext, fPages[static_cast<size_t>(i)], i + 1, count, plan);
        paint(plan);
    }
}

}  // namespace zeb::velkor
