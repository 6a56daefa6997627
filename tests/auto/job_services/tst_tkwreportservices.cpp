/*
 * Checks when reports are filled or imported for the nodes of a bid and for a job in the
 * foreground, and which data goes with them. Hooks catch the import calls with their attributes,
 * while the platform trace keeps the order of fills, progress messages and plug-in calls. For the
 * node tests a bid project service opens jobs on models prepared by the test and logs opening and
 * closing. Options, job info and hooks have to be in place before the import starts. Trace and
 * hooks are shared between tests and are therefore cleared around each one.
 */
#include "JobFixture.h"

#include "BidReportAttribute.h"
#include "ForegroudReportAttribute.h"
#include "IPRXJobReportService.h"
#include "IPRXJobServiceContainer.h"
#include "IPRXProgressForm.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "PRXBaseBidProjectService.h"
#include "PRXConfigInfo.h"
#include "PRXException.h"
#include "PRXJobContextProxy.h"
#include "PRXJobInfo.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"
#include "TKWFuncReportService.h"
#include "TKWJobReportService.h"
#include "TestModels.h"

#include <QtTest>

#include <map>

using namespace jobtest;

namespace {

const QString c_sReportIDs = QStringLiteral("ReportIDs");

// A progress form that writes what it is shown into the platform trace, between the fills.
class TracingProgressForm : public IPRXProgressForm
{
public:
    // start() and finish() leave no entry, so the expected trace consists of progress messages and
    // fills alone.
    void start(const QString &) override {}
    void setProgress(const QString &text, int percent) override
    {
        PlatformTrace::record(QStringLiteral("progress(%1, %2)").arg(text, QString::number(percent)));
    }
    void finish() override {}
};

// A bid project service whose jobs the test opens: each job the test allows opens on its own model.
class JobsBidProjectService : public PRXBaseBidProjectService
{
public:
    // The base is constructed before m_region and so receives the address of a member that does
    // not exist yet. The bid is opened in the body, when the members are ready.
    JobsBidProjectService(Host &host, const KDSModel &bid)
        : PRXBaseBidProjectService(&host.facade, &host.context, nullptr, &m_region)
        , m_host(host)
    {
        openBid(nullptr, bid, QString(), QString());
    }

    using PRXBaseBidProjectService::openJob;
    // Returns nullptr for a job that is not open. The service still belongs to m_open, so the
    // pointer is good until the job is closed or opened again.
    IPRXJobService *findJobService(int id) override
    {
        const auto found = m_open.find(id);
        return found == m_open.end() ? nullptr : found->second.get();
    }
    IPRXJobService *openJob(int id) override
    {
        // Logged before the model is looked up, so an attempt that fails leaves its mark too; the
        // row for a job that cannot be opened relies on this.
        log << QStringLiteral("open(%1)").arg(id);
        const auto model = jobModels.find(id);
        if (model == jobModels.end())
            return nullptr;
        // The job is tied to its node in the bid, found by the same id that selects the job model.
        const KDSRecord node = getProjModel().findTable(dbnBusinessDB, ptnBidNode).findByID(id);
        auto job = std::make_unique<TKWJobService>(&m_host.facade, &m_host.context, nullptr, m_host.plugins.list(), node);
        job->open(nullptr, model->second, QString(), QString(), false, false);
        // The job enters the map after open() has returned; if open() threw, the unique_ptr would
        // free it and the map would stay as it was. An earlier service under the same id is
        // destroyed by the assignment.
        return (m_open[id] = std::move(job)).get();
    }
    void forceCloseJob(int id) override
    {
        // Logged whether or not the job is open, so a superfluous close shows up in the
        // comparison.
        log << QStringLiteral("close(%1)").arg(id);
        m_open.erase(id);
    }

    std::map<int, KDSModel> jobModels;
    QStringList log;

private:
    tkwtest::FakeRegionPluginFacade m_region;
    Host &m_host;
    // As the last member it is destroyed first: the open jobs go before the region facade, the log
    // and the models they were opened on.
    std::map<int, std::unique_ptr<TKWJobService>> m_open;
};

// One call of the importReport hook, copied so that it can be examined after the import has
// returned. The two flags stand in the order of the hook's parameters. The service pointer is not
// owned and serves for comparing addresses.
struct ImportedJobReport
{
    QString name;
    ForegroudReportAttribute attribute;
    KDSRecord node;
    bool flag1 = false;
    bool flag2 = false;
    IPRXJobProjectService *projectService = nullptr;
};

// Replaces the Option table of a job model by one with these fields.
KDSModel jobModelWithOption(const QString &fields, const QVariantMap &values)
{
    KDSModel model = tkwtest::jobModel();
    KDSDatabase db = model.getBusinessDB();
    db.removeTable(ptnOption);
    KDSTable option = tkwtest::addTable(db, ptnOption, fields, 1);
    KDSPropTable properties(option);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        properties.setValue(it.key(), it.value());
    return model;
}

// Field types and expected attributes differ on purpose: NormDBID is an integer that is reported
// as the text "42", and JobTplTypeID is the text "5" that is reported as the number 5.
const QString c_sFullJobOption = QStringLiteral("ID:i NormDBSeriesID:s NormDBID:i IsCompleteRate:b RateTypeID:i JobTplTypeID:s "
                                                "EstiType:i BQEstiStyleName:s TemplateName:s ClassificationID:s");
const QVariantMap c_fullJobOptionValues{{QStringLiteral("NormDBSeriesID"), QStringLiteral("S9")},
                                        {QStringLiteral("NormDBID"), 42},
                                        {QStringLiteral("IsCompleteRate"), true},
                                        {QStringLiteral("RateTypeID"), 2},
                                        {QStringLiteral("JobTplTypeID"), QStringLiteral("5")},
                                        {QStringLiteral("EstiType"), 1},
                                        {QStringLiteral("BQEstiStyleName"), QStringLiteral("清单计价")},
                                        {QStringLiteral("TemplateName"), QStringLiteral("Templates/模板A.KDS")},
                                        {QStringLiteral("ClassificationID"), QStringLiteral("K1")}};

} // namespace

class tst_TKWReportServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fillAllBidNodeReport_data();
    void fillAllBidNodeReport();
    void importBidNodeReport_data();
    void importBidNodeReport();
    void importJobNodeReportOpensAndCloses_data();
    void importJobNodeReportOpensAndCloses();
    void jobNodeAttribute_data();
    void jobNodeAttribute();
    void foregroundJobReport_data();
    void foregroundJobReport();
};

void tst_TKWReportServices::init()
{
    // Entries of an earlier test would otherwise appear in front of those that a test compares.
    PlatformTrace::clear();
}

void tst_TKWReportServices::cleanup()
{
    // The tests install lambdas that refer to their own local variables, so no hook may outlive
    // the test function that set it.
    PlatformHooks::instance().reset();
}

void tst_TKWReportServices::fillAllBidNodeReport_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("withForm");
    QTest::addColumn<QList<int>>("percents");
    // The percentage is the number of rows already done, i * 100 / rows, rounded down: with three
    // rows the last message is 200 / 3 = 66. It is sent before the row is filled, so 100 does not
    // occur.
    QTest::newRow("four rows") << 4 << true << QList<int>{0, 25, 50, 75};
    QTest::newRow("three rows") << 3 << true << QList<int>{0, 33, 66};
    // Without a form the list stays empty; the test reads from it only when there is a form.
    QTest::newRow("four rows without a form") << 4 << false << QList<int>();
}

void tst_TKWReportServices::fillAllBidNodeReport()
{
    QFETCH(int, rows);
    QFETCH(bool, withForm);
    QFETCH(QList<int>, percents);
    KDSModel bid = tkwtest::bidModel();
    QList<int> ids;
    for (int i = 0; i < rows; ++i)
        ids << tkwtest::addBidNode(bid, QStringLiteral("Node"), 2).id();
    Host host;
    JobsBidProjectService bidProjectService(host, bid);
    TKWFuncReportService reports(&bidProjectService);
    TracingProgressForm form;
    // Setting up the bid and the services may leave entries as well; the comparison below covers
    // the whole trace, so it has to start empty here.
    PlatformTrace::clear();
    // The record passed in is the last row, yet the expected order begins with the first: the
    // whole table is filled, whichever of its nodes is given.
    reports.fillAllBidNodeReport(table(bid, ptnBidNode)[rows - 1], withForm ? &form : nullptr);

    QStringList expected;
    for (int i = 0; i < rows; ++i) {
        if (withForm)
            expected << QStringLiteral("progress(%1, %2)").arg(c_sOnLoadingReport, QString::number(percents.at(i)));
        expected << QStringLiteral("PRXBaseFuncReportService::fillOneBidNodeReport(%1)").arg(ids.at(i));
    }
    QCOMPARE(PlatformTrace::entries(), expected);
}

// A node without reports is imported. A node that has some is imported only in mode 1; the last
// row shows that another mode different from 0 is not enough.
void tst_TKWReportServices::importBidNodeReport_data()
{
    QTest::addColumn<QString>("reportIDs");
    QTest::addColumn<int>("singleReportMode");
    QTest::addColumn<int>("nodeType");
    QTest::addColumn<int>("htType");
    QTest::addColumn<bool>("imported");
    QTest::newRow("unit without reports") << QString() << 0 << 2 << 0 << true;
    QTest::newRow("grouping node outside the contract") << QString() << 0 << 1 << 2 << true;
    QTest::newRow("node with reports") << QStringLiteral("1;2") << 0 << 2 << 0 << false;
    QTest::newRow("node with reports, single-report mode") << QStringLiteral("1;2") << 1 << 2 << 1 << true;
    QTest::newRow("node with reports, another mode") << QStringLiteral("1;2") << 2 << 2 << 0 << false;
}

void tst_TKWReportServices::importBidNodeReport()
{
    QFETCH(QString, reportIDs);
    QFETCH(int, singleReportMode);
    QFETCH(int, nodeType);
    QFETCH(int, htType);
    QFETCH(bool, imported);
    KDSModel bid = tkwtest::bidModel();
    KDSPropTable options(table(bid, ptnOption));
    options.setValue(QStringLiteral("IsCompleteRate"), true);
    // "x" cannot be read as a number, which leads to the -1 checked at the end of the test.
    options.setValue(QStringLiteral("JobTplTypeID"), QStringLiteral("x")); // no number: the default
    addRecord(bid, ptnBidOption, {{QStringLiteral("BidClassificationID"), QStringLiteral("B7")}});
    KDSRecord node = tkwtest::addBidNode(bid, QStringLiteral("Node"), nodeType, -1, htType);
    node.setValue(c_sReportIDs, reportIDs);
    Host host;
    JobsBidProjectService bidProjectService(host, bid);
    // The interface is cast to its implementation because the text is set there. It has to happen
    // before the import, which copies the text into the attribute.
    dynamic_cast<PRXConfigInfo *>(bidProjectService.getConfigInfo())->setConfigText(QStringLiteral("config"));
    PlatformHooks::instance().singleReportMode = [&] { return singleReportMode; };
    QList<BidReportAttribute> attributes;
    QList<int> htTypes;
    // A failed QCOMPARE leaves just this lambda, not the test function. The attribute is then not
    // collected, and the size check below fails as well.
    PlatformHooks::instance().importBidReport = [&](const QString &name, const BidReportAttribute &attribute, int type) {
        QCOMPARE(name, QStringLiteral("TestReports"));
        attributes << attribute;
        htTypes << type;
    };

    TKWFuncReportService reports(&bidProjectService);
    reports.importBidNodeReport(node);

    QCOMPARE(attributes.size(), imported ? 1 : 0);
    // Nothing was collected in these rows, and first() must not be called on an empty list.
    if (!imported)
        return;
    const BidReportAttribute &attribute = attributes.first();
    QCOMPARE(htTypes.first(), htType);
    QCOMPARE(attribute.contextText, QStringLiteral("TestReportContext"));
    QCOMPARE(attribute.model, bid);
    QCOMPARE(attribute.nodeID, node.id());
    QCOMPARE(attribute.singleReportMode, singleReportMode);
    QCOMPARE(attribute.classificationID, QStringLiteral("B7"));
    // Node type 1, the grouping node, gives 1 and the unit, type 2, gives 0.
    QCOMPARE(attribute.unitFlag, nodeType == 1 ? 1 : 0);
    QVERIFY(attribute.isCompleteRate);
    QCOMPARE(attribute.configText, QStringLiteral("config"));
    QCOMPARE(attribute.bidInfoValue, 1);
    QCOMPARE(attribute.jobTplType, -1);
}

// A job stays open after the import only if it was open and in use before. The log also fixes the
// order: the import runs between opening and closing, and a node that already has reports causes
// no action at all.
void tst_TKWReportServices::importJobNodeReportOpensAndCloses_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("openAfterwards");
    const QString open = QStringLiteral("open(11)");
    const QString import = QStringLiteral("import");
    const QString close = QStringLiteral("close(11)");
    QTest::newRow("not open") << QStringLiteral("not open") << QStringList{open, import, close} << false;
    QTest::newRow("open and in use") << QStringLiteral("in use") << QStringList{import} << true;
    // Being open already is not enough to stay open: the job is not opened again, but it is closed
    // after the import.
    QTest::newRow("open, not in use") << QStringLiteral("not in use") << QStringList{import, close} << false;
    QTest::newRow("node with reports") << QStringLiteral("has reports") << QStringList() << false;
    QTest::newRow("job that cannot be opened") << QStringLiteral("no job file") << QStringList{open} << false;
    // the job opened for the import is closed again, and the failure passes on
    QTest::newRow("import fails") << QStringLiteral("import fails") << QStringList{open, import, close} << false;
}

void tst_TKWReportServices::importJobNodeReportOpensAndCloses()
{
    QFETCH(QString, state);
    QFETCH(bool, openAfterwards);
    Host host;
    OpenBid bid(host);
    JobsBidProjectService bidProjectService(host, bid.model);
    // Without an entry for 11 openJob() returns nullptr; then neither an import nor a close may
    // follow.
    if (state != QLatin1String("no job file"))
        bidProjectService.jobModels[11] = tkwtest::jobModel();
    if (state == QLatin1String("in use") || state == QLatin1String("not in use")) {
        // The state is prepared through the same openJob() that the import would use. Clearing the
        // log afterwards removes this call, so that what remains comes from the report service.
        bidProjectService.openJob(11)->getJobProjectService()->setIsCurUsed(state == QLatin1String("in use"));
        bidProjectService.log.clear();
    }
    if (state == QLatin1String("has reports"))
        bid.unit.setValue(c_sReportIDs, QStringLiteral("3"));
    // The entry is written before the exception is thrown, so a failing import appears in the log
    // as well and the close can be seen to come after it. A missing project service leaves the
    // lambda early and the entry is absent.
    PlatformHooks::instance().importReport = [&](const QString &, const ForegroudReportAttribute &, const KDSRecord &, bool,
                                                 bool, IPRXJobProjectService *projectService) {
        QVERIFY(projectService);
        bidProjectService.log << QStringLiteral("import");
        if (state == QLatin1String("import fails"))
            throw PRXException(QStringLiteral("report template missing"), 5);
    };

    TKWFuncReportService reports(&bidProjectService);
    // The exception has to reach the caller, and by then the job must be closed: the log compared
    // next already contains the close.
    if (state == QLatin1String("import fails"))
        QVERIFY_EXCEPTION_THROWN(reports.importJobNodeReport(bid.unit), PRXException);
    else
        reports.importJobNodeReport(bid.unit);
    QTEST(bidProjectService.log, "log");
    // Asks the service itself in addition to the log, so a job that was closed must also be gone
    // from the map.
    QCOMPARE(bidProjectService.findJobService(11) != nullptr, openAfterwards);
}

void tst_TKWReportServices::jobNodeAttribute_data()
{
    QTest::addColumn<QString>("optionFields");
    QTest::addColumn<QVariantMap>("optionValues");
    QTest::addColumn<int>("rateType");
    QTest::addColumn<int>("jobTplType");
    QTest::addColumn<bool>("isCompleteRate");
    QTest::addColumn<QString>("normDBID");
    QTest::newRow("with every option") << c_sFullJobOption << c_fullJobOptionValues << 2 << 5 << true << QStringLiteral("42");
    // RateTypeID and JobTplTypeID are missing from the schema and give -1. NormDBID exists but has
    // no value, and its text is expected to be "-1" rather than empty.
    QTest::newRow("without rate type and template type")
        << QStringLiteral("ID:i NormDBID:i") << QVariantMap() << -1 << -1 << false << QStringLiteral("-1");
}

void tst_TKWReportServices::jobNodeAttribute()
{
    QFETCH(QString, optionFields);
    QFETCH(QVariantMap, optionValues);
    Host host;
    OpenBid bid(host);
    JobsBidProjectService bidProjectService(host, bid.model);
    bidProjectService.jobModels[11] = jobModelWithOption(optionFields, optionValues);
    IPRXJobProjectService *jobProjectService = bidProjectService.openJob(11)->getJobProjectService();
    // A job in use is neither reopened nor closed by the import. The info set below therefore
    // belongs to the very service that is imported, and the pointer is still valid when it is
    // compared.
    jobProjectService->setIsCurUsed(true);
    auto *info = dynamic_cast<PRXJobInfo *>(jobProjectService->getJobInfo());
    // Type and sub-type get different numbers, so that mixing them up shows in jobInfoValue1 and
    // jobInfoValue2.
    info->setJobType(4);
    info->setJobSubType(6);
    dynamic_cast<PRXJobContextProxy *>(jobProjectService->getJobContextProxy())->setContextText(QStringLiteral("ctx"));
    PlatformHooks::instance().singleReportMode = [] { return 1; };
    QList<ImportedJobReport> imports;
    PlatformHooks::instance().importReport = [&](const QString &name, const ForegroudReportAttribute &attribute,
                                                 const KDSRecord &node, bool flag1, bool flag2, IPRXJobProjectService *ps) {
        imports << ImportedJobReport{name, attribute, node, flag1, flag2, ps};
    };

    TKWFuncReportService reports(&bidProjectService);
    reports.importJobNodeReport(bid.unit);

    QCOMPARE(imports.size(), 1);
    const ImportedJobReport &imported = imports.first();
    QCOMPARE(imported.name, QStringLiteral("TestReports"));
    QCOMPARE(imported.node, bid.unit);
    // An import for a node passes false and true. The foreground import further down passes false
    // as its second flag and lets the first depend on the estimation type.
    QVERIFY(!imported.flag1);
    QVERIFY(imported.flag2);
    QCOMPARE(imported.projectService, jobProjectService);
    const ForegroudReportAttribute &attribute = imported.attribute;
    QCOMPARE(attribute.contextText, QStringLiteral("TestReportContext"));
    QCOMPARE(attribute.model, bid.model);
    QCOMPARE(attribute.nodeID, 11);
    QCOMPARE(attribute.jobInfoValue1, 4);
    QCOMPARE(attribute.jobInfoValue2, 6);
    QCOMPARE(attribute.singleReportMode, 1);
    QCOMPARE(attribute.jobContextText, QStringLiteral("ctx"));
    // For the row without options value() returns an invalid QVariant, whose text is empty. A
    // missing field is thus expected to give an empty string and not an error.
    QCOMPARE(attribute.estiStyleName, optionValues.value(QStringLiteral("BQEstiStyleName")).toString());
    QCOMPARE(attribute.normDBSeriesID, optionValues.value(QStringLiteral("NormDBSeriesID")).toString());
    QCOMPARE(attribute.classificationID, optionValues.value(QStringLiteral("ClassificationID")).toString());
    QTEST(attribute.normDBID, "normDBID");
    QTEST(attribute.isCompleteRate, "isCompleteRate");
    QTEST(attribute.rateType, "rateType");
    QTEST(attribute.jobTplType, "jobTplType");
    QVERIFY(!attribute.hasReports);
}

void tst_TKWReportServices::foregroundJobReport_data()
{
    QTest::addColumn<QString>("optionFields");
    QTest::addColumn<QVariantMap>("optionValues");
    QTest::addColumn<int>("rateType");
    QTest::addColumn<int>("jobTplType");
    QTest::addColumn<bool>("notEstimationType1");
    QTest::addColumn<QString>("templateName");
    // The template name loses folder and suffix: "Templates/模板A.KDS" becomes "模板A". EstiType 1
    // makes the flag false.
    QTest::newRow("with every option") << c_sFullJobOption << c_fullJobOptionValues << 2 << 5 << false << QStringLiteral("模板A");
    // The missing template type gives 0 here, whereas the import for a node gives -1; the two ways
    // do not share this default. Without EstiType the flag is true.
    QTest::newRow("without options") << QStringLiteral("ID:i") << QVariantMap() << -1 << 0 << true << QString();
}

void tst_TKWReportServices::foregroundJobReport()
{
    QFETCH(QString, optionFields);
    QFETCH(QVariantMap, optionValues);
    Host host;
    OpenBid bid(host);
    // The job is opened within the bid, which is why bid.unit is the node expected in the import.
    OpenJob job(host, &bid, jobModelWithOption(optionFields, optionValues));
    IPRXJobProjectService *projectService = job.service->getJobProjectService();
    auto *info = dynamic_cast<PRXJobInfo *>(projectService->getJobInfo());
    info->setJobType(4);
    info->setJobSubType(6);
    info->setJobTypeName(QStringLiteral("单位工程"));
    info->setReportStyle(8);
    QList<ImportedJobReport> imports;
    PlatformHooks::instance().importReport = [&](const QString &name, const ForegroudReportAttribute &attribute,
                                                 const KDSRecord &node, bool flag1, bool flag2, IPRXJobProjectService *ps) {
        imports << ImportedJobReport{name, attribute, node, flag1, flag2, ps};
    };

    IPRXJobReportService *reports = job.service->getJobServiceContainer()->getJobReportService();
    // Opening the job may have left entries; from here on exactly two are allowed, the plug-in's
    // and the importer's.
    PlatformTrace::clear();
    reports->importForegroundJobReport();

    // the plug-in's hook runs before the import
    const QStringList trace = PlatformTrace::entries();
    QCOMPARE(trace.size(), 2);
    QCOMPARE(trace.first(), QStringLiteral("PRXJobReportServicePlugin::doBeforeImportForegroundReport()"));
    // The beginning is enough, as the arguments are checked one by one through the captured call.
    QVERIFY(trace.last().startsWith(QLatin1String("TKWReportImporter::importReport(")));
    QCOMPARE(imports.size(), 1);
    const ImportedJobReport &imported = imports.first();
    QCOMPARE(imported.name, QStringLiteral("TestReports"));
    QCOMPARE(imported.node, bid.unit);
    QTEST(imported.flag1, "notEstimationType1");
    QVERIFY(!imported.flag2);
    QCOMPARE(imported.projectService, projectService);
    const ForegroudReportAttribute &attribute = imported.attribute;
    QCOMPARE(attribute.contextText, QStringLiteral("TestReportContext"));
    QCOMPARE(attribute.model, job.model);
    QCOMPARE(attribute.jobInfoText, QStringLiteral("单位工程"));
    QCOMPARE(attribute.productName, QStringLiteral("计量支付"));
    QCOMPARE(attribute.normDBSeriesID, optionValues.value(QStringLiteral("NormDBSeriesID")).toString());
    // The same type and sub-type that a node import passes as integers are passed here as text.
    QCOMPARE(attribute.firstJobInfoNumber, QStringLiteral("4"));
    QCOMPARE(attribute.secondJobInfoNumber, QStringLiteral("6"));
    QTEST(attribute.templateName, "templateName");
    QCOMPARE(attribute.estiStyleName, optionValues.value(QStringLiteral("BQEstiStyleName")).toString());
    // The 8 comes from setReportStyle() above.
    QCOMPARE(attribute.jobInfoInteger, 8);
    QTEST(attribute.rateType, "rateType");
    QTEST(attribute.jobTplType, "jobTplType");
}

QTEST_GUILESS_MAIN(tst_TKWReportServices)
#include "tst_tkwreportservices.moc"
