/*
 * Checks the framework's default bid classes by running them against a fake context, a fake plugin
 * list and small in-memory models. Recording and counting subclasses make the order of hooks and
 * the deletion of owned objects visible, and the OpenBid fixture supplies an already opened bid
 * with four nodes. From there the tests follow a bid through its life: made by the facade, opened
 * from a model or a file, extended with nodes and jobs, then closed or cloned. Expected values
 * lean on the fixture's layout, so a change to its nodes or their order shifts row numbers and
 * generated names in several tests. Tests that touch job files give the bid a temporary folder,
 * because without one it has no data provider.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidCostService.h"
#include "IPRXBidInfo.h"
#include "IPRXConfigInfo.h"
#include "IPRXBidOptionPlugin.h"
#include "IPRXBidProjectServicePlugin.h"
#include "IPRXJobFileInfo.h"
#include "IPRXModuleManager.h"
#include "IPRXModuleServiceFacade.h"
#include "IVNOServicePlugin.h"
#include "KDSField.h"
#include "ModelFiles.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXBaseBidProjectReader.h"
#include "PRXBaseBidProjectService.h"
#include "PRXBaseBidService.h"
#include "PRXBaseBidServiceContioner.h"
#include "PRXBaseJobProjectReader.h"
#include "PRXBaseJobProjectService.h"
#include "PRXBaseJobService.h"
#include "PRXBaseServiceFacade.h"
#include "PRXBidOption.h"
#include "PRXException.h"
#include "PRXJobDataProvider.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"
#include "TestModels.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tkwtest;

namespace {

// A bid project service that records its hooks and can be told to fail in one of them.
class RecordingBidProjectService : public PRXBaseBidProjectService
{
public:
    using PRXBaseBidProjectService::PRXBaseBidProjectService;

    // Logs the call, then passes on to the base, so the recorded service behaves like the plain
    // one and differs just in leaving a trace.
    IPRXBidOption *createBidOption() override
    {
        hooks << QStringLiteral("createBidOption");
        return PRXBaseBidProjectService::createBidOption();
    }
    void LoadServicePlugin() override
    {
        hooks << QStringLiteral("LoadServicePlugin");
        PRXBaseBidProjectService::LoadServicePlugin();
    }
    // Notes the node's id before the possible throw, so the hook shows up in the list even when it
    // refuses. The throw comes before the base call, so nothing of the base's work has happened by
    // then.
    void inheritHTType(KDSRecord bidNode) override
    {
        hooks << QStringLiteral("inheritHTType(%1)").arg(bidNode.id());
        if (failInherit)
            throw PRXException(QStringLiteral("refused"), 7);
        PRXBaseBidProjectService::inheritHTType(bidNode);
    }

    // Hook names in call order. The list is not cleared between steps, so a test compares it whole
    // after opening or looks at its last entry.
    QStringList hooks;
    bool failInherit = false;
};

// Puts the recording project service in place of the framework's own, so that everything reaching
// the project through the bid service meets the recorder.
class RecordingBidService : public PRXBaseBidService
{
public:
    using PRXBaseBidService::PRXBaseBidService;

    // Makes the project service on the first call and returns the same one afterwards. The
    // inherited member holds it, so other code of the base class that reads that member sees the
    // recorder too.
    IPRXBidProjectService *getBidProjectService() override
    {
        if (!m_bidProjectService) {
            auto *service = new RecordingBidProjectService(getServiceFacade(), getContextService(), this,
                                                           getServicePlugin()->getBizServicePluginFacade());
            // Stored before the plugin is initialised: a call back into this getter during
            // initialisation then finds the finished object instead of making a second one.
            // Initialisation is a separate step after construction because a virtual call made
            // inside the base constructor would not reach the overridden hooks.
            m_bidProjectService = service;
            service->initServicePlugin();
        }
        return m_bidProjectService;
    }
    // Creates the project service if it does not exist yet. The cast yields null if the getter
    // ever returns another type, so it depends on the override above.
    RecordingBidProjectService *recording() { return dynamic_cast<RecordingBidProjectService *>(getBidProjectService()); }
};

// A bid provider whose deletion can be seen.
class CountedBidProvider : public PRXBaseBidDataProvider
{
public:
    // The counter is borrowed and is written in the destructor, so it must outlive the provider.
    // Tests declare it outside the scope that owns the service.
    explicit CountedBidProvider(int *deleted) : m_deleted(deleted) {}
    ~CountedBidProvider() override { ++*m_deleted; }

private:
    int *m_deleted;
};

// Stands in for a real cost service; what matters is that its destructor adds one to the caller's
// counter, so a missing delete reads 0.
class CountedCostService : public IPRXBidCostService
{
public:
    explicit CountedCostService(int *deleted) : m_deleted(deleted) {}
    ~CountedCostService() override { ++*m_deleted; }

private:
    int *m_deleted;
};

// Fills the inherited cost service slot on demand but defines no destructor, which leaves the
// release of the stored object to the base container.
class StoringContainer : public PRXBaseBidServiceContioner
{
public:
    using PRXBaseBidServiceContioner::PRXBaseBidServiceContioner;
    IPRXBidCostService *getBidCostService() override
    {
        // The counter's address is copied into the service here, so it has to be set before the
        // first call. Setting it later would leave the service with a null pointer to write
        // through when it is destroyed.
        if (!m_bidCostService)
            m_bidCostService = new CountedCostService(deleted);
        return m_bidCostService;
    }
    // Must point to a live counter before the cost service is first requested, and the counter
    // must outlive the container.
    int *deleted = nullptr;
};

// A bid with a root, a grouping node and two units, opened in a bid service of the framework.
struct OpenBid
{
    // Opens the bid in the constructor body, after the nodes are in the model. Without a work path
    // no provider is made, and tests that need job files must pass one.
    explicit OpenBid(const QString &workPath = QString())
        : facade(&context, plugins.list())
        , service(&facade, &context, nullptr, plugins.list())
        , model(bidModel())
    {
        // The rows end up as 0 Project, 1 Building, 2 Unit A and 3 Unit B, with node types 0, 1, 2
        // and 2. Expected positions such as 4 for an appended node and 3 for the place behind Unit
        // A come from this order.
        root = addBidNode(model, QStringLiteral("Project"), 0);
        group = addBidNode(model, QStringLiteral("Building"), 1, root.id());
        unitA = addBidNode(model, QStringLiteral("Unit A"), 2, group.id());
        unitB = addBidNode(model, QStringLiteral("Unit B"), 2, group.id());
        IPRXBidDataProvider *provider = nullptr;
        if (!workPath.isEmpty()) {
            // Left as a raw pointer because opening hands it to the service, which deletes it.
            provider = new PRXBaseBidDataProvider();
            provider->setWorkPath(workPath, true);
        }
        // The file name is empty, so the content comes from the model passed in. The password is
        // later read back from the project service.
        service.open(provider, QString(), QStringLiteral("secret"), false, model, true);
        projectService = service.recording();
    }

    // Declaration order matters: the facade and the service are built from the addresses of the
    // context and the plugin list, so these come first. Destruction runs backwards, so the service
    // goes before the facade and the fakes it points to.
    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade;
    RecordingBidService service;
    KDSModel model;
    KDSRecord root, group, unitA, unitB;
    // Borrowed from the bid service and valid as long as the fixture lives.
    RecordingBidProjectService *projectService = nullptr;
};

// Gets the node table of a model, which the tests use to count rows after a load, a failed
// insertion or a clone.
KDSTable nodesOf(const KDSModel &model)
{
    return model.findTable(dbnBusinessDB, ptnBidNode);
}

// A framework job service opened on a job model that names its unit.
IPRXJobService *newOpenJob(OpenBid &bid, const QString &jobName, const QString &sourceFile)
{
    // The caller owns the job until a successful addJobServiceToBid hands it to the bid. A test
    // that does not get that far has to hold it in a smart pointer.
    IPRXJobService *job = bid.projectService->newJobServiceObj();
    KDSModel jobModel = tkwtest::jobModel();
    // The name goes into the first option row before the job is opened. When the job joins the
    // bid, its node takes its name from here, made unique among its siblings.
    jobModel.findTable(dbnBusinessDB, ptnOption).record(0).setValue(QStringLiteral("JobName"), jobName);
    // Job id -1 marks a job that has no bid node yet; joining the bid replaces it with the node's
    // id. The source path is just handed over here, no file is written to it.
    job->open(new PRXJobDataProvider(sourceFile, false, -1), jobModel, sourceFile, QString(), false, true);
    return job;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row, so
// both names have to stay in step.
class tst_PRXBidServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void facadeMakesFrameworkObjects();
    void serviceKeepsFacadeItWasGiven();
    void bidServiceMakesItsPartsOnce();
    void openKeepsModelAndRunsHooksInOrder();
    void openTakesProviderOver();
    void openWithoutModelOrFileFails();
    void openReadsBidFile();
    void containerReleasesStoredServices();
    void addNewBidNode_data();
    void addNewBidNode();
    void uniqueNamesInLevel_data();
    void uniqueNamesInLevel();
    void insertPosition_data();
    void insertPosition();
    void addJobServiceToBidTakesJobOver();
    void addJobServiceToBidFailureLeavesBidUnchanged();
    void openJobsAreManaged();
    void sortJobList_data();
    void sortJobList();
    void openJobReadsJobFile();
    void deleteJobItemDataRemovesJobFile();
    void loadDefaultBuildingInfo();
    void cloneToFileCopiesBidAndJobs();
    void frameworkAnswers();
    void editorsWithoutFilesAreNotOpened();
    void editorsOpenFromTheirFiles();
};

// Qt calls this before each test and before each data row, so trace entries left by one run cannot
// be counted in the next.
void tst_PRXBidServices::init()
{
    PlatformTrace::clear();
}

// Asks the facade for one object of each kind and checks the concrete type by cast. The results
// are held in smart pointers declared after the facade, so they are destroyed before it, and the
// job goes before the bid service that owns it by name.
void tst_PRXBidServices::facadeMakesFrameworkObjects()
{
    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade(&context, plugins.list());

    std::unique_ptr<IPRXBidService> bid(facade.createBidService());
    auto *bidBase = dynamic_cast<PRXBaseBidService *>(bid.get());
    QVERIFY(bidBase);
    QVERIFY(!bid->getOwner());
    QCOMPARE(bidBase->getContextService(), &context);
    QCOMPARE(bidBase->getServicePluginList(), plugins.list());

    // A null node record is enough to make a job service; the owner passed in is the bid service.
    std::unique_ptr<IPRXJobService> job(facade.createJobService(KDSRecord(), bid.get()));
    QVERIFY(dynamic_cast<PRXBaseJobService *>(job.get()));
    QCOMPARE(job->getOwner(), bid.get());

    std::unique_ptr<IPRXJobProjectReader> jobReader(facade.createJobProjectReader());
    std::unique_ptr<IPRXBidProjectReader> bidReader(facade.createBidProjectReader());
    QVERIFY(dynamic_cast<PRXBaseJobProjectReader *>(jobReader.get()));
    QVERIFY(dynamic_cast<PRXBaseBidProjectReader *>(bidReader.get()));
    QString file = QStringLiteral("a/Job3.KDS");
    std::unique_ptr<IPRXJobDataProvider> jobProvider(facade.createJobDataProvider(file, true, 3));
    QCOMPARE(jobProvider->getJobKDSFile(), file);
    QCOMPARE(jobProvider->getJobID(), 3);
    std::unique_ptr<IPRXBidDataProvider> bidProvider(facade.createBidDataProvider());
    QVERIFY(dynamic_cast<PRXBaseBidDataProvider *>(bidProvider.get()));

    // The framework has no default for wizards and writers: the four calls return null and leave
    // one trace entry each. The count of 4 also shows that the successful calls above left none
    // under this prefix.
    QVERIFY(!facade.createNewBidWizardService(plugins.list()));
    QVERIFY(!facade.createNewJobWizardService(plugins.list()));
    QVERIFY(!facade.createJobProjectWriter());
    QVERIFY(!facade.createBidProjectWriter());
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXBaseServiceFacade::")).size(), 4);

    QVERIFY(!facade.getModuleServiceFacade());
    // Both are stack objects that the facade merely points to, so it must not delete them. The
    // setters are checked by comparing addresses.
    struct Module : IPRXModuleServiceFacade {} module;
    struct Manager : IPRXModuleManager {} manager;
    facade.setModuleServiceFacade(&module);
    facade.setModuleFacadeManager(&manager);
    QCOMPARE(facade.getModuleServiceFacade(), static_cast<IPRXModuleServiceFacade *>(&module));
    QCOMPARE(facade.getModuleFacadeManager(), static_cast<IPRXModuleManager *>(&manager));
}

// Covers the ownership handover between facades; what follows the reset must run on the adopted
// one alone.
void tst_PRXBidServices::serviceKeepsFacadeItWasGiven()
{
    // A service that owns a facade of its own keeps working after the host deleted the one that made it.
    FakeContextService context;
    FakePluginList plugins;
    auto hostFacade = std::make_unique<PRXBaseServiceFacade>(&context, plugins.list());
    std::unique_ptr<IPRXBidService> bid(hostFacade->createBidService());
    auto *base = dynamic_cast<PRXBaseBidService *>(bid.get());
    // Has to come before the host facade is deleted, otherwise the service would be left holding a
    // pointer to a dead object.
    base->adoptServiceFacade(std::make_unique<PRXBaseServiceFacade>(&context, plugins.list()));
    hostFacade.reset();

    QVERIFY(bid->open(nullptr, QString(), QString(), false, bidModel(), true));
    auto *projectService = dynamic_cast<PRXBaseBidProjectService *>(bid->getBidProjectService());
    // The project service must see the same facade as its bid service. Making a job through it
    // next proves that the facade can still be used.
    QVERIFY(projectService->getServiceFacade() == base->getServiceFacade());
    std::unique_ptr<IPRXJobService> job(projectService->newJobServiceObj());
    QCOMPARE(job->getOwner(), bid.get());
}

// The parts are made on first request and kept, so a second request must return the same pointer.
// The remaining checks follow the wiring: the parts have to point back to this very service, its
// facade and its plugin.
void tst_PRXBidServices::bidServiceMakesItsPartsOnce()
{
    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade(&context, plugins.list());
    PRXBaseBidService service(&facade, &context, nullptr, plugins.list());

    IPRXBidProjectService *projectService = service.getBidProjectService();
    QVERIFY(projectService);
    QCOMPARE(service.getBidProjectService(), projectService);
    QCOMPARE(service.getProjectService(), static_cast<IPRXProjectService *>(projectService));
    auto *base = dynamic_cast<PRXBaseBidProjectService *>(projectService);
    QVERIFY(base->getServicePlugin());
    QCOMPARE(base->getPRXServicePluginFunction(), service.getServicePluginFunction());
    QCOMPARE(base->getOwnerService(), static_cast<IPRXService *>(&service));
    QCOMPARE(base->getRegionPluginFacade(), service.getServicePlugin()->getBizServicePluginFacade());
    QCOMPARE(base->getServiceFacade(), static_cast<IPRXServiceFacade *>(&facade));

    IPRXBidServiceContioner *container = service.getBidServiceContioner();
    QCOMPARE(service.getBidServiceContioner(), container);
    auto *containerBase = dynamic_cast<PRXBaseBidServiceContioner *>(container);
    QCOMPARE(containerBase->getBidService(), static_cast<IPRXBidService *>(&service));
    QCOMPARE(containerBase->getBidProjectService(), projectService);
    // The base container creates none of these services and answers null, so callers must test the
    // result. A subclass such as StoringContainer supplies its own.
    QVERIFY(!container->getBidCostService());
    QVERIFY(!container->getBidPreviewService());
    QVERIFY(!container->getProjectInfoService());
}

// The exact comparison of the hook list shows that the plugin is loaded before the bid option is
// made, that both happen once, and that opening alone does not touch the inheritance hook.
void tst_PRXBidServices::openKeepsModelAndRunsHooksInOrder()
{
    OpenBid bid;
    RecordingBidProjectService *projectService = bid.projectService;
    QCOMPARE(projectService->getProjModel(), bid.model);
    QCOMPARE(projectService->getPassWord(), QStringLiteral("secret"));
    QCOMPARE(projectService->hooks, (QStringList{QStringLiteral("LoadServicePlugin"), QStringLiteral("createBidOption")}));
    QVERIFY(dynamic_cast<PRXBidOption *>(projectService->getBidOption()));
    QVERIFY(projectService->getBidOption()->getServicePlugin());
    QCOMPARE(projectService->getCommandLog()->getFileName(), QStringLiteral("multiCommandLog.log"));
    QVERIFY(projectService->getFuncDataService());
    // Both project services must write to one command log, hence the comparison of pointers rather
    // than contents.
    QCOMPARE(projectService->getVNOProjectService()->getCommandLog(), projectService->getCommandLog());
    // The fixture was opened without a work path, and opening does not make up a provider of its
    // own.
    QVERIFY(!projectService->getBidDataProvider());
}

// The inner scope ends the service's life. The counter reads 0 while the bid is open and exactly 1
// afterwards, so a leak or a second delete would both show.
void tst_PRXBidServices::openTakesProviderOver()
{
    int deleted = 0;
    {
        FakeContextService context;
        FakePluginList plugins;
        PRXBaseServiceFacade facade(&context, plugins.list());
        PRXBaseBidService service(&facade, &context, nullptr, plugins.list());
        auto *provider = new CountedBidProvider(&deleted);
        QVERIFY(service.open(provider, QString(), QString(), false, bidModel(), true));
        QCOMPARE(service.getBidProjectService()->getBidDataProvider(), static_cast<IPRXBidDataProvider *>(provider));
        QCOMPARE(deleted, 0);
    }
    QCOMPARE(deleted, 1);
}

// Ownership of the provider passes with the call, even when the call fails. A caller must
// therefore not delete it after catching the exception.
void tst_PRXBidServices::openWithoutModelOrFileFails()
{
    int deleted = 0;
    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade(&context, plugins.list());
    PRXBaseBidService service(&facade, &context, nullptr, plugins.list());
    try {
        // Neither a model nor a file name is given, so there is nothing to open. If no exception
        // came, QFAIL would end the test here.
        service.open(new CountedBidProvider(&deleted), QString(), QString(), false, KDSModel(), true);
        QFAIL("opening nothing must fail");
    } catch (const PRXException &e) {
        QCOMPARE(e.getCode(), -1);
    }
    // Checked while the service is still alive, which shows that the failed open released the
    // provider at once and not in the service's destructor.
    QCOMPARE(deleted, 1);
    QVERIFY(service.getBidProjectService()->getProjModel().isNull());
}

// Passes a null model together with a file name, so the single node found afterwards can come from
// nowhere but the saved file.
void tst_PRXBidServices::openReadsBidFile()
{
    QTemporaryDir dir;
    KDSModel model = bidModel();
    addBidNode(model, QStringLiteral("Project"), 0);
    const QString file = dir.filePath(QStringLiteral("Bid.KDS"));
    TKW_SAVE_MODEL(model, file);
    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade(&context, plugins.list());
    PRXBaseBidService service(&facade, &context, nullptr, plugins.list());
    QVERIFY(service.open(nullptr, file, QString(), false, KDSModel(), true));
    auto *projectService = dynamic_cast<PRXBaseBidProjectService *>(service.getBidProjectService());
    QCOMPARE(projectService->getFileName(), file);
    QCOMPARE(nodesOf(projectService->getProjModel()).recordCount(), 1);
}

// The second request must return the stored object. Leaving the scope destroys the container, and
// the count of 1 shows that the base class released what the subclass had put into its slot.
void tst_PRXBidServices::containerReleasesStoredServices()
{
    int deleted = 0;
    {
        StoringContainer container(nullptr, nullptr, nullptr);
        container.deleted = &deleted;
        IPRXBidCostService *cost = container.getBidCostService();
        QCOMPARE(container.getBidCostService(), cost);
    }
    QCOMPARE(deleted, 1);
}

// A position of -1 appends and an id of -1 lets the engine choose. With four rows in the fixture
// an appended node lands on row 4, while position 2 puts the new node where Unit A was.
void tst_PRXBidServices::addNewBidNode_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("expectedRow");

    QTest::newRow("appended, engine id") << -1 << -1 << 4;
    QTest::newRow("appended, given id") << -1 << 500 << 4;
    QTest::newRow("inserted at 2") << 2 << -1 << 2;
}

void tst_PRXBidServices::addNewBidNode()
{
    QFETCH(int, position);
    QFETCH(int, id);
    QFETCH(int, expectedRow);

    OpenBid bid;
    QString name = QStringLiteral("Unit A");
    // The null table makes the call work on the bid's own nodes. The wanted name is already used
    // by a child of the group, so the node is expected to be called Unit A(1).
    const KDSRecord node = bid.projectService->addNewBidNode(name, bid.group.id(), 2, position, id, KDSTable());
    QCOMPARE(node.recNo(), expectedRow);
    if (id != -1)
        QCOMPARE(node.id(), id);
    else
        QVERIFY(node.id() > bid.unitB.id());
    QCOMPARE(node.asInteger(pfnNodeType), 2);
    QCOMPARE(node.asInteger(pfnPID), bid.group.id());
    QCOMPARE(node.asString(QStringLiteral("NodeName")), QStringLiteral("Unit A(1)"));
    const QString guid = node.asString(QStringLiteral("GUID"));
    // A GUID in text form has 32 hex digits and 4 hyphens, which makes 36 characters; with braces
    // it would be 38.
    QCOMPARE(guid.size(), 36);
    QVERIFY(!guid.contains(QLatin1Char('{')) && !guid.contains(QLatin1Char('}')));
    QVERIFY(bid.projectService->getDataChanged());
}

// Names are compared without regard to case, yet the caller's spelling is kept: "unit b" clashes
// with Unit B and becomes "unit b(1)". Building sits one level higher, so it is free under the
// group.
void tst_PRXBidServices::uniqueNamesInLevel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("underGroup");
    QTest::addColumn<bool>("excludeUnitA");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << QStringLiteral("Unit C") << true << false << QStringLiteral("Unit C");
    QTest::newRow("taken") << QStringLiteral("Unit A") << true << false << QStringLiteral("Unit A(1)");
    QTest::newRow("taken ignoring case") << QStringLiteral("unit b") << true << false << QStringLiteral("unit b(1)");
    QTest::newRow("taken at another level only") << QStringLiteral("Building") << true << false << QStringLiteral("Building");
    // This is the case of a node being renamed to the name it already has: leaving it out of the
    // comparison keeps it from clashing with itself.
    QTest::newRow("taken by the excluded node") << QStringLiteral("Unit A") << true << true << QStringLiteral("Unit A");
    QTest::newRow("root level") << QStringLiteral("Project") << false << false << QStringLiteral("Project(1)");
}

void tst_PRXBidServices::uniqueNamesInLevel()
{
    QFETCH(QString, name);
    QFETCH(bool, underGroup);
    QFETCH(bool, excludeUnitA);
    QFETCH(QString, expected);

    OpenBid bid;
    // Parent -1 means the top level, and excluded id -1 means that no node is left out. The node
    // type passed is 2 in all rows, yet the type 0 root still counts as a clash, so type does not
    // narrow the search.
    const int parent = underGroup ? bid.group.id() : -1;
    const int exclude = excludeUnitA ? bid.unitA.id() : -1;
    QCOMPARE(bid.projectService->createUniqueNameInSameLevel(parent, 2, name, exclude), expected);
}

// The position is the row behind the whole subtree of the parent. Root and group both end with
// Unit B on row 3, giving 4; Unit A has no children and sits on row 2, giving 3; an unknown parent
// gives -1.
void tst_PRXBidServices::insertPosition_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("expected");

    QTest::newRow("after the last grandchild") << QStringLiteral("root") << 4;
    QTest::newRow("after the last child") << QStringLiteral("group") << 4;
    QTest::newRow("leaf: right behind it") << QStringLiteral("unitA") << 3;
    QTest::newRow("unknown parent") << QStringLiteral("none") << -1;
}

void tst_PRXBidServices::insertPosition()
{
    QFETCH(QString, parent);
    QFETCH(int, expected);

    OpenBid bid;
    // Data rows are built before the fixture exists, so they name nodes by a word that is turned
    // into a real id here. 9999 stands for an id that no node has.
    const QMap<QString, int> ids{{QStringLiteral("root"), bid.root.id()}, {QStringLiteral("group"), bid.group.id()},
                                 {QStringLiteral("unitA"), bid.unitA.id()}, {QStringLiteral("none"), 9999}};
    QCOMPARE(bid.projectService->getInsertPos(ids.value(parent), KDSTable()), expected);
}

// Follows a successful takeover: a new node appears in the bid, and the job's provider, file name
// and id are all switched to that node.
void tst_PRXBidServices::addJobServiceToBidTakesJobOver()
{
    QTemporaryDir dir;
    OpenBid bid(dir.path());
    const QString source = dir.filePath(QStringLiteral("pricing/Source.KDS"));
    IPRXJobService *job = newOpenJob(bid, QStringLiteral("Unit A"), source);

    // The fifth argument is the wanted node id, where -1 leaves the choice to the engine. The job
    // called Unit A joins a group that already has one, so its node becomes Unit A(1) on row 4.
    const KDSRecord node = bid.projectService->addJobServiceToBid(job, bid.group.id(), -1, false, -1, false, -1, 0,
                                                                  true, false, true);
    QVERIFY(!node.isNull());
    QCOMPARE(node.recNo(), 4);
    QCOMPARE(node.asInteger(pfnNodeType), 2);
    QCOMPARE(node.asInteger(pfnPID), bid.group.id());
    QCOMPARE(node.asString(QStringLiteral("NodeName")), QStringLiteral("Unit A(1)"));
    // The inheritance hook is the last one recorded and gets the new node, so the node already
    // exists when the hook runs.
    QCOMPARE(bid.projectService->hooks.last(), QStringLiteral("inheritHTType(%1)").arg(node.id()));

    // the job now lives in the bid's folder, under its node's id; the pricing file is left alone
    IPRXJobFileInfo *info = bid.projectService->getBidDataProvider()->findJobFileInfo(node.id());
    QVERIFY(info);
    const QString jobFile = dir.path() + QStringLiteral("/KDSFiles/Job%1.KDS").arg(node.id());
    QCOMPARE(info->getPRXFile(), jobFile);
    IPRXJobProjectService *jobProject = job->getJobProjectService();
    QCOMPARE(jobProject->getJobProvider()->getJobKDSFile(), jobFile);
    QCOMPARE(dynamic_cast<PRXBaseJobProjectService *>(jobProject)->getFileName(), jobFile);
    QCOMPARE(jobProject->getJobProvider()->getJobID(), node.id());
    QCOMPARE(jobProject->getID(), node.id());
    QCOMPARE(jobProject->getBidNodeRecord(), node);
    QCOMPARE(jobProject->getBidProjectService(), static_cast<IPRXBidProjectService *>(bid.projectService));
    QCOMPARE(bid.projectService->findJobService(node.id()), job);
    QVERIFY(!QFile::exists(source));
    // the bid deletes the job it took over (the sanitizer build sees a leak otherwise)
}

// The hook is made to throw after the node has been added, so the unchanged row count shows that
// the insertion is taken back. The job must not appear among the open ones either.
void tst_PRXBidServices::addJobServiceToBidFailureLeavesBidUnchanged()
{
    QTemporaryDir dir;
    OpenBid bid(dir.path());
    // Held by a smart pointer because a failed takeover leaves the job with the caller. If the bid
    // kept it as well, it would be deleted twice.
    std::unique_ptr<IPRXJobService> job(newOpenJob(bid, QStringLiteral("Unit C"), dir.filePath(QStringLiteral("C.KDS"))));
    bid.projectService->failInherit = true;
    const int rows = nodesOf(bid.model).recordCount();
    QVERIFY_EXCEPTION_THROWN(bid.projectService->addJobServiceToBid(job.get(), bid.group.id(), -1, false, -1, false, -1,
                                                                    0, true, false, true),
                             PRXException);
    QCOMPARE(nodesOf(bid.model).recordCount(), rows);
    QVERIFY(bid.projectService->getOpenJobIDs().isEmpty());
}

// Jobs taken over are kept under their node ids and listed in the order in which they were added.
void tst_PRXBidServices::openJobsAreManaged()
{
    QTemporaryDir dir;
    OpenBid bid(dir.path());
    const KDSRecord first = bid.projectService->addJobServiceToBid(newOpenJob(bid, QStringLiteral("One"), QString()),
                                                                   bid.group.id(), -1, false, -1, false, -1, 0, true,
                                                                   false, true);
    const KDSRecord second = bid.projectService->addJobServiceToBid(newOpenJob(bid, QStringLiteral("Two"), QString()),
                                                                    bid.group.id(), -1, false, -1, false, -1, 0, true,
                                                                    false, true);
    QCOMPARE(bid.projectService->getOpenJobIDs(), (QList<int>{first.id(), second.id()}));

    // Cleared so that the comparison below sees the entries of closing alone: events are detached
    // first, then triggers.
    PlatformTrace::clear();
    bid.projectService->forceCloseJob(first.id());
    QVERIFY(!bid.projectService->findJobService(first.id()));
    QVERIFY(bid.projectService->findJobService(second.id()));
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXBaseJobProjectService::")),
             (QStringList{QStringLiteral("PRXBaseJobProjectService::resourceDetachEvents()"),
                          QStringLiteral("PRXBaseJobProjectService::detachTriggers()")}));
    bid.projectService->forceCloseJob(first.id()); // nothing open any more: nothing happens
    // An unknown id and a null record both give null rather than an exception.
    QVERIFY(!bid.projectService->openJob(9999));
    QVERIFY(!bid.projectService->openJob(KDSRecord()));
}

// Open jobs move to the front and both groups keep their given order. From 1, 104, 2, 103 the open
// ones are 104 and 103, followed by 1 and 2; the result follows neither the id nor the order of
// opening, which was 103 first.
void tst_PRXBidServices::sortJobList_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("expected");

    // the jobs of nodes 103 and 104 are open in the fixture
    QTest::newRow("open ones move up, order kept") << QList<int>{1, 104, 2, 103} << QList<int>{104, 103, 1, 2};
    QTest::newRow("none open") << QList<int>{1, 2} << QList<int>{1, 2};
    QTest::newRow("empty") << QList<int>{} << QList<int>{};
}

void tst_PRXBidServices::sortJobList()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, expected);

    QTemporaryDir dir;
    OpenBid bid(dir.path());
    // The loop passes the id as the wanted node id, so the jobs are known under exactly the
    // numbers used in the data rows.
    for (int id : {103, 104})
        bid.projectService->addJobServiceToBid(newOpenJob(bid, QStringLiteral("Job"), QString()), bid.group.id(), -1,
                                               false, id, false, -1, 0, true, false, true);
    // Reorders the list in place, which is why the fetched variable itself is compared afterwards.
    bid.projectService->sortJobList_CachedFirst(ids);
    QCOMPARE(ids, expected);
}

// Opens a job from its file on first request; a later request, by id or by node record, must
// return the same service.
void tst_PRXBidServices::openJobReadsJobFile()
{
    QTemporaryDir dir;
    OpenBid bid(dir.path());
    IPRXBidDataProvider *provider = bid.projectService->getBidDataProvider();
    // Enters the job with the provider and yields its path but writes nothing to disk, so the
    // model has to be saved there before the job can be opened.
    const QString jobFile = provider->createJobFile(bid.unitA.id())->getPRXFile();
    TKW_SAVE_MODEL(jobModel(), jobFile);
    KDSModel config = KDSModel::create();
    // Set before the job is opened, because the opened job is expected to carry the bid's config
    // model.
    bid.projectService->setConfigModel(config);

    IPRXJobService *job = bid.projectService->openJob(bid.unitA.id());
    QVERIFY(job);
    QCOMPARE(bid.projectService->openJob(bid.unitA), job);
    QCOMPARE(job->getOwner(), static_cast<IPRXService *>(&bid.service));
    IPRXJobProjectService *jobProject = job->getJobProjectService();
    QCOMPARE(jobProject->getID(), bid.unitA.id());
    QCOMPARE(jobProject->getBidNodeRecord(), bid.unitA);
    QCOMPARE(jobProject->getConfigModel(), config);
    QCOMPARE(jobProject->getJobProvider()->getJobKDSFile(), jobFile);
    QVERIFY(!jobProject->getProjModel().findTable(dbnBusinessDB, ptnFBFXBQItem).isNull());
    QVERIFY(!bid.projectService->openJob(bid.unitB)); // no job file
}

// Removes the file of one job and checks that a missing file or an unknown id is passed over
// quietly.
void tst_PRXBidServices::deleteJobItemDataRemovesJobFile()
{
    QTemporaryDir dir;
    OpenBid bid(dir.path());
    IPRXBidDataProvider *provider = bid.projectService->getBidDataProvider();
    const QString fileA = provider->createJobFile(bid.unitA.id())->getPRXFile();
    provider->createJobFile(bid.unitB.id());
    QFile file(fileA);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Any bytes will do, since deleting does not read the content. The file is closed first
    // because some platforms refuse to remove an open one.
    file.write("job");
    file.close();

    bid.projectService->deleteJobItemData(bid.unitA.id());
    QVERIFY(!QFile::exists(fileA));
    bid.projectService->deleteJobItemData(bid.unitB.id()); // its file never existed
    bid.projectService->deleteJobItemData(9999);           // no such job
}

// Called twice on purpose: the second call must find the existing entry and add no duplicate, so
// the table still has one row.
void tst_PRXBidServices::loadDefaultBuildingInfo()
{
    OpenBid bid;
    bid.projectService->loadDefaultBuildingInfo(bid.group);
    bid.projectService->loadDefaultBuildingInfo(bid.group);
    const KDSTable info = bid.group.field(ptnPrjInfo).asTable();
    QCOMPARE(info.recordCount(), 1);
    QCOMPARE(info.record(0).asString(QStringLiteral("Code")), CBidNameID);
    // Finds the row by its code and writes the content column. The table obtained earlier is a
    // handle to the same data, so the new value can be read through it.
    PRXKDSUtils::setOptionTblValueByCode(info, CBidNameID, QStringLiteral("Building"));
    QCOMPARE(info.record(0).asString(QStringLiteral("Content")), QStringLiteral("Building"));
}

// Source and clone use separate subfolders, so a file found under the clone's folder must have
// been put there by the cloning.
void tst_PRXBidServices::cloneToFileCopiesBidAndJobs()
{
    QTemporaryDir dir;
    OpenBid bid(dir.filePath(QStringLiteral("project")));
    const QString jobFile = bid.projectService->getBidDataProvider()->createJobFile(bid.unitA.id())->getPRXFile();
    TKW_SAVE_MODEL(jobModel(), jobFile);

    const QString clone = dir.filePath(QStringLiteral("clone/BidClone.KDS"));
    // The target folder is created up front, so the test does not depend on cloning to make it.
    QDir().mkpath(dir.filePath(QStringLiteral("clone")));
    bid.projectService->cloneToFile(clone);
    QVERIFY(QFile::exists(clone));
    // The job file is placed in a KDSFiles folder beside the cloned bid and keeps its node id in
    // the name, so cloned nodes and files still match.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("clone/KDSFiles/Job%1.KDS").arg(bid.unitA.id()))));
    QCOMPARE(nodesOf(KDSModel::loadFromFile(clone)).recordCount(), 4);
}

// Pins down the answers the framework gives when no subclass overrides them, together with the
// calls that merely leave a trace.
void tst_PRXBidServices::frameworkAnswers()
{
    QTemporaryDir dir;
    OpenBid bid(dir.path());
    RecordingBidProjectService *projectService = bid.projectService;
    QVERIFY(!projectService->getReadonly());
    QCOMPARE(projectService->getProjectType(), 0);
    // No node is current after opening; the caller has to set one.
    QVERIFY(projectService->getCurBidNode(ctCurBidNode).isNull());
    projectService->setCurBidNode(bid.unitA);
    QCOMPARE(projectService->getCurBidNode(ctCurBidNode), bid.unitA);
    IPRXBidInfo *info = projectService->getBidInfo();
    QVERIFY(info->getIsLoadRateOption());
    QCOMPARE(info->getBidType(), 1);
    QCOMPARE(info->getBidSubType(), 0);
    QVERIFY(!info->getIsBidEditorMode() && !info->getIsBuildingEditorMode() && !info->getIsBuildingScope());
    QVERIFY(projectService->getConfigInfo()->getConfigText().isEmpty());

    // Cleared here so that the exact comparison at the end contains the sync and the norm price
    // call and nothing from opening the bid.
    PlatformTrace::clear();
    QVERIFY(projectService->syncJobResToBid(bid.model, jobModel(), bid.unitA.id()));
    std::unique_ptr<IPRXJobService> job(newOpenJob(bid, QStringLiteral("Job"), dir.filePath(QStringLiteral("KDSFiles/Job9.KDS"))));
    // Without a stored hash the answer is empty, and a null job is accepted and answered the same
    // way.
    QVERIFY(projectService->getTemplateHashOfJob(job.get()).isEmpty());
    job->getJobProjectService()->getJobProvider()->setJobID(9);
    job->getJobProjectService()->getJobProvider()->setTemplateHash(QStringLiteral("HASH9"));
    QCOMPARE(projectService->getTemplateHashOfJob(job.get()), QStringLiteral("HASH9"));
    QVERIFY(projectService->getTemplateHashOfJob(nullptr).isEmpty());
    // The id is set on the job project as well as on its provider, as this job never joined the
    // bid and got no id from a node.
    job->getJobProjectService()->setID(9);
    projectService->setNormPriceID(job.get());
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXBaseBidProjectService::")),
             (QStringList{QStringLiteral("PRXBaseBidProjectService::syncJobResToBid(%1)").arg(bid.unitA.id()),
                          QStringLiteral("PRXBaseBidProjectService::setNormPriceID(9)")}));
}

// Two ways of having no editor: a bid with a folder but no editor files, and a bid with no
// provider at all. Both must answer null.
void tst_PRXBidServices::editorsWithoutFilesAreNotOpened()
{
    QTemporaryDir dir;
    OpenBid bid(dir.path());
    QVERIFY(!bid.projectService->openBidEditor());
    QVERIFY(!bid.projectService->openBuildingEditor(bid.group.id(), nullptr, false));
    OpenBid withoutProvider;
    QVERIFY(!withoutProvider.projectService->openBidEditor());
}

// Needs nodes of type 3 and 4, which the shared fixture lacks, so it builds its own bid with one
// bill editor and one building.
void tst_PRXBidServices::editorsOpenFromTheirFiles()
{
    QTemporaryDir dir;
    KDSModel model = bidModel();
    const int root = addBidNode(model, QStringLiteral("Project"), 0).id();
    const KDSRecord editor = addBidNode(model, QStringLiteral("Bills"), 3, root);
    const KDSRecord building = addBidNode(model, QStringLiteral("House"), 4, root);
    // Hands the bid model over in its constructor, so the provider can work out the editor files
    // before any service has opened the bid.
    class Provider : public PRXBaseBidDataProvider
    {
    public:
        explicit Provider(const KDSModel &bidModel) { setReadOnlyBidModel(bidModel); }
    };
    auto provider = std::make_unique<Provider>(model);
    // The steps build on each other: folder and model first, then the file entries, and last the
    // saving of models to the paths those entries give.
    provider->setWorkPath(dir.path(), true);
    provider->initFileInfos();
    TKW_SAVE_MODEL(jobModel(), provider->getBidEditorFile());
    TKW_SAVE_MODEL(jobModel(), provider->getBuildingEditorFileInfos(0)->getPRXFile());

    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade(&context, plugins.list());
    PRXBaseBidService service(&facade, &context, nullptr, plugins.list());
    // The smart pointer lets go here because the service takes the provider over and will delete
    // it.
    service.open(provider.release(), QString(), QString(), false, model, true);
    IPRXBidProjectService *projectService = service.getBidProjectService();
    IPRXJobService *bidEditor = projectService->openBidEditor();
    QVERIFY(bidEditor);
    // A second request returns the editor that is already open.
    QCOMPARE(projectService->openBidEditor(), bidEditor);
    QCOMPARE(bidEditor->getJobProjectService()->getBidNodeRecord(), editor);
    IPRXJobService *buildingEditor = projectService->openBuildingEditor(building.id(), nullptr, false);
    QVERIFY(buildingEditor);
    // Building editors are kept under their node id in the same place as ordinary jobs, so the
    // usual lookup finds them.
    QCOMPARE(projectService->findJobService(building.id()), buildingEditor);
}

// Supplies a main function with a core application and no GUI. The moc file is included below it
// because the test class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_PRXBidServices)
#include "tst_prxbidservices.moc"
