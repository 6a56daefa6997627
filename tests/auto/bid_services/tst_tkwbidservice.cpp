/*
 * Checks the bid services as a connected set: a bid service opened on an in-memory model, the
 * project service and container it makes on demand, and the option and plug-in objects behind
 * them. The OpenBid fixture joins fake region, context and plug-in parts to the framework's
 * facade; a case usually prepares the model or region first and then calls open or project. The
 * later cases work on the bid's data: new nodes, inherited contract types, template hashes, load
 * options and the merging of job resources. They act through the project service and read the
 * result from the same model, so they rely on table and record handles seeing each other's
 * changes.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "FakeRegionPlugins.h"
#include "IPRXBidInfo.h"
#include "IPRXBidOptionPlugin.h"
#include "ITKWBidProjectServicePlugin.h"
#include "IVNOServicePlugin.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "KDSTable.h"
#include "PRXBaseBidServiceContioner.h"
#include "PRXBaseJobService.h"
#include "PRXBaseServiceFacade.h"
#include "PRXBidInfo.h"
#include "PRXException.h"
#include "PRXJobContextProxy.h"
#include "PRXJobInfo.h"
#include "PRXNameConsts.h"
#include "PRXServicePlugin.h"
#include "TKWBidCostService.h"
#include "TKWBidOption.h"
#include "TKWBidPreviewService.h"
#include "TKWBidProjectInfoService.h"
#include "TKWBidProjectService.h"
#include "TKWBidProjectServicePlugin.h"
#include "TKWBidService.h"
#include "TKWBidServiceContioner.h"
#include "TestInstall.h"
#include "TestModels.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// The template configuration of the test region: series S01 with bill standard 3 has an inside and
// an outside hash.
void writeTemplateConfig(const TestInstall &install)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(QStringLiteral("BusinessDB"));
    KDSTable classes = addTable(db, QStringLiteral("JobClassification"), QStringLiteral("ID:i SeriesID:s BQDBID:i"));
    KDSRecord c = classes.newRecord();
    c.setValue(QStringLiteral("SeriesID"), QStringLiteral("S01"));
    c.setValue(QStringLiteral("BQDBID"), 3);
    // The class goes in first because the JobConfig rows below refer to it by its ID.
    classes.append(c);
    KDSTable jobs = addTable(db, QStringLiteral("JobConfig"),
                             QStringLiteral("ID:i JobClassificationID:i>JobClassification JL_HTType:i Name:s Value:s"));
    // Both rows share the class and the name, so only JL_HTType tells them apart: 0 leads to
    // INSIDE and 2 to OUTSIDE.
    for (int htType : {0, 2}) {
        KDSRecord row = jobs.newRecord();
        row.setValue(QStringLiteral("JobClassificationID"), c.id());
        row.setValue(QStringLiteral("JL_HTType"), htType);
        row.setValue(QStringLiteral("Name"), QStringLiteral("JobTemplateHash"));
        row.setValue(QStringLiteral("Value"), htType == 0 ? QStringLiteral("INSIDE") : QStringLiteral("OUTSIDE"));
        jobs.append(row);
    }
    // The folder has to exist before the save. regionPath is joined without a separator here, so
    // it must already end in one.
    QDir().mkpath(install.regionPath() + QStringLiteral("Config"));
    model.saveToFile(install.regionPath() + QStringLiteral("Config/TemplateConfig.KDS"));
}

// A bid of a root, a group and two units (the second outside the contract), opened in a product
// bid service made on the framework's facade.
struct OpenBid
{
    // The default needs the namespace because the parameter has the function's name and hides it
    // from its own declarator onwards.
    explicit OpenBid(KDSModel bidModel = tkwtest::bidModel())
        : install(dir.path(), QStringLiteral("R"), QStringLiteral("E"))
        , context(QStringLiteral("R"), QStringLiteral("E"))
        , facade(&context, plugins.list())
        , model(bidModel)
    {
        writeTemplateConfig(install);
        // Registered before a service is opened, so the fake's answers can be reached from the
        // start; a case may still fill in its values until it asks for them.
        plugins.regionFacade().addPlugin(&options);
        // A model whose node table lacks the contract type field gets no nodes, and the four
        // records below then stay as default-made ones.
        if (!model.findTable(dbnBusinessDB, ptnBidNode).schema().findFieldSchema(pfnJL_HTType).isValid())
            return;
        root = addBidNode(model, QStringLiteral("Project"), 0);
        // The last argument is the contract type: 1 for the group, 2 for unit B, and 0 where it is
        // left out. The inherit and template hash cases build on these different values.
        group = addBidNode(model, QStringLiteral("Building"), 1, root.id(), 1);
        unitA = addBidNode(model, QStringLiteral("Unit A"), 2, group.id());
        unitB = addBidNode(model, QStringLiteral("Unit B"), 2, group.id(), 2);
    }

    // The bid service made and opened on the model.
    TKWBidService &open()
    {
        // A further call would replace the service and delete the former one, and pointers taken
        // from it would dangle. The cases therefore call open or project at most once and keep the
        // reference.
        service = std::make_unique<TKWBidService>(&facade, &context, nullptr, plugins.list());
        service->open(nullptr, QString(), QStringLiteral("secret"), false, model, true);
        return *service;
    }
    // Opens the bid before asking for the project service, so that the caller gets one with its
    // option and bid info in place. The cast has to hold, which gettersMakeEachPartOnce checks on
    // its own.
    TKWBidProjectService &project() { return *dynamic_cast<TKWBidProjectService *>(open().getBidProjectService()); }

    // The order of these members matters. The install takes the folder's path and the facade takes
    // the context and the plug-in list, so those must be built earlier. The service comes last and
    // is destroyed first, while the objects it was given still exist.
    QTemporaryDir dir;
    TestInstall install;
    FakeContextService context;
    FakePluginList plugins;
    FakeOptionRegionPlugin options;
    PRXBaseServiceFacade facade;
    KDSModel model;
    KDSRecord root, group, unitA, unitB;
    std::unique_ptr<TKWBidService> service;
};

// A bid service whose container is the framework's until told otherwise.
class ContainerSwappingBidService : public TKWBidService
{
public:
    using TKWBidService::TKWBidService;
    // Fills the base class's own cache field with the framework's container while productContainer
    // is false, which makes the cast to the product's interface fail. Once the flag is set, the
    // base getter takes over and works on the same field.
    IPRXBidServiceContioner *getBidServiceContioner() override
    {
        if (productContainer)
            return TKWBidService::getBidServiceContioner();
        if (!m_bidServiceContioner)
            m_bidServiceContioner = new PRXBaseBidServiceContioner(this, getBidProjectService(), nullptr);
        return m_bidServiceContioner;
    }
    void useProductContainer()
    {
        // The field must be null before the base getter runs again; with the old pointer left
        // there, it could hand out the deleted container instead of making a new one.
        delete m_bidServiceContioner;
        m_bidServiceContioner = nullptr;
        productContainer = true;
    }
    bool productContainer = false;
};

// Takes the first record without looking at the count, so the table must hold one;
// loadOptionSetters compares the count before it calls this.
KDSRecord jobOption(const KDSModel &model)
{
    return model.findTable(pdnBusinessDB, ptnJL_Option).record(0);
}

} // namespace

class tst_TKWBidService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the cases in the order declared here. They build an OpenBid of their own, so
    // none depends on what another left behind.
    void gettersMakeEachPartOnce();
    void castsAreRetriedUntilTheyHold();
    void openMakesProductOptionAndRegistersPlugin();
    void optionSwitches_data();
    void optionSwitches();
    void fixedAnswers();
    void addNewBidNode_data();
    void addNewBidNode();
    void inheritHTType_data();
    void inheritHTType();
    void templateHashOfJob_data();
    void templateHashOfJob();
    void loadOptions_data();
    void loadOptions();
    void loadOptionSetters_data();
    void loadOptionSetters();
    void syncJobResToBidMergesTheJob();
};

void tst_TKWBidService::gettersMakeEachPartOnce()
{
    OpenBid bid;
    TKWBidService &service = bid.open();
    IPRXBidProjectService *projectService = service.getBidProjectService();
    auto *product = dynamic_cast<TKWBidProjectService *>(projectService);
    QVERIFY(product);
    IPRXBidProjectServicePlugin *plugin = projectService->getServicePlugin();
    QVERIFY(dynamic_cast<TKWBidProjectServicePlugin *>(plugin));

    // A second call must give the same pointer. A getter that made a new service each time would
    // drop the state held in the first and break the pointers others keep to it.
    QCOMPARE(service.getBidProjectService(), projectService);
    // The static_cast gives QCOMPARE two pointers of one type. It also adjusts the address to the
    // right base, which matters for a class with several interfaces.
    QCOMPARE(service.getProjectService(), static_cast<IPRXProjectService *>(projectService));
    QCOMPARE(projectService->getServicePlugin(), plugin); // initServicePlugin ran once
    QCOMPARE(service.getTKWBidProjectService(), static_cast<ITKWBidProjectService *>(product));
    QCOMPARE(service.getTKWBidProjectService(), service.getTKWBidProjectService());
    QCOMPARE(product->getOwnerService(), static_cast<IPRXService *>(&service));
    // The region facade is one object for the whole set: the bid service's plug-in supplies it,
    // the project service passes it on, and the container is checked against the project service
    // below.
    QCOMPARE(product->getRegionPluginFacade(), service.getServicePlugin()->getBizServicePluginFacade());
    QCOMPARE(product->getPRXServicePluginFunction(), service.getServicePluginFunction());
    QCOMPARE(product->getTKWServicePlugin(), dynamic_cast<ITKWBidProjectServicePlugin *>(plugin));

    IPRXBidServiceContioner *container = service.getBidServiceContioner();
    auto *productContainer = dynamic_cast<TKWBidServiceContioner *>(container);
    QVERIFY(productContainer);
    QCOMPARE(service.getBidServiceContioner(), container);
    QCOMPARE(service.getTKWBidServiceContioner(), static_cast<ITKWBidServiceContioner *>(productContainer));
    QCOMPARE(productContainer->getBidService(), static_cast<IPRXBidService *>(&service));
    QCOMPARE(productContainer->getBidProjectService(), projectService);
    QCOMPARE(productContainer->getRegionPluginFacade(), product->getRegionPluginFacade());
    // the product's sub-services, each made once
    IPRXBidCostService *cost = container->getBidCostService();
    QVERIFY(dynamic_cast<TKWBidCostService *>(cost));
    QCOMPARE(container->getBidCostService(), cost);
    IPRXBidPreviewService *preview = container->getBidPreviewService();
    QVERIFY(dynamic_cast<TKWBidPreviewService *>(preview));
    QCOMPARE(container->getBidPreviewService(), preview);
    IPRXProjectInfoService *info = container->getProjectInfoService();
    QVERIFY(dynamic_cast<TKWBidProjectInfoService *>(info));
    QCOMPARE(container->getProjectInfoService(), info);
}

void tst_TKWBidService::castsAreRetriedUntilTheyHold()
{
    OpenBid bid;
    // Built by hand from the fixture's parts, and no bid is opened on it; the cast needs only the
    // container.
    ContainerSwappingBidService service(&bid.facade, &bid.context, nullptr, bid.plugins.list());
    // This null must not be remembered. The same service has to try the cast again after the swap,
    // or it would keep answering null although the right container is there.
    QVERIFY(!service.getTKWBidServiceContioner());
    service.useProductContainer();
    ITKWBidServiceContioner *product = service.getTKWBidServiceContioner();
    QVERIFY(product);
    QCOMPARE(product, dynamic_cast<ITKWBidServiceContioner *>(service.getBidServiceContioner()));

    // the project service's plug-in cast: null while there is no plug-in, then the plug-in
    TKWBidProjectService alone(&bid.facade, &bid.context, nullptr, nullptr);
    QVERIFY(!alone.getTKWServicePlugin());
    // Makes the plug-in that the cast looks for. The null answered just before must not be cached,
    // or the next check would fail.
    alone.initServicePlugin();
    QVERIFY(alone.getTKWServicePlugin());
    QCOMPARE(alone.getTKWServicePlugin(), dynamic_cast<ITKWBidProjectServicePlugin *>(alone.getServicePlugin()));
}

void tst_TKWBidService::openMakesProductOptionAndRegistersPlugin()
{
    OpenBid bid;
    TKWBidProjectService &project = bid.project();
    QVERIFY(dynamic_cast<TKWBidOption *>(project.getBidOption()));
    QVERIFY(project.getBidOption()->getServicePlugin());
    auto *plugin = dynamic_cast<PRXServicePlugin *>(project.getServicePlugin());
    QVERIFY(plugin);
    // A count of 1 shows that opening registered a plug-in and did so only once.
    QCOMPARE(plugin->registeredCount(), 1);
}

void tst_TKWBidService::optionSwitches_data()
{
    QTest::addColumn<bool>("regionAnswers");
    QTest::addColumn<bool>("regionValue");
    QTest::addColumn<bool>("showTaxMethod");
    QTest::addColumn<bool>("showSpecialTaxMethod");
    QTest::addColumn<bool>("preBalanceAmount");

    // The one row in which the three switches differ: without a region value the tax method is
    // shown and the other two are off. A getter with another switch's default would go unnoticed
    // in the rows below.
    QTest::newRow("no region value: the product's defaults") << false << false << true << false << false;
    QTest::newRow("region says yes") << true << true << true << true << true;
    QTest::newRow("region says no") << true << false << false << false << false;
}

void tst_TKWBidService::optionSwitches()
{
    QFETCH(bool, regionAnswers);
    QFETCH(bool, regionValue);
    QFETCH(bool, showTaxMethod);
    QFETCH(bool, showSpecialTaxMethod);
    QFETCH(bool, preBalanceAmount);

    OpenBid bid;
    // In the first row the fake stays empty, so the option has to fall back on its own defaults.
    if (regionAnswers) {
        for (const QString &key : {joIsNeedShowTaxMethodLoadPriceOption, joIsNeedShowSpecialTaxMetholdLoadPriceOption,
                                   c_sJLIsPreBalanceAmount})
            bid.options.values.insert(key, regionValue);
    }
    IPRXBidOption *option = bid.project().getBidOption();
    QCOMPARE(option->getIsNeedShowTaxMethodLoadPriceOption(), showTaxMethod);
    QCOMPARE(option->getIsNeedShowSpecialTaxMetholdLoadPriceOption(), showSpecialTaxMethod);
    QCOMPARE(option->getIsPreBalanceAmount(), preBalanceAmount);
    // The list must match exactly, so opening the bid asks for none of these keys and each getter
    // asks once, in the order called above, even when it ends up with its default.
    QCOMPARE(bid.options.asked, (QStringList{joIsNeedShowTaxMethodLoadPriceOption, joIsNeedShowSpecialTaxMetholdLoadPriceOption,
                                             c_sJLIsPreBalanceAmount}));
}

void tst_TKWBidService::fixedAnswers()
{
    OpenBid bid;
    TKWBidProjectService &project = bid.project();
    QVERIFY(!project.getReadonly());
    QCOMPARE(project.getProjectType(), c_nTKWProjType);
    // The flag starts as true, so it has to be set to false to show that the setter stores
    // anything.
    QVERIFY(project.getFlag());
    project.setFlag(false);
    QVERIFY(!project.getFlag());
}

void tst_TKWBidService::addNewBidNode_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedName");

    // A position of -1 appends the node, and an ID of -1 leaves the choice to the engine.
    QTest::newRow("appended, engine id") << -1 << -1 << "Unit C" << "Unit C";
    QTest::newRow("inserted first, given id") << 0 << 500 << "Unit C" << "Unit C";
    QTest::newRow("inserted in the middle") << 2 << -1 << "Unit C" << "Unit C";
    // The name differs from Unit A only in case, so names are compared without regard to case. The
    // new node keeps its own spelling and gets the suffix (1).
    QTest::newRow("a sibling has the name") << -1 << -1 << "unit a" << "unit a(1)";
}

void tst_TKWBidService::addNewBidNode()
{
    QFETCH(int, position);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, expectedName);

    OpenBid bid;
    TKWBidProjectService &project = bid.project();
    // A handle on the live table and not a copy, which is why its count can be compared before and
    // after the call.
    const KDSTable nodes = bid.model.findTable(dbnBusinessDB, ptnBidNode);
    const int before = nodes.recordCount();
    // Collected before the call, so that an ID chosen by the engine can be shown to be new and not
    // one already in use.
    QSet<int> ids;
    for (int i = 0; i < before; ++i)
        ids.insert(nodes.record(i).id());

    const KDSRecord node = project.addNewBidNode(name, bid.group.id(), 2, position, id, KDSTable());
    QVERIFY(!node.isNull());
    QCOMPARE(nodes.recordCount(), before + 1);
    // Record numbers count from zero, so an appended node gets the former count as its number.
    QCOMPARE(node.recNo(), position == -1 ? before : position);
    if (id != -1)
        QCOMPARE(node.id(), id);
    else
        QVERIFY(node.id() > 0 && !ids.contains(node.id()));
    QCOMPARE(node.asInteger(pfnNodeType), 2);
    QCOMPARE(node.asString(QStringLiteral("NodeName")), expectedName);
    QCOMPARE(node.asInteger(pfnPID), bid.group.id());
    QCOMPARE(node.asFloat(pfnJL_ContractAmount), 0.0);
    // Comparing with 0.0 alone may not tell a stored zero from a field never set, so the amount
    // must also be non-null.
    QVERIFY(!node.isNull(pfnJL_ContractAmount));
    const QString guid = node.asString(QStringLiteral("GUID"));
    // The GUID is stored as 32 hex digits without braces or hyphens; a rejected one is printed
    // with the failure.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{32}$")).match(guid).hasMatch(), qPrintable(guid));
}

void tst_TKWBidService::inheritHTType_data()
{
    QTest::addColumn<QString>("parent"); // "group" (type 1), "unit B" (type 2), "root" (type 0), "none", "missing"
    QTest::addColumn<int>("expected");

    QTest::newRow("from the group") << "group" << 1;
    QTest::newRow("from a unit outside the contract") << "unit B" << 2;
    // A parent's 0 has to be copied like any other value and not be taken for unset; the node
    // starts at 5, so a skipped copy would show.
    QTest::newRow("from a root inside the contract") << "root" << 0;
    QTest::newRow("no parent: unchanged") << "none" << 5;
    QTest::newRow("parent not in the bid: unchanged") << "missing" << 5;
}

void tst_TKWBidService::inheritHTType()
{
    QFETCH(QString, parent);
    QFETCH(int, expected);

    OpenBid bid;
    TKWBidProjectService &project = bid.project();
    // The number 9999 serves as an ID that no node of this small bid has, unlike -1, for which the
    // parent field isn't set at all.
    const int parentID = parent == QLatin1String("group")    ? bid.group.id()
                         : parent == QLatin1String("unit B") ? bid.unitB.id()
                         : parent == QLatin1String("root")   ? bid.root.id()
                         : parent == QLatin1String("none")   ? -1
                                                             : 9999;
    // Starts with contract type 5, which none of the parents has, so an unchanged node can't be
    // mistaken for one that inherited. It is added after the bid was opened, and the project
    // service works on the same model.
    KDSRecord node = addBidNode(bid.model, QStringLiteral("New"), 2, -1, 5);
    if (parentID != -1)
        node.setValue(pfnPID, parentID);
    project.inheritHTType(node);
    QCOMPARE(node.asInteger(pfnJL_HTType), expected);
}

void tst_TKWBidService::templateHashOfJob_data()
{
    QTest::addColumn<QString>("node"); // "unit A" (type 0), "unit B" (type 2), "no field", "null"
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside the contract") << "unit A" << "INSIDE";
    QTest::newRow("outside the contract") << "unit B" << "OUTSIDE";
    // A node table without the contract type field and a job without a node are both treated like
    // type 0, so they get the inside hash.
    QTest::newRow("node without contract type") << "no field" << "INSIDE";
    QTest::newRow("no node") << "null" << "INSIDE";
}

void tst_TKWBidService::templateHashOfJob()
{
    QFETCH(QString, node);
    QFETCH(QString, expected);

    OpenBid bid;
    TKWBidProjectService &project = bid.project();
    KDSRecord jobNode = node == QLatin1String("unit A") ? bid.unitA : node == QLatin1String("unit B") ? bid.unitB : KDSRecord();
    // Declared outside the branch so that the model behind jobNode lives as long as the job
    // service that uses the node.
    KDSModel other;
    if (node == QLatin1String("no field")) {
        other = KDSModel::create();
        KDSTable nodes = addTable(other.addDatabase(dbnBusinessDB), ptnBidNode, QStringLiteral("BidNodeID:i NodeType:i"));
        jobNode = nodes.newRecord();
        nodes.append(jobNode);
    }
    PRXBaseJobService job(&bid.facade, &bid.context, nullptr, bid.plugins.list(), jobNode);
    // Series S01 and bill standard 3 are the pair stored by writeTemplateConfig. Both must match
    // the class row before the contract type can choose between its two hashes.
    dynamic_cast<PRXJobContextProxy *>(job.getJobContextProxy())->setSeriesID(QStringLiteral("S01"));
    dynamic_cast<PRXJobInfo *>(job.getJobInfo())->setBQDBID(3);
    QCOMPARE(project.getTemplateHashOfJob(&job), expected);
    // No job at all is told apart from a job without a node: it gives an empty string and not the
    // inside hash.
    QCOMPARE(project.getTemplateHashOfJob(nullptr), QString());
}

void tst_TKWBidService::loadOptions_data()
{
    QTest::addColumn<QString>("option"); // "record", "no record", "no table"
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("stored"); // the value of all three fields
    QTest::addColumn<bool>("loadRate");
    QTest::addColumn<bool>("loadTaxRate");
    QTest::addColumn<bool>("loadTaxRatio");

    QTest::newRow("offered, stored yes") << "record" << true << true << true << true << true;
    QTest::newRow("offered, stored no") << "record" << true << false << false << false << false;
    // When the option isn't offered the stored fields don't count. The answers are the defaults,
    // yes for the rate and no for the tax rate and tax ratio, whatever was saved.
    QTest::newRow("not offered, stored yes") << "record" << false << true << true << false << false;
    QTest::newRow("not offered, stored no") << "record" << false << false << true << false << false;
    // The fields are set to yes before the record is removed, so a yes for the tax rate or ratio
    // would mean that a stale value was used.
    QTest::newRow("no option record: defaults") << "no record" << true << true << true << false << false;
    QTest::newRow("no option table: defaults") << "no table" << true << true << true << false << false;
}

void tst_TKWBidService::loadOptions()
{
    QFETCH(QString, option);
    QFETCH(bool, offered);
    QFETCH(bool, stored);
    QFETCH(bool, loadRate);
    QFETCH(bool, loadTaxRate);
    QFETCH(bool, loadTaxRatio);

    OpenBid bid;
    KDSTable options = bid.model.findTable(pdnBusinessDB, ptnJL_Option);
    // Written before the record or the table is taken away, because record(0) has to exist at this
    // point.
    for (const char *field : {"IsLoadRate", "IsLoadTaxRate", "IsLoadTaxRatio"})
        options.record(0).setValue(QString::fromLatin1(field), stored);
    if (option == QLatin1String("no record"))
        options.clear();
    else if (option == QLatin1String("no table"))
        bid.model.database(0).removeTable(ptnJL_Option);
    TKWBidProjectService &project = bid.project();
    // Set after opening, since the bid info belongs to the opened project. The getters must
    // therefore look at it when they are called and not keep what held at opening.
    dynamic_cast<PRXBidInfo *>(project.getBidInfo())->setIsLoadRateOption(offered);

    QCOMPARE(project.isLoadRate(), loadRate);
    QCOMPARE(project.isLoadTaxRate(), loadTaxRate);
    QCOMPARE(project.isLoadTaxRatio(), loadTaxRatio);
}

void tst_TKWBidService::loadOptionSetters_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("value");

    QTest::newRow("offered") << "record" << true << true;
    // The flag limits reading but not writing: the false is stored here, although isLoadRate would
    // go on answering yes by its default while the option isn't offered.
    QTest::newRow("not offered: still written") << "record" << false << false;
    QTest::newRow("no option record: it is made") << "no record" << false << true;
}

void tst_TKWBidService::loadOptionSetters()
{
    QFETCH(QString, option);
    QFETCH(bool, offered);
    QFETCH(bool, value);

    OpenBid bid;
    KDSTable options = bid.model.findTable(pdnBusinessDB, ptnJL_Option);
    // The fields start with the opposite of the value to be set, so a setter that wrote nothing
    // would be caught.
    for (const char *field : {"IsLoadRate", "IsLoadTaxRate", "IsLoadTaxRatio"})
        options.record(0).setValue(QString::fromLatin1(field), !value);
    if (option == QLatin1String("no record"))
        options.clear();
    TKWBidProjectService &project = bid.project();
    dynamic_cast<PRXBidInfo *>(project.getBidInfo())->setIsLoadRateOption(offered);

    project.setisLoadRate(value);
    project.setisLoadTaxRate(value);
    project.setisLoadTaxRatio(value);
    // In the last row the table was empty: the first setter makes the record, and the other two
    // must reuse it and not append their own.
    QCOMPARE(options.recordCount(), 1);
    QCOMPARE(jobOption(bid.model).asBoolean(QStringLiteral("IsLoadRate")), value);
    QCOMPARE(jobOption(bid.model).asBoolean(QStringLiteral("IsLoadTaxRate")), value);
    QCOMPARE(jobOption(bid.model).asBoolean(QStringLiteral("IsLoadTaxRatio")), value);
}

void tst_TKWBidService::syncJobResToBidMergesTheJob()
{
    OpenBid bid;
    TKWBidProjectService &project = bid.project();
    KDSModel job = jobModel();
    KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    // R1 appears twice with the same fields, so three job resources should become two in the bid.
    for (const char *code : {"R1", "R2", "R1"}) {
        KDSRecord resource = resources.newRecord();
        resource.setValue(QStringLiteral("Code"), QString::fromLatin1(code));
        resource.setValue(QStringLiteral("IsRefered"), true);
        resource.setValue(QStringLiteral("IsSysDeltaRes"), false);
        resources.append(resource);
    }
    QVERIFY(project.syncJobResToBid(bid.model, job, bid.unitA.id()));
    const KDSTable bidResources = bid.model.findTable(dbnBusinessDB, ptnResource);
    QCOMPARE(bidResources.recordCount(), 2);
    // The merge writes the ID of the matching bid resource back into the job's own records. All
    // three must point at a resource that exists, the two R1 records included.
    for (int i = 0; i < resources.recordCount(); ++i)
        QVERIFY(!bidResources.findByID(resources.record(i).asInteger(QStringLiteral("BidResID"))).isNull());
}

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output is
// included below, after the class it refers to.
QTEST_GUILESS_MAIN(tst_TKWBidService)
#include "tst_tkwbidservice.moc"
