/*
 * Exercises the job side of the framework: how a job service builds its project service, container
 * and report services, which hooks run on open and close, and how plug-ins join in. Test functions
 * build their own Host of fakes and drive a job service, either the plain framework class or a
 * recording subclass. Two records of calls are compared: a QStringList written by the recording
 * classes, and PlatformTrace, which is shared by the whole process and therefore cleared before
 * each test. Recording hooks note their name before handing on to the framework, so the list shows
 * the order in which hooks were entered, even when one of them throws.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "FakeRegionPlugins.h"
#include "IPRXAfterChangeProjectCaptionPlugin.h"
#include "IPRXAfterServiceOpenModelPlugin.h"
#include "IPRXBidProjectService.h"
#include "IPRXFuncReportService.h"
#include "IPRXJobOption.h"
#include "IPRXJobProjectServicePlugin.h"
#include "IPRXJobReportServicePlugin.h"
#include "IVNOServicePlugin.h"
#include "PRXAfterServiceOpenModelPlugin.h"
#include "PRXBaseBidService.h"
#include "PRXBaseFuncDataService.h"
#include "PRXBaseFuncReportService.h"
#include "PRXBaseJobProjectService.h"
#include "PRXBaseJobReportService.h"
#include "PRXBaseJobService.h"
#include "PRXBaseServiceFacade.h"
#include "PRXEnums.h"
#include "PRXException.h"
#include "PRXJobDataProvider.h"
#include "PRXJobServiceContainer.h"
#include "PRXMultiCommandLog.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"
#include "TestModels.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tkwtest;

namespace {

// A job project service whose hooks write into a shared log, then run the framework's own.
class RecordingJobProjectService : public PRXBaseJobProjectService
{
public:
    // The log is borrowed: the caller's list must outlive this service, because the detach hooks
    // still write to it while an open job is being destroyed.
    RecordingJobProjectService(QStringList *log, IPRXServiceFacade *facade, IPRXContextService *context,
                               IPRXProjectService *owner, IVNOBizServiveRegionPluginFacade *regionFacade, KDSRecord node)
        : PRXBaseJobProjectService(facade, context, owner, regionFacade, node)
        , m_log(log)
    {
    }

    void resourceAttachEvents() override { note("resourceAttachEvents"); PRXBaseJobProjectService::resourceAttachEvents(); }
    void resourceDetachEvents() override { note("resourceDetachEvents"); PRXBaseJobProjectService::resourceDetachEvents(); }
    // Set this before open() to make attachTriggers() throw, which stops the opening sequence
    // halfway.
    bool failAttach = false;

protected:
    void initResTrigger() override { note("initResTrigger"); PRXBaseJobProjectService::initResTrigger(); }
    // Unlike the neighbouring hooks this one does not call the base method. It adds one field
    // name, which openAndCloseCallHooksInOrder() later reads back through getObserverFields().
    void initOberseverFields() override
    {
        note("initOberseverFields");
        m_observerFields << QStringLiteral("Quantity");
    }
    void attachTriggers() override
    {
        note("attachTriggers");
        PRXBaseJobProjectService::attachTriggers();
        // The throw comes after the note and after the base call, so the log shows the hook as
        // entered and the framework's own attaching has already run when the exception leaves.
        if (failAttach)
            throw PRXException(QStringLiteral("no triggers"), 3);
    }
    void detachTriggers() override { note("detachTriggers"); PRXBaseJobProjectService::detachTriggers(); }
    // as a contract job does it: a log of its own the first time, the framework's afterwards
    void createMultiCommandLog(const QString &fileName) override
    {
        note("createMultiCommandLog");
        // An existing log is the sign of a later opening. The first open therefore gives
        // "own.log", and a reopen takes the other branch and ends with the name the framework
        // passes in.
        if (!getCommandLog())
            setCommandLog(new PRXMultiCommandLog(QStringLiteral("own.log")));
        else
            PRXBaseJobProjectService::createMultiCommandLog(fileName);
    }

private:
    // The hook name is stored without its class, so expected lists in the tests hold bare method
    // names.
    void note(const char *hook) { m_log->append(QLatin1String(hook)); }
    QStringList *m_log;
};

// Puts a RecordingJobProjectService in the place of the framework's project service, so that
// open(), close() and destruction of the job run through the logging hooks.
class RecordingJobService : public PRXBaseJobService
{
public:
    RecordingJobService(QStringList *log, IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                        VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord node)
        : PRXBaseJobService(facade, context, owner, plugins, node)
        , m_log(log)
    {
    }

    // Fills m_jobProjectService on the first call and then lets the base method return it. The
    // recording object must be in the field before the base method is reached; otherwise the tests
    // would not be sure to get the recording type.
    IPRXJobProjectService *getJobProjectService() override
    {
        if (!m_jobProjectService) {
            IPRXService *owner = getOwner();
            auto *service = new RecordingJobProjectService(m_log, getServiceFacade(), getContextService(),
                                                           owner ? owner->getProjectService() : nullptr,
                                                           getServicePlugin()->getBizServicePluginFacade(), getJobNodeRecord());
            // The field is set before initServicePlugin() runs, so a request for the project
            // service made during that call finds this object and does not build a second one.
            m_jobProjectService = service;
            service->initServicePlugin();
        }
        return PRXBaseJobService::getJobProjectService();
    }
    // Goes through getJobProjectService(), so calling it also creates the project service if
    // nobody has asked for it yet. A test can use it before open() to set failAttach.
    RecordingJobProjectService *recording() { return dynamic_cast<RecordingJobProjectService *>(getJobProjectService()); }

private:
    QStringList *m_log;
};

// Logs the ID of the project service it is handed, not its own identity. Two instances on the same
// job write identical lines, so a test can count them but not tell them apart.
class RecordingOpenPlugin : public IPRXAfterServiceOpenModelPlugin
{
public:
    explicit RecordingOpenPlugin(QStringList *log) : m_log(log) {}
    void doAfterServiceOpenModel(IPRXJobProjectService *projectService) override
    {
        m_log->append(QStringLiteral("afterServiceOpenModel(%1)").arg(projectService->getID()));
    }

private:
    QStringList *m_log;
};

// Adds one to an outside counter when it is destroyed, which lets a test see whether the job has
// deleted the provider it was given.
class CountedJobProvider : public PRXJobDataProvider
{
public:
    explicit CountedJobProvider(int *deleted) : PRXJobDataProvider(QString(), false, -1), m_deleted(deleted) {}
    ~CountedJobProvider() override { ++*m_deleted; }

private:
    int *m_deleted;
};

// A region plug-in that also implements the report interface. It is registered with the fake
// region facade and keeps its calls in its own list, apart from PlatformTrace.
class RecordingReportRegion : public IVNORegionPlugin, public FakeRegionPluginPlumbing, public IPRXJobReportServicePlugin
{
public:
    void doBeforeImportForegroundReport(IPRXJobProjectService *projectService) override
    {
        calls << QStringLiteral("doBeforeImportForegroundReport(%1)").arg(projectService->getID());
    }
    QStringList calls;
};

// The container of the measurement job takes the framework's caption plug-in out again.
class CaptionlessContainer : public PRXJobServiceContainer
{
public:
    // The base constructor has already registered the caption plug-in when this body runs, so
    // removeOne() has something to find. The plug-in to remove is the one this container itself
    // reports.
    CaptionlessContainer(IPRXJobService *job, IPRXJobProjectService *projectService, IVNOBizServiveRegionPluginFacade *facade)
        : PRXJobServiceContainer(job, projectService, facade)
    {
        projectService->getServicePlugin()->getAfterChangeProjectCaptionPluginContainer()->removeOne(
            getAfterChangeProjectCaptionPlugin());
    }
};

// The minimum surroundings for a service. Members are built in the order they are declared, so
// context and plugins exist before the facade takes pointers to them, and they are destroyed after
// it. Keep the facade last.
struct Host
{
    Host() : facade(&context, plugins.list()) {}
    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade;
};

} // namespace

// QtTest runs the private slots as tests. init() runs before each test function and again before
// each data row, and a slot ending in _data supplies the rows for the function of the same name.
class tst_PRXJobServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void jobServiceMakesItsPartsOnce_data();
    void jobServiceMakesItsPartsOnce();
    void containerFirstMakesProjectServiceFirst();
    void openAndCloseCallHooksInOrder();
    void reopenClosesFirst();
    void deletingAnOpenJobClosesIt();
    void failedHookLeavesJobClosable();
    void openWithoutModelOrFileFails();
    void projectServiceState();
    void pauseSyncToBidNests();
    void saveWritesJobFile();
    void saveWithoutFileFails();
    void containerRegistersCaptionPlugin();
    void derivedContainerTakesCaptionPluginOut();
    void afterOpenPluginLinksJobToBid();
    void jobReportServiceRunsPluginFirst();
    void funcReportServiceFillsEveryRow();
    void funcReportServiceFindsBid();
};

void tst_PRXJobServices::init()
{
    // The trace is global, and several tests compare it as a whole list. Entries left by an
    // earlier test would make those comparisons fail.
    PlatformTrace::clear();
}

void tst_PRXJobServices::jobServiceMakesItsPartsOnce_data()
{
    QTest::addColumn<bool>("withOwner");
    QTest::newRow("owned by a bid service") << true;
    QTest::newRow("without owner") << false;
}

// Asks for each part twice and expects the same pointer, then checks how the parts are wired to
// one another. The two rows differ in whether a bid service owns the job.
void tst_PRXJobServices::jobServiceMakesItsPartsOnce()
{
    QFETCH(bool, withOwner);

    Host host;
    PRXBaseBidService bid(&host.facade, &host.context, nullptr, host.plugins.list());
    KDSModel bidModel = tkwtest::bidModel();
    const KDSRecord node = addBidNode(bidModel, QStringLiteral("Unit"), 2);
    PRXBaseJobService job(&host.facade, &host.context, withOwner ? &bid : nullptr, host.plugins.list(), node);

    IPRXJobProjectService *projectService = job.getJobProjectService();
    QCOMPARE(job.getJobProjectService(), projectService);
    QCOMPARE(job.getProjectService(), static_cast<IPRXProjectService *>(projectService));
    // With an owner, the project service takes the bid's project service as its own owner and also
    // knows the bid project. Without one, both are null.
    QCOMPARE(projectService->getOwner(), withOwner ? bid.getProjectService() : nullptr);
    QCOMPARE(projectService->getBidProjectService(), withOwner ? bid.getBidProjectService() : nullptr);
    QCOMPARE(projectService->getBidNodeRecord(), node);
    QCOMPARE(projectService->getID(), node.id());
    auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService);
    QVERIFY(projectService->getServicePlugin());
    QCOMPARE(base->getPRXServicePluginFunction(), job.getServicePluginFunction());
    QCOMPARE(base->getRegionPluginFacade(), job.getServicePlugin()->getBizServicePluginFacade());
    // The job service and its project service must hand out the same job info and the same context
    // proxy, so callers may ask either of them.
    QCOMPARE(job.getJobInfo(), projectService->getJobInfo());
    QCOMPARE(job.getJobContextProxy(), projectService->getJobContextProxy());
    QCOMPARE(projectService->getJobOption(), projectService->getJobOption());
    QVERIFY(projectService->getJobOption()->getServicePlugin());

    IPRXJobServiceContainer *container = job.getJobServiceContainer();
    QCOMPARE(job.getJobServiceContainer(), container);
    IPRXJobReportService *reports = container->getJobReportService();
    QCOMPARE(container->getJobReportService(), reports);
    // The report service reached through the container is bound to the same project service the
    // job returned at the start, which closes the circle.
    QCOMPARE(dynamic_cast<PRXBaseJobReportService *>(reports)->getJobProjectService(), projectService);
}

// Asks for the container before anything has asked for the project service. The container must
// still end up with the recording one, which shows that the job obtains it through the virtual
// getJobProjectService().
void tst_PRXJobServices::containerFirstMakesProjectServiceFirst()
{
    Host host;
    QStringList log;
    RecordingJobService job(&log, &host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    auto *container = dynamic_cast<PRXJobServiceContainer *>(job.getJobServiceContainer());
    QVERIFY(container);
    QCOMPARE(container->getJobProjectService(), static_cast<IPRXJobProjectService *>(job.recording()));
    QCOMPARE(container->getJobService(), static_cast<IPRXJobService *>(&job));
}

// Pins the full order of one opening: log, resource triggers, observer fields, triggers, resource
// events, and then the after-open plug-ins. Closing runs the two detach hooks in the reverse order
// of their attach counterparts.
void tst_PRXJobServices::openAndCloseCallHooksInOrder()
{
    Host host;
    QStringList log;
    RecordingJobService job(&log, &host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    RecordingOpenPlugin first(&log);
    RecordingOpenPlugin second(&log);
    auto *openPlugins = job.getJobProjectService()->getServicePlugin()->getAfterServiceOpenModelPluginContainer();
    openPlugins->appendUnique(&first);
    openPlugins->appendUnique(&second);
    // The ID is set before opening because the plug-ins write it during open(). Both of their log
    // lines therefore read afterServiceOpenModel(7).
    job.getJobProjectService()->setID(7);

    const KDSModel model = jobModel();
    QVERIFY(job.open(nullptr, model, QString(), QString(), false, true));
    QCOMPARE(log, (QStringList{QStringLiteral("createMultiCommandLog"), QStringLiteral("initResTrigger"),
                              QStringLiteral("initOberseverFields"), QStringLiteral("attachTriggers"),
                              QStringLiteral("resourceAttachEvents"), QStringLiteral("afterServiceOpenModel(7)"),
                              QStringLiteral("afterServiceOpenModel(7)")}));
    RecordingJobProjectService *projectService = job.recording();
    QVERIFY(projectService->isOpen());
    QCOMPARE(projectService->getProjModel(), model);
    QCOMPARE(projectService->getObserverFields(), QStringList{QStringLiteral("Quantity")});
    QCOMPARE(projectService->getCommandLog()->getFileName(), QStringLiteral("own.log"));
    // The trace comes from the framework's methods, not from the recording class. It has no entry
    // for the observer fields, since the recording override does not call the base there.
    QCOMPARE(PlatformTrace::entries(), (QStringList{QStringLiteral("PRXBaseJobProjectService::initResTrigger()"),
                                                    QStringLiteral("PRXBaseJobProjectService::attachTriggers()"),
                                                    QStringLiteral("PRXBaseJobProjectService::resourceAttachEvents()")}));

    log.clear();
    job.close();
    // The second close() must do nothing. If it ran the hooks again, the list below would hold
    // four entries instead of two.
    job.close();
    QCOMPARE(log, (QStringList{QStringLiteral("resourceDetachEvents"), QStringLiteral("detachTriggers")}));
    QVERIFY(!projectService->isOpen());
}

// Opening a job that is already open must detach the old model before any hook of the new opening
// runs.
void tst_PRXJobServices::reopenClosesFirst()
{
    Host host;
    QStringList log;
    RecordingJobService job(&log, &host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    job.open(nullptr, jobModel(), QString(), QString(), false, true);
    log.clear();
    const KDSModel second = jobModel();
    job.open(nullptr, second, QString(), QString(), false, true);
    // Only the first three entries are compared: the two detach hooks of the old model, then the
    // first hook of the new opening. The rest of the order is covered by
    // openAndCloseCallHooksInOrder().
    QCOMPARE(log.mid(0, 3), (QStringList{QStringLiteral("resourceDetachEvents"), QStringLiteral("detachTriggers"),
                                         QStringLiteral("createMultiCommandLog")}));
    QCOMPARE(job.getJobProjectService()->getProjModel(), second);
    // the second time the project asks for its log, the framework makes it on the given name
    QCOMPARE(job.getJobProjectService()->getCommandLog()->getFileName(), QStringLiteral("multiCommandLog.log"));
}

// The inner block ends the job's life without a call to close(). The log is declared outside it,
// so it can still be written to during destruction and read afterwards.
void tst_PRXJobServices::deletingAnOpenJobClosesIt()
{
    Host host;
    QStringList log;
    {
        RecordingJobService job(&log, &host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
        job.open(nullptr, jobModel(), QString(), QString(), false, true);
        // Clearing here leaves only what destruction itself adds.
        log.clear();
    }
    QCOMPARE(log, (QStringList{QStringLiteral("resourceDetachEvents"), QStringLiteral("detachTriggers")}));
}

// A hook that throws must not leave the job stuck. The exception reaches the caller of open(), and
// the job can still be closed afterwards.
void tst_PRXJobServices::failedHookLeavesJobClosable()
{
    Host host;
    QStringList log;
    RecordingJobService job(&log, &host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    job.recording()->failAttach = true;
    QVERIFY_EXCEPTION_THROWN(job.open(nullptr, jobModel(), QString(), QString(), false, true), PRXException);
    // The sequence stops at the throwing hook, so the resource events were never attached.
    QVERIFY(!log.contains(QStringLiteral("resourceAttachEvents")));
    log.clear();
    job.close();
    // close() runs both detach hooks although resourceAttachEvents() was never reached. An
    // override of resourceDetachEvents() must therefore cope with events that were not attached.
    QCOMPARE(log, (QStringList{QStringLiteral("resourceDetachEvents"), QStringLiteral("detachTriggers")}));
}

// With neither a model nor a file name there is nothing to open. open() must throw with code -1
// before any project service hook has run, as the empty trace at the end shows.
void tst_PRXJobServices::openWithoutModelOrFileFails()
{
    Host host;
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    int deleted = 0;
    try {
        job.open(new CountedJobProvider(&deleted), KDSModel(), QString(), QString(), false, true);
        QFAIL("opening nothing must fail");
    } catch (const PRXException &e) {
        QCOMPARE(e.getCode(), -1);
    }
    // open() took over the provider even though it failed: the provider has been deleted exactly
    // once and the project service no longer points to it. A caller must not delete it again after
    // such an exception.
    QCOMPARE(deleted, 1);
    QVERIFY(!job.getJobProjectService()->getJobProvider());
    QVERIFY(PlatformTrace::entries(QStringLiteral("PRXBaseJobProjectService::")).isEmpty());
}

// First checks the values of a fresh project service, then opens the job, changes them through the
// setters and reads them back.
void tst_PRXJobServices::projectServiceState()
{
    Host host;
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    IPRXJobProjectService *projectService = job.getJobProjectService();
    QCOMPARE(projectService->getID(), -1);
    QCOMPARE(projectService->getJobServiceMode(), int(jsmNormal));
    QCOMPARE(projectService->getJobServiceType(), int(jstBackground));
    QVERIFY(!projectService->getIsCurUsed());
    QVERIFY(!projectService->getDataChanged());
    QVERIFY(!projectService->getReadonly());
    QCOMPARE(projectService->getProjectType(), 0);
    auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService);
    QVERIFY(!base->getProgressForm());
    base->applyHTsyncJS();
    // The whole trace is compared, so this also shows that creating the project service and
    // reading its state leave no entries.
    QCOMPARE(PlatformTrace::entries(), QStringList{QStringLiteral("PRXBaseJobProjectService::applyHTsyncJS()")});

    int deleted = 0;
    auto *provider = new CountedJobProvider(&deleted);
    job.open(provider, jobModel(), QString(), QString(), false, true);
    QCOMPARE(projectService->getJobProvider(), static_cast<IPRXJobDataProvider *>(provider));
    projectService->setID(12);
    projectService->setJobServiceMode(jsmAddPRXJob);
    projectService->setJobServiceType(jstForeground);
    projectService->setIsCurUsed(true);
    projectService->setDataChanged(true);
    const KDSModel config = KDSModel::create();
    projectService->setConfigModel(config);
    QCOMPARE(projectService->getID(), 12);
    // The enum values are checked as plain numbers, 22 for jsmAddPRXJob here and 1 for
    // jstForeground below, so renumbering either enum makes the test fail.
    QCOMPARE(projectService->getJobServiceMode(), 22);
    QCOMPARE(projectService->getJobServiceType(), 1);
    QVERIFY(projectService->getIsCurUsed());
    QVERIFY(projectService->getDataChanged());
    QCOMPARE(projectService->getConfigModel(), config);
    QCOMPARE(projectService->getCommandLog()->getFileName(), QStringLiteral("multiCommandLog.log"));
    projectService->getCommandLog()->markPoint();
    QCOMPARE(dynamic_cast<PRXMultiCommandLog *>(projectService->getCommandLog())->markPointCount(), 1);
    projectService->clearMultiCommandLog();
    // The log is fetched again after clearing instead of reusing an earlier pointer, so the check
    // holds whether clearing empties the log or puts a new one in its place.
    QCOMPARE(dynamic_cast<PRXMultiCommandLog *>(projectService->getCommandLog())->markPointCount(), 0);
    job.close();
    // Closing does not delete the provider: the count is still 0. This differs from the failed
    // opening in openWithoutModelOrFileFails(), where it reached 1.
    QCOMPARE(deleted, 0);
}

// Pauses stack up, and the innermost one gives the type. After pstResource and then pstNone the
// type is pstNone; one end brings back pstResource, and a second end lifts the pause.
void tst_PRXJobServices::pauseSyncToBidNests()
{
    Host host;
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    auto *projectService = dynamic_cast<PRXBaseJobProjectService *>(job.getJobProjectService());
    QVERIFY(!projectService->isPauseSyncToBid());
    projectService->endPauseSyncToBid(); // nothing open: nothing happens
    projectService->beginPauseSyncToBid(pstResource);
    projectService->beginPauseSyncToBid(pstNone);
    // Still paused although the current type is pstNone, so the state depends on how many pauses
    // are open and not on their type.
    QVERIFY(projectService->isPauseSyncToBid());
    QCOMPARE(projectService->getPauseSyncType(), int(pstNone));
    projectService->endPauseSyncToBid();
    QVERIFY(projectService->isPauseSyncToBid());
    QCOMPARE(projectService->getPauseSyncType(), int(pstResource));
    projectService->endPauseSyncToBid();
    QVERIFY(!projectService->isPauseSyncToBid());
}

// Saves to the file named by the provider. The temporary directory is declared first, so it is
// removed only after the job has been destroyed.
void tst_PRXJobServices::saveWritesJobFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KDSFiles/Job3.KDS"));
    // The test creates the KDSFiles folder itself, so it says nothing about whether save() would
    // create a missing one.
    QDir().mkpath(dir.filePath(QStringLiteral("KDSFiles")));
    Host host;
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    job.open(new PRXJobDataProvider(file, false, 3), jobModel(), QString(), QString(), false, true);
    // The flag is raised first so that the last check proves save() lowered it; on a freshly made
    // service it is false anyway.
    job.getJobProjectService()->setDataChanged(true);
    QVERIFY(job.getJobProjectService()->save(false, false));
    QVERIFY(QFile::exists(file));
    QVERIFY(!job.getJobProjectService()->getDataChanged());
}

// A job opened from a model alone has no provider and so no file to write to. save() reports this
// with an exception and not by returning false.
void tst_PRXJobServices::saveWithoutFileFails()
{
    Host host;
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    job.open(nullptr, jobModel(), QString(), QString(), false, true);
    QVERIFY_EXCEPTION_THROWN(job.getJobProjectService()->save(false, false), PRXException);
}

// The caption plug-in is registered for exactly as long as its container lives. While it is there,
// a new project caption is also written to the bid node; afterwards the node is left alone.
void tst_PRXJobServices::containerRegistersCaptionPlugin()
{
    Host host;
    KDSModel bidModel = tkwtest::bidModel();
    KDSRecord node = addBidNode(bidModel, QStringLiteral("Unit"), 2);
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), node);
    auto *projectService = dynamic_cast<PRXBaseJobProjectService *>(job.getJobProjectService());
    auto *captions = projectService->getServicePlugin()->getAfterChangeProjectCaptionPluginContainer();
    {
        // The container is built by hand instead of through job.getJobServiceContainer(), so its
        // end can be brought about with the block. Constructing it is enough to register the
        // plug-in.
        PRXJobServiceContainer container(&job, projectService, nullptr);
        QCOMPARE(captions->count(), 1);
        QCOMPARE(captions->at(0), container.getAfterChangeProjectCaptionPlugin());
        projectService->setProjectCaption(QStringLiteral("Renamed"));
        // The test's own record shows the new name, so the job's record and this one refer to the
        // same bid row.
        QCOMPARE(node.asString(QStringLiteral("NodeName")), QStringLiteral("Renamed"));
    }
    QVERIFY(captions->isEmpty());
    projectService->setProjectCaption(QStringLiteral("Again"));
    QCOMPARE(projectService->getProjectCaption(), QStringLiteral("Again"));
    // The caption went on to "Again" but the node keeps "Renamed", the last name set while the
    // plug-in was registered.
    QCOMPARE(node.asString(QStringLiteral("NodeName")), QStringLiteral("Renamed"));
}

// The counterpart of containerRegistersCaptionPlugin(): the container is alive, but it has removed
// the plug-in, so the node keeps its first name "Unit" when the caption changes.
void tst_PRXJobServices::derivedContainerTakesCaptionPluginOut()
{
    Host host;
    KDSModel bidModel = tkwtest::bidModel();
    KDSRecord node = addBidNode(bidModel, QStringLiteral("Unit"), 2);
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), node);
    IPRXJobProjectService *projectService = job.getJobProjectService();
    CaptionlessContainer container(&job, projectService, nullptr);
    QVERIFY(projectService->getServicePlugin()->getAfterChangeProjectCaptionPluginContainer()->isEmpty());
    dynamic_cast<PRXBaseJobProjectService *>(projectService)->setProjectCaption(QStringLiteral("Renamed"));
    QCOMPARE(node.asString(QStringLiteral("NodeName")), QStringLiteral("Unit"));
}

// A job without an owner starts with no bid project service. The plug-in supplies one during
// open(), so the link exists only after opening.
void tst_PRXJobServices::afterOpenPluginLinksJobToBid()
{
    Host host;
    PRXBaseBidService bid(&host.facade, &host.context, nullptr, host.plugins.list());
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    IPRXJobProjectService *projectService = job.getJobProjectService();
    QVERIFY(!projectService->getBidProjectService());
    PRXAfterServiceOpenModelPlugin link(bid.getBidProjectService());
    link.setJobService(&job);
    projectService->getServicePlugin()->getAfterServiceOpenModelPluginContainer()->appendUnique(&link);
    job.open(nullptr, jobModel(), QString(), QString(), false, true);
    QCOMPARE(projectService->getBidProjectService(), bid.getBidProjectService());
    QCOMPARE(link.getJobService(), static_cast<IPRXJobService *>(&job));
    // The plug-in is a local declared after the job and is destroyed before it. Taking it out
    // keeps the container from holding a pointer to a dead object while the job is torn down.
    projectService->getServicePlugin()->getAfterServiceOpenModelPluginContainer()->removeOne(&link);
}

void tst_PRXJobServices::jobReportServiceRunsPluginFirst()
{
    Host host;
    RecordingReportRegion region;
    // The region plug-in is added before the job is created, so it is already in the facade when
    // the job's plug-in parts are set up.
    host.plugins.regionFacade().addPlugin(&region);
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    job.getJobProjectService()->setID(5);
    IPRXJobReportService *reports = job.getJobServiceContainer()->getJobReportService();
    reports->importForegroundJobReport();
    QCOMPARE(region.calls, QStringList{QStringLiteral("doBeforeImportForegroundReport(5)")});
    // The framework's own plug-in entry must come before that of the import itself. The region's
    // call is checked separately because it goes to its own list.
    QCOMPARE(PlatformTrace::entries(), (QStringList{QStringLiteral("PRXJobReportServicePlugin::doBeforeImportForegroundReport()"),
                                                    QStringLiteral("PRXBaseJobReportService::importForegroundJobReport()")}));
}

// Checks that the function data service and its report service are made once, then that filling
// starts at the top of the bid tree.
void tst_PRXJobServices::funcReportServiceFillsEveryRow()
{
    Host host;
    PRXBaseJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    IPRXFuncDataService *funcData = job.getJobProjectService()->getFuncDataService();
    QCOMPARE(job.getJobProjectService()->getFuncDataService(), funcData);
    IPRXFuncReportService *reports = funcData->getFuncReportService();
    QCOMPARE(funcData->getFuncReportService(), reports);
    const KDSModel funcModel = KDSModel::create();
    funcData->setFuncDataModel(funcModel);
    QCOMPARE(funcData->getFuncDataModel(), funcModel);

    KDSModel bidModel = tkwtest::bidModel();
    const KDSRecord root = addBidNode(bidModel, QStringLiteral("Project"), 0);
    const KDSRecord unit = addBidNode(bidModel, QStringLiteral("Unit"), 2, root.id());
    // The call is given the unit, yet the root is reported as well, and before it. The expected
    // entries use the real row ids, so the order of the rows is checked and not just their number.
    reports->fillAllBidNodeReport(unit, nullptr);
    QCOMPARE(PlatformTrace::entries(), (QStringList{QStringLiteral("PRXBaseFuncReportService::fillOneBidNodeReport(%1)").arg(root.id()),
                                                    QStringLiteral("PRXBaseFuncReportService::fillOneBidNodeReport(%1)").arg(unit.id())}));
}

// A report service must find the bid from either side: directly when it belongs to the bid, and
// through the owner when it belongs to a job. The job's one still names the job as its project
// service.
void tst_PRXJobServices::funcReportServiceFindsBid()
{
    Host host;
    PRXBaseBidService bid(&host.facade, &host.context, nullptr, host.plugins.list());
    PRXBaseJobService job(&host.facade, &host.context, &bid, host.plugins.list(), KDSRecord());
    auto *bidReports = dynamic_cast<PRXBaseFuncReportService *>(bid.getBidProjectService()->getFuncDataService()->getFuncReportService());
    auto *jobReports = dynamic_cast<PRXBaseFuncReportService *>(job.getJobProjectService()->getFuncDataService()->getFuncReportService());
    QCOMPARE(bidReports->getBidProjectService(), bid.getBidProjectService());
    QCOMPARE(jobReports->getBidProjectService(), bid.getBidProjectService());
    QCOMPARE(jobReports->getProjectService(), static_cast<IPRXProjectService *>(job.getJobProjectService()));
}

// The generated main() sets up a core application without a GUI. The moc output is included below
// because the test class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_PRXJobServices)
#include "tst_prxjobservices.moc"
