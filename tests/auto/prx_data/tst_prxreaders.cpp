/*
 * Checks how the bid and job project readers carry out a read: they get a provider, compare the
 * file's version with the program's, run the update hooks for an older file, and leave model and
 * provider to the caller. Recording subclasses replace loading or log the hooks they override, so
 * a test can compare the log with the expected order. A deletion counter and plain pointers show
 * who owns a provider afterwards. The model and the switches of a recording reader must be set
 * before read, because its hooks use them during the call.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXJobFileInfo.h"
#include "ModelFiles.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXBaseBidProjectReader.h"
#include "PRXBaseJobProjectReader.h"
#include "PRXBidProjectReader.h"
#include "PRXJobDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "PRXUpdateServiceMgr.h"
#include "PlatformTrace.h"
#include "TestModels.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tkwtest;

namespace {

class MemoryBidProvider : public PRXBaseBidDataProvider
{
public:
    // The counter, if one is given, must outlive the provider, since the destructor writes to it.
    // With null nothing is counted.
    explicit MemoryBidProvider(const KDSModel &model, int *deleted = nullptr) : m_deleted(deleted)
    {
        setReadOnlyBidModel(model);
    }
    ~MemoryBidProvider() override
    {
        if (m_deleted)
            ++*m_deleted;
    }

private:
    int *m_deleted;
};

class RecordingManager : public PRXUpdateServiceMgr
{
public:
    // The log is the reader's own list, so the reader has to outlive the manager, whose destructor
    // still appends to it.
    RecordingManager(QStringList *log, IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                     IPRXDataProvider *provider)
        : PRXUpdateServiceMgr(context, plugins, provider)
        , m_log(log)
    {
    }
    // This entry makes visible at which point of the read the manager is deleted.
    ~RecordingManager() override { m_log->append(QStringLiteral("~manager")); }
    bool runUpdate() override
    {
        m_log->append(QStringLiteral("runUpdate"));
        return PRXUpdateServiceMgr::runUpdate();
    }

private:
    QStringList *m_log;
};

// A reader whose provider comes from memory and whose hooks write into a log.
class RecordingBidReader : public PRXBaseBidProjectReader
{
public:
    RecordingBidReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
        : PRXBaseBidProjectReader(context, plugins)
    {
    }

    IPRXBidDataProvider *loadBidDataProvider(const QString &fileName, IPRXUpdateProgressPlugin *, const QString &password) override
    {
        log << QStringLiteral("loadBidDataProvider(%1,%2)").arg(fileName, password);
        // A null model plays the part of a load that failed.
        if (model.isNull())
            return nullptr;
        // The provider counts its deletion in this reader, so it must be deleted while the reader
        // still exists. Tests declare the owning pointer after the reader, and locals are
        // destroyed in reverse order.
        auto *provider = new MemoryBidProvider(model, &deletedProviders);
        // The path must be set before initFileInfos, because the job infos take their file paths
        // from it. The false means that the folder is not created here.
        if (!folder.isEmpty()) {
            provider->setWorkPath(folder, false);
            provider->initFileInfos();
        }
        return provider;
    }
    void doBeforeUpdateBid(IPRXBidDataProvider *provider) override
    {
        log << QStringLiteral("doBeforeUpdateBid");
        PRXBaseBidProjectReader::doBeforeUpdateBid(provider);
    }
    PRXUpdateServiceMgr *creatUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                               IPRXDataProvider *provider) override
    {
        log << QStringLiteral("creatUpdateServiceMgr");
        // Kept so that a test can check that the manager gets the very provider that read hands
        // out.
        managerProvider = provider;
        // Null must end the update quietly, with neither a plugin query nor a run.
        return makeManager ? new RecordingManager(&log, context, plugins, provider) : nullptr;
    }
    void queryUpdateServicePlugin(PRXUpdateServiceMgr *manager) override
    {
        log << QStringLiteral("queryUpdateServicePlugin");
        PRXBaseBidProjectReader::queryUpdateServicePlugin(manager);
    }
    void syncPRXModelToBid(KDSRecord bidNode, KDSModel jobModel) override
    {
        // The node id tells the tests which jobs were synced. The base is still called, so the
        // real sync runs too.
        log << QStringLiteral("syncPRXModelToBid(%1)").arg(bidNode.id());
        PRXBaseBidProjectReader::syncPRXModelToBid(bidNode, jobModel);
    }

    // Null until a test sets it, and read then fails for want of a provider.
    KDSModel model;
    QString folder;
    bool makeManager = true;
    QStringList log;
    IPRXDataProvider *managerProvider = nullptr;
    int deletedProviders = 0;
};

// Logs the steps of a job read and still calls the base in those it logs, so a test sees the real
// behaviour along with the order.
class RecordingJobReader : public PRXBaseJobProjectReader
{
public:
    using PRXBaseJobProjectReader::PRXBaseJobProjectReader;

    // Decides whether an old job that is read on its own gets upgraded by this reader.
    bool isNeedUpdateSingleJob() override { return updatesSingleJobs; }
    void doOnOpenProjectFilePlugin(const QString &fileName) override
    {
        log << QStringLiteral("doOnOpenProjectFilePlugin");
        PRXBaseJobProjectReader::doOnOpenProjectFilePlugin(fileName);
    }

    bool updatesSingleJobs = false;
    KDSModel upgraded;
    QStringList log;

protected:
    IPRXJobDataProvider *createJobDataProvider(const QString &fileName, bool isReadOnly, const QString &password,
                                               int jobID) override
    {
        log << QStringLiteral("createJobDataProvider(%1)").arg(password);
        return PRXBaseJobProjectReader::createJobDataProvider(fileName, isReadOnly, password, jobID);
    }
    void updateSingleJob(IPRXJobDataProvider *provider, KDSModel oldModel) override
    {
        log << QStringLiteral("updateSingleJob");
        PRXBaseJobProjectReader::updateSingleJob(provider, oldModel);
        // Swaps the model after the base has run. getJobModel then answers upgraded in place of
        // the model that was read, which shows that the result of the update is what callers get.
        setJobModel(upgraded);
    }
};

// Readers are given pointers to these two, so declare the Host before the reader; it is then
// destroyed after it.
struct Host
{
    FakeContextService context;
    FakePluginList plugins;
};

KDSModel bidWithVersion(const QString &version)
{
    KDSModel model = bidModel();
    model.setVersion(version);
    return model;
}

} // namespace

class tst_PRXReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void programVersion_data();
    void programVersion();
    void bidReadRunsHooksInOrder_data();
    void bidReadRunsHooksInOrder();
    void bidReadHandsProviderOut();
    void bidReadWithoutProviderFails();
    void bidReadOfMissingFileLeavesNothing();
    void bidReadSyncsEveryJob();
    void jobRead_data();
    void jobRead();
    void jobReadOfMissingFileAnswersFalse();
    void jobReaderKeepsProviderUntilHandedOut();
    void jobReadUsesGivenProvider();
    void jobReadLoadsFile();
};

void tst_PRXReaders::init()
{
    // Qt Test calls init before each test function and each data row, so a trace holds just what
    // the current test caused.
    PlatformTrace::clear();
}

void tst_PRXReaders::programVersion_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<bool>("older");
    // A file is older only if its version can be read and is lower than the program's. An equal or
    // higher version, an empty one and a text such as KDS 1.0 all give false.
    QTest::newRow("older") << QStringLiteral("5.2300.2.527") << true;
    QTest::newRow("same") << c_sPRXProgramVersion << false;
    QTest::newRow("newer") << QStringLiteral("6.0.0.0") << false;
    QTest::newRow("none") << QString() << false;
    QTest::newRow("unreadable") << QStringLiteral("KDS 1.0") << false;
}

void tst_PRXReaders::programVersion()
{
    QFETCH(QString, fileVersion);
    QFETCH(bool, older);
    QCOMPARE(prxIsOlderVersion(fileVersion, c_sPRXProgramVersion), older);
}

void tst_PRXReaders::bidReadRunsHooksInOrder_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("makeManager");
    QTest::addColumn<QStringList>("expected");

    const QString load = QStringLiteral("loadBidDataProvider(Bid.KDS,pw)");
    // A current file and one without a version both stop after the load, so no update hook may
    // show up in the log.
    QTest::newRow("current file") << c_sPRXProgramVersion << true << QStringList{load};
    QTest::newRow("file without version") << QString() << true << QStringList{load};
    // The manager must be deleted after runUpdate and before read returns, which is why ~manager
    // closes the list.
    QTest::newRow("old file") << QStringLiteral("5.1603.0.0") << true
                              << QStringList{load, QStringLiteral("doBeforeUpdateBid"), QStringLiteral("creatUpdateServiceMgr"),
                                             QStringLiteral("queryUpdateServicePlugin"), QStringLiteral("runUpdate"),
                                             QStringLiteral("~manager")};
    // With no manager the chain ends at creatUpdateServiceMgr, yet read still has to answer true.
    QTest::newRow("old file, no manager") << QStringLiteral("5.1603.0.0") << false
                                          << QStringList{load, QStringLiteral("doBeforeUpdateBid"),
                                                         QStringLiteral("creatUpdateServiceMgr")};
}

void tst_PRXReaders::bidReadRunsHooksInOrder()
{
    QFETCH(QString, version);
    QFETCH(bool, makeManager);
    QFETCH(QStringList, expected);

    Host host;
    RecordingBidReader reader(&host.context, host.plugins.list());
    reader.model = bidWithVersion(version);
    reader.makeManager = makeManager;
    IPRXBidDataProvider *provider = nullptr;
    // Starts as true, so the false expected below must have been written by read. That holds for
    // every row, including the one in which runUpdate was called.
    bool updated = true;
    QVERIFY(reader.read(QStringLiteral("Bid.KDS"), provider, QStringLiteral("pw"), updated, true, true, false, true, true));
    // The caller owns the provider from here on. It is taken over before the checks, because a
    // failing check returns from the function and would leak it.
    std::unique_ptr<IPRXBidDataProvider> owned(provider);
    QCOMPARE(reader.log, expected);
    QVERIFY(!updated);
    // Null in the rows where the file is not updated, as no manager is asked for there.
    if (reader.managerProvider)
        QCOMPARE(reader.managerProvider, static_cast<IPRXDataProvider *>(provider));
}

void tst_PRXReaders::bidReadHandsProviderOut()
{
    Host host;
    RecordingBidReader reader(&host.context, host.plugins.list());
    reader.model = bidModel();
    IPRXBidDataProvider *provider = nullptr;
    bool updated = false;
    QVERIFY(reader.read(QStringLiteral("Bid.KDS"), provider, QString(), updated, false, false, false, false, false));
    QVERIFY(provider);
    QCOMPARE(reader.getBidModel(), reader.model);
    // Still 0 after the read and 1 after the delete below: the reader has given the provider away
    // and must not delete it itself.
    QCOMPARE(reader.deletedProviders, 0);
    delete provider;
    QCOMPARE(reader.deletedProviders, 1);
    QCOMPARE(reader.getContextService(), static_cast<IPRXContextService *>(&host.context));
    QCOMPARE(reader.getServicePluginList(), host.plugins.list());

    // The derived reader's own answers: the current program version, no custom recovery, no bid
    // update service, and a log filter that keeps the one name it is given.
    PRXBidProjectReader pricing(&host.context, host.plugins.list());
    QCOMPARE(pricing.getProgramVersion(), c_sPRXProgramVersion);
    QVERIFY(!pricing.isCustomRecover());
    QVERIFY(!pricing.createBidUpdateService());
    QStringList logs{QStringLiteral("a.log")};
    pricing.filterLogFiles(logs);
    QCOMPARE(logs.size(), 1);
}

void tst_PRXReaders::bidReadWithoutProviderFails()
{
    Host host;
    RecordingBidReader reader(&host.context, host.plugins.list());
    // The pointer comes in set and the flag comes in true, so the null and the false below must
    // come from read. The old provider lives on the stack, so read may overwrite the pointer but
    // must not delete what it points to.
    MemoryBidProvider previous(bidModel());
    IPRXBidDataProvider *provider = &previous;
    bool updated = true;
    QVERIFY(!reader.read(QStringLiteral("Bid.KDS"), provider, QString(), updated, false, false, false, false, false));
    QVERIFY(!provider);
    QVERIFY(!updated);
    QVERIFY(reader.getBidModel().isNull());
}

void tst_PRXReaders::bidReadOfMissingFileLeavesNothing()
{
    QTemporaryDir dir;
    Host host;
    // The plain base reader is used here, so the real loading code meets the absent file.
    // readFromPath has to fail in the same way for a folder with no bid file.
    PRXBaseBidProjectReader reader(&host.context, host.plugins.list());
    IPRXBidDataProvider *provider = nullptr;
    bool updated = false;
    QVERIFY(!reader.read(dir.filePath(QStringLiteral("Missing.KDS")), provider, QString(), updated, false, false, false,
                         false, false));
    QVERIFY(!provider);
    QVERIFY(!reader.readFromPath(dir.path(), provider, QString(), updated));
    QVERIFY(!provider);
}

void tst_PRXReaders::bidReadSyncsEveryJob()
{
    QTemporaryDir dir;
    Host host;
    RecordingBidReader reader(&host.context, host.plugins.list());
    reader.model = bidModel();
    reader.folder = dir.path();
    const int root = addBidNode(reader.model, QStringLiteral("Project"), 0).id();
    const int unitA = addBidNode(reader.model, QStringLiteral("A"), 2, root).id();
    const int unitB = addBidNode(reader.model, QStringLiteral("B"), 2, root).id();
    // A second provider on the same model, used to create the folder and to learn the path of unit
    // B's file. The reader's own provider sets its path with false and would not create the
    // folder.
    MemoryBidProvider files(reader.model);
    files.setWorkPath(dir.path(), true);
    files.initFileInfos();
    TKW_SAVE_MODEL(jobModel(), files.findJobFileInfo(unitB)->getPRXFile()); // unit A has no file

    IPRXBidDataProvider *provider = nullptr;
    bool updated = false;
    QVERIFY(reader.read(QStringLiteral("Bid.KDS"), provider, QString(), updated, false, false, false, false, false));
    std::unique_ptr<IPRXBidDataProvider> owned(provider);
    // A unit without a job file is skipped and does not fail the read. Unit B comes after unit A,
    // so the gap must not end the loop either.
    QCOMPARE(reader.log.last(), QStringLiteral("syncPRXModelToBid(%1)").arg(unitB));
    QVERIFY(!reader.log.contains(QStringLiteral("syncPRXModelToBid(%1)").arg(unitA)));
}

void tst_PRXReaders::jobRead_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("updatesSingleJobs");
    QTest::addColumn<bool>("upgraded");

    // An upgrade is expected just when both conditions hold: the job is older than the program and
    // the reader updates single jobs.
    QTest::newRow("current job") << c_sPRXProgramVersion << true << false;
    QTest::newRow("old job, reader upgrades") << QStringLiteral("5.1603.0.0") << true << true;
    QTest::newRow("old job, reader leaves it to the bid") << QStringLiteral("5.1603.0.0") << false << false;
}

void tst_PRXReaders::jobRead()
{
    QFETCH(QString, version);
    QFETCH(bool, updatesSingleJobs);
    QFETCH(bool, upgraded);

    Host host;
    RecordingJobReader reader(&host.context, host.plugins.list());
    reader.updatesSingleJobs = updatesSingleJobs;
    reader.upgraded = jobModel();
    KDSModel model = jobModel();
    model.setVersion(version);
    QString password = QStringLiteral("pw");
    // The model is passed in, so Job1.KDS serves as a name and need not exist on disk.
    QVERIFY(reader.read(QStringLiteral("Job1.KDS"), password, false, false, true, false, model, nullptr, false, false, false));
    QStringList expected{QStringLiteral("createJobDataProvider(pw)"), QStringLiteral("doOnOpenProjectFilePlugin")};
    // The update comes after the open-file hook, so plugins hear of the file before its model is
    // replaced.
    if (upgraded)
        expected << QStringLiteral("updateSingleJob");
    QCOMPARE(reader.log, expected);
    QCOMPARE(reader.getJobModel(), upgraded ? reader.upgraded : model);
    QCOMPARE(password, QStringLiteral("pw"));
    // Once asked for, the provider is the test's to delete, even while the reader is still alive.
    std::unique_ptr<IPRXJobDataProvider> provider(reader.getJobDataProvider());
    QCOMPARE(provider->getJobKDSFile(), QStringLiteral("Job1.KDS"));
    QCOMPARE(provider->getPassWord(), QStringLiteral("pw"));
}

void tst_PRXReaders::jobReadOfMissingFileAnswersFalse()
{
    QTemporaryDir dir;
    Host host;
    PRXBaseJobProjectReader reader(&host.context, host.plugins.list());
    QString password;
    // With a null model and no provider the reader has to go to the file. The failure is reported
    // as false and not as an exception, and no model is left behind.
    QVERIFY(!reader.read(dir.filePath(QStringLiteral("Job1.KDS")), password, false, false, true, false, KDSModel(), nullptr,
                         false, false, false));
    QVERIFY(reader.getJobModel().isNull());
    // The base class does not upgrade single jobs unless a derived reader says so.
    QVERIFY(!reader.isNeedUpdateSingleJob());
}

void tst_PRXReaders::jobReaderKeepsProviderUntilHandedOut()
{
    // A provider that is never asked for is the reader's to delete (the sanitizer build sees a leak
    // otherwise); one that was handed out is the caller's.
    Host host;
    IPRXJobDataProvider *handedOut = nullptr;
    {
        PRXBaseJobProjectReader reader(&host.context, host.plugins.list());
        QString password;
        reader.read(QStringLiteral("Job1.KDS"), password, false, false, true, false, jobModel(), nullptr, false, false, false);
        // Replaces the provider of the first read, which nobody asked for, so the reader has to
        // delete that one here.
        reader.read(QStringLiteral("Job2.KDS"), password, false, false, true, false, jobModel(), nullptr, false, false, false);
        handedOut = reader.getJobDataProvider();
        // Asking again gives the same object and not a new one, so it must be deleted once.
        QCOMPARE(reader.getJobDataProvider(), handedOut);
    }
    // Used after the reader is gone: its destructor must have left the provider alone.
    QCOMPARE(handedOut->getJobKDSFile(), QStringLiteral("Job2.KDS"));
    delete handedOut;
}

void tst_PRXReaders::jobReadUsesGivenProvider()
{
    Host host;
    PRXBaseJobProjectReader reader(&host.context, host.plugins.list());
    // Lives on the stack, so the reader may use it but must never delete it. Its file name differs
    // from the one passed to read, which lets the trace show which of the two is used.
    PRXJobDataProvider provider(QStringLiteral("Other.KDS"), false, 5);
    provider.setPassWord(QStringLiteral("kept"));
    QString password;
    QVERIFY(reader.read(QStringLiteral("Job1.KDS"), password, false, false, true, false, jobModel(), &provider, false,
                        false, false));
    QCOMPARE(reader.getJobDataProvider(), static_cast<IPRXJobDataProvider *>(&provider));
    // The password argument works both ways: it goes in empty and comes back with the given
    // provider's password.
    QCOMPARE(password, QStringLiteral("kept"));
    // One entry, with the name passed to read and not the provider's Other.KDS.
    QCOMPARE(PlatformTrace::entries(), QStringList{QStringLiteral("PRXBaseJobProjectReader::doOnOpenProjectFilePlugin(Job1.KDS)")});
}

void tst_PRXReaders::jobReadLoadsFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Job1.KDS"));
    KDSModel model = jobModel();
    // Marks the model before it is saved, so that Saved in the result can only have come from the
    // file.
    model.findTable(dbnBusinessDB, ptnOption).record(0).setValue(QStringLiteral("JobName"), QStringLiteral("Saved"));
    TKW_SAVE_MODEL(model, file);
    Host host;
    PRXBaseJobProjectReader reader(&host.context, host.plugins.list());
    QString password;
    // Neither a model nor a provider is passed, so this read takes the path that loads from disk.
    QVERIFY(reader.read(file, password, false, false, true, false, KDSModel(), nullptr, false, false, false));
    QCOMPARE(reader.getJobModel().findTable(dbnBusinessDB, ptnOption).record(0).asString(QStringLiteral("JobName")),
             QStringLiteral("Saved"));
}

QTEST_GUILESS_MAIN(tst_PRXReaders)
#include "tst_prxreaders.moc"
