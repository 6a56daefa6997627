#pragma once

#include "ITKWBidPreviewServie.h"
#include "PRXBidPreviewService.h"
#include "TKWService_export.h"

/// The preview of a measurement bid: the project overview, the framework's tables and the
/// image-progress schedule per measurement period, and the bid cost grid's current-period columns.
/// Each grid data-source model the builder makes belongs to the step that asked for it.
class TKW_EXPORT TKWBidPreviewService : public PRXBidPreviewService, public ITKWBidPreviewServie
{
public:
    explicit TKWBidPreviewService(IPRXBidProjectService *projectService);
    ~TKWBidPreviewService() override;

    /// Appends the project overview, titled "工程概况".
    void LoadProjectOverviewData() override;
    /// The framework's tables, then the schedule, titled "形象进度".
    void LoadBidPreviewData() override;
    bool isPreviewFlag() override;
    void customBidCostGridSetting(KDSGridSetting *gridSetting) override;

    /// The core folder's "KDFFiles\Bid\Schedule.KDF" (with "/"); not checked for existence.
    QString getScheduleSchemaPath() override;
    /// Gives every period without a schedule row one (in the bid model, no update bracket), then
    /// answers the period view (only the current period in single-report mode) and the schedule view.
    VNOVector<KDSView> getScheduleViews() override;

private:
    void appendTable(const VNOVector<KDSView> &views, const QString &schemaPath, const QString &title);
};
