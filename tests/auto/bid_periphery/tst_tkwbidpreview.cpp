/*
 * Checks how a bid's preview services are wired and what they deliver: schedule and period views,
 * project information views per bid type, preview tables with their XML file, and cost grid
 * columns. Each test builds its own PreviewBid, whose constructor fills the model tables directly;
 * the container and its services are fetched only afterwards. The platform hooks and the trace are
 * shared by the whole process, so the trace is cleared before each test and the hooks are reset
 * after it.
 */
#include "BidFixture.h"
#include "IPRXBidServiceContioner.h"
#include "KDSGridSetting.h"
#include "KDSView.h"
#include "PRXBidInfo.h"
#include "PRXInstallPathUtils.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"
#include "TKWBidCostService.h"
#include "TKWBidPreviewService.h"
#include "TKWBidProjectInfoService.h"
#include "TKWConsts.h"

#include <QtTest>

using namespace tkwtest;

namespace {

// Keeps the view's own order, so one comparison checks both which records pass the filter and how
// they are sorted.
QList<int> ids(const KDSView &view)
{
    QList<int> result;
    for (int i = 0; i < view.count(); ++i)
        result << view.record(i).id();
    return result;
}

QList<int> schedulePeriods(const KDSTable &schedules)
{
    QList<int> result;
    for (int i = 0; i < schedules.recordCount(); ++i)
        result << schedules.record(i).asInteger(QStringLiteral("JL_PeriodID"));
    return result;
}

QStringList titles(const QList<PreviewTable> &tables)
{
    QStringList result;
    for (const PreviewTable &table : tables)
        result << table.title;
    return result;
}

// A bid of one unit with three periods (ids 11, 12, 13), the second current, one schedule row for the
// first period, and project information rows under two titles.
struct PreviewBid : BidFixture
{
    // Period indexes run from 1 to 3 and ids from 11 to 13, so a mix-up of index and id shows as a
    // wrong number.
    PreviewBid()
    {
        const KDSRecord root = addBidNode(model, QStringLiteral("Project"), 0);
        addBidNode(model, QStringLiteral("Unit"), 2, root.id());
        for (int index = 1; index <= 3; ++index)
            addPeriod(model, index, 10 + index);
        // The current period is stored by id: 12 is the period with index 2. Single-report mode
        // and the title of the dynamic cost column are checked against it.
        table(ptnJL_Option).record(0).setValue(QStringLiteral("JL_CurPeriodID"), 12);
        // Periods 12 and 13 get no row here, so scheduleRowsPerPeriod can tell that missing rows
        // are filled in.
        KDSTable schedules = table(ptnJL_Schedule);
        KDSRecord schedule = schedules.newRecord();
        schedule.setValue(QStringLiteral("JL_PeriodID"), 11);
        schedules.append(schedule);
        KDSTable titleTable = table(ptnProjectInfoTitle);
        for (int id : {1, 2}) {
            KDSRecord title = titleTable.newRecord();
            title.setID(id);
            titleTable.append(title);
        }
        KDSTable info = table(ptnProjectInfo);
        for (bool visible : {true, false, true}) {
            KDSRecord row = info.newRecord();
            row.setValue(QStringLiteral("ProjectInfoTitleID"), 1);
            row.setValue(QStringLiteral("Visible"), visible);
            info.append(row);
        }
    }
    // Goes through open() on each call. Tests mix container() and preview() and compare the
    // services, so repeated calls have to lead to the same objects.
    IPRXBidServiceContioner *container() { return open().getBidServiceContioner(); }
    TKWBidPreviewService &preview() { return *dynamic_cast<TKWBidPreviewService *>(container()->getBidPreviewService()); }
    PRXBidInfo &bidInfo() { return *dynamic_cast<PRXBidInfo *>(project().getBidInfo()); }
};

} // namespace

class tst_TKWBidPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { PlatformTrace::clear(); }
    // Runs after a failed test too, since QCOMPARE and QVERIFY only return from the test function;
    // a hook left set would change the mode for later tests.
    void cleanup() { PlatformHooks::instance().reset(); }
    void containerWiresTheServices();
    void scheduleRowsPerPeriod();
    void periodView_data();
    void periodView();
    void infoViewsByBidType_data();
    void infoViewsByBidType();
    void previewTables();
    void bidCostGridColumns();
};

void tst_TKWBidPreview::containerWiresTheServices()
{
    PreviewBid bid;
    IPRXBidServiceContioner *container = bid.container();
    TKWBidPreviewService &preview = bid.preview();
    QCOMPARE(container->getBidPreviewService(), static_cast<IPRXBidPreviewService *>(&preview));
    QVERIFY(dynamic_cast<TKWBidProjectInfoService *>(container->getProjectInfoService()));
    QCOMPARE(preview.getProjectInfoService(), container->getProjectInfoService());
    QCOMPARE(preview.getBidCostService(), container->getBidCostService());
    QVERIFY(preview.getServicePlugin());
    QVERIFY(container->getProjectInfoService()->getServicePlugin());
    QVERIFY(!preview.isPreviewFlag());
    QCOMPARE(preview.getScheduleSchemaPath(), PRXInstallPathUtils::getYFMCorePath() + QStringLiteral("KDFFiles/Bid/Schedule.KDF"));
}

void tst_TKWBidPreview::scheduleRowsPerPeriod()
{
    PreviewBid bid;
    const VNOVector<KDSView> views = bid.preview().getScheduleViews();
    QCOMPARE(views.size(), 2);
    QCOMPARE(schedulePeriods(bid.table(ptnJL_Schedule)), (QList<int>{11, 12, 13}));
    QCOMPARE(views.at(1).count(), 3);
    // A second call must find the rows in place: appending without a look at the existing ones
    // would leave more than three.
    bid.preview().getScheduleViews();
    QCOMPARE(schedulePeriods(bid.table(ptnJL_Schedule)), (QList<int>{11, 12, 13}));
}

void tst_TKWBidPreview::periodView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("expected");
    // Only mode 1 narrows the view; the row for mode 2 catches a check that takes every non-zero
    // mode for single-report mode.
    QTest::newRow("all periods, newest first") << 0 << QList<int>{13, 12, 11};
    QTest::newRow("single-report mode: the current period") << 1 << QList<int>{12};
    QTest::newRow("another mode shows all") << 2 << QList<int>{13, 12, 11};
}

void tst_TKWBidPreview::periodView()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, expected);
    // Captured by value because the hook stays installed until cleanup(), when this function's
    // locals are gone.
    PlatformHooks::instance().singleReportMode = [mode]() { return mode; };
    PreviewBid bid;
    QCOMPARE(ids(bid.preview().getScheduleViews().at(0)), expected);
}

void tst_TKWBidPreview::infoViewsByBidType_data()
{
    QTest::addColumn<int>("bidType");
    QTest::addColumn<bool>("hasViews");
    // The types between and around 1, 2 and 5 are run too, so a range check such as 1 to 5 would
    // fail at 3.
    for (int type = 0; type <= 6; ++type)
        QTest::addRow("bid type %d", type) << type << (type == 1 || type == 2 || type == 5);
}

void tst_TKWBidPreview::infoViewsByBidType()
{
    QFETCH(int, bidType);
    QFETCH(bool, hasViews);
    PreviewBid bid;
    bid.bidInfo().setBidType(bidType);
    auto *info = dynamic_cast<TKWBidProjectInfoService *>(bid.container()->getProjectInfoService());
    const VNOVector<KDSView> views = info->getProjectInfoViews();
    QCOMPARE(views.size(), hasViews ? 2 : 0);
    // Without views there is nothing at index 0 or 1, so the checks below have to be skipped.
    if (!hasViews)
        return;
    QCOMPARE(views.at(0).table(), bid.table(ptnProjectInfoTitle));
    QCOMPARE(ids(views.at(0)), QList<int>{1});
    QCOMPARE(views.at(1).table(), bid.table(ptnProjectInfo));
    QCOMPARE(views.at(1).count(), 2);
}

void tst_TKWBidPreview::previewTables()
{
    PreviewBid bid;
    TKWBidPreviewService &preview = bid.preview();
    preview.LoadProjectOverviewData();
    QCOMPARE(titles(preview.getPreviewTables()), QStringList{c_sProjectInfo});
    QCOMPARE(preview.getPreviewTables().first().rows.size(), 3); // the title row and two visible rows
    // The list already holds the project information from the load above; it is still expected
    // once, so loading must not append it again.
    preview.LoadBidPreviewData();
    QCOMPARE(titles(preview.getPreviewTables()), (QStringList{c_sProjectInfo, QStringLiteral("造价分析"), QStringLiteral("形象进度")}));
    const PreviewTable schedule = preview.getPreviewTables().last();
    QCOMPARE(schedule.schemaPath, preview.getScheduleSchemaPath());
    QCOMPARE(schedule.rows.size(), 3 + 3); // the periods, then their schedule rows
    QCOMPARE(preview.getPreviewTables().at(1).rows.size(), 4); // two node rows, the spacer row and the total

    const QString file = bid.dir.filePath(QStringLiteral("preview.xml"));
    QVERIFY(preview.doSavePreviewXml(file));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("形象进度")));
    QVERIFY(!preview.doSavePreviewXml(bid.dir.filePath(QStringLiteral("no/such/folder/preview.xml"))));
}

void tst_TKWBidPreview::bidCostGridColumns()
{
    PreviewBid bid;
    TKWBidPreviewService &preview = bid.preview();
    PlatformHooks::instance().singleReportMode = []() { return 1; };
    KDSGridSetting setting;
    // Refreshing may leave trace entries of its own; clearing after it keeps them out of the exact
    // comparison at the end.
    dynamic_cast<PRXBidCostService *>(preview.getBidCostService())->refresh();
    PlatformTrace::clear();
    preview.customBidCostGridSetting(&setting);
    QCOMPARE(setting.columnName(0), QStringLiteral("CurPeriodAmount"));
    // The 12 in the title is the current period's id; its index would give 2.
    QCOMPARE(setting.columnTitle(0), QStringLiteral("第12期"));
    QVERIFY(setting.indexOfColumn(QStringLiteral("NodeName")) > 0); // the framework's own columns follow
    // The order counts: dynamic columns are built for period 12, common columns are then removed
    // for mode 1, and titles are refreshed last.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKW")),
             (QStringList{QStringLiteral("TKWBidCostGridSettingUtils::initDynamicCol()"),
                          QStringLiteral("TKWBidCostGridSettingUtils::buildDynamicCols(12)"),
                          QStringLiteral("TKWCommonSingleReportModeSetting::delCommonCols(PreviewCostAnalysisGridFrame, 1)"),
                          QStringLiteral("TKWBidCostGridSettingUtils::refreshColtitle(JL_Option)")}));
}

QTEST_GUILESS_MAIN(tst_TKWBidPreview)
#include "tst_tkwbidpreview.moc"
