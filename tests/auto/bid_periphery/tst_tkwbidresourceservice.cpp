/*
 * Applies edits of a bid's resources to the jobs of its units and checks the result on a copy of a
 * sample project. A test builds SampleBid, may alter job files in the copy, then calls open();
 * updateTempModel() loads the resources into the service's temporary model, the test edits them
 * there, and syncModifyToJobs() carries the edits on. Results are read from the bid's tables, from
 * open jobs and from job files, while the trace and a recording progress form show which units
 * were visited and in what order.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "FolderCopy.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidService.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "IPRXProgressForm.h"
#include "ITKWBidServiceContioner.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "PRXBidInfo.h"
#include "PRXEnums.h"
#include "PRXInstallPathUtils.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"
#include "TKWBidResouceServicePlugin.h"
#include "TKWBidResourceService.h"
#include "TKWServiceFacade.h"
#include "TableDump.h"
#include "VNOException.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// Puts all three kinds of call into one list, so a test can check their order as well as their
// text, above all that finish comes last when an apply fails.
class RecordingProgress : public IPRXProgressForm
{
public:
    void start(const QString &text) override { calls << QStringLiteral("start ") + text; }
    // The two-argument arg() fills both places in one pass, so a place marker inside the text
    // itself would not be replaced.
    void setProgress(const QString &text, int percent) override { calls << QStringLiteral("%1 %2").arg(text, QString::number(percent)); }
    void finish() override { calls << QStringLiteral("finish"); }
    QStringList calls;
};

// A file that cannot be opened reads as empty, so a comparison with earlier content also notices a
// file that has gone.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Changes a field of the Resource table of a job file (its kind or type), as an older or another
// region's data model would have it.
void editJobResourceField(const QString &file, const QString &field, const QString &key, const QJsonValue &value)
{
    // Qt's JSON objects and arrays are values: toObject() and toArray() give copies. Each changed
    // level therefore has to be put back into its parent, from the field up to the root, or the
    // edit would be lost. Call this before the job is opened, since a job already in memory would
    // not see the new file.
    QJsonObject root = QJsonDocument::fromJson(fileBytes(file)).object();
    QJsonArray databases = root.value(QStringLiteral("databases")).toArray();
    QJsonObject db = databases.at(0).toObject();
    QJsonArray tables = db.value(QStringLiteral("tables")).toArray();
    for (int t = 0; t < tables.size(); ++t) {
        QJsonObject table = tables.at(t).toObject();
        if (table.value(QStringLiteral("name")).toString() != QLatin1String("Resource"))
            continue;
        QJsonObject schema = table.value(QStringLiteral("schema")).toObject();
        QJsonArray fields = schema.value(QStringLiteral("fields")).toArray();
        // An unknown field name changes nothing. For a match, insert() replaces the key's value,
        // or adds the key if the field does not have it yet.
        for (int f = 0; f < fields.size(); ++f) {
            QJsonObject entry = fields.at(f).toObject();
            if (entry.value(QStringLiteral("name")).toString() == field) {
                entry.insert(key, value);
                fields.replace(f, entry);
            }
        }
        schema.insert(QStringLiteral("fields"), fields);
        table.insert(QStringLiteral("schema"), schema);
        tables.replace(t, table);
    }
    db.insert(QStringLiteral("tables"), tables);
    databases.replace(0, db);
    root.insert(QStringLiteral("databases"), databases);
    QFile out(file);
    // QVERIFY returns from this helper only: the test is marked as failed, but its function runs
    // on.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(root).toJson());
}

// The sample measurement project in a work folder, read and opened as the host does: the Labourer
// (bid resource 11) is job resource 4 in the units 3 and 4 under Tower A (node 2); unit 5 sits under
// the root, outside the contract.
struct SampleBid
{
    SampleBid()
        : context(QStringLiteral("DemoRegion"), QStringLiteral("Standard"))
        , facade(&context, plugins.list())
    {
        // The install root is global to the process, so the destructor sets it back to empty for
        // the next test.
        PRXInstallPathUtils::setInstallRoot(QStringLiteral(TKW_DATA_ROOT));
        // The result is only stored here; open() checks it before anything is read.
        copied = copyFolder(QStringLiteral(TKW_DATA_ROOT "/samples/measurement"), dir.path());
        bidFile = dir.filePath(QStringLiteral("DemoProject.KDS"));
    }
    ~SampleBid() { PRXInstallPathUtils::setInstallRoot(QString()); }

    // Kept apart from the constructor so that a test can change job files in the copy first. A
    // failed check returns from open() alone, leaving the caller to run on.
    void open()
    {
        // a unit file missing from the copy would only show as a wrong figure later
        QVERIFY(copied);
        // The reader is a local and lives until open() returns, so it outlasts the call that hands
        // its provider to the bid service.
        std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
        IPRXBidDataProvider *provider = nullptr;
        bool isUpdated = false;
        QVERIFY(reader->read(bidFile, provider, QString(), isUpdated, false, false, false, false, false));
        bid.reset(facade.createBidService());
        QVERIFY(bid->open(provider, bidFile, QString(), false, KDSModel(), false));
    }
    // Needs open() to have succeeded: bid is null until then, and the helpers for the bid, the
    // service and the job resources all go through here or through bid.
    IPRXBidProjectService *project() { return bid->getBidProjectService(); }
    PRXBidInfo &bidInfo() { return *dynamic_cast<PRXBidInfo *>(project()->getBidInfo()); }
    TKWBidResourceService &service()
    {
        auto *container = dynamic_cast<ITKWBidServiceContioner *>(bid->getBidServiceContioner());
        return *dynamic_cast<TKWBidResourceService *>(container->getTKWBidResourceService());
    }
    // The bid's own table. Edits made in the temporary model should show up here only after
    // syncModifyToJobs().
    KDSTable bidTable(const QString &name) { return project()->getProjModel().findTable(dbnBusinessDB, name); }
    KDSTable tempTable(const QString &name) { return service().getTempModel().findTable(dbnBusinessDB, name); }
    // A temporary row carries the id of its bid resource, so 11 finds the Labourer in both models.
    KDSRecord tempResource(int resID) { return tempTable(ptnResource).findByID(resID); }
    QString jobFile(int id) const { return dir.filePath(QStringLiteral("KDSFiles/Job%1.KDS").arg(id)); }
    // Takes the job's own resource id, 4 for the Labourer, not the bid's 11. A closed job is
    // opened from its file for this, so tests check findJobService() for closed jobs before they
    // call it.
    KDSRecord jobResource(int bidNodeID, int resID)
    {
        IPRXJobService *job = project()->openJob(bidNodeID);
        return job->getJobProjectService()->getProjModel().findTable(dbnBusinessDB, ptnResource).findByID(resID);
    }
    // Gives the units in the order in which their cost index was synced. A unit whose apply fails
    // before that step leaves no entry.
    QStringList costIndexSyncs() const { return PlatformTrace::entries(QStringLiteral("PRXBidSyncHelper::syncCostIndex")); }

    // The order of the members matters. The facade is built from the context and the plugin list,
    // so both must be declared before it; the bid service comes last and is therefore destroyed
    // first, while the facade and the folder still exist.
    QTemporaryDir dir;
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade;
    bool copied = false;
    QString bidFile;
    std::unique_ptr<IPRXBidService> bid;
};

} // namespace

class tst_TKWBidResourceService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { PlatformTrace::clear(); }
    void tempModelAndPlugin();
    void modifiedState();
    void editAppliesToOpenAndClosedJobs();
    void changeRules_data();
    void changeRules();
    void separatorsInAValueStayInIt();
    void groupingNodeSource();
    void buildingScopeVisitsTheGroupsUnits();
    void failingJobIsPutBack_data();
    void failingJobIsPutBack();
    void withoutProgressForm();
    void unitWithoutJobFileFailsTheApply();
};

void tst_TKWBidResourceService::tempModelAndPlugin()
{
    SampleBid sample;
    sample.open();
    auto *container = dynamic_cast<ITKWBidServiceContioner *>(sample.bid->getBidServiceContioner());
    ITKWBidResourceService *service = container->getTKWBidResourceService();
    // Asking again must return the same service, as its temporary model holds the edits that are
    // still to be applied.
    QCOMPARE(container->getTKWBidResourceService(), service);
    TKWBidResouceServicePlugin *plugin = service->getBidResServicePlugin();
    QVERIFY(plugin);
    QCOMPARE(plugin->registeredCount(), 1);
    // A repeated initialisation, even with a null argument, must keep the plugin that is already
    // there.
    sample.service().initBidResServicePlugin(nullptr);
    QCOMPARE(service->getBidResServicePlugin(), plugin);
    // dictionaries, nodes, periods and options come along; resources only with the first load
    QCOMPARE(sample.tempTable(ptnBidNode).recordCount(), 5);
    QCOMPARE(sample.tempTable(ptnJL_Period).recordCount(), sample.bidTable(ptnJL_Period).recordCount());
    QCOMPARE(sample.tempTable(ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID")),
             sample.bidTable(ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID")));
    QCOMPARE(sample.tempTable(ptnResource).recordCount(), 0);
    service->updateTempModel();
    QCOMPARE(dumpRows(sample.tempTable(ptnResource)).size(), sample.bidTable(ptnResource).recordCount());
    QCOMPARE(sample.tempResource(11).asString(QStringLiteral("Description")), QStringLiteral("Labourer"));
}

void tst_TKWBidResourceService::modifiedState()
{
    SampleBid sample;
    sample.open();
    TKWBidResourceService &service = sample.service();
    QVERIFY(!service.isModified());
    service.updateTempModel();
    QVERIFY(!service.isModified());
    // The record is a handle on the row in the temporary model, not a copy: setting a value
    // through it is what makes isModified() turn true.
    KDSRecord labourer = sample.tempResource(11);
    labourer.setValue(QStringLiteral("MarketRate"), 165.9);
    // Setting a field also notes the edit as name=value in JL_SynFields. The service detects
    // changes by comparing this text with JL_SynOriginalFields.
    QCOMPARE(labourer.asString(QStringLiteral("JL_SynFields")), QStringLiteral("MarketRate=165.9"));
    QVERIFY(service.isModified());
    labourer.setValue(QStringLiteral("JL_SynOriginalFields"), QStringLiteral("marketrate=165.9"));
    QVERIFY(!service.isModified()); // a change of case only
    // Reloading starts afresh: the edited text is gone and the service counts as unmodified again.
    service.updateTempModel();
    QVERIFY(!service.isModified());
    // Resources are not the only thing watched; an edit of a period counts as well.
    KDSRecord period = sample.tempTable(ptnJL_Period).record(0);
    period.setValue(QStringLiteral("BalancePeriod"), QStringLiteral("1,2"));
    QVERIFY(service.isModified());
}

void tst_TKWBidResourceService::editAppliesToOpenAndClosedJobs()
{
    SampleBid sample;
    sample.open();
    // unit 3 is open and in use; units 4 and 5 are closed
    IPRXJobProjectService *open = sample.project()->openJob(3)->getJobProjectService();
    // Both values are set before the apply so that the checks further down can tell whether it
    // gives the job its state back.
    open->setIsCurUsed(true);
    open->setJobServiceMode(jsmAddPRXJob);
    TKWBidResourceService &service = sample.service();
    RecordingProgress progress;
    service.setProgress(&progress);
    // Has to come before the edits, because the temporary model has no resources until this first
    // load.
    service.updateTempModel();
    sample.tempResource(11).setValue(QStringLiteral("MarketRate"), 165.9);
    sample.tempResource(11).setValue(pfnRemark, QStringLiteral("checked on site"));
    // Taken before the apply, to show that a unit outside the Labourer's use is written as well.
    const QByteArray job5Before = fileBytes(sample.jobFile(5));
    service.syncModifyToJobs();

    // The bar starts at 10 and the other 90 are shared out over the three units, 30 each: 10, 40,
    // 70, 100.
    QCOMPARE(progress.calls, (QStringList{QStringLiteral("start 应用修改"), QStringLiteral("应用修改 10"), QStringLiteral("应用修改 40"),
                                          QStringLiteral("应用修改 70"), QStringLiteral("应用修改 100"), QStringLiteral("finish")}));
    // the open job keeps its state and is still open; the others were opened, saved and closed again
    QCOMPARE(sample.project()->findJobService(3)->getJobProjectService(), open);
    QVERIFY(open->getIsCurUsed());
    QCOMPARE(open->getJobServiceMode(), int(jsmAddPRXJob));
    QVERIFY(!open->isPauseSyncToBid());
    // These checks must stand before the calls of jobResource(), which would open unit 4 again.
    QVERIFY(!sample.project()->findJobService(4));
    QVERIFY(!sample.project()->findJobService(5));
    QVERIFY(fileBytes(sample.jobFile(5)) != job5Before); // the bid's options reached it
    QCOMPARE(sample.jobResource(3, 4).asFloat(QStringLiteral("MarketRate")), 165.9);
    QCOMPARE(sample.jobResource(4, 4).asFloat(QStringLiteral("MarketRate")), 165.9); // read back from its file
    // the bid's load-rate option: the job's current market rate is the bid's to fill in again
    QVERIFY(sample.jobResource(4, 4).isNull(QStringLiteral("JL_CurPeriodMarketRate")));
    QCOMPARE(sample.bidTable(ptnResource).findByID(11).asString(pfnRemark), QStringLiteral("checked on site"));
    QVERIFY(sample.bidTable(ptnJL_Option).record(0).asBoolean(QStringLiteral("JL_IsUniteSetF0AndF1")));
    const int current = sample.bidTable(ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID"));
    // After the apply each unit has an option row for the current period, including unit 5;
    // locateEx() gives a null record where no row matches.
    for (int id : {3, 4, 5})
        QVERIFY(!sample.bidTable(ptnJobOptionPeriod).locateEx(QStringLiteral("(JL_PeriodID = %1) and (BidNodeID = %2)").arg(QString::number(current), QString::number(id))).isNull());
    // unit-level jobs from the last bid node to the first, the open ones first
    QCOMPARE(sample.costIndexSyncs(), (QStringList{QStringLiteral("PRXBidSyncHelper::syncCostIndex(3, null)"),
                                                   QStringLiteral("PRXBidSyncHelper::syncCostIndex(5, null)"),
                                                   QStringLiteral("PRXBidSyncHelper::syncCostIndex(4, null)")}));
}

void tst_TKWBidResourceService::changeRules_data()
{
    QTest::addColumn<QString>("synFields");
    QTest::addColumn<QString>("field");
    // Each job has its own expected value because the last two rows treat the two jobs
    // differently.
    QTest::addColumn<QVariant>("job3");
    QTest::addColumn<QVariant>("job4");
    const QVariant null;
    QTest::newRow("an edit reaches every job") << QStringLiteral("Spec=S1") << QStringLiteral("Spec") << QVariant(QStringLiteral("S1"))
                                               << QVariant(QStringLiteral("S1"));
    // Nothing after the equals sign means that the field was emptied, which is an edit like any
    // other and has to reach the jobs.
    QTest::newRow("a cleared field is cleared in the jobs") << QStringLiteral("Spec=") << QStringLiteral("Spec") << null << null;
    // The exception to the row above: an empty risk scope is not passed on, so the jobs keep their
    // -5.
    QTest::newRow("a cleared risk scope keeps the job's") << QStringLiteral("JL_RiskScopeLow=") << QStringLiteral("JL_RiskScopeLow")
                                                          << QVariant(-5.0) << QVariant(-5.0);
    // Both jobs end up with null although the text says 3, so the text alone does not decide what
    // is written.
    QTest::newRow("F0 without a value of the resource") << QStringLiteral("JL_F0=3") << QStringLiteral("JL_F0") << null << null;
    // Job 3 keeps its man-day because the test changes the kind of its Unit field before opening;
    // job 4 has the field unchanged and takes the t.
    QTest::newRow("a calculated field of a job is never written") << QStringLiteral("Unit=t") << QStringLiteral("Unit")
                                                                  << QVariant(QStringLiteral("man-day")) << QVariant(QStringLiteral("t"));
    // An empty text selects the other branch of the test, where the main fields of one detail are
    // altered instead of an edit being noted.
    QTest::newRow("a detail with other main fields gets the resource's") << QString() << QStringLiteral("Description")
                                                                         << QVariant(QStringLiteral("Labourer"))
                                                                         << QVariant(QStringLiteral("Labourer (bid)"));
}

void tst_TKWBidResourceService::changeRules()
{
    QFETCH(QString, synFields);
    QFETCH(QString, field);
    QFETCH(QVariant, job3);
    QFETCH(QVariant, job4);
    SampleBid sample;
    // Done for each data row, though only the row about the Unit field depends on it. It has to
    // precede open(), so that job 3 is loaded with the changed kind.
    editJobResourceField(sample.jobFile(3), QStringLiteral("Unit"), QStringLiteral("kind"), 5);
    sample.open();
    TKWBidResourceService &service = sample.service();
    service.updateTempModel();
    KDSRecord labourer = sample.tempResource(11);
    if (synFields.isEmpty()) {
        // unit 4's job resource differs from the first detail's in its description
        KDSTable details = labourer.field(ptnResourceDetail).asTable();
        for (int i = 0; i < details.recordCount(); ++i) {
            KDSRecord detail = details.record(i);
            if (detail.asInteger(QStringLiteral("BidNodeID")) == 4)
                detail.setValue(QStringLiteral("mainFields"), QStringLiteral("Description=Labourer (old)"));
        }
        labourer.field(QStringLiteral("Description")).setAsString(QStringLiteral("Labourer (bid)"));
        // Puts the edit text back to the original, so the new description is not noted as an edit.
        // It can then reach unit 4 only because the main fields of that detail differ; unit 3,
        // whose detail still agrees, keeps Labourer.
        labourer.setValue(QStringLiteral("JL_SynFields"), labourer.asString(QStringLiteral("JL_SynOriginalFields")));
    } else {
        // Writes the edit text directly and leaves the fields themselves alone, so a row can test
        // one exact text.
        labourer.setValue(QStringLiteral("JL_SynFields"), synFields);
    }
    service.syncModifyToJobs();
    QCOMPARE(sample.jobResource(3, 4).value(field), job3);
    QCOMPARE(sample.jobResource(4, 4).value(field), job4);
}

void tst_TKWBidResourceService::separatorsInAValueStayInIt()
{
    SampleBid sample;
    sample.open();
    TKWBidResourceService &service = sample.service();
    service.updateTempModel();
    // The semicolon, equals sign and backslash have a meaning in the edit text. Split without
    // escaping, this description would end at hand-dug and the rest would be read as an edit of
    // Spec. The doubled backslash is a single one in the string.
    const QString typed = QStringLiteral("hand-dug; Spec=forged\\ by user");
    sample.tempResource(11).setValue(QStringLiteral("Description"), typed);
    service.syncModifyToJobs();
    const KDSRecord job = sample.jobResource(4, 4);
    QCOMPARE(job.asString(QStringLiteral("Description")), typed);
    // Still empty, so no part of the description was taken for a second field.
    QCOMPARE(job.asString(QStringLiteral("Spec")), QString());
}

void tst_TKWBidResourceService::groupingNodeSource()
{
    SampleBid sample;
    sample.open();
    const QStringList bidBefore = dumpRows(sample.bidTable(ptnResource));
    // The current node decides what is loaded, so it is set before updateTempModel(). Node 2
    // groups the units 3 and 4, and only resources used there are expected.
    sample.project()->setCurBidNode(sample.bidTable(ptnBidNode).findByID(2));
    TKWBidResourceService &service = sample.service();
    service.updateTempModel();
    // Loading must only read from the bid: narrowing the resources to one group may not alter the
    // bid's own rows.
    QCOMPARE(dumpRows(sample.bidTable(ptnResource)), bidBefore);
    const KDSTable temp = sample.tempTable(ptnResource);
    QVERIFY(temp.recordCount() > 0);
    // Fewer rows than the bid has, yet not none: this shows that the group really narrows the
    // list.
    QVERIFY(temp.recordCount() < sample.bidTable(ptnResource).recordCount());
    for (int i = 0; i < temp.recordCount(); ++i) {
        const KDSTable details = temp.record(i).field(ptnResourceDetail).asTable();
        QVERIFY(details.recordCount() > 0);
        // Details are numbered from 1 within each resource, even when rows of units outside the
        // group were left out.
        QCOMPARE(details.record(0).asInteger(QStringLiteral("RowID")), 1);
        for (int j = 0; j < details.recordCount(); ++j)
            QVERIFY(QList<int>({3, 4}).contains(details.record(j).asInteger(QStringLiteral("BidNodeID"))));
        // every row is its bid resource
        QCOMPARE(sample.bidTable(ptnResource).findByID(temp.record(i).id()).asString(QStringLiteral("Code")),
                 temp.record(i).asString(QStringLiteral("Code")));
    }
    // The last temporary row need not be the last in the bid, as the temporary table is shorter.
    // Matching rows by position instead of by id would put the remark on another resource.
    KDSRecord last = temp.record(temp.recordCount() - 1);
    last.setValue(pfnRemark, QStringLiteral("only this one"));
    service.syncModifyToJobs();
    const KDSTable bid = sample.bidTable(ptnResource);
    for (int i = 0; i < bid.recordCount(); ++i)
        QCOMPARE(bid.record(i).asString(pfnRemark), bid.record(i).id() == last.id() ? QStringLiteral("only this one") : QString());
}

void tst_TKWBidResourceService::buildingScopeVisitsTheGroupsUnits()
{
    SampleBid sample;
    sample.open();
    sample.bidInfo().setIsBuildingScope(true);
    sample.project()->setCurBidNode(sample.bidTable(ptnBidNode).findByID(2));
    TKWBidResourceService &service = sample.service();
    RecordingProgress progress;
    service.setProgress(&progress);
    service.updateTempModel();
    service.syncModifyToJobs();
    // No edit was made, yet both units of the group are visited, here from first to last. Unit 5
    // is outside the group and must not appear.
    QCOMPARE(sample.costIndexSyncs(), (QStringList{QStringLiteral("PRXBidSyncHelper::syncCostIndex(3, null)"),
                                                   QStringLiteral("PRXBidSyncHelper::syncCostIndex(4, null)")}));
    // Leaves out the start entry. With two units the 90 after the first step are split into 45
    // each: 10, 55, 100.
    QCOMPARE(progress.calls.mid(1, 3), (QStringList{QStringLiteral("应用修改 10"), QStringLiteral("应用修改 55"), QStringLiteral("应用修改 100")}));
}

void tst_TKWBidResourceService::failingJobIsPutBack_data()
{
    QTest::addColumn<bool>("isOpen");
    QTest::newRow("the job was open") << true;
    QTest::newRow("the apply opened the job") << false;
}

void tst_TKWBidResourceService::failingJobIsPutBack()
{
    QFETCH(bool, isOpen);
    SampleBid sample;
    // unit 4's job holds the source of its market rate as a number: the edited text does not fit it
    editJobResourceField(sample.jobFile(4), QStringLiteral("JL_BasePeriodMarketRateSource"), QStringLiteral("type"), QStringLiteral("int"));
    sample.open();
    // Opened in both cases, since the mode and the table contents to compare with later are taken
    // from the loaded job.
    IPRXJobProjectService *job4 = sample.project()->openJob(4)->getJobProjectService();
    const int mode = job4->getJobServiceMode();
    const QStringList job4Before = dumpRows(job4->getProjModel().findTable(dbnBusinessDB, ptnResource))
        + dumpRows(job4->getProjModel().findTable(dbnBusinessDB, ptnJL_Option));
    // In unit order: index 0 is unit 3, index 1 is unit 4 and index 2 is unit 5.
    const QByteArray files[] = {fileBytes(sample.jobFile(3)), fileBytes(sample.jobFile(4)), fileBytes(sample.jobFile(5))};
    if (!isOpen) {
        // The pointer is cleared with the job, as it must not be used once the job is closed.
        sample.project()->forceCloseJob(4);
        job4 = nullptr;
    }
    TKWBidResourceService &service = sample.service();
    RecordingProgress progress;
    service.setProgress(&progress);
    service.updateTempModel();
    // the description is written before the source fails, in name order
    sample.tempResource(11).setValue(QStringLiteral("JL_SynFields"),
                                     QStringLiteral("Description=Labourer (edited);JL_BasePeriodMarketRateSource=quoted"));
    QVERIFY_EXCEPTION_THROWN(service.syncModifyToJobs(), VNOException);

    // The form must be finished even though the apply ended in an exception, or it would stay on
    // show.
    QCOMPARE(progress.calls.last(), QStringLiteral("finish"));
    QStringList visited = PlatformTrace::entries(QStringLiteral("TKWPeriodUtils::setJobCurrentPeriodDate"));
    QCOMPARE(visited.size(), isOpen ? 1 : 2); // the open job first; else from the last unit on: 5, then 4
    if (!isOpen) {
        // opened for the apply and closed again, its file as before; unit 5 before it was written and saved
        QVERIFY(!sample.project()->findJobService(4));
        QCOMPARE(fileBytes(sample.jobFile(4)), files[1]);
        // A failure puts back only the unit in which it happened. Units finished before it keep
        // their changes, so the apply is not all or nothing.
        QVERIFY(fileBytes(sample.jobFile(5)) != files[2]);
        QVERIFY(!sample.project()->findJobService(3));
        QCOMPARE(fileBytes(sample.jobFile(3)), files[0]);
        return;
    }
    // unit 4 (visited first, being open) is as before, open, with its state put back
    QCOMPARE(sample.project()->findJobService(4)->getJobProjectService(), job4);
    // The description had already been written to the job when the source failed, so equal rows
    // show that this first write was undone too.
    QCOMPARE(dumpRows(job4->getProjModel().findTable(dbnBusinessDB, ptnResource)) + dumpRows(job4->getProjModel().findTable(dbnBusinessDB, ptnJL_Option)),
             job4Before);
    QVERIFY(!job4->getIsCurUsed());
    QCOMPARE(job4->getJobServiceMode(), mode);
    QVERIFY(!job4->isPauseSyncToBid());
    // no job after it was visited, and no file changed
    QVERIFY(!sample.project()->findJobService(3));
    QVERIFY(!sample.project()->findJobService(5));
    QCOMPARE(fileBytes(sample.jobFile(3)), files[0]);
    QCOMPARE(fileBytes(sample.jobFile(4)), files[1]);
    QCOMPARE(fileBytes(sample.jobFile(5)), files[2]);
    // The failing unit came first and did not get as far as its cost index, so nothing was synced.
    QVERIFY(sample.costIndexSyncs().isEmpty());
}

void tst_TKWBidResourceService::withoutProgressForm()
{
    SampleBid sample;
    sample.open();
    // No progress form is set here; the apply has to do its work without one.
    TKWBidResourceService &service = sample.service();
    service.updateTempModel();
    sample.tempResource(11).setValue(QStringLiteral("MarketRate"), 170.0);
    service.syncModifyToJobs();
    QCOMPARE(sample.jobResource(4, 4).asFloat(QStringLiteral("MarketRate")), 170.0);
}

void tst_TKWBidResourceService::unitWithoutJobFileFailsTheApply()
{
    // an edit that cannot reach a unit is not reported as applied
    SampleBid sample;
    sample.open();
    // Removed only after the bid was opened, so the loss is met when the apply tries to open unit
    // 5.
    QVERIFY(QFile::remove(sample.jobFile(5)));
    TKWBidResourceService &service = sample.service();
    RecordingProgress progress;
    service.setProgress(&progress);
    service.updateTempModel();
    // A job that cannot be opened raises another exception type than a value that does not fit its
    // field, so the two failures can be told apart.
    QVERIFY_EXCEPTION_THROWN(service.syncModifyToJobs(), PRXException);
    QCOMPARE(progress.calls.last(), QStringLiteral("finish"));
    QVERIFY(sample.costIndexSyncs().isEmpty()); // unit 5 comes first, from the last bid node on
}

QTEST_GUILESS_MAIN(tst_TKWBidResourceService)
#include "tst_tkwbidresourceservice.moc"
