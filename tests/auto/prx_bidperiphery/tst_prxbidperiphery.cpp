/*
 * Tests the framework services around a bid: loading the cost model, building preview tables,
 * writing key-value texts, noting resource edits and sorting resources. FrameworkBid opens a bid
 * service on a small model, with fake context and plugins and a temporary install folder. The
 * cost, information and preview services are then built on the project service it returns, and
 * they need the cost template written to that folder before they load it. The resource tests
 * change records directly and read the outcome back from the same tables.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidProjectService.h"
#include "KDSDataSource.h"
#include "KDSField.h"
#include "KDSGridDataSourceModel.h"
#include "KDSTable.h"
#include "NEBBidSyncUtils.h"
#include "PRXBaseBidService.h"
#include "PRXBaseServiceFacade.h"
#include "PRXBidCostService.h"
#include "PRXBidPreviewService.h"
#include "PRXBidProjectInfoService.h"
#include "PRXBidResourceService.h"
#include "PRXBuilderPreviewFile.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXStrKeyStrValue.h"
#include "TestInstall.h"
#include "TestModels.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tkwtest;

namespace {

// A framework bid service opened on a bid of a root with two units.
struct FrameworkBid
{
    // Members are initialised in declaration order: the folder exists before install takes its
    // path, and the context, plugins and facade before the service that is given them. Destruction
    // runs the other way, so the service goes before what it points at, and the folder goes last.
    FrameworkBid()
        : install(dir.path(), QStringLiteral("R"), QStringLiteral("E"))
        , facade(&context, plugins.list())
        , service(&facade, &context, nullptr, plugins.list())
        , model(bidModel())
    {
        root = addBidNode(model, QStringLiteral("Project"), 0);
        addBidNode(model, QStringLiteral("Unit A"), 2, root.id());
        addBidNode(model, QStringLiteral("Unit B"), 2, root.id());
        service.open(nullptr, QString(), QString(), false, model, true);
    }
    QTemporaryDir dir;
    TestInstall install;
    FakeContextService context;
    FakePluginList plugins;
    PRXBaseServiceFacade facade;
    PRXBaseBidService service;
    KDSModel model;
    KDSRecord root;
};

// The template holds one row, so the count of 0 expected after refresh() cannot come from a
// template that was empty to begin with.
KDSModel costTemplate()
{
    KDSModel model = KDSModel::create();
    KDSTable costs = addTable(model.addDatabase(dbnBusinessDB), ptnBidCost, QStringLiteral("BidCostID:i PID:i>BidCost NodeName:s"));
    costs.append(costs.newRecord());
    return model;
}

// The framework's base with the product's part left out: the temp model is the bid's own.
class EditingService : public PRXBidResourceService
{
public:
    // The sinks are attached during construction, so edits made to the model before the service
    // exists are not noted.
    EditingService(IPRXBidService *bid, const KDSModel &temp) : PRXBidResourceService(bid), m_temp(temp) { attachSynFieldsSinks(temp); }
    KDSModel getTempModel() override { return m_temp; }
    void syncModifyToJobs() override {}
    void setProgress(IPRXProgressForm *) override {}
    bool isModified() override { return false; }
    void updateTempModel() override {}
    using PRXBidResourceService::beginPauseSynFields;
    using PRXBidResourceService::endPauseSynFields;

private:
    KDSModel m_temp;
};

} // namespace

class tst_PRXBidPeriphery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathsUseForwardSlashes();
    void costServiceDrivesTheBuild();
    void builderTablesAndOwnership();
    void previewAndInformationBases();
    void keyValueTextsKeepSeparatorsInValues_data();
    void keyValueTextsKeepSeparatorsInValues();
    void resourceEditsAreNoted();
    void resourceTableSort();
};

void tst_PRXBidPeriphery::pathsUseForwardSlashes()
{
    // Both cases mix separators. Backslashes in either part become slashes, and as each root
    // already ends with a separator, no second one appears at the joint.
    QCOMPARE(PRXBidCostService::joinPath(QStringLiteral("/root/Core/"), QStringLiteral("KDFFiles\\Bid\\Schedule.KDF")),
             QStringLiteral("/root/Core/KDFFiles/Bid/Schedule.KDF"));
    QCOMPARE(PRXBidCostService::joinPath(QStringLiteral("C:\\data\\"), QStringLiteral("KDSFiles/Bid\\JL_BidCost.KDS")),
             QStringLiteral("C:/data/KDSFiles/Bid/JL_BidCost.KDS"));
}

void tst_PRXBidPeriphery::costServiceDrivesTheBuild()
{
    FrameworkBid bid;
    bid.install.writeCoreModel(QStringLiteral("Bid/JL_BidCost.KDS"), costTemplate());
    PRXBidCostService service(bid.service.getBidProjectService());
    // Constructing the service loads nothing; the model and its views appear with the first
    // refresh().
    QVERIFY(service.getBidCostModel().isNull());
    QVERIFY(service.getBidCostViews().isEmpty());
    const KDSModel model = service.refresh();
    QCOMPARE(service.getBidCostModel(), model);
    QCOMPARE(model.findTable(dbnBusinessDB, ptnBidCost).recordCount(), 0); // the framework builds no rows
    QCOMPARE(service.refresh(), model);                                      // loaded once
    QCOMPARE(service.getBidCostViews().size(), 1);
    QCOMPARE(service.getKDFFile(), PRXInstallPathUtils::getYFMCoreKDFPath() + QStringLiteral("Bid/JL_BidCost.KDF"));
    QVERIFY(!service.getServicePlugin());
    // Even with a null argument the call leaves the service with a plugin, where there was none
    // before.
    service.LoadServicePlugin(nullptr);
    QVERIFY(service.getServicePlugin());
}

void tst_PRXBidPeriphery::builderTablesAndOwnership()
{
    FrameworkBid bid;
    PRXBuilderPreviewFile builder;
    const KDSTable nodes = bid.model.findTable(dbnBusinessDB, ptnBidNode);
    // The caller owns the grid model through the unique_ptr and keeps it alive while its data
    // source is translated below.
    std::unique_ptr<KDSGridDataSourceModel> model = builder.getGridDataSourceModel({nodes.createView(QString())}, QStringLiteral("a.KDF"));
    QCOMPARE(model->schemaPath(), QStringLiteral("a.KDF"));
    const PreviewTable table = builder.doTanslateKDSDataSource(model->gridDataSource());
    QCOMPARE(table.columns.first(), QStringLiteral("BidNodeID"));
    QVERIFY(!table.columns.contains(QStringLiteral("JL_CalcPeriodDataDetail")));
    QCOMPARE(table.rows.size(), 3);
    // Cells run parallel to columns, so a value is found through the index of its column name. Row
    // 0 is the root and row 1 its first unit.
    QCOMPARE(table.rows.at(1).at(table.columns.indexOf(QStringLiteral("NodeName"))), QStringLiteral("Unit A"));
    QVERIFY(builder.doTanslateKDSDataSource(nullptr).rows.isEmpty());
}

void tst_PRXBidPeriphery::previewAndInformationBases()
{
    FrameworkBid bid;
    bid.install.writeCoreModel(QStringLiteral("Bid/JL_BidCost.KDS"), costTemplate());
    IPRXBidProjectService *project = bid.service.getBidProjectService();
    PRXBidCostService costs(project);
    PRXBidProjectInfoService info(project);
    PRXBidPreviewService preview(project);
    preview.init(&costs, &info);
    QVERIFY(preview.isPreviewFlag());
    preview.LoadProjectOverviewData();
    // The project overview adds no table here, so the two counted below come from the next two
    // calls, in the order they are made.
    QVERIFY(preview.getPreviewTables().isEmpty());
    preview.LoadBidPreviewData();
    preview.LoadBidProjectInfoData();
    QCOMPARE(preview.getPreviewTables().size(), 2);
    QCOMPARE(preview.getPreviewTables().at(0).title, QStringLiteral("造价分析"));
    // Nothing in this test calls costs.refresh(), so the template's columns must come from a load
    // that the preview itself sets off.
    QVERIFY(preview.getPreviewTables().at(0).columns.contains(QStringLiteral("NodeName")));
    QCOMPARE(preview.getPreviewTables().at(1).title, QStringLiteral("项目信息"));
    QCOMPARE(info.getProjectInfoViews().size(), 2);
}

void tst_PRXBidPeriphery::keyValueTextsKeepSeparatorsInValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("steel");
    // Written without escaping, this would read back as a Description of a plus an extra key named
    // Spec.
    QTest::newRow("item separator") << QStringLiteral("a;Spec=evil");
    QTest::newRow("pair separator") << QStringLiteral("x=y");
    // The escape character needs escaping as well. If only the separator were escaped, the final
    // \; would become \\; and read back as an escaped backslash followed by a real separator,
    // cutting the value short.
    QTest::newRow("escape character") << QStringLiteral("C:\\path\\;");
    QTest::newRow("empty") << QString();
}

void tst_PRXBidPeriphery::keyValueTextsKeepSeparatorsInValues()
{
    QFETCH(QString, value);
    const QHash<QString, QString> hash{{QStringLiteral("Description"), value}, {QStringLiteral("Unit"), QStringLiteral("t")}};
    // Compares hashes and not texts, because QHash has no fixed order in which toText() could
    // write the pairs.
    QCOMPARE(PRXStrKeyStrValue::getFieldHash(PRXStrKeyStrValue::toText(hash)), hash);
}

void tst_PRXBidPeriphery::resourceEditsAreNoted()
{
    FrameworkBid bid;
    KDSTable resources = bid.model.findTable(dbnBusinessDB, ptnResource);
    KDSRecord resource = resources.newRecord();
    resource.setValue(QStringLiteral("Code"), QStringLiteral("R1"));
    resources.append(resource);
    // Held by pointer so that the service can be destroyed midway while the model and its records
    // live on.
    auto service = std::make_unique<EditingService>(&bid.service, bid.model);
    resource.setValue(QStringLiteral("Remark"), QStringLiteral("a;b"));
    resource.setValue(QStringLiteral("Code"), QStringLiteral("R2"));
    // Setting Code to R1 came before the service and left no note; each later edit is noted under
    // its field name. The parentheses around the expected hash keep its commas from splitting the
    // macro's arguments.
    QCOMPARE(PRXStrKeyStrValue::getFieldHash(resource.asString(QStringLiteral("JL_SynFields"))),
             (QHash<QString, QString>{{QStringLiteral("Remark"), QStringLiteral("a;b")}, {QStringLiteral("Code"), QStringLiteral("R2")}}));
    resource.setValue(QStringLiteral("mainFields"), QStringLiteral("Code=R2")); // bookkeeping: not noted
    service->beginPauseSynFields();
    resource.setValue(QStringLiteral("Code"), QStringLiteral("R3"));
    service->endPauseSynFields();
    // The field itself now holds R3, but the edit was made during the pause, so the note still
    // says R2.
    QCOMPARE(PRXStrKeyStrValue::getFieldHash(resource.asString(QStringLiteral("JL_SynFields"))).value(QStringLiteral("Code")), QStringLiteral("R2"));
    KDSRecord option = bid.model.findTable(dbnBusinessDB, ptnJL_Option).record(0);
    // Option records are watched too, and a boolean is noted as the word true.
    option.setValue(QStringLiteral("IsLoadRate"), true);
    QCOMPARE(option.asString(QStringLiteral("JL_SynFields")), QStringLiteral("IsLoadRate=true"));
    // gone with the service: nothing is noted afterwards
    service.reset();
    resource.setValue(QStringLiteral("Remark"), QStringLiteral("later"));
    QCOMPARE(PRXStrKeyStrValue::getFieldHash(resource.asString(QStringLiteral("JL_SynFields"))).value(QStringLiteral("Remark")), QStringLiteral("a;b"));
}

void tst_PRXBidPeriphery::resourceTableSort()
{
    KDSModel model = bidModel();
    KDSTable resources = model.findTable(dbnBusinessDB, ptnResource);
    const QList<QPair<int, QString>> rows{{2, QStringLiteral("B")}, {1, QStringLiteral("C")}, {2, QStringLiteral("A")}, {1, QStringLiteral("A")}};
    for (const auto &row : rows) {
        KDSRecord record = resources.newRecord();
        record.setValue(QStringLiteral("CostTypeNo"), row.first);
        record.setValue(QStringLiteral("Code"), row.second);
        resources.append(record);
    }
    // Cost type comes first, then code: 2B, 1C, 2A, 1A become 1A, 1C, 2A, 2B. Sorting by code
    // first would give 1A, 2A, 2B, 1C.
    NEBBidSyncUtils::sortResourceTable(resources, true);
    QStringList order;
    for (int i = 0; i < resources.recordCount(); ++i)
        order << resources.record(i).asString(QStringLiteral("CostTypeNo")) + resources.record(i).asString(QStringLiteral("Code"));
    QCOMPARE(order, (QStringList{QStringLiteral("1A"), QStringLiteral("1C"), QStringLiteral("2A"), QStringLiteral("2B")}));
}

QTEST_GUILESS_MAIN(tst_PRXBidPeriphery)
#include "tst_prxbidperiphery.moc"
