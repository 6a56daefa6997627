/*
 * Builds the preview tables of a bid and adjusts its cost grid to the current period. Each added
 * table takes the same path: views and a schema file go through the builder, and the translated
 * result joins the shared preview list in call order. The schedule step also writes to the bid
 * model, because it fills in missing schedule rows before it makes its views.
 */
#include "TKWBidPreviewService.h"

#include "IPRXBidProjectService.h"
#include "KDSGridDataSourceModel.h"
#include "KDSTable.h"
#include "PRXBidCostService.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXProjectInfoService.h"
#include "TKWBidCostGridSettingUtils.h"
#include "TKWBidFrameURLUtils.h"
#include "TKWCommonSingleReportModeSetting.h"
#include "TKWConsts.h"
#include "TKWPeriodUtils.h"
#include "TKWSingleReportUtils.h"

#include <QSet>

namespace {

const QString c_sPeriodID = QStringLiteral("JL_PeriodID");

KDSRecord optionRecord(const KDSModel &bid)
{
    // An empty record stands for a missing model, table or row, so callers need to test only
    // isNull.
    const KDSTable options = bid.isNull() ? KDSTable() : bid.findTable(dbnBusinessDB, ptnJL_Option);
    return options.isNull() || options.recordCount() == 0 ? KDSRecord() : options.record(0);
}

} // namespace

TKWBidPreviewService::TKWBidPreviewService(IPRXBidProjectService *projectService)
    : PRXBidPreviewService(projectService)
{
}

TKWBidPreviewService::~TKWBidPreviewService() = default;

void TKWBidPreviewService::appendTable(const VNOVector<KDSView> &views, const QString &schemaPath, const QString &title)
{
    // The model must outlive the translation, which reads the data source it hands out; it is
    // freed when this method ends.
    const std::unique_ptr<KDSGridDataSourceModel> model = builder()->getGridDataSourceModel(views, schemaPath);
    PreviewTable table = builder()->doTanslateKDSDataSource(model->gridDataSource());
    table.title = title;
    table.schemaPath = schemaPath;
    m_previewTables.append(table);
}

void TKWBidPreviewService::LoadProjectOverviewData()
{
    // The views and the schema path come from the concrete service class, so with any other
    // implementation no overview table is added.
    auto *info = dynamic_cast<PRXProjectInfoService *>(getProjectInfoService());
    if (!info)
        return;
    const QString path = info->getBidPrijectInfoKDFFilePaht();
    appendTable(info->getProjectInfoViews(), path, c_sProjectInfo);
}

void TKWBidPreviewService::LoadBidPreviewData()
{
    PRXBidPreviewService::LoadBidPreviewData();
    const QString path = getScheduleSchemaPath();
    appendTable(getScheduleViews(), path, QStringLiteral("形象进度"));
}

bool TKWBidPreviewService::isPreviewFlag() { return false; }

void TKWBidPreviewService::customBidCostGridSetting(KDSGridSetting *gridSetting)
{
    IPRXBidProjectService *projectService = getBidProjectService();
    const KDSRecord option = optionRecord(projectService ? projectService->getProjModel() : KDSModel());
    // Without an option record the period is 0, and the columns are still built with that number.
    const int period = option.isNull() ? 0 : int(option.asFloat(QStringLiteral("JL_CurPeriodID")));
    // The dynamic columns are set up and built before the unwanted ones are deleted and the titles
    // refreshed, so that both later steps work on the full column set; the framework's own
    // settings come last.
    TKWBidCostGridSettingUtils::initDynamicCol(QVariant());
    TKWBidCostGridSettingUtils::buildDynamicCols(gridSetting, period);
    TKWCommonSingleReportModeSetting::delCommonCols(gridSetting, TKWBidFrameURLUtils::PreviewCostAnalysisGridFrame,
                                                    TKWSingleReportUtils::getSingleReportMode(projectService));
    TKWBidCostGridSettingUtils::refreshColtitle(option, gridSetting);
    PRXBidPreviewService::customBidCostGridSetting(gridSetting);
}

QString TKWBidPreviewService::getScheduleSchemaPath()
{
    return PRXBidCostService::joinPath(PRXInstallPathUtils::getYFMCorePath(), QStringLiteral("KDFFiles\\Bid\\Schedule.KDF"));
}

VNOVector<KDSView> TKWBidPreviewService::getScheduleViews()
{
    IPRXBidProjectService *projectService = getBidProjectService();
    const KDSModel bid = projectService ? projectService->getProjModel() : KDSModel();
    const KDSTable periods = bid.findTable(dbnBusinessDB, ptnJL_Period);
    KDSTable schedules = bid.findTable(dbnBusinessDB, ptnJL_Schedule);
    if (periods.isNull() || schedules.isNull())
        return {};
    // Collects the periods that already have a schedule row, so calling this again adds nothing.
    // With periods 1, 2 and 3 and schedules for 1 and 3, only period 2 gets a new row.
    QSet<int> scheduled;
    for (int i = 0; i < schedules.recordCount(); ++i) {
        if (!schedules.record(i).isNull(c_sPeriodID))
            scheduled.insert(schedules.record(i).asInteger(c_sPeriodID));
    }
    for (int i = 0; i < periods.recordCount(); ++i) {
        const int id = periods.record(i).id();
        if (scheduled.contains(id))
            continue;
        KDSRecord schedule = schedules.newRecord();
        schedule.setValue(c_sPeriodID, id);
        schedules.append(schedule);
        scheduled.insert(id);
    }
    QString filter;
    // Only the period view is narrowed, for example to "(3=JL_PeriodID)" when period 3 is current;
    // missing schedule rows are still added for the other periods, and the schedule view stays
    // unfiltered.
    if (TKWSingleReportUtils::getSingleReportMode(projectService) == 1)
        filter = QStringLiteral("(%1=JL_PeriodID)").arg(TKWPeriodUtils::getCurPeriodID(bid));
    KDSView periodView = periods.createView(filter, nullptr);
    // Puts the period with the highest id first.
    periodView.sort(QStringLiteral("JL_PeriodID DESC"));
    return {periodView, schedules.createView(QString(), nullptr)};
}
