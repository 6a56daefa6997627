/*
 * Exercises the contract job and its parts against fake context, plug-in list and region services.
 * Asking a job for its project service, container or report service creates the part at first
 * request, and later requests must return the same object. Opening a job then binds that project
 * service to a model and gives it the command log. The tests follow pointer identity, failed casts
 * that must be tried again, targets that are held without ownership, and an apply that must throw
 * and leave both models as they were. Each test body builds its own Host, so no state passes
 * between tests.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXJobProjectServicePlugin.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "PRXBaseBidService.h"
#include "PRXBaseServiceFacade.h"
#include "PRXException.h"
#include "PRXJobProjectServicePlugin.h"
#include "PRXNameConsts.h"
#include "TKWHTJobProJectService.h"
#include "TKWHTJobService.h"
#include "TKWHTJobServiceContainer.h"
#include "TKWHTMultiCommandLog.h"
#include "TKWJobHTProjectServicePlugin.h"
#include "TKWJobReportService.h"
#include "TestModels.h"

#include <QtTest>

#include <memory>

namespace {

// Services built here receive raw pointers to these members, so a test declares its Host before
// any service and lets it be destroyed last.
struct Host
{
    tkwtest::FakeContextService context;
    tkwtest::FakePluginList plugins;
    // Must stay declared below context and plugins: members are constructed in declaration order,
    // and this initializer already uses both.
    PRXBaseServiceFacade facade{&context, plugins.list()};

    // The caller owns the returned job, while the owner argument is only passed on as a plain
    // pointer. Without arguments the job has neither an owner nor a bid node.
    std::unique_ptr<TKWHTJobService> contractJob(IPRXService *owner = nullptr, KDSRecord node = KDSRecord())
    {
        return std::make_unique<TKWHTJobService>(&facade, &context, owner, plugins.list(), node);
    }
};

// A job service whose project service the test chooses, to see the cast of the job service.
class ChosenProjectJobService : public TKWHTJobService
{
public:
    using TKWHTJobService::TKWHTJobService;
    // Replaces the creating getter, so the cast in getTKWHTJobProjectService works on whatever the
    // test has put in chosen. It returns null until a test sets it, and nothing here deletes the
    // chosen service.
    IPRXJobProjectService *getJobProjectService() override { return chosen; }
    IPRXJobProjectService *chosen = nullptr;
};

// A contract project service that starts with the framework's plug-in, and reaches the hooks.
class ExposedProjectService : public TKWHTJobProJectService
{
public:
    using TKWHTJobProJectService::TKWHTJobProJectService;
    // Installs a plug-in that lacks the HT interface. A service in this state has a plug-in and
    // still has no answer for getHTPlugin, which is a different case from having no plug-in at
    // all.
    IPRXJobProjectServicePlugin *initFrameworkPlugin()
    {
        setServicePlugin(new PRXJobProjectServicePlugin(getRegionPluginFacade()));
        return getServicePlugin();
    }
    using TKWHTJobProJectService::createMultiCommandLog;
};

// The sinks a measurement job would attach: Resource inserts and the quantity fields of the bills.
int measurementSinks(const KDSModel &model)
{
    // Adds up seven trigger lists: one for Resource inserts and three quantity fields on each of
    // two bill tables. The total is meant to be compared with an earlier total of the same model.
    int count = model.insertTriggers(dbnBusinessDB, ptnResource).size();
    for (const char *table : {"FBFX:BQItem", "CSXM:MeasureItem"}) {
        for (const char *field : {"Quantity", "JL_ContractQuantity", "JL_DeclareQuantity"})
            count += model.fieldTriggers(dbnBusinessDB, QLatin1String(table), QLatin1String(field)).size();
    }
    return count;
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data is not a test of its
// own; it supplies the rows for the slot with the same name before the suffix.
class tst_TKWHTJobServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectServiceIsMadeOnce_data();
    void projectServiceIsMadeOnce();
    void containerBeforeProjectService();
    void projectServiceCastIsRetried();
    void htPluginCacheIsRetried();
    void targetsAreKeptNotOwned();
    void commandLogOnOpen();
    void createMultiCommandLog_data();
    void createMultiCommandLog();
    void clearMultiCommandLogKeepsTheLog();
    void applyRefusesAndChangesNothing();
    void openAttachesNoMeasurementSinks();
};

void tst_TKWHTJobServices::projectServiceIsMadeOnce_data()
{
    QTest::addColumn<bool>("withOwner");
    // This row expects a null owner on the project service; the next one expects the bid's project
    // service.
    QTest::newRow("made by the facade, no owner") << false;
    QTest::newRow("owned by a bid service") << true;
}

// Asks one job for its project service through several getters and expects a single object behind
// them all, wired with the plug-in function, region facade and owner that belong to the job.
void tst_TKWHTJobServices::projectServiceIsMadeOnce()
{
    QFETCH(bool, withOwner);
    Host host;
    // Declared before the job so that it outlives it, because in the second row the job is given a
    // pointer to this bid.
    PRXBaseBidService bid(&host.facade, &host.context, nullptr, host.plugins.list());
    bid.open(nullptr, QString(), QString(), false, tkwtest::bidModel(), false);
    std::unique_ptr<TKWHTJobService> job = host.contractJob(withOwner ? &bid : nullptr);

    IPRXJobProjectService *first = job->getJobProjectService();
    auto *projectService = dynamic_cast<TKWHTJobProJectService *>(first);
    // QVERIFY leaves the test on failure, so the dereferences below are reached only with a
    // project service of the expected type.
    QVERIFY(projectService);
    IPRXJobProjectServicePlugin *plugin = projectService->getServicePlugin();
    QVERIFY(dynamic_cast<TKWJobHTProjectServicePlugin *>(plugin));
    QCOMPARE(job->getJobProjectService(), first);
    // QCOMPARE needs both sides to have the same type, hence the upcast. The general getter must
    // answer with the same object as the job-specific one.
    QCOMPARE(job->getProjectService(), static_cast<IPRXProjectService *>(first));
    QCOMPARE(projectService->getServicePlugin(), plugin);
    QCOMPARE(projectService->getPRXServicePluginFunction(), job->getServicePluginFunction());
    QCOMPARE(projectService->getRegionPluginFacade(), job->getServicePlugin()->getBizServicePluginFacade());
    // The job is handed the bid service, but its project service is owned by the bid's project
    // service, one level further in.
    QCOMPARE(projectService->getOwner(), withOwner ? bid.getProjectService() : nullptr);
    QCOMPARE(projectService->getProjectType(), c_nTKWProjType);
    QCOMPARE(job->getTKWHTJobProjectService(), static_cast<ITKWHTJobProjectService *>(projectService));
}

// Requests the container first, on a job whose project service nobody has asked for yet. The
// container needs that service, so its creation has to bring the service into being.
void tst_TKWHTJobServices::containerBeforeProjectService()
{
    Host host;
    std::unique_ptr<TKWHTJobService> job = host.contractJob();
    IPRXJobServiceContainer *container = job->getJobServiceContainer();
    auto *contractContainer = dynamic_cast<TKWHTJobServiceContainer *>(container);
    QVERIFY(contractContainer);
    QCOMPARE(job->getJobServiceContainer(), container);
    // the container asked for the project service, which was made first
    QVERIFY(job->getJobProjectService());
    QCOMPARE(contractContainer->getJobProjectService(), job->getJobProjectService());

    IPRXJobReportService *report = contractContainer->getJobReportService();
    QVERIFY(dynamic_cast<TKWJobReportService *>(report));
    QCOMPARE(contractContainer->getJobReportService(), report);
    // unlike the measurement job's container, the caption plug-in stays registered
    IPRXJobProjectServicePlugin *plugin = job->getJobProjectService()->getServicePlugin();
    QVERIFY(plugin->getAfterChangeProjectCaptionPluginContainer()->contains(
        contractContainer->getAfterChangeProjectCaptionPlugin()));
}

void tst_TKWHTJobServices::projectServiceCastIsRetried()
{
    Host host;
    ChosenProjectJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    // The chosen service is still null here, so the cast yields null. That null must not be
    // remembered, or the lookup after the assignment below would fail too.
    QVERIFY(!job.getTKWHTJobProjectService());
    ExposedProjectService projectService(&host.facade, &host.context, nullptr,
                                         &host.plugins.regionFacade(), KDSRecord());
    job.chosen = &projectService;
    QCOMPARE(job.getTKWHTJobProjectService(), static_cast<ITKWHTJobProjectService *>(&projectService));
    // kept once found
    job.chosen = nullptr;
    QCOMPARE(job.getTKWHTJobProjectService(), static_cast<ITKWHTJobProjectService *>(&projectService));
}

// Takes the plug-in through four states: none, the framework's, the product's, and the product's
// installed anew. Only a successful cast may be cached, and installing another plug-in has to drop
// it.
void tst_TKWHTJobServices::htPluginCacheIsRetried()
{
    Host host;
    ExposedProjectService projectService(&host.facade, &host.context, nullptr, &host.plugins.regionFacade(),
                                         KDSRecord());
    QVERIFY(!projectService.getHTPlugin());
    projectService.initFrameworkPlugin();
    // A plug-in is present now, but it does not offer the HT interface, so the answer is still
    // null and must stay open to another try.
    QVERIFY(!projectService.getHTPlugin());
    IPRXJobProjectServicePlugin *plugin = projectService.initServicePlugin();
    ITKWJobHTProjectServicePlugin *htPlugin = projectService.getHTPlugin();
    QVERIFY(htPlugin);
    QCOMPARE(htPlugin, dynamic_cast<ITKWJobHTProjectServicePlugin *>(plugin));
    QCOMPARE(projectService.getHTPlugin(), htPlugin);
    // a plug-in replaced by initServicePlugin is not answered through a stale cast
    projectService.initServicePlugin();
    // The expected value is cast afresh from the current plug-in. The earlier htPlugin pointer is
    // no measure here, since the plug-in it came from has been replaced.
    QCOMPARE(projectService.getHTPlugin(),
             dynamic_cast<ITKWJobHTProjectServicePlugin *>(projectService.getServicePlugin()));
}

// Sets targets on both the job and its project service. Every job involved is held by a unique_ptr
// of the test, so a service that also deleted its target would free it twice.
void tst_TKWHTJobServices::targetsAreKeptNotOwned()
{
    Host host;
    std::unique_ptr<TKWHTJobService> job = host.contractJob();
    std::unique_ptr<TKWHTJobService> measurement = host.contractJob();
    {
        std::unique_ptr<TKWHTJobService> other = host.contractJob();
        QVERIFY(!job->getTarget());
        job->setTarget(other.get());
        QCOMPARE(job->getTarget(), static_cast<IPRXJobService *>(other.get()));
        // The target is moved on before other is destroyed at the end of this block, so the job is
        // not left pointing at a deleted service.
        job->setTarget(measurement.get());
        QCOMPARE(job->getTarget(), static_cast<IPRXJobService *>(measurement.get()));

        ITKWHTJobProjectService *projectService = job->getTKWHTJobProjectService();
        QVERIFY(!projectService->getTarget());
        projectService->setTarget(measurement->getJobProjectService());
        QCOMPARE(projectService->getTarget(), measurement->getJobProjectService());
    }
    // deleting the contract job leaves its targets alone (ASan sees a double delete)
    job.reset();
    // Uses the former target after the contract job is gone. It has to be alive still and able to
    // answer with its project service.
    QVERIFY(measurement->getJobProjectService());
}

void tst_TKWHTJobServices::commandLogOnOpen()
{
    Host host;
    std::unique_ptr<TKWHTJobService> job = host.contractJob();
    QVERIFY(job->open(nullptr, tkwtest::jobModel(), QString(), QString(), false, false));
    IPRXMultiCommandLog *log = job->getJobProjectService()->getCommandLog();
    QVERIFY(dynamic_cast<TKWHTMultiCommandLog *>(log));
    // The literal is compared with both the log and the constant. A changed constant is therefore
    // noticed even when the log follows it faithfully.
    QCOMPARE(log->getFileName(), QStringLiteral("multiCommandHTLog.log"));
    QCOMPARE(c_sHTMultiCommandLogName, QStringLiteral("multiCommandHTLog.log"));
}

void tst_TKWHTJobServices::createMultiCommandLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the framework's name") << QStringLiteral("multiCommandLog.log");
    QTest::newRow("another name") << QStringLiteral("other.log");
    QTest::newRow("empty") << QString();
}

// Calls the hook twice with the same name. With "other.log", the first call yields a contract log
// named multiCommandHTLog.log, and the second yields a framework log named other.log.
void tst_TKWHTJobServices::createMultiCommandLog()
{
    QFETCH(QString, name);
    Host host;
    ExposedProjectService projectService(&host.facade, &host.context, nullptr, &host.plugins.regionFacade(),
                                         KDSRecord());
    projectService.createMultiCommandLog(name);
    // Read only before the second call, which puts another log in place; after that the log is
    // fetched again from the service.
    IPRXMultiCommandLog *own = projectService.getCommandLog();
    QVERIFY(dynamic_cast<TKWHTMultiCommandLog *>(own));
    QCOMPARE(own->getFileName(), QStringLiteral("multiCommandHTLog.log"));
    // once the job has a log, the framework's hook runs with the name
    projectService.createMultiCommandLog(name);
    QVERIFY(!dynamic_cast<TKWHTMultiCommandLog *>(projectService.getCommandLog()));
    QCOMPARE(projectService.getCommandLog()->getFileName(), name);
}

// Clearing through the project service must leave the log object, its mark points and its flag
// untouched. Two points and a raised flag are set up first, so that a real clear would show.
void tst_TKWHTJobServices::clearMultiCommandLogKeepsTheLog()
{
    Host host;
    std::unique_ptr<TKWHTJobService> job = host.contractJob();
    job->open(nullptr, tkwtest::jobModel(), QString(), QString(), false, false);
    IPRXJobProjectService *projectService = job->getJobProjectService();
    auto *log = dynamic_cast<PRXMultiCommandLog *>(projectService->getCommandLog());
    QVERIFY(log);
    log->markPoint();
    log->markPoint();
    log->setNeedAddCommandLog(true);
    projectService->clearMultiCommandLog();
    QCOMPARE(projectService->getCommandLog(), static_cast<IPRXMultiCommandLog *>(log));
    QCOMPARE(log->markPointCount(), 2);
    QVERIFY(log->getNeedAddCommandLog());
    // the log's own clear still forgets its steps
    log->clear();
    // Dropping from 2 to 0 proves that the count can be reset, so the 2 seen above means that the
    // service call really left the log alone.
    QCOMPARE(log->markPointCount(), 0);
}

void tst_TKWHTJobServices::applyRefusesAndChangesNothing()
{
    Host host;
    std::unique_ptr<TKWHTJobService> contract = host.contractJob();
    std::unique_ptr<TKWHTJobService> measurement = host.contractJob();
    const KDSModel contractModel = tkwtest::jobModel();
    const KDSModel targetModel = tkwtest::jobModel();
    contract->open(nullptr, contractModel, QString(), QString(), false, false);
    measurement->open(nullptr, targetModel, QString(), QString(), false, false);
    ITKWHTJobProjectService *projectService = contract->getTKWHTJobProjectService();
    projectService->setTarget(measurement->getJobProjectService());
    projectService->setProgressForm(nullptr);
    // Both stamps are taken after opening and after setting the target, so only changes made by
    // the apply itself can make them differ.
    const quint64 contractStamp = contractModel.changeStamp();
    const quint64 targetStamp = targetModel.changeStamp();
    try {
        projectService->applyHTsyncJS();
        // Reached only if no exception came; QFAIL then ends the test. Just PRXException is caught
        // below, so another exception type would not pass as a refusal.
        QFAIL("the apply ran");
    } catch (const PRXException &e) {
        QVERIFY(!e.getMessage().isEmpty());
    }
    QCOMPARE(contractModel.changeStamp(), contractStamp);
    QCOMPARE(targetModel.changeStamp(), targetStamp);
    QVERIFY(!measurement->getJobProjectService()->getDataChanged());
    // The refusal must not clear the target either, so the service is left configured as it was
    // before the call.
    QCOMPARE(projectService->getTarget(), measurement->getJobProjectService());
}

void tst_TKWHTJobServices::openAttachesNoMeasurementSinks()
{
    Host host;
    std::unique_ptr<TKWHTJobService> job = host.contractJob();
    const KDSModel model = tkwtest::jobModel();
    // Counting on the model before it is opened gives the baseline, so the comparison holds even
    // if a fresh job model already carries some triggers.
    const int before = measurementSinks(model);
    job->open(nullptr, model, QString(), QString(), false, false);
    QCOMPARE(measurementSinks(model), before);
    job->close();
    QCOMPARE(measurementSinks(model), before);
}

// Supplies a main function with a core application and no GUI, so the tests need no display. The
// moc include after it is required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_TKWHTJobServices)
#include "tst_tkwhtjobservices.moc"
