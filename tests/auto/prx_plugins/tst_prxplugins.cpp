/*
 * Runs the service plug-ins, the option objects and the job helpers against small region plug-ins
 * that record what they are asked. A typical test puts one or two of these into a facade, makes a
 * call through the plug-in, and then compares the answer, the recorded calls and sometimes the
 * platform trace. Data rows can carry a whole function, so one test body serves many hooks.
 * Facades and lists hold plain pointers to objects owned by the test, which must therefore outlive
 * the calls.
 */
#include "FakePluginList.h"
#include "FakeRegionPlugins.h"
#include "IPRXRegionPluginRegistrar.h"
#include "IVNOService.h"
#include "PRXBaseBidProjectService.h"
#include "PRXBaseJobProjectService.h"
#include "PRXBaseServicePlugin.h"
#include "PRXBidOption.h"
#include "PRXBidOptionPlugin.h"
#include "PRXBizServiceRegionPluginFacade.h"
#include "PRXJobContextProxy.h"
#include "PRXJobInfo.h"
#include "PRXJobOption.h"
#include "PRXJobOptionPlugin.h"
#include "PRXMultiCommandLog.h"
#include "PRXNameConsts.h"
#include "PRXPluginContainer.h"
#include "PlatformTrace.h"
#include "TKWBidProjectServicePlugin.h"
#include "TKWBidResouceServicePlugin.h"
#include "TKWHTWJobProjectServicePlugin.h"
#include "TKWJobHTProjectServicePlugin.h"
#include "TKWJobProjectServicePlugin.h"
#include "TestModels.h"

#include <QtTest>

#include <functional>

using namespace tkwtest;

namespace {

// Adds nothing to its base: the tests tell its objects apart by address, and it also serves as a
// plug-in that is no registrar.
class NamedRegion : public IVNORegionPlugin
{
};

// Derives from both interfaces because the facade takes region plug-ins, while the service plug-in
// looks for registrars among them. Writing down the job id shows which service was handed over.
class RecordingRegistrar : public IVNORegionPlugin, public IPRXRegionPluginRegistrar
{
public:
    void registerToService(IVNOService *service) override { calls << QStringLiteral("register(%1)").arg(service->getFirstJobID()); }
    void unregisterFromService(IVNOService *service) override { calls << QStringLiteral("unregister(%1)").arg(service->getFirstJobID()); }
    QStringList calls;
};

// Answers just enough for the registration test: a fixed job id of 42 to recognise it by. It has
// no project service and no owner, and it ignores a new id.
class SmallService : public IVNOService
{
public:
    IVNOProjectService *getVNOProjectService() override { return nullptr; }
    IVNOService *getOwner() override { return nullptr; }
    int getFirstJobID() override { return 42; }
    void setFirstJobID(int) override {}
};

// An allow query answer of a region plug-in: leave, allow or refuse.
std::function<void(bool &)> answer(const QString &how)
{
    if (how == QLatin1String("allow"))
        return [](bool &allow) { allow = true; };
    if (how == QLatin1String("refuse"))
        return [](bool &allow) { allow = false; };
    // Any other word, such as "leave", gives an empty function, which stands for a region that
    // does not touch the value.
    return {};
}

// Builds a job model whose option record holds just the given values. An invalid QVariant leaves
// its field unset, which lets a test reach the reader's default.
KDSModel jobWithOption(const QVariant &taxMethod, const QVariant &bqdbID, const QString &series)
{
    KDSModel model = jobModel();
    // The record is a handle, so the values set below land in the model that is returned. The
    // model from jobModel() must already have an option record.
    KDSRecord option = model.findTable(dbnBusinessDB, ptnOption).record(0);
    if (taxMethod.isValid())
        option.setValue(QStringLiteral("TaxMethod"), taxMethod);
    if (bqdbID.isValid())
        option.setValue(QStringLiteral("BQDBID"), bqdbID);
    // Set without a check, unlike the two above: an empty series is written as empty text.
    option.setValue(QStringLiteral("NormDBSeriesID"), series);
    return model;
}

// A hook of a plug-in run on a bid node; it answers what the hook answered as text, empty for none.
using BidHook = std::function<QString(TKWBidProjectServicePlugin &, const KDSRecord &)>;
using JobHTHook = std::function<QString(TKWJobHTProjectServicePlugin &)>;
using MakePlugin = std::function<PRXServicePlugin *(IVNOBizServiveRegionPluginFacade *)>;

// Turns a yes or no into text, so hooks that answer with a bool fit the same result column as
// those that answer with a string.
QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A job project service with a model of the test's choosing.
class ModelJobProjectService : public PRXBaseJobProjectService
{
public:
    // The other collaborators are null and the record is empty, so what the job helpers read can
    // come only from the model set in the body.
    explicit ModelJobProjectService(const KDSModel &model)
        : PRXBaseJobProjectService(nullptr, nullptr, nullptr, nullptr, KDSRecord())
    {
        setProjModel(model);
    }
};

} // namespace

// QTest::addColumn() and QFETCH pass values through QVariant, which needs these types declared.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(BidHook)
Q_DECLARE_METATYPE(JobHTHook)
Q_DECLARE_METATYPE(MakePlugin)

class tst_PRXPlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void regionPluginsInListOrder();
    void pluginWithoutFacadeHasAnEmptyOne();
    void registrationIsCounted_data();
    void registrationIsCounted();
    void jobPluginInterfaces();
    void servicePluginTellsRegistrars();
    void bidAllowQueries_data();
    void bidAllowQueries();
    void bidProductHooks_data();
    void bidProductHooks();
    void jobHTHooks_data();
    void jobHTHooks();
    void optionAnswers_data();
    void optionAnswers();
    void bidOptionSwitches();
    void pluginContainer();
    void commandLog();
    void jobInfoReadsModelUnlessSet();
    void jobContextProxy();
};

// Qt Test calls this before each test function and each data row, so the tests that compare the
// whole trace see their own entries alone.
void tst_PRXPlugins::init()
{
    PlatformTrace::clear();
}

void tst_PRXPlugins::regionPluginsInListOrder()
{
    FakePluginList plugins;
    NamedRegion a, b, c;
    plugins.regionFacade().addPlugin(&a);
    plugins.regionFacade().addPlugin(&b);
    // The facade keeps the list and reads it on each call, so it must not copy the plug-ins when
    // it is made.
    PRXBizServiceRegionPluginFacade facade(plugins.list());
    FakeServicePluginFacade &second = plugins.addModule();
    second.regionFacade().addPlugin(&c); // added after the facade was made: still seen
    plugins.list()->append(nullptr);     // an empty entry is passed over
    // The order is module by module, and within a module as added: a and b come from the first, c
    // from the second.
    QCOMPARE(facade.regionPlugins(), (QList<IVNORegionPlugin *>{&a, &b, &c}));
    // No list at all counts as an empty one.
    QVERIFY(PRXBizServiceRegionPluginFacade(nullptr).regionPlugins().isEmpty());
}

void tst_PRXPlugins::pluginWithoutFacadeHasAnEmptyOne()
{
    // The cast gives the null pointer a type, so the constructor that takes a facade is the one
    // called.
    PRXServicePlugin plugin(static_cast<IVNOBizServiveRegionPluginFacade *>(nullptr));
    // The plug-in supplies an empty facade in place of the null one, so its hooks can loop over
    // the region plug-ins without a null check.
    QVERIFY(plugin.getBizServicePluginFacade());
    QVERIFY(plugin.getBizServicePluginFacade()->regionPlugins().isEmpty());
    // The container for work after opening a model also exists without a facade, and starts empty.
    QVERIFY(TKWJobHTProjectServicePlugin(nullptr).getAfterServiceOpenModelPluginContainer()->isEmpty());
}

// A row holds a function that creates the plug-in, since the objects themselves cannot be copied
// into a table. The class name is the prefix expected in the trace.
void tst_PRXPlugins::registrationIsCounted_data()
{
    QTest::addColumn<MakePlugin>("make");
    QTest::addColumn<QString>("className");
    // The lambda is wrapped because the column accepts exactly this type; a bare lambda has a type
    // of its own.
    QTest::newRow("bid resources") << MakePlugin([](IVNOBizServiveRegionPluginFacade *f) -> PRXServicePlugin * {
        return new TKWBidResouceServicePlugin(f);
    }) << "TKWBidResouceServicePlugin";
    QTest::newRow("job inside the contract") << MakePlugin([](IVNOBizServiveRegionPluginFacade *f) -> PRXServicePlugin * {
        return new TKWJobProjectServicePlugin(f);
    }) << "TKWJobProjectServicePlugin";
    QTest::newRow("job outside the contract") << MakePlugin([](IVNOBizServiveRegionPluginFacade *f) -> PRXServicePlugin * {
        return new TKWHTWJobProjectServicePlugin(f);
    }) << "TKWHTWJobProjectServicePlugin";
    QTest::newRow("contract apply") << MakePlugin([](IVNOBizServiveRegionPluginFacade *f) -> PRXServicePlugin * {
        return new TKWJobHTProjectServicePlugin(f);
    }) << "TKWJobHTProjectServicePlugin";
}

// Each plug-in object keeps the facade it is given, counts its registrations (never below zero) and
// records them under its own class name.
void tst_PRXPlugins::registrationIsCounted()
{
    QFETCH(MakePlugin, make);
    QFETCH(QString, className);
    FakeRegionPluginFacade facade;
    // The function returns a new object, which this pointer takes over. The facade is declared
    // first, so it is destroyed after the plug-in that refers to it.
    const std::unique_ptr<PRXServicePlugin> plugin(make(&facade));
    QCOMPARE(plugin->getBizServicePluginFacade(), static_cast<IVNOBizServiveRegionPluginFacade *>(&facade));
    plugin->doRegisterRegionPlugin();
    QCOMPARE(plugin->registeredCount(), 1);
    plugin->unRegisterRegionPlugin();
    // The count goes from 1 to 0 and stays there on the second call. That call is still traced,
    // hence three entries for one registration.
    plugin->unRegisterRegionPlugin();
    QCOMPARE(plugin->registeredCount(), 0);
    QCOMPARE(PlatformTrace::entries(), (QStringList{className + QStringLiteral("::doRegisterRegionPlugin()"),
                                                    className + QStringLiteral("::unRegisterRegionPlugin()"),
                                                    className + QStringLiteral("::unRegisterRegionPlugin()")}));
}

// The job plug-ins answer to the interfaces of their kind only.
void tst_PRXPlugins::jobPluginInterfaces()
{
    FakeRegionPluginFacade facade;
    TKWHTWJobProjectServicePlugin outside(&facade);
    TKWJobHTProjectServicePlugin apply(&facade);
    // Going through the common interface makes each cast below a question about the object at run
    // time; the compiler cannot settle it from the declared type.
    IPRXJobProjectServicePlugin *asJob = &outside;
    // The plug-in for jobs outside the contract also offers the general job interface, so code
    // that looks for the general one finds it too. It must not pass for the apply plug-in.
    QVERIFY(dynamic_cast<ITKWJobHTWProjectServicePlugin *>(asJob));
    QVERIFY(dynamic_cast<ITKWJobProjectServicePlugin *>(asJob));
    QVERIFY(!dynamic_cast<ITKWJobHTProjectServicePlugin *>(asJob));
    asJob = &apply;
    QVERIFY(dynamic_cast<ITKWJobHTProjectServicePlugin *>(asJob));
    // The apply plug-in is no general job plug-in, so the two kinds cannot be mistaken for each
    // other by a cast.
    QVERIFY(!dynamic_cast<ITKWJobProjectServicePlugin *>(asJob));
}

void tst_PRXPlugins::servicePluginTellsRegistrars()
{
    FakePluginList plugins;
    RecordingRegistrar registrar;
    NamedRegion other;
    // A plug-in that is no registrar stands first, so the loop must pass over it and still reach
    // the one behind it.
    plugins.regionFacade().addPlugin(&other);
    plugins.regionFacade().addPlugin(&registrar);
    SmallService service;
    PRXBaseServicePlugin plugin(&service, plugins.list());
    QCOMPARE(plugin.getService(), static_cast<IVNOService *>(&service));
    plugin.doRegisterRegionPlugin();
    plugin.unRegisterRegionPlugin();
    // The id 42 shows that the plug-in hands its own service to the registrar, once for each
    // direction.
    QCOMPARE(registrar.calls, (QStringList{QStringLiteral("register(42)"), QStringLiteral("unregister(42)")}));
}

void tst_PRXPlugins::bidAllowQueries_data()
{
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<bool>("allowed");
    // One entry per region: the value of the flag when that region was called, as "1" or "0".
    QTest::addColumn<QStringList>("seen");

    // The test starts with false and still expects true, so the plug-in itself must set the flag
    // to true before it asks anyone.
    QTest::newRow("no region plug-in") << QStringList{} << true << QStringList{};
    QTest::newRow("a region leaves it") << QStringList{QStringLiteral("leave")} << true << QStringList{QStringLiteral("1")};
    QTest::newRow("a region refuses") << QStringList{QStringLiteral("refuse")} << false << QStringList{QStringLiteral("1")};
    // The regions share one flag and the last one to set it decides. The first sees 1 and refuses,
    // the second sees 0 and allows, so the result is true.
    QTest::newRow("refused, then allowed again") << QStringList{QStringLiteral("refuse"), QStringLiteral("allow")} << true
                                                 << QStringList{QStringLiteral("1"), QStringLiteral("0")};
    QTest::newRow("allowed, then refused") << QStringList{QStringLiteral("allow"), QStringLiteral("refuse")} << false
                                           << QStringList{QStringLiteral("1"), QStringLiteral("1")};
}

void tst_PRXPlugins::bidAllowQueries()
{
    QFETCH(QStringList, regions);
    QFETCH(bool, allowed);
    QFETCH(QStringList, seen);

    FakeRegionPluginFacade facade;
    // The facade gets plain pointers. Holding each object through unique_ptr keeps its address the
    // same while the vector grows.
    std::vector<std::unique_ptr<FakeBidProjectRegionPlugin>> fakes;
    for (const QString &how : regions) {
        fakes.push_back(std::make_unique<FakeBidProjectRegionPlugin>());
        // Both queries get the same answer, so one set of expected values covers the job and the
        // job service variant.
        fakes.back()->canAddJob = answer(how);
        fakes.back()->canAddJobService = answer(how);
        facade.addPlugin(fakes.back().get());
    }
    TKWBidProjectServicePlugin plugin(&facade, nullptr);
    bool allow = false; // the product starts from false
    plugin.doQueryCanAddPRXJob(jobModel(), allow, 0);
    QCOMPARE(allow, allowed);
    // Back to false, so the second query cannot profit from the result of the first.
    allow = false;
    // The numbers 0 and 9 have no effect on the answer; they differ so that the recorded calls
    // show each being passed on.
    plugin.doQueryCanAddPRXJobService(nullptr, allow, 9);
    QCOMPARE(allow, allowed);
    // Each region must have been asked once per query, in this order, and have seen the flag as
    // the regions before it left it.
    for (size_t i = 0; i < fakes.size(); ++i) {
        QCOMPARE(fakes[i]->calls, (QStringList{QStringLiteral("doQueryCanAddPRXJob(%1,0)").arg(seen.at(int(i))),
                                               QStringLiteral("doQueryCanAddPRXJobService(%1,9)").arg(seen.at(int(i)))}));
    }
}

void tst_PRXPlugins::bidProductHooks_data()
{
    QTest::addColumn<BidHook>("hook");
    QTest::addColumn<QString>("call");          // what a region sees; "#" stands for the bid node's id
    QTest::addColumn<bool>("firstOnly");        // a query the first region answers alone
    QTest::addColumn<QString>("withRegions");
    QTest::addColumn<QString>("withoutRegions");

    // A hook without an answer returns an empty string, so it can share the comparison with those
    // that have one.
    QTest::newRow("before convert") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &node) {
        p.doBeforeConvertPRXJob(KDSModel(), node.model(), true, nullptr);
        return QString();
    }) << "doBeforeConvertPRXJob(1)" << false << QString() << QString();
    QTest::newRow("after convert") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &) {
        p.doAfterConvertPRXJob(KDSModel(), KDSModel());
        return QString();
    }) << "doAfterConvertPRXJob" << false << QString() << QString();
    QTest::newRow("after add to the bid") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &node) {
        p.doAfterAddPRXJobToBid(KDSModel(), node, KDSModel(), KDSRecord());
        return QString();
    }) << "doAfterAddPRXJobToBid(#)" << false << QString() << QString();
    // The first region does not know the key and the second does, so the path can only be found if
    // the search goes on past the first.
    QTest::newRow("region file by key") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &) {
        QString path;
        p.doGetRegionKDSFileByKey(path, QStringLiteral("TKWBidCost"));
        return path;
    }) << "doGetRegionKDSFileByKey(TKWBidCost)" << false << "/region/BidCost.KDS" << QString();
    // Here the first region's answer is final, and the second would return "never asked" if it
    // were called. The product has a file name of its own when there are no regions.
    QTest::newRow("bid cost schema") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &node) {
        return p.getBidCostSchemaFileName(node, 3);
    }) << "getBidCostSchemaFileName(3)" << true << "Bid\\Region.KDF" << "Bid\\JL_BidCost.KDF";
    QTest::newRow("deal with the bid cost table") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &node) {
        p.dealBidCostTable(KDSTable(), node);
        return QString();
    }) << "dealBidCostTable(#)" << false << QString() << QString();
    // the second region turns the sum off; without regions the caller's value stays, either way
    QTest::newRow("sum contract amount, asked with true") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &node) {
        bool isSum = true;
        p.doQueryIsSumContractAmount(node, isSum);
        return yesNo(isSum);
    }) << "doQueryIsSumContractAmount(1)" << false << "false" << "true";
    QTest::newRow("sum contract amount, asked with false") << BidHook([](TKWBidProjectServicePlugin &p, const KDSRecord &node) {
        bool isSum = false;
        p.doQueryIsSumContractAmount(node, isSum);
        return yesNo(isSum);
    }) << "doQueryIsSumContractAmount(0)" << false << "false" << "false";
}

// Every hook reaches the region plug-ins in order, or the first alone for the queries it answers;
// without region plug-ins it gives the product's default.
void tst_PRXPlugins::bidProductHooks()
{
    QFETCH(BidHook, hook);
    QFETCH(QString, call);
    QFETCH(bool, firstOnly);
    QFETCH(QString, withRegions);
    QFETCH(QString, withoutRegions);

    FakeRegionPluginFacade facade;
    FakeBidProjectRegionPlugin first, second;
    first.schemaFileName = QStringLiteral("Bid\\Region.KDF");
    second.schemaFileName = QStringLiteral("never asked");
    second.regionFiles.insert(QStringLiteral("TKWBidCost"), QStringLiteral("/region/BidCost.KDS"));
    // Always answers false, so the result with regions is the same whichever value the caller
    // starts with.
    second.isSumContractAmount = [](bool &isSum) { isSum = false; };
    facade.addPlugin(&first);
    facade.addPlugin(&second);
    TKWBidProjectServicePlugin plugin(&facade, nullptr);
    KDSModel bid = bidModel();
    // The node's id is known only now, which is why the data rows use "#" as a marker and the text
    // is completed on the next line.
    const KDSRecord node = addBidNode(bid, QStringLiteral("Unit"), 2);
    call.replace(QLatin1Char('#'), QString::number(node.id()));

    QCOMPARE(hook(plugin, node), withRegions);
    QCOMPARE(first.calls, QStringList{call});
    // For a query that the first region answers alone, the second must have no calls at all;
    // otherwise it sees the same call as the first.
    QCOMPARE(second.calls, firstOnly ? QStringList() : QStringList{call});
    // The same hook and node again, without a facade, which gives the built-in answer to compare
    // with.
    TKWBidProjectServicePlugin alone(nullptr, nullptr);
    QCOMPARE(hook(alone, node), withoutRegions);
}

void tst_PRXPlugins::jobHTHooks_data()
{
    QTest::addColumn<JobHTHook>("hook");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("firstOnly");
    QTest::addColumn<QString>("withRegions");
    QTest::addColumn<QString>("withoutRegions");

    // The regions add to one list, so the names of both arrive in the order of the plug-ins.
    QTest::newRow("sync table names") << JobHTHook([](TKWJobHTProjectServicePlugin &p) {
        QStringList names;
        p.getSyncTableNames(names);
        return names.join(QLatin1Char(','));
    }) << "getSyncTableNames" << false << "A,B" << QString();
    // For this query and the next, the first region's answer is the opposite of the built-in one,
    // so the two cannot be confused.
    QTest::newRow("skip adjusting market rates") << JobHTHook([](TKWJobHTProjectServicePlugin &p) {
        return yesNo(p.isSkipAdjustMarketRate(KDSTable()));
    }) << "isSkipAdjustMarketRate" << true << "true" << "false";
    QTest::newRow("sum contract amount") << JobHTHook([](TKWJobHTProjectServicePlugin &p) {
        return yesNo(p.isSumContractAmount(KDSRecord()));
    }) << "isSumContractAmount" << true << "false" << "true";
    // These hooks return nothing, so a row needs just the text a region records and a function to
    // run. Lambdas without captures convert to plain function pointers, which keeps the table
    // simple.
    const struct {
        const char *call;
        void (*run)(TKWJobHTProjectServicePlugin &);
    } notifications[] = {
        {"afterSyncNormItem", [](TKWJobHTProjectServicePlugin &p) { p.afterSyncNormItem(KDSRecord(), KDSRecord()); }},
        {"afterSyncMeasureNormItem", [](TKWJobHTProjectServicePlugin &p) { p.afterSyncMeasureNormItem(KDSRecord(), KDSRecord()); }},
        {"afterSyncTables", [](TKWJobHTProjectServicePlugin &p) {
             KDSDatabase a, b;
             p.afterSyncTables(a, b);
         }},
        {"afterApplyToJob", [](TKWJobHTProjectServicePlugin &p) { p.afterApplyToJob(); }},
        {"afterSyncResource(1)", [](TKWJobHTProjectServicePlugin &p) { p.afterSyncResource(KDSRecord(), KDSRecord(), true); }},
        {"afterSyncBQItem(0)", [](TKWJobHTProjectServicePlugin &p) { p.afterSyncBQItem(KDSRecord(), KDSRecord(), false); }},
        {"afterSyncLMMDetail", [](TKWJobHTProjectServicePlugin &p) { p.afterSyncLMMDetail(KDSRecord(), KDSRecord()); }},
        {"afterSetContractAmount", [](TKWJobHTProjectServicePlugin &p) { p.afterSetContractAmount(KDSModel(), KDSRecord()); }},
        {"afterSyncMeasureItem", [](TKWJobHTProjectServicePlugin &p) { p.afterSyncMeasureItem(KDSRecord(), KDSRecord()); }},
        {"afterSyncSummary", [](TKWJobHTProjectServicePlugin &p) { p.afterSyncSummary(KDSRecord(), KDSRecord()); }},
    };
    for (const auto &n : notifications) {
        // Copies the pointer out of the array: the rows run after this function has returned, when
        // the array and the loop variable no longer exist.
        const auto run = n.run;
        QTest::newRow(n.call) << JobHTHook([run](TKWJobHTProjectServicePlugin &p) {
            run(p);
            return QString();
        }) << QString::fromLatin1(n.call) << false << QString() << QString();
    }
}

void tst_PRXPlugins::jobHTHooks()
{
    QFETCH(JobHTHook, hook);
    QFETCH(QString, call);
    QFETCH(bool, firstOnly);
    QFETCH(QString, withRegions);
    QFETCH(QString, withoutRegions);

    FakeRegionPluginFacade facade;
    FakeJobHTRegionPlugin first, second;
    // The second region is given no answers for these two queries, because it must not be asked.
    first.skipAdjustMarketRate = true;
    first.sumContractAmount = false;
    first.syncTableNames = QStringList{QStringLiteral("A")};
    second.syncTableNames = QStringList{QStringLiteral("B")};
    facade.addPlugin(&first);
    facade.addPlugin(&second);
    TKWJobHTProjectServicePlugin plugin(&facade);

    // The hook has to run before the call lists are compared, as it is what fills them.
    QCOMPARE(hook(plugin), withRegions);
    QCOMPARE(first.calls, QStringList{call});
    QCOMPARE(second.calls, firstOnly ? QStringList() : QStringList{call});
    TKWJobHTProjectServicePlugin alone(nullptr);
    QCOMPARE(hook(alone), withoutRegions);
}

// "answered" tells a real answer from a default that was merely left in place, which the value
// alone cannot show.
void tst_PRXPlugins::optionAnswers_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("answered");

    QTest::newRow("nobody: default false") << QString() << QString() << false << false << false;
    QTest::newRow("nobody: default true") << QString() << QString() << true << true << false;
    QTest::newRow("region says yes") << QString() << QStringLiteral("yes") << false << true << true;
    QTest::newRow("region says no") << QString() << QStringLiteral("no") << true << false << true;
    // The plug-in's own value comes first, then the region's, then the default. Here own says no
    // while the other two say yes, so the result is false.
    QTest::newRow("own value wins") << QStringLiteral("no") << QStringLiteral("yes") << true << false << true;
}

void tst_PRXPlugins::optionAnswers()
{
    QFETCH(QString, own);
    QFETCH(QString, region);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    QFETCH(bool, answered);

    const QString key = QStringLiteral("IsNeedSyncTKWJobToBid");
    FakeRegionPluginFacade facade;
    FakeOptionRegionPlugin regionPlugin;
    // An empty text leaves the key out of the region's values, which means no answer; it does not
    // mean false.
    if (!region.isEmpty())
        regionPlugin.values.insert(key, region == QLatin1String("yes"));
    facade.addPlugin(&regionPlugin);
    PRXBidOptionPlugin bidPlugin(&facade);
    PRXJobOptionPlugin jobPlugin(&facade);
    if (!own.isEmpty()) {
        bidPlugin.setRegionBoolOption(key, own == QLatin1String("yes"));
        jobPlugin.setRegionBoolOption(key, own == QLatin1String("yes"));
    }
    QCOMPARE(bidPlugin.getRegionBoolOption(key, QString(), defaultValue), expected);
    QCOMPARE(jobPlugin.getRegionBoolOption(key, QString(), defaultValue), expected);
    // The query takes the default in and gives the answer out through the same variable, and
    // leaves it as it was when nobody answers.
    bool value = defaultValue;
    QCOMPARE(jobPlugin.queryRegionBoolOption(key, QString(), value), answered);
    QCOMPARE(value, expected);
    // A region is asked exactly when the plug-in has no value of its own.
    QCOMPARE(regionPlugin.asked.isEmpty(), !own.isEmpty());
}

void tst_PRXPlugins::bidOptionSwitches()
{
    FakeRegionPluginFacade facade;
    FakeOptionRegionPlugin region;
    region.values.insert(joIsNeedShowTaxMethodLoadPriceOption, true);
    facade.addPlugin(&region);
    PRXBidOption option(nullptr);
    QVERIFY(!option.getServicePlugin());
    QVERIFY(!option.getIsNeedShowTaxMethodLoadPriceOption()); // no plug-in yet: the framework's false
    option.registerRegionOptionFunctions();
    // Creates the plug-in behind the switches; from here on they can reach the region's values
    // through the facade.
    option.LoadServicePlugin(&facade);
    QVERIFY(option.getIsNeedShowTaxMethodLoadPriceOption());
    // The region has no value for this switch or the next, so both stay false.
    QVERIFY(!option.getIsNeedShowSpecialTaxMetholdLoadPriceOption());
    QVERIFY(!option.getIsPreBalanceAmount());
    // A value set on the option's own plug-in works for a switch that the region does not know.
    option.getPRXServicePlugin()->setRegionBoolOption(c_sJLIsPreBalanceAmount, true);
    QVERIFY(option.getIsPreBalanceAmount());
    // Compares the whole trace, so loading the plug-in and reading the switches must leave no
    // entries.
    QCOMPARE(PlatformTrace::entries(), QStringList{QStringLiteral("PRXBidOption::registerRegionOptionFunctions()")});

    PRXJobOption jobOption(nullptr);
    jobOption.LoadServicePlugin(&facade);
    // The job option loads its plug-in the same way. No default is passed here, and the region's
    // true comes through.
    QVERIFY(jobOption.getServicePlugin()->getRegionBoolOption(joIsNeedShowTaxMethodLoadPriceOption, QString()));
}

void tst_PRXPlugins::pluginContainer()
{
    PRXPluginContainer<NamedRegion> container;
    NamedRegion a, b;
    QVERIFY(container.appendUnique(&a));
    // appendUnique() reports false and adds nothing for a pointer already held or a null one.
    QVERIFY(!container.appendUnique(&a));
    QVERIFY(!container.appendUnique(nullptr));
    container.append(&b);
    // Plain append() does not look for duplicates, so the container now holds a, b, a.
    container.append(&a);
    QCOMPARE(container.plugins(), (QVector<NamedRegion *>{&a, &b, &a}));
    // Takes out the first match only: a, b, a becomes b, a, and the remaining a moves to index 1.
    QVERIFY(container.removeOne(&a));
    QCOMPARE(container.plugins(), (QVector<NamedRegion *>{&b, &a}));
    QCOMPARE(container.indexOf(&a), 1);
    QVERIFY(container.removeOne(&a));
    // Nothing is left to remove, so the result is false and b stays. The container does not delete
    // what it held, as these objects live on the stack.
    QVERIFY(!container.removeOne(&a));
    QCOMPARE(container.count(), 1);
    QVERIFY(container.contains(&b));
}

void tst_PRXPlugins::commandLog()
{
    PRXMultiCommandLog log(QStringLiteral("multiCommandHTLog.log"));
    QCOMPARE(log.getFileName(), QStringLiteral("multiCommandHTLog.log"));
    QVERIFY(!log.getNeedAddCommandLog());
    log.setNeedAddCommandLog(true);
    QVERIFY(log.getNeedAddCommandLog());
    // The next call goes through the foundation's interface and the one after it through the class
    // itself; both must raise the same counter to 2.
    IVNOCommandLog *asFoundation = &log;
    asFoundation->markPoint();
    log.markPoint();
    QCOMPARE(log.markPointCount(), 2);
    log.clear();
    QCOMPARE(log.markPointCount(), 0);
    // Clearing the log resets its counter but not the platform trace, which still holds both
    // calls.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXMultiCommandLog::markPoint")).size(), 2);
}

void tst_PRXPlugins::jobInfoReadsModelUnlessSet()
{
    // The service is declared before the info object that points to it, so it is destroyed after
    // it.
    ModelJobProjectService withOption(jobWithOption(3, 17, QStringLiteral("S")));
    PRXJobInfo info(&withOption);
    QCOMPARE(info.getJobTaxMethod(), 3);
    // Nobody has set this flag, so it follows from the tax method: 3 makes it a tax job, and 0
    // further down does not.
    QVERIFY(info.getIsTaxJob());
    QCOMPARE(info.getBQDBID(), 17);
    // A value that has been set takes precedence over the model, which still holds 3 and 17.
    info.setJobTaxMethod(0);
    info.setBQDBID(4);
    QCOMPARE(info.getJobTaxMethod(), 0);
    QVERIFY(!info.getIsTaxJob());
    QCOMPARE(info.getBQDBID(), 4);
    // A flag that has been set outranks the one derived from the tax method, which is still 0
    // here.
    info.setIsTaxJob(true);
    QVERIFY(info.getIsTaxJob());

    // With neither field set in the option record, the tax method reads as 0 and the bill database
    // as -1.
    ModelJobProjectService bare(jobWithOption(QVariant(), QVariant(), QString()));
    PRXJobInfo defaults(&bare);
    QCOMPARE(defaults.getJobTaxMethod(), 0);
    QVERIFY(!defaults.getIsTaxJob());
    QCOMPARE(defaults.getBQDBID(), -1);
    QCOMPARE(defaults.getJobType(), 0);
    // The four values here are different, so a setter that wrote to the wrong member would be
    // noticed.
    defaults.setJobType(2);
    defaults.setJobSubType(3);
    defaults.setJobTypeName(QStringLiteral("unit"));
    defaults.setReportStyle(4);
    QCOMPARE(defaults.getJobType(), 2);
    QCOMPARE(defaults.getJobSubType(), 3);
    QCOMPARE(defaults.getJobTypeName(), QStringLiteral("unit"));
    QCOMPARE(defaults.getReportStyle(), 4);
    // Without a job service there is no model to read, and the answer is the same -1 as for an
    // unset field.
    QCOMPARE(PRXJobInfo(nullptr).getBQDBID(), -1);
}

void tst_PRXPlugins::jobContextProxy()
{
    ModelJobProjectService job(jobWithOption(QVariant(), QVariant(), QStringLiteral("SERIES-9")));
    PRXJobContextProxy proxy(&job);
    // Read from the job's option record, since no series has been set on the proxy yet; the
    // context text has no such source and starts empty.
    QCOMPARE(proxy.getSeriesID(), QStringLiteral("SERIES-9"));
    QVERIFY(proxy.getContextText().isEmpty());
    proxy.setSeriesID(QStringLiteral("S2"));
    proxy.setContextText(QStringLiteral("ctx"));
    // The series that was set now hides "SERIES-9" from the model.
    QCOMPARE(proxy.getSeriesID(), QStringLiteral("S2"));
    QCOMPARE(proxy.getContextText(), QStringLiteral("ctx"));
    // A proxy without a job gives an empty series instead of failing.
    QCOMPARE(PRXJobContextProxy(nullptr).getSeriesID(), QString());
}

// The class is declared in this source file with Q_OBJECT, so the generated code has to be
// included after it, as the next line does.
QTEST_GUILESS_MAIN(tst_PRXPlugins)
#include "tst_prxplugins.moc"
