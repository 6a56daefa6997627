/*
 * Drives the upgrade of a bid project on disk through the project reader, with the templates, the
 * hash tests and the sync replaced by small test subclasses. readProject() starts a TestReader,
 * which creates a TestManager, which creates a TestBidService, which in turn creates a
 * TestJobService for a job. They share one Script by pointer: a test sets its switches before the
 * run and reads its log afterwards. A project lives in its own temporary folder, and file bytes,
 * model versions and stored hashes are compared to tell what a run has written.
 */
#include "IPRXProgressForm.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSModelFile.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXBaseBidProjectReader.h"
#include "PRXException.h"
#include "PRXFileUtils.h"
#include "PRXJobDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXNewBidUpdateService.h"
#include "PRXNewJobUpdateService.h"
#include "PRXProgramVersion.h"
#include "PRXUpdateNewBidModelHandler.h"
#include "PRXUpdateNewJobModelHandler.h"
#include "PRXUpdateServiceMgr.h"
#include "TestModels.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <memory>

using namespace tkwtest;

namespace {

const QString c_sOldVersion = QStringLiteral("5.2300.2.527");
const QString c_sBidHash = QStringLiteral("BID-CURRENT");
const QString c_sJobHash = QStringLiteral("JOB-CURRENT");
const QString c_sBills = QStringLiteral("FBFX:BQItem");

// What the test services do and saw, shared by every service of one run.
struct Script
{
    // Entries stand in the order of the calls and are mostly compared as a whole list, so a new
    // log line in a service changes the expected values of the tests.
    QStringList log;
    // The jobs here are numbered 3 and 4, so -1 makes none of them fail.
    int failJob = -1;        // the job whose upgrade throws
    // When set, the job service hands out a model without a database in place of the template.
    bool emptyTemplate = false;
};

// The bill table has one column more than the one oldJobModel() builds, JL_DeclareQuantity, so
// finding it in a saved job file proves that the file took the template's schema. fetchCommand()
// comes last, so that building the template leaves no undo step behind.
KDSModel newJobTemplate()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable option = addTable(db, ptnOption, QStringLiteral("ID:i NormDBSeriesID:s IsBeforeSBAndSDProject:b"), 1);
    option.append(option.newRecord());
    addTable(db, c_sBills, QStringLiteral("BQItemID:i Code:s Quantity:f JL_DeclareQuantity:f"));
    model.fetchCommand();
    return model;
}

// Bill ids and codes are made from the job number: job 3 gets ids 31 and 32 with codes J3-1 and
// J3-2, job 4 gets 41 and 42. Rows that land in the wrong job's file therefore show up in the
// checks.
KDSModel oldJobModel(int jobID)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable option = addTable(db, ptnOption, QStringLiteral("ID:i NormDBSeriesID:s"), 1);
    option.append(option.newRecord());
    KDSTable bills = addTable(db, c_sBills, QStringLiteral("BQItemID:i Code:s Quantity:f"));
    for (int i = 1; i <= 2; ++i) {
        KDSRecord bill = bills.newRecord();
        bill.setID(jobID * 10 + i);
        bill.setValue(QStringLiteral("Code"), QStringLiteral("J%1-%2").arg(jobID).arg(i));
        bill.setValue(QStringLiteral("Quantity"), double(i));
        bills.append(bill);
    }
    model.setVersion(c_sOldVersion);
    return model;
}

// The hash test of the test handlers: current when the stored hash is the expected one.
template<class Store>
bool decideChanged(Store store, const QString &expected, PRXBaseUpdateModelHandler *handler)
{
    const QString stored = store.get();
    if (stored == expected)
        return false;
    // The new hash is stored before the upgrade has run, so a later failure depends on the undo
    // registered next.
    store.set(expected);
    // The lambda keeps its own copy of the store, which holds just a provider pointer, so the
    // provider must outlive the registered undo. With JOB-OLD stored and JOB-CURRENT expected, the
    // undo writes JOB-OLD back. It is mutable because set() is not const.
    handler->addUndoOnFailure([store, stored]() mutable { store.set(stored); });
    return true;
}

// Gives the job provider the get() and set() that decideChanged() expects; BidHashStore does the
// same for the bid provider. Neither owns its provider.
struct JobHashStore
{
    IPRXJobDataProvider *provider;
    QString get() const { return provider->getTemplateHash(); }
    void set(const QString &hash) { provider->setTemplateHash(hash); }
};

struct BidHashStore
{
    IPRXBidDataProvider *provider;
    QString get() const { return provider->getBidTemplateHash(); }
    void set(const QString &hash) { provider->setBidTemplateHash(hash); }
};

class TestJobHandler : public PRXUpdateNewJobModelHandler
{
public:
    using PRXUpdateNewJobModelHandler::PRXUpdateNewJobModelHandler;
    // Set by the service right after construction, since the inherited constructors have no
    // parameter for it; afterLoadStateData() reads it without a null test.
    Script *script = nullptr;
    bool isModelHashChanged() override
    {
        // The answer is kept because decideChanged() cannot be repeated: it stores the expected
        // hash, so a second call would find the hashes equal and report no change.
        if (!m_decided) {
            m_changed = decideChanged(JobHashStore{getJobDataProvider()}, c_sJobHash, this);
            m_decided = true;
        }
        return m_changed;
    }
    // The hash of the job has already been replaced when this throws, so the failure puts the undo
    // to the test as well.
    void afterLoadStateData(int) override
    {
        if (script->failJob == getJobUpdateService()->getJobID())
            throw KDSException(QStringLiteral("job %1 cannot be upgraded").arg(script->failJob));
    }

private:
    bool m_decided = false;
    bool m_changed = true;
};

class TestJobService : public PRXNewJobUpdateService
{
public:
    TestJobService(Script *script, IPRXContextService *context, IPRXJobDataProvider *provider,
                   VNOList<IVNOServicePluginFacade *> *plugins)
        : PRXNewJobUpdateService(context, provider, plugins), m_script(script)
    {
    }

protected:
    KDSModel getNewJobTempletModel(KDSModel, int type) override
    {
        // Logged before the hash test, so a job that turns out to be current still leaves this
        // entry.
        m_script->log << QStringLiteral("job %1 type %2").arg(getJobID()).arg(type);
        return m_script->emptyTemplate ? KDSModel::create() : newJobTemplate();
    }
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex) override
    {
        auto *handler = new TestJobHandler(getUpdateType(), mutex, getContextService(), getJobDataProvider(), this,
                                           getPopupProgressForm());
        handler->script = m_script;
        return handler;
    }

private:
    Script *m_script;
};

class TestBidHandler : public PRXUpdateNewBidModelHandler
{
public:
    using PRXUpdateNewBidModelHandler::PRXUpdateNewBidModelHandler;
    bool isSameModel() override
    {
        if (!m_decided) {
            // The bid handler is asked the opposite question, so the result is negated: a changed
            // hash means that the model is not the same. It is decided once, for the same reason
            // as in TestJobHandler.
            m_same = !decideChanged(BidHashStore{getBidDataProvider()}, c_sBidHash, this);
            m_decided = true;
        }
        return m_same;
    }

private:
    bool m_decided = false;
    bool m_same = false;
};

class TestBidService : public PRXNewBidUpdateService
{
public:
    TestBidService(Script *script, IPRXContextService *context, IPRXBidDataProvider *provider,
                   VNOList<IVNOServicePluginFacade *> *plugins)
        : PRXNewBidUpdateService(context, provider, plugins), m_script(script)
    {
    }
    KDSModel getNewProjModel() override
    {
        // Built on the first call and kept, because syncUpdatedJobToBid() compares the node's
        // model with this one and must meet the same model on each call. The BidExtra table marks
        // the template, so a saved bid that has it was built from here.
        if (m_newProjModel.isNull()) {
            m_newProjModel = bidModel();
            addTable(m_newProjModel.database(0), QStringLiteral("BidExtra"), QStringLiteral("ID:i"));
            m_newProjModel.fetchCommand();
        }
        return m_newProjModel;
    }
    PRXNewJobUpdateService *createNewJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                                                      VNOList<IVNOServicePluginFacade *> *plugins) override
    {
        return new TestJobService(m_script, context, provider, plugins);
    }
    // Records the node, the model it belongs to and the number of bills in the job model at that
    // moment. The job template has no bills of its own, so a count of 2 shows that the job's rows
    // were copied before the sync.
    void syncUpdatedJobToBid(KDSRecord bidNode, KDSModel jobModel) override
    {
        // the node must be the new bid's row of the job
        m_script->log << QStringLiteral("sync %1 into %2 (%3 bills)")
                             .arg(bidNode.id())
                             .arg(bidNode.model() == getNewProjModel() ? QStringLiteral("the new bid") : QStringLiteral("another model"))
                             .arg(jobModel.findTable(dbnBusinessDB, c_sBills).recordCount());
        // A visible write into the node, which the upgrade test looks for in the saved bid.
        bidNode.setValue(QStringLiteral("Amount"), 1.0);
    }
    PRXBaseUpdateModelHandler *createUpdateBidModelHandler() override
    {
        return new TestBidHandler(getBidType(), getContextService(), getBidClassificationConfig(), getBidDataProvider(), this);
    }
    // Its entry stands ahead of the jobs when the bid is upgraded and is absent when the bid is
    // current.
    void dealBidProModel() override { m_script->log << QStringLiteral("dealBidProModel"); }

private:
    Script *m_script;
};

class TestManager : public PRXUpdateServiceMgr
{
public:
    TestManager(Script *script, IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                IPRXDataProvider *provider)
        : PRXUpdateServiceMgr(context, plugins, provider), m_script(script)
    {
    }
    // A manager that has no bid provider gets no bid service.
    IPRXUpdateService *createBidUpdateService() override
    {
        auto *bid = getBidDataProvider();
        return bid ? new TestBidService(m_script, getContextService(), bid, getServicePluginList()) : nullptr;
    }

private:
    Script *m_script;
};

class TestReader : public PRXBaseBidProjectReader
{
public:
    explicit TestReader(Script *script) : PRXBaseBidProjectReader(nullptr, nullptr), m_script(script) {}
    PRXUpdateServiceMgr *creatUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                               IPRXDataProvider *provider) override
    {
        return new TestManager(m_script, context, plugins, provider);
    }
    bool needsPRXModelToBid(KDSRecord) override { return false; }

private:
    Script *m_script;
};

class RecordingProgress : public IPRXProgressForm
{
public:
    // Percentages in the order they were reported; the texts are dropped.
    QList<int> percents;
    void start(const QString &) override {}
    void setProgress(const QString &, int percent) override { percents << percent; }
    void finish() override {}
};

// A project on disk: the bid file with units 3 and 4, their job files, the hashes in the ini.
struct Project
{
    // The folder is deleted together with the Project, so the Project must outlive each read of
    // its files.
    QTemporaryDir dir;
    QString bidFile;
    // Versions and hashes are set independently: the versions go into the model files, the hashes
    // through the providers. The hashes are old by default, so a project built with current
    // versions still has hashes that do not match.
    explicit Project(const QString &bidVersion, const QString &jobVersion, bool currentHashes = false)
    {
        bidFile = dir.filePath(QStringLiteral("Project.KDS"));
        KDSModel bid = bidModel();
        KDSRecord option = bid.findTable(dbnBusinessDB, ptnBidOption).newRecord();
        option.setValue(QStringLiteral("BidClassificationID"), QStringLiteral("C1"));
        bid.findTable(dbnBusinessDB, ptnBidOption).append(option);
        addBidNode(bid, QStringLiteral("root"), 0, -1, 0, 1);
        // The ids 3 and 4 tie these nodes to Job3.KDS and Job4.KDS; the sync entries in the log
        // and findByID(4) rely on them.
        addBidNode(bid, QStringLiteral("unit 3"), 2, 1, 0, 3);
        addBidNode(bid, QStringLiteral("unit 4"), 2, 1, 0, 4);
        bid.setVersion(bidVersion);
        KDSModelFile::save(bid, bidFile);
        QDir().mkpath(dir.filePath(QStringLiteral("KDSFiles")));
        for (int job : {3, 4}) {
            KDSModel model = oldJobModel(job);
            // Replaces the version set by oldJobModel(), and must come before the save to reach
            // the file.
            model.setVersion(jobVersion);
            KDSModelFile::save(model, jobFile(job));
            PRXJobDataProvider provider(jobFile(job), false, job);
            provider.setTemplateHash(currentHashes ? c_sJobHash : QStringLiteral("JOB-OLD"));
        }
        PRXBaseBidDataProvider provider;
        QVERIFY(provider.loadFromFile(bidFile, false));
        provider.setBidTemplateHash(currentHashes ? c_sBidHash : QStringLiteral("BID-OLD"));
    }
    QString jobFile(int job) const { return dir.filePath(QStringLiteral("KDSFiles/Job%1.KDS").arg(job)); }
    // Gives the bytes of the bid file and both job files by path. The hashes are not part of them
    // and are read with jobHash() and bidHash(). A file that cannot be opened gets no entry, so a
    // lost file makes two such maps differ.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> bytes;
        for (const QString &path : {bidFile, jobFile(3), jobFile(4)}) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                bytes[path] = f.readAll();
        }
        return bytes;
    }
    // A new provider is opened for each question, so the answer is the stored hash and not
    // something held by the provider that ran the upgrade.
    QString jobHash(int job) const { return PRXJobDataProvider(jobFile(job), false, job).getTemplateHash(); }
    QString bidHash() const
    {
        PRXBaseBidDataProvider provider;
        provider.loadFromFile(bidFile, false);
        return provider.getBidTemplateHash();
    }
};

struct ReadResult
{
    bool read = false;
    bool updated = false;
    std::unique_ptr<IPRXBidDataProvider> provider;
};

ReadResult readProject(Script &script, const Project &project, RecordingProgress *progress = nullptr)
{
    TestReader reader(&script);
    reader.setUpdateProgressForm(progress);
    ReadResult result;
    // The reader hands the provider out as a raw pointer through this reference argument, and the
    // result then takes ownership, so the provider outlives the local reader. If read() throws,
    // the exception goes straight to the test and there is no result.
    IPRXBidDataProvider *provider = nullptr;
    result.read = reader.read(project.bidFile, provider, QString(), result.updated, false, false, false, false, false);
    result.provider.reset(provider);
    return result;
}

// Counting down from a negative number does not meet 0, so at -1 no save fails.
std::atomic<int> g_syncsLeft{-1};

// Fails the flush of the n-th save from now on (the saves before it go through).
int failingSync(int, bool folder)
{
    // fetch_sub() returns the count before the subtraction, and folder flushes are not counted.
    // Starting from 1, the first file flush sees 1 and passes, the second sees 0 and fails with
    // EIO, and later ones see negative numbers and pass.
    if (!folder && g_syncsLeft.fetch_sub(1) == 0) {
        errno = EIO;
        return -1;
    }
    return 0;
}

} // namespace

class TestPrxUpdateBid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldProjectUpgradesEveryFile();
    void oldJobUnderCurrentBidUpgrades();
    void currentModelsAreNotRewritten();
    void failedJobLeavesEveryFile();
    void failedSaveLeavesUnsavedFiles();
    void emptyModelIsNeverWritten();
    void frameworkManagerUpgradesNothing();
    void readVersionReadsOnlyTheStart();
};

void TestPrxUpdateBid::oldProjectUpgradesEveryFile()
{
    Project project(c_sOldVersion, c_sOldVersion);
    Script script;
    RecordingProgress progress;
    ReadResult result = readProject(script, project, &progress);
    QVERIFY(result.read);
    QVERIFY(result.updated);
    // The bid model is prepared first; then a job is upgraded and synced before the next one
    // starts.
    QCOMPARE(script.log, (QStringList{QStringLiteral("dealBidProModel"), QStringLiteral("job 3 type 1"),
                                      QStringLiteral("sync 3 into the new bid (2 bills)"), QStringLiteral("job 4 type 1"),
                                      QStringLiteral("sync 4 into the new bid (2 bills)")}));
    // the provider read the saved bid again: the new model, its node ids and what the sync wrote
    const KDSModel bid = result.provider->getReadOnlyBidModel();
    QCOMPARE(bid.version(), c_sPRXProgramVersion);
    QVERIFY(!bid.findTable(dbnBusinessDB, QStringLiteral("BidExtra")).isNull());
    QCOMPARE(bid.findTable(dbnBusinessDB, ptnBidNode).findByID(4).asFloat(QStringLiteral("Amount")), 1.0);
    for (int job : {3, 4}) {
        const KDSModel model = KDSModelFile::load(project.jobFile(job));
        QCOMPARE(model.version(), c_sPRXProgramVersion);
        const KDSTable bills = model.findTable(dbnBusinessDB, c_sBills);
        QCOMPARE(bills.recordCount(), 2);
        // The second bill has id 32 in job 3 and 42 in job 4.
        QCOMPARE(bills.record(1).id(), job * 10 + 2);
        QCOMPARE(bills.record(1).asString(QStringLiteral("Code")), QStringLiteral("J%1-2").arg(job));
        QVERIFY(bills.schema().indexOf(QStringLiteral("JL_DeclareQuantity")) >= 0);
        QCOMPARE(project.jobHash(job), c_sJobHash);
    }
    QCOMPARE(project.bidHash(), c_sBidHash);
    QVERIFY(!progress.percents.isEmpty());
    QCOMPARE(progress.percents.last(), 100);
    // opened again, the project is current: nothing is upgraded or written
    const auto before = project.files();
    Script again;
    ReadResult second = readProject(again, project);
    QVERIFY(second.read);
    QVERIFY(!second.updated);
    QVERIFY(again.log.isEmpty());
    QCOMPARE(project.files(), before);
}

// A current bid file with one job file from an older program: the job is upgraded all the same.
void TestPrxUpdateBid::oldJobUnderCurrentBidUpgrades()
{
    Project project(c_sPRXProgramVersion, c_sPRXProgramVersion);
    KDSModel job4 = KDSModelFile::load(project.jobFile(4));
    // Only the version goes back, as the stored hash is old already. Job 4 is now the one file of
    // the three that calls for an upgrade, and its hash lets the upgrade go through instead of
    // ending on the same-model path.
    job4.setVersion(c_sOldVersion);
    KDSModelFile::save(job4, project.jobFile(4));
    Script script;
    ReadResult result = readProject(script, project);
    QVERIFY(result.updated);
    QVERIFY(script.log.contains(QStringLiteral("sync 4 into the new bid (2 bills)")));
    QCOMPARE(KDSModelFile::load(project.jobFile(4)).version(), c_sPRXProgramVersion);
    QCOMPARE(project.jobHash(4), c_sJobHash);
    // with every file current the reader does not start an upgrade at all
    Project current(c_sPRXProgramVersion, c_sPRXProgramVersion);
    Script none;
    // The hashes of this project are old too, yet nothing runs: the versions decide whether an
    // upgrade starts, and the hashes count only once it has started.
    QVERIFY(!readProject(none, current).updated);
    QVERIFY(none.log.isEmpty());
}

// Old versions whose hashes are current: the same-model path for every file, nothing written.
void TestPrxUpdateBid::currentModelsAreNotRewritten()
{
    Project project(c_sOldVersion, c_sOldVersion, true);
    const auto before = project.files();
    Script script;
    ReadResult result = readProject(script, project);
    QVERIFY(result.read);
    QVERIFY(!result.updated);
    // Each job still asks for its template, because the hash test comes after that call. There is
    // no sync and no dealBidProModel entry, as no new model was filled.
    QCOMPARE(script.log, (QStringList{QStringLiteral("job 3 type 1"), QStringLiteral("job 4 type 1")}));
    QCOMPARE(project.files(), before);
    QCOMPARE(project.bidHash(), c_sBidHash);
}

// Job 4 fails after job 3 and the bid were upgraded in memory: no file changes and every stored
// hash goes back, so the next open tries again.
void TestPrxUpdateBid::failedJobLeavesEveryFile()
{
    Project project(c_sOldVersion, c_sOldVersion);
    const auto before = project.files();
    Script script;
    script.failJob = 4;
    QVERIFY_EXCEPTION_THROWN(readProject(script, project), KDSException);
    QCOMPARE(project.files(), before);
    QCOMPARE(project.jobHash(3), QStringLiteral("JOB-OLD"));
    QCOMPARE(project.jobHash(4), QStringLiteral("JOB-OLD"));
    QCOMPARE(project.bidHash(), QStringLiteral("BID-OLD"));
    script.failJob = -1;
    // The same files upgrade on the next try because the old hashes are back; a new hash left
    // behind would make an old model pass as current.
    QVERIFY(readProject(script, project).updated);
}

// The second save fails: job 3 is upgraded and saved, job 4 and the bid are left as they were, with
// their old hashes.
void TestPrxUpdateBid::failedSaveLeavesUnsavedFiles()
{
    Project project(c_sOldVersion, c_sOldVersion);
    const auto before = project.files();
    Script script;
    // Lets one file save pass and fails the next. The hook is installed after the Project has
    // written its files, so those saves are not counted.
    g_syncsLeft = 1;
    const KDSModelFile::SyncCall previous = KDSModelFile::setSyncCall(&failingSync);
    bool threw = false;
    // The exception is caught by hand so that the normal flush is restored before the first check.
    // A failed QVERIFY returns at once and would leave the failing hook in place for the tests
    // that follow.
    try {
        readProject(script, project);
    } catch (const KDSException &) {
        threw = true;
    }
    KDSModelFile::setSyncCall(previous);
    QVERIFY(threw);
    const auto after = project.files();
    QVERIFY(after.value(project.jobFile(3)) != before.value(project.jobFile(3)));
    QCOMPARE(after.value(project.jobFile(4)), before.value(project.jobFile(4)));
    QCOMPARE(after.value(project.bidFile), before.value(project.bidFile));
    // Job 3 keeps its new hash because its file was saved: with the old hash, an upgraded file
    // would count as outdated. The other two hashes go back along with their unsaved files.
    QCOMPARE(project.jobHash(3), c_sJobHash);
    QCOMPARE(project.jobHash(4), QStringLiteral("JOB-OLD"));
    QCOMPARE(project.bidHash(), QStringLiteral("BID-OLD"));
    // A save that breaks off must not leave its temporary file beside the job files.
    QCOMPARE(QDir(project.dir.filePath(QStringLiteral("KDSFiles"))).entryList({QStringLiteral("*.kdssave.*")}, QDir::Files),
             QStringList());
}

void TestPrxUpdateBid::emptyModelIsNeverWritten()
{
    Project project(c_sOldVersion, c_sOldVersion);
    const auto before = project.files();
    Script script;
    // A model without tables has no place for the job's data, and writing it would lose the bills.
    // The upgrade refuses it with a PRXException, and the hash of job 3 goes back as after other
    // failures.
    script.emptyTemplate = true;
    QVERIFY_EXCEPTION_THROWN(readProject(script, project), PRXException);
    QCOMPARE(project.files(), before);
    QCOMPARE(project.jobHash(3), QStringLiteral("JOB-OLD"));
}

// The framework has no bid update service: its manager answers false and writes nothing.
void TestPrxUpdateBid::frameworkManagerUpgradesNothing()
{
    // Old versions and old hashes would call for an upgrade, so the false answer comes from the
    // manager having no service to run.
    Project project(c_sOldVersion, c_sOldVersion);
    const auto before = project.files();
    PRXBaseBidDataProvider provider;
    QVERIFY(provider.loadFromFile(project.bidFile, true));
    PRXUpdateServiceMgr manager(nullptr, nullptr, &provider);
    QVERIFY(!manager.runUpdate());
    QVERIFY(manager.getBidUpdateService() == nullptr);
    // The same holds for a manager made for a single job file.
    PRXJobDataProvider job(project.jobFile(3), false, 3);
    PRXUpdateServiceMgr jobManager(nullptr, nullptr, &job);
    QVERIFY(!jobManager.runUpdate());
    QCOMPARE(project.files(), before);
}

void TestPrxUpdateBid::readVersionReadsOnlyTheStart()
{
    QTemporaryDir dir;
    KDSModel model = oldJobModel(1);
    const QString binary = dir.filePath(QStringLiteral("a.KDS"));
    KDSModelFile::save(model, binary);
    QCOMPARE(KDSModelFile::readVersion(binary), c_sOldVersion);
    const QString json = dir.filePath(QStringLiteral("b.KDS"));
    // This file ends in .KDS like the binary one, so the formats have to be told apart by content.
    KDSModelFile::save(model, json, KDSModelFile::Json);
    QCOMPARE(KDSModelFile::readVersion(json), c_sOldVersion);
    // Both files in the folder carry the same version, so the answer does not depend on which one
    // is read.
    QCOMPARE(PRXFileUtils::getProjVersionInfo(dir.path()), c_sOldVersion);
    // JSON texts written by hand: the version read where it stands, the same as a load gives
    const QByteArray texts[] = {
        "{ \"format\": \"KDS-JSON\", \"version\" :\n \"7.0.0.1\", \"formatVersion\": 1, \"databases\": [] }",
        "{\"format\":\"KDS-JSON\",\"formatVersion\":1,\"databases\":[],\"version\":\"7.0.0.2\"}",
        "{\"format\":\"KDS-JSON\",\"formatVersion\":1,\"databases\":[]}",
        "{\"format\":\"KDS-JSON\",\"engine\":\"a\\\"version\\\":\\\"9\",\"version\":\"7.0.0.3\",\"formatVersion\":1,\"databases\":[]}",
        "{\"format\":\"KDS-JSON\",\"version\":\"7.0.0.4\",\"version\":\"7.0.0.5\",\"formatVersion\":1,\"databases\":[]}"};
    for (const QByteArray &text : texts) {
        const QString path = dir.filePath(QStringLiteral("hand.json"));
        QFile hand(path);
        QVERIFY(hand.open(QIODevice::WriteOnly | QIODevice::Truncate));
        hand.write(text);
        hand.close();
        // Stays in place when the load throws, and then the comparison is skipped for that text.
        QString loaded = QStringLiteral("refused");
        try {
            loaded = KDSModelFile::load(path).version();
        } catch (const KDSException &) {
        }
        // a text the loader refuses may still show a version at its start: only loadable ones compare
        if (loaded != QLatin1String("refused"))
            QCOMPARE(KDSModelFile::readVersion(path), loaded);
    }
    QCOMPARE(PRXFileUtils::getProjVersionInfo(dir.filePath(QStringLiteral("none"))), QString());
    // a damaged body still gives the version; a cut header or version text is refused
    QFile file(binary);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    for (int size : {20, 33, 40}) {
        const QString cut = dir.filePath(QStringLiteral("cut%1.bin").arg(size));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(size));
        out.close();
        if (size >= 28 + 4 + 2 * c_sOldVersion.size())
            QCOMPARE(KDSModelFile::readVersion(cut), c_sOldVersion);
        else
            QVERIFY_EXCEPTION_THROWN(KDSModelFile::readVersion(cut), KDSException);
    }
    // A missing file throws, unlike the missing folder above, which gives an empty version.
    QVERIFY_EXCEPTION_THROWN(KDSModelFile::readVersion(dir.filePath(QStringLiteral("missing.KDS"))), KDSException);
}

QTEST_GUILESS_MAIN(TestPrxUpdateBid)
#include "tst_prxupdatebid.moc"
