// The old measurement sample (data/samples/old-measurement, written by tools/make_data) opens through
// the framework's upgrade pipeline with the product's model handlers and migrations. The update
// services here stand in for the product's, which build on them: they pick the templates of the
// wizard configuration and run the declared-value migration after the copy.

#include "FakeContextService.h"
#include "IPRXAfterUpdatePlugin.h"
#include "ITKWJobDataProvider.h"
#include "KDSField.h"
#include "KDSModelFile.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXBaseBidProjectReader.h"
#include "PRXIniFile.h"
#include "PRXInstallPathUtils.h"
#include "PRXJobDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXNewBidUpdateService.h"
#include "PRXNewJobUpdateService.h"
#include "PRXProgramVersion.h"
#include "PRXShareKDSUtils.h"
#include "PRXUpdateServiceMgr.h"
#include "PlatformTrace.h"
#include "TKWConsts.h"
#include "TKWDeclaredValueMigration.h"
#include "TKWHTUpdateNewJobModelHandler.h"
#include "TKWNewWizardConfig.h"
#include "TKWUpdateNewBidModelHandler.h"
#include "TKWUpdateNewJobModelHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The path ends in a slash because callers append relative paths such as samples/measurement/
// directly. TKW_TEST_DATA_DIR has to expand to a string literal, as it is joined with the text
// beside it at compile time.
const QString c_sData = QStringLiteral(TKW_TEST_DATA_DIR "/../../data/");
const QString c_sBidHash = QStringLiteral("1D6F3A9C5E2B4F80A7C9E1B3D5F7A2C4");
// Expected twice: as TemplateHash of Job3 in the bid's ini, and as the hash the contract job
// stores in its own ini.
const QString c_sJobHash = QStringLiteral("5E0C1F8A2B7D4C39A6E1F0B3D2C8A741");
const QString c_sHTWJobHash = QStringLiteral("C7A2E9F14D3B4A58B0E6C2D8F1A3B5E7");
const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");

// Reads the first option record only. A null field gives -1, while a stored 0 comes back as 0, so
// the wizard configuration can tell an absent ID from a real one.
int BQDBIDOf(const KDSModel &model)
{
    const KDSRecord option = model.findTable(dbnBusinessDB, ptnOption).record(0);
    return option.isNull(QStringLiteral("BQDBID")) ? -1 : option.asInteger(QStringLiteral("BQDBID"));
}

// The region path and the relative path are joined as they are, without adding a separator. Both
// the bid and the job services load their templates here, so the region reported by the context
// decides which set they get.
KDSModel loadRegionModel(IPRXContextService *context, const QString &relative)
{
    return PRXShareKDSUtils::loadKDSModel(
        PRXInstallPathUtils::getYFMRegionPath(context->getRegionName(), context->getRegionSecondText()) + relative, true,
        false, false, false);
}

// The declared values of a job from before the declared amounts, right after the copy.
class DeclaredValuesPlugin : public IPRXAfterUpdatePlugin
{
public:
    void doAfterUpdate(KDSModel oldModel, KDSModel newModel, int) override
    {
        // The test is on the old table's schema, not on its values: a job that already has the
        // JL_DeclareAmount column keeps its declared values even where they are null. A model
        // without a summary table is skipped before its schema is read.
        const KDSTable summary = oldModel.findTable(dbnBusinessDB, ptnSummary);
        if (!summary.isNull() && summary.schema().indexOf(QStringLiteral("JL_DeclareAmount")) < 0)
            TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(oldModel, newModel);
    }
};

class JobService : public PRXNewJobUpdateService
{
public:
    // bidNodes may be a null table, as for the contract job; node() then gives a null record and
    // the template is chosen by series alone.
    JobService(IPRXContextService *context, IPRXJobDataProvider *provider, VNOList<IVNOServicePluginFacade *> *plugins,
               KDSTable bidNodes)
        : PRXNewJobUpdateService(context, provider, plugins), m_bidNodes(bidNodes)
    {
        m_wizard.initData(context);
    }
    // The plugin container holds a plain pointer to the member m_declared. It is taken out here
    // because members are destroyed before the base class destructor runs, and the base would
    // otherwise be left with a dangling pointer.
    ~JobService() override { getAfterUpdatePluginContainer()->removeOne(&m_declared); }

protected:
    // Looked up again on each call, so the result follows the job ID set at that moment; the ID
    // must be set before a template or handler is asked for.
    KDSRecord node() { return m_bidNodes.isNull() ? KDSRecord() : m_bidNodes.findByID(getJobID()); }
    // appendUnique keeps a single entry even if registration runs more than once, which matches
    // the single removeOne in the destructor.
    void doRegistCommonPluginsBeforeRigons() override { getAfterUpdatePluginContainer()->appendUnique(&m_declared); }
    KDSModel getNewJobTempletModel(KDSModel oldModel, int) override
    {
        const QString series = getJobClassificationConfig(oldModel, 1)->getIdentifier();
        // Only a bid node with a nonzero JL_HTType takes the HTW template; a type of 0, or no node
        // at all, falls to the template by series. In the bid test this is why Job3 and Job5 end
        // with different template hashes.
        const bool outside = !node().isNull() && node().asInteger(pfnJL_HTType) != 0;
        return loadRegionModel(getContextService(), outside ? m_wizard.getConfigHTWJob(series, BQDBIDOf(oldModel))
                                                             : m_wizard.getConfigJobBySeries(series, BQDBIDOf(oldModel)));
    }
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex) override
    {
        // The handler gets the address of this service's wizard configuration, and the node as it
        // is looked up now for the current job ID.
        return new TKWUpdateNewJobModelHandler(&m_wizard, node(), getUpdateType(), mutex, getContextService(),
                                               getJobDataProvider(), this, getPopupProgressForm());
    }

    // Protected rather than private because ContractService picks its template and builds its
    // handler from the same configuration.
    TKWNewWizardConfig m_wizard;

private:
    KDSTable m_bidNodes;
    DeclaredValuesPlugin m_declared;
};

class BidService : public PRXNewBidUpdateService
{
public:
    BidService(IPRXContextService *context, IPRXBidDataProvider *provider, VNOList<IVNOServicePluginFacade *> *plugins)
        : PRXNewBidUpdateService(context, provider, plugins)
    {
        m_wizard.initData(context);
    }
    KDSModel getNewProjModel() override
    {
        // Loaded on the first call and then kept, so later calls, such as the one in
        // createNewJobUpdateService, get the bid model already in use and not a fresh template.
        if (m_newProjModel.isNull())
            m_newProjModel = loadRegionModel(getContextService(), m_wizard.getConfigBid(getBidClassificationConfig()->getIdentifier()));
        return m_newProjModel;
    }
    PRXNewJobUpdateService *createNewJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                                                      VNOList<IVNOServicePluginFacade *> *plugins) override
    {
        // The job services take their nodes from the new bid model, not the old one, so JL_HTType
        // is read as it stands after the bid's part of the upgrade has filled that model.
        return new JobService(context, provider, plugins, getNewProjModel().findTable(dbnBusinessDB, ptnBidNode));
    }
    PRXBaseUpdateModelHandler *createUpdateBidModelHandler() override
    {
        return new TKWUpdateNewBidModelHandler(getBidType(), &m_wizard, getContextService(), getBidClassificationConfig(),
                                               getBidDataProvider(), this);
    }

private:
    TKWNewWizardConfig m_wizard;
};

class Manager : public PRXUpdateServiceMgr
{
public:
    using PRXUpdateServiceMgr::PRXUpdateServiceMgr;
    IPRXUpdateService *createBidUpdateService() override
    {
        // Without a bid data provider there is nothing to update against, and the result is null.
        return getBidDataProvider() ? new BidService(getContextService(), getBidDataProvider(), getServicePluginList()) : nullptr;
    }
};

// Starts the chain of test services: the reader makes a Manager, which makes the BidService, which
// makes one JobService per request and hands it the new bid's nodes.
class Reader : public PRXBaseBidProjectReader
{
public:
    using PRXBaseBidProjectReader::PRXBaseBidProjectReader;
    PRXUpdateServiceMgr *creatUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                               IPRXDataProvider *provider) override
    {
        return new Manager(context, plugins, provider);
    }
    bool needsPRXModelToBid(KDSRecord) override { return false; }
};

// A contract job's provider with its hash in the contract configuration ini.
class ContractProvider : public PRXJobDataProvider, public ITKWJobDataProvider
{
public:
    using PRXJobDataProvider::PRXJobDataProvider;
    // Created on first use and owned by the provider, so callers must not delete it. The HT prefix
    // keeps it apart from the ini named CConfigIniName alone, which holds the template hashes.
    PRXIniFile *getHTConfigIniFile() override
    {
        if (!m_ini)
            m_ini = std::make_unique<PRXIniFile>(getKDSFilesPath() + QStringLiteral("HT") + CConfigIniName);
        return m_ini.get();
    }
    void setINPRXHash(const QString &hash) override { getHTConfigIniFile()->writeString(getSection(), c_sINPRXHash, hash); }
    // Uses the same section and key as setINPRXHash; a hash never written reads as an empty
    // string.
    QString getINPRXHash() override { return getHTConfigIniFile()->readString(getSection(), c_sINPRXHash, QString()); }

private:
    std::unique_ptr<PRXIniFile> m_ini;
};

// Replaces both choices of JobService: the template comes from the classification ID instead of
// the old model's series, and the handler is built without a bid node. The declared-value plugin
// is still inherited.
class ContractService : public JobService
{
public:
    using JobService::JobService;

protected:
    KDSModel getNewJobTempletModel(KDSModel oldModel, int) override
    {
        return loadRegionModel(getContextService(), m_wizard.getConfigHTJob(getClassificationID(), BQDBIDOf(oldModel)));
    }
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex) override
    {
        return new TKWHTUpdateNewJobModelHandler(&m_wizard, getUpdateType(), mutex, getContextService(), getJobDataProvider(),
                                                 this, getPopupProgressForm());
    }
};

// Opens the ini anew for each call instead of using an object the services hold. A missing entry
// gives an empty string, so comparing it with an expected hash fails.
QString iniValue(const QString &path, const QString &section, const QString &key)
{
    PRXIniFile ini(path);
    return ini.readString(section, key, QString());
}

} // namespace

class TestOldProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void oldBidProjectOpensUpgraded();
    void oldContractFileOpensUpgraded();

private:
    QString copyOfOldSample();
    // Holds the copies of both tests and is deleted with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // loadRegionModel builds its template paths from the region this context reports.
    tkwtest::FakeContextService m_context{QStringLiteral("DemoRegion"), QStringLiteral("Standard")};
};

// QtTest calls this before the first test, so the install root is in place before a service loads
// a template. The setting is static and would outlive the test object, hence the reset in
// cleanupTestCase.
void TestOldProjects::initTestCase() { PRXInstallPathUtils::setInstallRoot(c_sData); }
void TestOldProjects::cleanupTestCase() { PRXInstallPathUtils::setInstallRoot(QString()); }

// The upgrade rewrites project files in place, so each test works on its own copy and the sample
// stays old for the next run.
QString TestOldProjects::copyOfOldSample()
{
    const QString source = c_sData + QStringLiteral("samples/old-measurement/");
    const QString target = m_dir.filePath(QString::number(QDateTime::currentMSecsSinceEpoch())) + QLatin1Char('/');
    // mkpath also creates the target folder above KDSFiles. It has to come first, since
    // QFile::copy does not create folders.
    QDir().mkpath(target + QStringLiteral("KDSFiles"));
    for (const QString &name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + name, target + name);
    // entryList does not descend into subfolders, so KDSFiles needs a loop of its own.
    for (const QString &name : QDir(source + QStringLiteral("KDSFiles")).entryList(QDir::Files))
        QFile::copy(source + QStringLiteral("KDSFiles/") + name, target + QStringLiteral("KDSFiles/") + name);
    return target;
}

void TestOldProjects::oldBidProjectOpensUpgraded()
{
    const QString folder = copyOfOldSample();
    // Loaded before the reader runs, because reading overwrites Job3.KDS with the upgraded job;
    // this is the baseline for the comparisons further down.
    const KDSModel oldJob = KDSModelFile::load(folder + QStringLiteral("KDSFiles/Job3.KDS"));
    Reader reader(&m_context, nullptr);
    IPRXBidDataProvider *read = nullptr;
    bool updated = false;
    QVERIFY(reader.read(folder + QStringLiteral("OldProject.KDS"), read, QString(), updated, false, false, false, false, false));
    std::unique_ptr<IPRXBidDataProvider> provider(read);
    QVERIFY(updated);

    // the bid: its nodes' period text became period rows, repaired as the old version needs, and
    // equal to the rows of the current sample the old one was made from
    const KDSModel bid = provider->getReadOnlyBidModel();
    QCOMPARE(bid.version(), c_sPRXProgramVersion);
    const KDSModel current = KDSModelFile::load(c_sData + QStringLiteral("samples/measurement/DemoProject.KDS"));
    const KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    const KDSTable currentNodes = current.findTable(dbnBusinessDB, ptnBidNode);
    QCOMPARE(nodes.recordCount(), currentNodes.recordCount());
    for (int i = 0; i < nodes.recordCount(); ++i) {
        const KDSTable periods = nodes.record(i).field(c_sPeriods).asTable();
        // Nodes are matched by ID, so their order may differ between the two projects; the period
        // rows inside a node are compared by position and must keep their order.
        const KDSTable expected = currentNodes.findByID(nodes.record(i).id()).field(c_sPeriods).asTable();
        QCOMPARE(periods.recordCount(), expected.recordCount());
        for (int p = 0; p < periods.recordCount(); ++p) {
            QCOMPARE(periods.record(p).id(), expected.record(p).id());
            QCOMPARE(periods.record(p).asString(QStringLiteral("JL_PeriodData")),
                     expected.record(p).asString(QStringLiteral("JL_PeriodData")));
        }
    }
    const QString config = folder + QStringLiteral("KDSFiles/") + CConfigIniName;
    QCOMPARE(iniValue(config, QStringLiteral("Bid"), QStringLiteral("TemplateHash")), c_sBidHash);
    QCOMPARE(iniValue(config, QStringLiteral("Job3"), QStringLiteral("TemplateHash")), c_sJobHash);
    QCOMPARE(iniValue(config, QStringLiteral("Job5"), QStringLiteral("TemplateHash")), c_sHTWJobHash);

    // a job: every record kept with its id and period rows; the measured values are now declared
    const KDSModel job = KDSModelFile::load(folder + QStringLiteral("KDSFiles/Job3.KDS"));
    QCOMPARE(job.version(), c_sPRXProgramVersion);
    const KDSTable oldBills = oldJob.findTable(dbnBusinessDB, ptnFBFXBQItem);
    const KDSTable bills = job.findTable(dbnBusinessDB, ptnFBFXBQItem);
    // With no bills the loop below would pass without comparing anything.
    QVERIFY(oldBills.recordCount() > 0);
    QCOMPARE(bills.recordCount(), oldBills.recordCount());
    for (int i = 0; i < bills.recordCount(); ++i) {
        const KDSRecord bill = bills.record(i);
        // Matched by position and then checked by ID, so the upgrade must keep the order of the
        // bills too.
        const KDSRecord oldBill = oldBills.record(i);
        QCOMPARE(bill.id(), oldBill.id());
        // An old Quantity of 12.5, for example, must come back as a JL_DeclareQuantity of 12.5,
        // for the bill here and for each of its period rows below.
        QCOMPARE(bill.asFloat(QStringLiteral("JL_DeclareQuantity")), oldBill.asFloat(QStringLiteral("Quantity")));
        const KDSTable periods = bill.field(c_sPeriods).asTable();
        const KDSTable oldPeriods = oldBill.field(c_sPeriods).asTable();
        QCOMPARE(periods.recordCount(), oldPeriods.recordCount());
        for (int p = 0; p < periods.recordCount(); ++p)
            QCOMPARE(periods.record(p).asFloat(QStringLiteral("JL_DeclareQuantity")),
                     oldPeriods.record(p).asFloat(QStringLiteral("Quantity")));
    }

    // opened again, every file is current and stays as it is
    QFile jobFile(folder + QStringLiteral("KDSFiles/Job3.KDS"));
    QVERIFY(jobFile.open(QIODevice::ReadOnly));
    const QByteArray saved = jobFile.readAll();
    // Closed so that the second read can work on the file, and so that reopening it starts at the
    // beginning.
    jobFile.close();
    Reader again(&m_context, nullptr);
    QVERIFY(again.read(folder + QStringLiteral("OldProject.KDS"), read, QString(), updated, false, false, false, false, false));
    // Releases the provider of the first read and takes over the second, which read() returned
    // through the same raw pointer.
    provider.reset(read);
    // The flag was still true from the first read, so the second has to set it to false itself.
    QVERIFY(!updated);
    QVERIFY(jobFile.open(QIODevice::ReadOnly));
    QCOMPARE(jobFile.readAll(), saved);
}

// As the contract job reader drives it: the contract file takes the contract job template, its hash
// goes into the contract ini, and its contract data are initialised, since it predates JL_HTState.
void TestOldProjects::oldContractFileOpensUpgraded()
{
    const QString folder = copyOfOldSample();
    const QString file = folder + QStringLiteral("KDSFiles/") + CPRXHTFileName.arg(3);
    ContractProvider provider(file, false, -1);
    // The service keeps working through the provider's address, so the provider is declared first
    // and destroyed last. The null node table makes node() return a null record.
    ContractService service(&m_context, &provider, nullptr, KDSTable());
    // The job ID, the plugins and the old model are all put in place before updateJob, which works
    // from them. The ID matches the number in the file name above.
    service.setJobID(3);
    service.loadPlugins();
    service.setOldProjModel(KDSModelFile::load(file));
    // Clears entries left by earlier work, so the count below covers this update alone.
    PlatformTrace::clear();
    QVERIFY(service.updateJob(1, nullptr, QString()));
    const KDSModel upgraded = service.getNewProjModel();
    // the field the old file lacked comes from the contract template: applied
    QCOMPARE(upgraded.findTable(dbnBusinessDB, ptnOption).record(0).asInteger(QStringLiteral("JL_HTState")), 1);
    // Exactly one entry: the contract data must be initialised, and not a second time.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::initContractData")).size(), 1);
    QCOMPARE(iniValue(folder + QStringLiteral("KDSFiles/HT") + CConfigIniName, QStringLiteral("Job3"), c_sINPRXHash), c_sJobHash);
    // The ID was set on the service, not on the provider, which has to report 3 as well.
    QCOMPARE(provider.getJobID(), 3);
}

// Runs with a QCoreApplication only, so code reached by these tests must not create widgets.
QTEST_GUILESS_MAIN(TestOldProjects)
#include "tst_oldprojects.moc"
