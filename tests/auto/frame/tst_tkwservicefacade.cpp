/*
 * Checks the objects that a TKWServiceFacade hands out, the engine start-up behind initEngine()
 * and the exception classes. A test builds a fake context service and plug-in list on its own
 * stack, gives them to a facade and then compares what the created services and readers report
 * with those same addresses. Objects from the create calls go straight into a unique_ptr, since
 * the test owns them. The tests share the static PlatformTrace, which init() empties before each
 * run.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobProjectReader.h"
#include "IPRXJobProjectService.h"
#include "IPRXModuleManager.h"
#include "IPRXModuleServiceFacade.h"
#include "KDSException.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseBidProjectReader.h"
#include "PRXBaseBidService.h"
#include "PRXBaseJobService.h"
#include "PRXBidProjectReader.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"
#include "SampleProject.h"
#include "TKWBidProjectReader.h"
#include "TKWConsts.h"
#include "TKWExceptions.h"
#include "TKWHTJobProjectReader.h"
#include "TKWHTJobService.h"
#include "TKWNewBidWizardService.h"
#include "TKWNewTKWService.h"
#include "TKWServiceEntry.h"
#include "TKWServiceFacade.h"
#include "TKWServiceKDSEngineLoader.h"
#include "TestModels.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// The ways in which the job's type can be given or be absent in the record that jobKind() builds.
// The last three must all lead to the same answer as a type of 0, but each takes a different route
// there: a null value, a table without the field, and a record that belongs to no table.
enum class JobNode { HTType, NullHTType, NoHTTypeField, NullRecord };

// Module and Manager serve as addresses to compare; no test calls anything on them.
struct Module : IPRXModuleServiceFacade {};
struct Manager : IPRXModuleManager {};

// The facade's answer as a facade of the plug-in, or null.
TKWServiceFacade *asTKWFacade(IPRXServiceFacade *facade)
{
    // A null argument gives null as well, so one QVERIFY on the result covers both a missing
    // facade and one of another class.
    return dynamic_cast<TKWServiceFacade *>(facade);
}

// Reads the facade that a service holds. The interface pointer has to be cast to PRXBaseService to
// reach it; null means either that the service has another base or that it has no facade, and the
// callers treat both as a failure.
IPRXServiceFacade *facadeOf(IPRXService *service)
{
    auto *base = dynamic_cast<PRXBaseService *>(service);
    return base ? base->getServiceFacade() : nullptr;
}

// Follows message and code through construction, copy, assignment and a throw that is caught as
// VNOException. Exception must be VNOException or derive publicly from it, or the catch would not
// take it. A failing QCOMPARE returns from this function alone, so callers should do nothing
// afterwards that relies on success.
template <class Exception>
void checkException(const QString &message, int code)
{
    const Exception original(message, code);
    // what() is the standard library's own text whatever the message
    QCOMPARE(QByteArray(original.what()), QByteArray(std::exception().what()));
    QCOMPARE(original.getMessage(), message);
    QCOMPARE(original.getCode(), code);

    const Exception copy(original);
    // Starts with other values, so that an assignment that copied nothing would be noticed. In a
    // row whose code is 0 the code is the same before and after, and the message alone shows it.
    Exception assigned(QStringLiteral("other"), 0);
    assigned = original;
    for (const Exception *e : {&copy, static_cast<const Exception *>(&assigned)}) {
        QCOMPARE(e->getMessage(), message);
        QCOMPARE(e->getCode(), code);
    }
    try {
        // Throws a further copy with the static type Exception. Catching it by reference to the
        // base keeps that type, which the dynamic_cast below confirms; a catch by value would cut
        // it down to VNOException.
        throw copy;
    } catch (const VNOException &caught) {
        QCOMPARE(caught.getMessage(), message);
        QCOMPARE(caught.getCode(), code);
        QVERIFY(dynamic_cast<const Exception *>(&caught));
        QCOMPARE(QByteArray(caught.what()), QByteArray(std::exception().what()));
    }
}

} // namespace

// Lets a JobNode travel in a test data column, for addColumn and QFETCH in jobKind(). The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(JobNode)

class tst_TKWServiceFacade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void jobKind_data();
    void jobKind();
    void servicesGetFacadesOfTheirOwn();
    void servicesStayUsableAfterTheFacadeIsDeleted();
    void everyCallGivesANewFacade();
    void otherCreateOperations();
    void initEngineStartsBothEngines();
    void exceptions_data();
    void exceptions();
};

// Qt Test calls this before each test function and again before each data row. Without it, entries
// left by an earlier test could upset the exact list that initEngineStartsBothEngines() expects.
void tst_TKWServiceFacade::init()
{
    PlatformTrace::clear();
}

// Any type other than 0 counts as outside the contract, negative ones included: -3 gives true and
// TKWHTWJobService. The class name has a column of its own, so that the static question and the
// choice made by createJobService() are checked separately.
void tst_TKWServiceFacade::jobKind_data()
{
    QTest::addColumn<JobNode>("node");
    QTest::addColumn<int>("htType");
    QTest::addColumn<bool>("outsideContract");
    QTest::addColumn<QByteArray>("jobServiceClass");

    QTest::newRow("inside the contract (0)") << JobNode::HTType << 0 << false << QByteArray("TKWJobService");
    QTest::newRow("contract job type (1)") << JobNode::HTType << 1 << true << QByteArray("TKWHTWJobService");
    QTest::newRow("outside the contract (2)") << JobNode::HTType << 2 << true << QByteArray("TKWHTWJobService");
    QTest::newRow("negative type") << JobNode::HTType << -3 << true << QByteArray("TKWHTWJobService");
    QTest::newRow("type not set") << JobNode::NullHTType << 0 << false << QByteArray("TKWJobService");
    QTest::newRow("no JL_HTType field") << JobNode::NoHTTypeField << 0 << false << QByteArray("TKWJobService");
    QTest::newRow("null record") << JobNode::NullRecord << 0 << false << QByteArray("TKWJobService");
}

// Asks the same record twice: first the static isHTWJobNode(), which needs no facade, then
// createJobService(), whose result must be of the matching class.
void tst_TKWServiceFacade::jobKind()
{
    QFETCH(JobNode, node);
    QFETCH(int, htType);
    QFETCH(bool, outsideContract);
    QFETCH(QByteArray, jobServiceClass);

    KDSModel bid = bidModel();
    KDSRecord record;
    if (node == JobNode::HTType || node == JobNode::NullHTType) {
        // For the null row the type is written as 0 first, and then the field is marked as null.
        record = addBidNode(bid, QStringLiteral("unit"), 2, -1, htType);
        if (node == JobNode::NullHTType)
            record.setIsNull(pfnJL_HTType, true);
    } else if (node == JobNode::NoHTTypeField) {
        // The table has just the two columns named here, so a lookup of JL_HTType finds no field
        // at all, which differs from finding a null value.
        KDSTable nodes = addTable(bid.getBusinessDB(), QStringLiteral("OldBidNode"), QStringLiteral("BidNodeID:i NodeType:i"));
        record = nodes.newRecord();
        nodes.append(record);
    }
    QCOMPARE(TKWServiceFacade::isHTWJobNode(record), outsideContract);

    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    // Declared before the job, which refers to it as its owner: locals are destroyed in reverse
    // order, so the job goes first.
    std::unique_ptr<IPRXBidService> owner(facade.createBidService());
    std::unique_ptr<IPRXJobService> job(facade.createJobService(record, owner.get()));
    QVERIFY(job);
    QCOMPARE(job->getOwner(), static_cast<IPRXService *>(owner.get()));
    auto *base = dynamic_cast<PRXBaseJobService *>(job.get());
    QVERIFY(base);
    QCOMPARE(base->getJobNodeRecord(), record); // a copy of the handle: the same record

    // The name from the meta-object is that of the exact class, whereas a dynamic_cast would
    // accept a subclass too. This relies on the job service classes having Q_OBJECT; without it
    // the name of a base class would be reported.
    QCOMPARE(QByteArray(base->metaObject()->className()), jobServiceClass);
}

// A service gets a facade separate from the one that made it, with the same context, plug-in list,
// module facade and module manager. The last two are set before the services are created, and the
// test never sets them on the services' own facades.
void tst_TKWServiceFacade::servicesGetFacadesOfTheirOwn()
{
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    Module module;
    Manager manager;
    facade.setModuleServiceFacade(&module);
    facade.setModuleFacadeManager(&manager);

    std::unique_ptr<IPRXBidService> bid(facade.createBidService());
    std::unique_ptr<IPRXJobService> job(facade.createJobService(KDSRecord(), bid.get()));
    QVERIFY(!bid->getOwner());
    for (IPRXService *service : {static_cast<IPRXService *>(bid.get()), static_cast<IPRXService *>(job.get())}) {
        TKWServiceFacade *own = asTKWFacade(facadeOf(service));
        QVERIFY(own);
        QVERIFY(own != &facade);
        QCOMPARE(own->getContextService(), static_cast<IPRXContextService *>(&context));
        QCOMPARE(own->getServicePluginList(), plugins.list());
        QCOMPARE(own->getModuleServiceFacade(), static_cast<IPRXModuleServiceFacade *>(&module));
        QCOMPARE(own->getModuleFacadeManager(), static_cast<IPRXModuleManager *>(&manager));
    }
    // The bid and the job do not share a facade with each other either.
    QVERIFY(facadeOf(bid.get()) != facadeOf(job.get()));
}

// The host may delete the facade as soon as it has what it asked for: the bid service made by it
// still opens the bid, and the bid opens its jobs through the facade the service owns.
void tst_TKWServiceFacade::servicesStayUsableAfterTheFacadeIsDeleted()
{
    QTemporaryDir folder;
    const QString bidFile = copyMeasurementSample(folder.path());
    QVERIFY(!bidFile.isEmpty());
    FakeContextService context;
    FakePluginList plugins;

    // On the heap, unlike in the other tests, so that it can be destroyed halfway through while
    // its products live on.
    auto facade = std::make_unique<TKWServiceFacade>(&context, plugins.list());
    std::unique_ptr<IPRXBidProjectReader> reader(facade->createBidProjectReader());
    std::unique_ptr<IPRXBidService> bid(facade->createBidService());
    std::unique_ptr<IPRXJobService> looseJob(facade->createJobService(KDSRecord(), nullptr));
    // Kept for comparing addresses; it must not be dereferenced after the reset below.
    IPRXServiceFacade *deleted = facade.get();
    facade.reset();

    IPRXBidDataProvider *provider = nullptr;
    bool isUpdated = false;
    // The reading has to come first: the provider is null until then, and open() takes it.
    QVERIFY(reader->read(bidFile, provider, QString(), isUpdated, false, false, false, false, false));
    QVERIFY(bid->open(provider, bidFile, QString(), false, KDSModel(), false));
    IPRXBidProjectService *projectService = bid->getBidProjectService();
    QVERIFY(projectService->getServiceFacade() != deleted);
    const KDSTable nodes = projectService->getProjModel().findTable(dbnBusinessDB, ptnBidNode);
    int opened = 0;
    for (int i = 0; i < nodes.recordCount(); ++i) {
        // Nodes of type 2 are the ones opened as jobs. The sample has three of them, and the count
        // after the loop keeps the test from passing when no node matches.
        if (nodes[i].asInteger(pfnNodeType) != 2)
            continue;
        // Held as a plain pointer and not deleted here, unlike what the create calls return: this
        // job's owner is the bid.
        IPRXJobService *job = projectService->openJob(nodes[i]);
        QVERIFY(job);
        QCOMPARE(job->getOwner(), static_cast<IPRXService *>(bid.get()));
        QVERIFY(facadeOf(job) && facadeOf(job) != deleted);
        QVERIFY(job->getJobProjectService()->getProjModel().findTable(dbnBusinessDB, ptnFBFXBQItem).recordCount() > 0);
        ++opened;
    }
    QCOMPARE(opened, 3);

    // A job without an owner or a node record can still be opened from a model, and its project
    // service also needs a facade other than the deleted one.
    QVERIFY(looseJob->open(nullptr, jobModel(), QString(), QString(), false, false));
    QVERIFY(looseJob->getJobProjectService()->getServiceFacade() != deleted);
    looseJob->close();
}

// Goes through getYFMServiceFacade(), the entry point a host uses, in place of the constructor.
// The caller owns the result of each call.
void tst_TKWServiceFacade::everyCallGivesANewFacade()
{
    FakeContextService context;
    FakePluginList plugins;
    std::unique_ptr<ITKWServiceFacade> first(getYFMServiceFacade(&context, plugins.list()));
    std::unique_ptr<ITKWServiceFacade> second(getYFMServiceFacade(&context, plugins.list()));
    QVERIFY(first && second);
    QVERIFY(first.get() != second.get());
    for (ITKWServiceFacade *facade : {first.get(), second.get()}) {
        TKWServiceFacade *own = asTKWFacade(facade);
        QVERIFY(own);
        QCOMPARE(own->getContextService(), static_cast<IPRXContextService *>(&context));
        QCOMPARE(own->getServicePluginList(), plugins.list());
    }
    // the two are independent: what the host sets on one the other does not see
    Module module;
    first->setModuleServiceFacade(&module);
    QVERIFY(!second->getModuleServiceFacade());
    // Deleting one facade must leave the other able to create services, so nothing they need may
    // belong to the first.
    first.reset();
    std::unique_ptr<IPRXBidService> bid(second->createBidService());
    QVERIFY(bid);
}

// Goes through the remaining create operations, checking the concrete class of the plug-in's
// objects and, for the readers, that context and plug-in list were passed on.
void tst_TKWServiceFacade::otherCreateOperations()
{
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());

    std::unique_ptr<IPRXBidProjectReader> pricingReader(facade.createPRXBidProjectReader());
    auto *pricing = dynamic_cast<PRXBidProjectReader *>(pricingReader.get());
    QVERIFY(pricing);
    QCOMPARE(pricing->getContextService(), static_cast<IPRXContextService *>(&context));
    QCOMPARE(pricing->getServicePluginList(), plugins.list());

    std::unique_ptr<IPRXBidProjectReader> bidReader(facade.createBidProjectReader());
    auto *product = dynamic_cast<TKWBidProjectReader *>(bidReader.get());
    QVERIFY(product);
    QCOMPARE(product->getContextService(), static_cast<IPRXContextService *>(&context));
    QCOMPARE(product->getServicePluginList(), plugins.list());
    std::unique_ptr<IPRXNewBidWizardService> wizard(facade.createNewBidWizardService(plugins.list()));
    QVERIFY(dynamic_cast<TKWNewBidWizardService *>(wizard.get()));
    // the contract job: a TKWHTJobService owned by no service, on a facade of its own
    std::unique_ptr<ITKWHTJobService> contractJob(facade.createHTJobService(KDSRecord()));
    auto *contract = dynamic_cast<TKWHTJobService *>(contractJob.get());
    QVERIFY(contract);
    QVERIFY(!contract->getOwner());
    QVERIFY(contract->getServiceFacade());
    QVERIFY(contract->getServiceFacade() != static_cast<IPRXServiceFacade *>(&facade));
    std::unique_ptr<ITKWHTJobProjectReader> contractReaderObject(facade.createJobHTProjectReader());
    auto *contractReader = dynamic_cast<TKWHTJobProjectReader *>(contractReaderObject.get());
    QVERIFY(contractReader);
    QCOMPARE(contractReader->getContextService(), static_cast<IPRXContextService *>(&context));
    QCOMPARE(contractReader->getServicePluginList(), plugins.list());
    // The argument is null here, yet the service reports the facade's own context service.
    std::unique_ptr<ITKWNewTKWService> newProject(facade.createNewTKWService(nullptr));
    QVERIFY(dynamic_cast<TKWNewTKWService *>(newProject.get()));          // on the facade's list
    QCOMPARE(newProject->getTKWContextService(), facade.getContextService());

    // the framework's own answers
    QVERIFY(!facade.createNewJobWizardService(plugins.list()));
    QVERIFY(!facade.createJobProjectWriter());
    QVERIFY(!facade.createBidProjectWriter());
    std::unique_ptr<IPRXJobProjectReader> jobReader(facade.createJobProjectReader());
    QVERIFY(jobReader);
}

// Checks the free function first and the loader class behind it second, both by the trace that the
// framework's loader leaves.
void tst_TKWServiceFacade::initEngineStartsBothEngines()
{
    QString text = QStringLiteral("engine text");
    initEngine(text);
    QCOMPARE(text, QStringLiteral("engine text"));
    // the data engine keeps no trace; the framework's loader runs exactly once
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXServiceKDSEngineLoader::")),
             QStringList{QStringLiteral("PRXServiceKDSEngineLoader::initEngine(engine text)")});

    // Cleared so that the total below leaves out the entry of the free function. The call through
    // the base reference adds one and the call on the copy another, which makes 2.
    PlatformTrace::clear();
    TKWServiceKDSEngineLoader loader;
    PRXServiceKDSEngineLoader &asBase = loader;
    asBase.initEngine(text);
    TKWServiceKDSEngineLoader copy(loader);
    copy.initEngine(text);
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXServiceKDSEngineLoader::")).size(), 2);
}

void tst_TKWServiceFacade::exceptions_data()
{
    // A data row cannot hold a C++ type, so a number stands for it; the numbers must match the
    // switch in exceptions(), where 3 falls under default.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    const QString upgrade = c_sHTJobUpdateFailed.arg(QStringLiteral("内部错误"));
    QTest::newRow("VNOException") << 0 << c_sOpenBidFileFailed << c_nRefusedCode;
    QTest::newRow("WHVNException") << 1 << QStringLiteral("service failure") << 5;
    QTest::newRow("PRXException") << 2 << upgrade << c_nHTJobUpdateFailedCode;
    QTest::newRow("KDSException") << 3 << QStringLiteral("table \"X\" is missing") << 0;
    QTest::newRow("empty message") << 2 << QString() << c_nHTJobUpdatePassedOnCode;
}

// Turns the row's number into a template argument, which has to be known when the test is
// compiled.
void tst_TKWServiceFacade::exceptions()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(int, code);
    switch (type) {
    case 0: checkException<VNOException>(message, code); break;
    case 1: checkException<WHVNException>(message, code); break;
    case 2: checkException<PRXException>(message, code); break;
    default: checkException<KDSException>(message, code); break;
    }
}

// Runs the tests with a core application and no display. The .moc file is included because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_TKWServiceFacade)
#include "tst_tkwservicefacade.moc"
