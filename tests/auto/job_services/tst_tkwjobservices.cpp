/*
 * Checks measurement jobs of both kinds, inside and outside the contract: which service, plug-in,
 * container and report types they create, and that repeated requests return the same part. Further
 * tests follow the triggers that a project service attaches to a model and expect them gone once
 * the service is deleted, since the model can outlive it. The last test compares a framework job
 * with a measurement job to show that the latter switches off the framework's quantity expression
 * triggers. The setup comes from the shared fixture, and each test body starts with a fresh Host.
 */
#include "JobFixture.h"

#include "IPRXAfterChangeProjectCaptionPlugin.h"
#include "IPRXJobProjectServicePlugin.h"
#include "IVNOServicePlugin.h"
#include "KDSField.h"
#include "PRXBaseJobService.h"
#include "PRXJobProjectServicePlugin.h"
#include "PRXNameConsts.h"
#include "TKWFuncDataService.h"
#include "TKWFuncReportService.h"
#include "TKWHTWJobProJectService.h"
#include "TKWHTWJobProjectServicePlugin.h"
#include "TKWHTWJobService.h"
#include "TKWJobProjectServicePlugin.h"
#include "TKWJobReportService.h"
#include "TKWJobServiceContainer.h"
#include "TestModels.h"

#include <QtTest>

using namespace jobtest;
using tkwtest::FakeRegionPluginFacade;

namespace {

// A job service whose project service the test chooses, to see the casts of the job service.
class ChosenProjectJobService : public TKWJobService
{
public:
    using TKWJobService::TKWJobService;
    // Gives the cast in getTKWJobProjectService a service picked by the test, which may be null or
    // of a type that fails the cast. The job does not own it.
    IPRXJobProjectService *getJobProjectService() override { return chosen; }
    IPRXJobProjectService *chosen = nullptr;
};

// A project service that starts with the framework's plug-in, to see the casts of the project service.
class FrameworkPluginProjectService : public TKWJobProjectService
{
public:
    using TKWJobProjectService::TKWJobProjectService;
    // The override puts in a plug-in without the product interface, so getTKWServicePlugin has
    // something to fail on.
    IPRXJobProjectServicePlugin *initServicePlugin() override
    {
        installServicePlugin(new PRXJobProjectServicePlugin(getRegionPluginFacade()));
        return getServicePlugin();
    }
    // The qualified call bypasses the override above and runs the product's own initialisation,
    // which lets one object switch between the two plug-ins.
    IPRXJobProjectServicePlugin *initProductPlugin() { return TKWJobProjectService::initServicePlugin(); }
};

// A project service whose hooks the test runs one by one.
class HookedProjectService : public TKWJobProjectService
{
public:
    using TKWJobProjectService::TKWJobProjectService;
    // Runs the resource part of opening without the rest, so its sinks can be counted apart. The
    // model is set first because the hooks take no argument and can only work on the model the
    // service holds.
    void runResourceHooks(const KDSModel &model)
    {
        setProjModel(model);
        initResTrigger();
        initOberseverFields();
        resourceAttachEvents();
    }
};

class CountingCaptionPlugin : public IPRXAfterChangeProjectCaptionPlugin
{
public:
    // Keeps each caption in order of arrival, so a test sees both how often it was called and with
    // what text.
    void doAfterChangeProjectCaption(IPRXJobProjectService *, const QString &caption) override { captions << caption; }
    QStringList captions;
};

const char *const c_quantityTables[] = {"FBFX:BQItem", "CSXM:MeasureItem"};
const char *const c_quantityFields[] = {"Quantity", "JL_ContractQuantity", "JL_DeclareQuantity"};

// How many sinks are attached to the fields the job project service watches, and to Resource inserts.
int attachedSinks(const KDSModel &model)
{
    // Walks the schemas of Resource and the option table instead of a fixed list of names, so a
    // sink on any of their fields is counted. The quantity fields are looked up by name in both
    // bill tables.
    int count = model.insertTriggers(dbnBusinessDB, ptnResource).size();
    for (const char *table : c_quantityTables) {
        for (const char *field : c_quantityFields)
            count += model.fieldTriggers(dbnBusinessDB, QLatin1String(table), QLatin1String(field)).size();
    }
    const KDSTableSchema resources = model.findTable(dbnBusinessDB, ptnResource).schema();
    for (int i = 0; i < resources.fieldCount(); ++i)
        count += model.fieldTriggers(dbnBusinessDB, ptnResource, resources.field(i).name()).size();
    const KDSTableSchema options = model.findTable(dbnBusinessDB, ptnJL_Option).schema();
    for (int i = 0; i < options.fieldCount(); ++i)
        count += model.fieldTriggers(dbnBusinessDB, ptnJL_Option, options.field(i).name()).size();
    return count;
}

} // namespace

class tst_TKWJobServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobKindsAndTheirParts_data();
    void jobKindsAndTheirParts();
    void containerFirstMakesProjectServiceFirst();
    void failedCastsAreTriedAgain();
    void containerTakesOutOnlyItsCaptionPlugin();
    void sinksLeaveWithTheService_data();
    void sinksLeaveWithTheService();
    void frameworkQuantityExprTriggersSwitchedOff_data();
    void frameworkQuantityExprTriggersSwitchedOff();
};

// The rows cover all four combinations of job kind and bid, because the kind decides the types and
// the bid decides the owner.
void tst_TKWJobServices::jobKindsAndTheirParts_data()
{
    QTest::addColumn<bool>("outsideContract");
    QTest::addColumn<bool>("withBid");
    QTest::newRow("inside the contract, in a bid") << false << true;
    QTest::newRow("inside the contract, on its own") << false << false;
    QTest::newRow("outside the contract, in a bid") << true << true;
    QTest::newRow("outside the contract, on its own") << true << false;
}

// Builds the job without opening it, so everything checked here has to exist before any model is
// attached.
void tst_TKWJobServices::jobKindsAndTheirParts()
{
    QFETCH(bool, outsideContract);
    QFETCH(bool, withBid);
    Host host;
    OpenBid bid(host);
    std::unique_ptr<TKWJobService> job;
    IPRXService *owner = withBid ? &bid.service : nullptr;
    // All four rows pass the unit node, even those without an owner. That is why the bid node is
    // expected to be the unit in every row, while the owner is null in two of them.
    if (outsideContract)
        job = std::make_unique<TKWHTWJobService>(&host.facade, &host.context, owner, host.plugins.list(), bid.unit);
    else
        job = std::make_unique<TKWJobService>(&host.facade, &host.context, owner, host.plugins.list(), bid.unit);

    IPRXJobProjectService *projectService = job->getJobProjectService();
    QCOMPARE(job->getJobProjectService(), projectService);
    QCOMPARE(static_cast<IPRXJobProjectService *>(job->getTKWJobProjectService()), projectService);
    QCOMPARE(projectService->getOwner(), withBid ? bid.service.getProjectService() : nullptr);
    QCOMPARE(projectService->getBidNodeRecord(), bid.unit);
    QCOMPARE(projectService->getProjectType(), c_nTKWProjType);
    auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService);
    // Both the plug-in function and the region facade must come from the job, so the two services
    // work with the same region plug-ins.
    QCOMPARE(base->getPRXServicePluginFunction(), job->getServicePluginFunction());
    QCOMPARE(base->getRegionPluginFacade(), job->getServicePlugin()->getBizServicePluginFacade());

    IPRXJobProjectServicePlugin *plugin = projectService->getServicePlugin();
    QCOMPARE(job->getJobProjectService()->getServicePlugin(), plugin);
    QVERIFY(job->getTKWJobProjectService()->getTKWServicePlugin());
    auto *htw = dynamic_cast<TKWHTWJobService *>(job.get());
    QCOMPARE(htw != nullptr, outsideContract);
    // Comparing two booleans checks both directions: the special plug-in must be there outside the
    // contract and must be absent inside it.
    QCOMPARE(dynamic_cast<TKWHTWJobProjectServicePlugin *>(plugin) != nullptr, outsideContract);
    // This holds for both kinds, so code that works with the ordinary measurement plug-in can also
    // take the one used outside the contract.
    QVERIFY(dynamic_cast<TKWJobProjectServicePlugin *>(plugin));
    QCOMPARE(plugin->getBizServicePluginFacade(), base->getRegionPluginFacade());
    // Only the job outside the contract has this narrower interface, and it must lead to the same
    // project service object as the general getter.
    if (htw) {
        ITKWHTWJobProJectService *htwProjectService = htw->getTKWHTWJobProjectService();
        QCOMPARE(static_cast<IPRXJobProjectService *>(htwProjectService), projectService);
        QCOMPARE(htwProjectService->getProjectType(), c_nTKWProjType);
        QVERIFY(htwProjectService->getTKWHTWServicePlugin());
    }

    IPRXJobServiceContainer *container = job->getJobServiceContainer();
    QCOMPARE(job->getJobServiceContainer(), container);
    QVERIFY(dynamic_cast<TKWJobServiceContainer *>(container));
    IPRXJobReportService *reports = container->getJobReportService();
    QCOMPARE(container->getJobReportService(), reports);
    QVERIFY(dynamic_cast<TKWJobReportService *>(reports));
    QVERIFY(reports->getServicePlugin());

    IPRXFuncDataService *funcData = projectService->getFuncDataService();
    QCOMPARE(projectService->getFuncDataService(), funcData);
    QVERIFY(dynamic_cast<TKWFuncDataService *>(funcData));
    IPRXFuncReportService *funcReports = funcData->getFuncReportService();
    QCOMPARE(funcData->getFuncReportService(), funcReports);
    auto *tkwReports = dynamic_cast<TKWFuncReportService *>(funcReports);
    QVERIFY(tkwReports);
    // The report service sits two steps below the project service, reached through the function
    // data service, and must still refer back to it and share its region facade.
    QCOMPARE(tkwReports->getProjectService(), static_cast<IPRXProjectService *>(projectService));
    QCOMPARE(tkwReports->getRegionPluginFacade(), base->getRegionPluginFacade());
}

// Nothing has asked for the project service when the container is requested. The container must
// hold the same one that the job returns afterwards, of the type for jobs outside the contract.
void tst_TKWJobServices::containerFirstMakesProjectServiceFirst()
{
    Host host;
    TKWHTWJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    auto *container = dynamic_cast<PRXJobServiceContainer *>(job.getJobServiceContainer());
    QVERIFY(container);
    QCOMPARE(container->getJobProjectService(), job.getJobProjectService());
    QVERIFY(dynamic_cast<TKWHTWJobProJectService *>(container->getJobProjectService()));
    QCOMPARE(container->getJobService(), static_cast<IPRXJobService *>(&job));
}

// Looks at two caches, the job's cast of its project service and the project service's cast of its
// plug-in. A null result must not be cached in either one.
void tst_TKWJobServices::failedCastsAreTriedAgain()
{
    Host host;
    FakeRegionPluginFacade region;
    // A plain framework project service, which does not offer the product interface, so the job's
    // cast of it gives null. Both services are declared before the job that will point to them.
    PRXBaseJobProjectService framework(&host.facade, &host.context, nullptr, &region, KDSRecord());
    TKWJobProjectService product(&host.facade, &host.context, nullptr, &region, KDSRecord());

    ChosenProjectJobService job(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    job.chosen = &framework;
    QVERIFY(!job.getTKWJobProjectService());
    job.chosen = &product;
    QCOMPARE(job.getTKWJobProjectService(), static_cast<ITKWJobProJectService *>(&product));
    job.chosen = &framework; // a cast that succeeded is kept
    QCOMPARE(job.getTKWJobProjectService(), static_cast<ITKWJobProJectService *>(&product));

    FrameworkPluginProjectService projectService(&host.facade, &host.context, nullptr, &region, KDSRecord());
    projectService.initServicePlugin();
    QVERIFY(!projectService.getTKWServicePlugin());
    projectService.initProductPlugin();
    QVERIFY(projectService.getTKWServicePlugin());
    // The two getters return different interface types, so the product pointer is cast across
    // before the addresses are compared.
    QCOMPARE(dynamic_cast<IPRXJobProjectServicePlugin *>(projectService.getTKWServicePlugin()), projectService.getServicePlugin());
    // a new plug-in is cast anew, not answered by the cast of the one it replaced
    projectService.initServicePlugin();
    QVERIFY(!projectService.getTKWServicePlugin());
}

// Two plug-ins are registered before the container exists. When it is created, its own caption
// plug-in must leave the list while the others remain.
void tst_TKWJobServices::containerTakesOutOnlyItsCaptionPlugin()
{
    Host host;
    OpenBid bid(host);
    TKWJobService job(&host.facade, &host.context, &bid.service, host.plugins.list(), bid.unit);
    auto *captions = job.getJobProjectService()->getServicePlugin()->getAfterChangeProjectCaptionPluginContainer();
    CountingCaptionPlugin first;
    CountingCaptionPlugin second;
    captions->append(&first);
    captions->append(&second);

    auto *container = dynamic_cast<PRXJobServiceContainer *>(job.getJobServiceContainer());
    // Compares the whole list, so a lost plug-in, an additional one or a changed order would each
    // fail.
    QCOMPARE(captions->plugins(), (QVector<IPRXAfterChangeProjectCaptionPlugin *>{&first, &second}));
    QVERIFY(!captions->contains(container->getAfterChangeProjectCaptionPlugin()));
    dynamic_cast<PRXBaseJobProjectService *>(job.getJobProjectService())->setProjectCaption(QStringLiteral("Renamed"));
    QCOMPARE(first.captions, QStringList{QStringLiteral("Renamed")});
    // the framework's caption plug-in would have renamed the bid node
    QCOMPARE(bid.unit.asString(QStringLiteral("NodeName")), QStringLiteral("Unit"));
}

// The row's text is also what the test branches on. The last row has no branch of its own: it
// takes the path that opens the model and skips the close.
void tst_TKWJobServices::sinksLeaveWithTheService_data()
{
    QTest::addColumn<QString>("life");
    QTest::newRow("never opened") << QStringLiteral("never opened");
    QTest::newRow("resource hooks only") << QStringLiteral("resource hooks only");
    QTest::newRow("opened and closed") << QStringLiteral("opened and closed");
    QTest::newRow("deleted while open") << QStringLiteral("deleted while open");
}

// Whatever the service went through, deleting it must leave no sink on the model. A sink left
// behind would be called on a later edit and reach a deleted object.
void tst_TKWJobServices::sinksLeaveWithTheService()
{
    QFETCH(QString, life);
    Host host;
    OpenBid bid(host);
    KDSModel model = tkwtest::jobModel();
    FakeRegionPluginFacade region;
    // Held by a unique_ptr so that the test can delete the service in the middle, while the model
    // and the bid are still in use.
    auto projectService = std::make_unique<HookedProjectService>(&host.facade, &host.context, bid.service.getProjectService(),
                                                                 &region, bid.unit);
    projectService->initServicePlugin();
    if (life == QLatin1String("resource hooks only")) {
        projectService->runResourceHooks(model);
        // The total is 23 for the resource part alone, which shows that the hooks really attached
        // something before the count is expected to fall to 0.
        QCOMPARE(attachedSinks(model), 1 + 21 + 1); // insert, observed fields, OSM quantity
    } else if (life != QLatin1String("never opened")) {
        projectService->openProjModel(nullptr, model, QString());
        // The total is 44. Its last three terms are the 23 of the resource hooks, and the 21
        // before them come from the quantity and option fields.
        QCOMPARE(attachedSinks(model), 2 * 3 + 12 + 2 + 1 + 1 + 21 + 1); // quantities, options, resources
        if (life == QLatin1String("opened and closed"))
            projectService->closeProjModel();
    }
    projectService.reset();

    // After a close the sinks may already be gone; in the row without one, the destructor has to
    // remove them. The expected count is the same for every row.
    QCOMPARE(attachedSinks(model), 0);
    // the model lives on: edits reach no sink of the deleted service
    KDSRecord bill = addRecord(model, ptnFBFXBQItem, {{QStringLiteral("JL_ContractQuantity"), 10.0}});
    bill.setValue(QStringLiteral("JL_DeclareQuantity"), 5.0);
    // Edits the first option row in place, which relies on the job model coming with at least one.
    table(model, ptnJL_Option)[0].setValue(QStringLiteral("JL_LaborRiskScopeHigh"), 0.2);
    addRecord(model, ptnResource, {{QStringLiteral("Code"), QStringLiteral("C1")}, {QStringLiteral("IsRefered"), true}});
    // Each of the three edits above has its check: the bill's percentage stays null, and the bid
    // receives neither an option period nor a resource.
    QVERIFY(bill.isNull(QStringLiteral("JL_DeclareQuantityPercent")));
    QCOMPARE(table(bid.model, ptnJobOptionPeriod).recordCount(), 0);
    QCOMPARE(table(bid.model, ptnResource).recordCount(), 0);
}

// Each row pairs a table with the description under which the framework registers its trigger on
// that table. The test finds the trigger by this text.
void tst_TKWJobServices::frameworkQuantityExprTriggersSwitchedOff_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("description");
    QTest::newRow("sub-item bills") << ptnFBFXBQItem << FBFXBQItem_QuantityExpr_TriggerDescription;
    QTest::newRow("measure bills") << ptnCSXMMeasureItem << CSXMMeasureItem_QuantityExpr_TriggerDescription;
    QTest::newRow("sub-item norm items") << ptnFBFXNormItem << FBFXNormItem_QuantityExpr_TriggerDescription;
    QTest::newRow("measure norm items") << ptnCSXMNormItem << CSXMNormItem_QuantityExpr_TriggerDescription;
}

void tst_TKWJobServices::frameworkQuantityExprTriggersSwitchedOff()
{
    // This local name hides the fixture's table function for the rest of the test, so rows are
    // added through addRecord, which takes the table name.
    QFETCH(QString, table);
    QFETCH(QString, description);
    const QString quantityExpr = QStringLiteral("QuantityExpr");
    Host host;

    // a job of the framework keeps its trigger: the quantity follows the expression
    const KDSModel frameworkModel = tkwtest::jobModel();
    PRXBaseJobService framework(&host.facade, &host.context, nullptr, host.plugins.list(), KDSRecord());
    framework.open(nullptr, frameworkModel, QString(), QString(), false, false);
    QVERIFY(frameworkModel.fieldTriggerDescriptions(dbnBusinessDB, table, quantityExpr).contains(description));
    KDSRecord record = addRecord(frameworkModel, table, {});
    record.setExpression(quantityExpr, QStringLiteral("6*2"));
    // The framework trigger evaluates 6*2 and stores 12. This proves that the expression works on
    // this table, so the null expected from the measurement job below is not an accident of the
    // setup.
    QCOMPARE(record.asFloat(QStringLiteral("Quantity")), 12.0);

    // the measurement job switches it off
    OpenJob job(host, nullptr);
    // The job has its own model, so its switching off cannot affect the framework job, which is
    // still open on the other one.
    QVERIFY(!job.model.fieldTriggerDescriptions(dbnBusinessDB, table, quantityExpr).contains(description));
    record = addRecord(job.model, table, {});
    record.setExpression(quantityExpr, QStringLiteral("6*2"));
    // The same expression as before now leaves the quantity null instead of 12.
    QVERIFY(record.isNull(QStringLiteral("Quantity")));
    // and closing detaches what the framework attached, once
    framework.close();
    // Checks the whole trigger list of the field and not just the description, so a trigger
    // attached twice and detached once would still be found.
    QVERIFY(frameworkModel.fieldTriggers(dbnBusinessDB, table, quantityExpr).isEmpty());
}

QTEST_GUILESS_MAIN(tst_TKWJobServices)
#include "tst_tkwjobservices.moc"
