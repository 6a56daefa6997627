/*
 * Builds cost tables from small in-memory bids and compares them with expected rows as text. A
 * test adds nodes to the bid model, loads an empty cost model from the template, lets the service
 * fill it for one node and reads the result back. The load has to come first, because the build
 * fills the model it is handed. CostBid supplies the larger bid and keeps one cost model across
 * builds, so repeated and failed builds can be compared with earlier ones. The remaining tests
 * cover where the template and schema are found, and the service's refresh for a chosen node.
 */
#include "BidFixture.h"
#include "IPRXBidServiceContioner.h"
#include "KDSField.h"
#include "KDSTableSchema.h"
#include "PRXCostItemArrayUtils.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PlatformTrace.h"
#include "TKWBidCostService.h"
#include "TableDump.h"

#include <QtTest>

using namespace tkwtest;

namespace {

// The model is taken by value, yet the node lands in the caller's bid: copies of a KDSModel share
// their data. Each entry of periodTexts becomes one period record, holding items written as
// "key;value|".
KDSRecord node(KDSModel bid, const QString &name, int type, int parent, int htType, double amount,
               const QStringList &periodTexts = {})
{
    KDSRecord record = addBidNode(bid, name, type, parent, htType);
    record.setValue(pfnJL_ContractAmount, amount);
    KDSTable periods = record.field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    for (int i = 0; i < periodTexts.size(); ++i) {
        KDSRecord period = periods.newRecord();
        // Ids count from 1, so the first text shows up in the cost details as "1:..." and the
        // second as "2:...".
        period.setID(i + 1);
        period.setValue(QStringLiteral("JL_PeriodData"), periodTexts.at(i));
        periods.append(period);
    }
    return record;
}

// "name kind seq amount" per row, and "period:key=value" per cost detail.
QStringList rows(const KDSModel &costModel)
{
    QStringList result;
    const KDSTable costs = costModel.findTable(dbnBusinessDB, ptnBidCost);
    for (int i = 0; i < costs.recordCount(); ++i) {
        const KDSRecord row = costs.record(i);
        // A null SeqNum is printed as "-" to tell an unnumbered row from a numbered one. The blank
        // row has no name and no amount, which leaves " 3 - " with its outer spaces; expected
        // lists must keep them.
        result << QStringLiteral("%1 %2 %3 %4").arg(row.asString(QStringLiteral("NodeName")), row.asString(QStringLiteral("RowKind")),
                                                    row.isNull(QStringLiteral("SeqNum")) ? QStringLiteral("-") : row.asString(QStringLiteral("SeqNum")),
                                                    row.asString(pfnJL_ContractAmount));
    }
    return result;
}

QStringList details(const KDSRecord &row, const QString &field = QStringLiteral("CostDetail"))
{
    QStringList result;
    const KDSTable table = row.field(field).asTable();
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord d = table.record(i);
        // The two nested tables differ in shape: CostDetail is read by period and key, while
        // ContractCostDetail has no such fields and its record id serves as the key.
        if (field == QLatin1String("CostDetail"))
            result << QStringLiteral("%1:%2=%3").arg(d.asString(pfnJL_Period), d.asString(pfnJL_Key), d.asString(QStringLiteral("Value")));
        else
            result << QStringLiteral("%1=%2").arg(QString::number(d.id()), d.asString(QStringLiteral("Value")));
    }
    return result;
}

// Every value of every row and nested row, ids included.
QStringList dump(const KDSModel &costModel)
{
    return dumpRows(costModel.findTable(dbnBusinessDB, ptnBidCost));
}

// Gives the first row of that name, or a null record when there is none, so a name looked up here
// should be unique in the table.
KDSRecord rowNamed(const KDSModel &costModel, const QString &name)
{
    const KDSTable costs = costModel.findTable(dbnBusinessDB, ptnBidCost);
    for (int i = 0; i < costs.recordCount(); ++i) {
        if (costs.record(i).asString(QStringLiteral("NodeName")) == name)
            return costs.record(i);
    }
    return KDSRecord();
}

// A root with a unit inside and one outside the contract, a whole-project part stored after them, a
// building (type 4) with a unit, and a group with two units.
struct CostBid : BidFixture
{
    // Nodes go in before the bid is opened, as open() first runs when cost() is called. The
    // storage order matters to the expected rows: the part follows both units on purpose, and the
    // building takes an id without getting a row.
    CostBid()
    {
        root = node(model, QStringLiteral("Project"), 0, -1, 0, 1000);
        node(model, QStringLiteral("Unit In"), 2, root.id(), 0, 300, {QStringLiteral("3;120.5|4;80|"), QStringLiteral("3;10|")});
        node(model, QStringLiteral("Unit Out"), 2, root.id(), 1, 200, {QStringLiteral("3;5|")});
        node(model, QStringLiteral("Part"), 3, root.id(), 0, 50);
        building = node(model, QStringLiteral("Building"), 4, root.id(), 0, 70);
        const KDSRecord unitB4 = node(model, QStringLiteral("Unit B4"), 2, building.id(), 0, 70);
        node(model, QStringLiteral("B4 part"), 2, unitB4.id(), 0, 5);
        const KDSRecord group = node(model, QStringLiteral("Group"), 1, root.id(), 0, 400, {QStringLiteral("3;1|")});
        node(model, QStringLiteral("G1"), 2, group.id(), 0, 150);
        node(model, QStringLiteral("G2"), 2, group.id(), 0, 250);
    }
    // Goes through the opened bid's container, so these tests use the service as the program wires
    // it; other tests construct one directly on the project service.
    TKWBidCostService &cost()
    {
        return *dynamic_cast<TKWBidCostService *>(open().getBidServiceContioner()->getBidCostService());
    }
    // A null node stands for the root. The returned model is the same shared one each time, so a
    // later build also changes what an earlier caller holds.
    KDSModel build(KDSRecord forNode = KDSRecord())
    {
        // The template is loaded once; later calls build over the filled table, which the repeat
        // and failure tests depend on.
        if (costModel.isNull())
            costModel = cost().loadBidCostModel();
        cost().buildBidCostTable(forNode.isNull() ? root : forNode, costModel);
        return costModel;
    }
    KDSRecord root, building;
    KDSModel costModel;
};

} // namespace

// Each test makes its own fixture with its own temporary folder and bid, so the tests can run in
// any order.
class tst_TKWBidCostService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and again for every data row.
    void init() { PlatformTrace::clear(); }
    void tableRowsSubtotalsAndNumbers();
    void subtotalSums();
    void periodText_data();
    void periodText();
    void noSubtotals_data();
    void noSubtotals();
    void rootOutsideTheContractStaysFirst();
    void pluginLeavesAnAmountOut();
    void contractCostItems();
    void addedRowsNeverPassForNodesAndBuildsRepeat();
    void failedBuildLeavesTheTable();
    void templateAndSchemaLookups();
    void containerAndDriver();
};

void tst_TKWBidCostService::tableRowsSubtotalsAndNumbers()
{
    CostBid bid;
    // The part moves up to follow the root and is renamed. The building has no row, but its unit
    // does, without a number, so Group is 4. The inside subtotal is 50 + 300 + 400 = 750: G1 and
    // G2 are already within Group, and Unit B4 is not added. It stands before Unit Out although
    // Group comes later. The total is the root's 1000, not 750 + 200.
    const QStringList expected{
        QStringLiteral("Project 1 - 1000"),   QStringLiteral("整体部分 1 1 50"),  QStringLiteral("Unit In 1 2 300"),
        QStringLiteral("合同内小计 2 - 750"), QStringLiteral("Unit Out 1 3 200"), QStringLiteral("Unit B4 1 - 70"), QStringLiteral("B4 part 1 - 5"),
        QStringLiteral("Group 1 4 400"),      QStringLiteral("G1 1 4.1 150"),     QStringLiteral("G2 1 4.2 250"),
        QStringLiteral("合同外小计 2 - 200"), QStringLiteral(" 3 - "),           QStringLiteral("合计 2 - 1000")};
    QCOMPARE(rows(bid.build()), expected);
    // The plug-in gets its say once per build, with the id of the node the table is built for.
    QCOMPARE(bid.bidPlugin.calls.filter(QStringLiteral("dealBidCostTable")), QStringList{QStringLiteral("dealBidCostTable(%1)").arg(bid.root.id())});
    // the rows under the root point at it; the bid's option record came along
    const KDSTable costs = bid.costModel.findTable(dbnBusinessDB, ptnBidCost);
    // Starts at 1 to pass over the root's own row. G1, G2, Unit B4 and its part hang under other
    // nodes and are skipped; Group is skipped too, by its first letter. The subtotals, the blank
    // row and the total are checked as children of the root.
    for (int i = 1; i < costs.recordCount(); ++i) {
        const QString name = costs.record(i).asString(QStringLiteral("NodeName"));
        if (!name.startsWith(QLatin1String("Unit B4")) && !name.startsWith(QLatin1String("B4")) && !name.startsWith(QLatin1Char('G')))
            QCOMPARE(costs.record(i).asInteger(pfnPID), bid.root.id());
    }
}

void tst_TKWBidCostService::subtotalSums()
{
    CostBid bid;
    const KDSModel costModel = bid.build();
    QCOMPARE(details(rowNamed(costModel, QStringLiteral("Unit In"))),
             (QStringList{QStringLiteral("1:3=120.5"), QStringLiteral("1:4=80"), QStringLiteral("2:3=10")}));
    // Values are added per period and key: 120.5 from Unit In and 1 from Group make 121.5 for 1:3.
    // Key 3 of period 2 stays apart as 10.
    QCOMPARE(details(rowNamed(costModel, QStringLiteral("合同内小计"))),
             (QStringList{QStringLiteral("1:3=121.5"), QStringLiteral("1:4=80"), QStringLiteral("2:3=10")}));
    QCOMPARE(details(rowNamed(costModel, QStringLiteral("合同外小计"))), QStringList{QStringLiteral("1:3=5")});
    // the total copies the root row, details included
    QCOMPARE(details(rowNamed(costModel, QStringLiteral("合计"))), details(rowNamed(costModel, QStringLiteral("Project"))));
}

void tst_TKWBidCostService::periodText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two items") << QStringLiteral("3;120.5|4;80|") << QStringList{QStringLiteral("1:3=120.5"), QStringLiteral("1:4=80")};
    QTest::newRow("last item unclosed") << QStringLiteral("3;1|4;2") << QStringList{QStringLiteral("1:3=1"), QStringLiteral("1:4=2")};
    QTest::newRow("separators only") << QStringLiteral("||") << QStringList();
    // An item that does not split into exactly two parts is kept as key 0 with value 0 instead of
    // being dropped; only empty items between separators vanish.
    QTest::newRow("item without ;") << QStringLiteral("7|") << QStringList{QStringLiteral("1:0=0")};
    QTest::newRow("item with two ;") << QStringLiteral("7;1;2|") << QStringList{QStringLiteral("1:0=0")};
    QTest::newRow("malformed numbers") << QStringLiteral("x;y|") << QStringList{QStringLiteral("1:0=0")};
    QTest::newRow("empty") << QString() << QStringList();
}

void tst_TKWBidCostService::periodText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    BidFixture bid;
    const KDSRecord root = node(bid.model, QStringLiteral("Project"), 0, -1, 0, 1, {text});
    TKWBidCostService service(&bid.project());
    KDSModel costModel = service.loadBidCostModel();
    service.buildBidCostTable(root, costModel);
    QCOMPARE(details(rowNamed(costModel, QStringLiteral("Project"))), expected);
}

// Subtotals need children on both sides of the contract, a root of a suitable type and the
// JL_HTType field. Each row but the last takes one of these away; the last is the counterexample.
void tst_TKWBidCostService::noSubtotals_data()
{
    QTest::addColumn<int>("rootType");
    QTest::addColumn<QList<int>>("childHTTypes");
    QTest::addColumn<bool>("withHTType");
    QTest::newRow("only inside") << 0 << QList<int>{0, 0} << true;
    // The root is itself inside the contract here, yet no subtotal appears, so the root does not
    // count as an inside row. Types 1 and 2 both count as outside.
    QTest::newRow("only outside") << 0 << QList<int>{1, 2} << true;
    QTest::newRow("grouping root") << 1 << QList<int>{0, 1} << true;
    QTest::newRow("unit root") << 2 << QList<int>{0, 1} << true;
    QTest::newRow("no JL_HTType in the schema") << 0 << QList<int>{0, 1} << false;
    QTest::newRow("whole-project root has them") << 3 << QList<int>{0, 1} << true;
}

void tst_TKWBidCostService::noSubtotals()
{
    QFETCH(int, rootType);
    QFETCH(QList<int>, childHTTypes);
    QFETCH(bool, withHTType);
    KDSModel model = bidModel();
    if (!withHTType) {
        model = KDSModel::create();
        KDSDatabase db = model.addDatabase(dbnBusinessDB);
        // This schema also lacks the period and contract cost fields, so the build has to manage
        // without them as well.
        addTable(db, ptnBidNode, QStringLiteral("BidNodeID:i PID:i>BidNode NodeType:i NodeName:s JL_ContractAmount:f"));
        KDSTable options = addTable(db, ptnJL_Option, QStringLiteral("ID:i"), 1);
        options.append(options.newRecord());
    }
    BidFixture bid(model);
    KDSTable nodes = model.findTable(dbnBusinessDB, ptnBidNode);
    auto add = [&nodes, withHTType](int type, int parent, int htType) {
        KDSRecord record = nodes.newRecord();
        record.setValue(QStringLiteral("NodeName"), QStringLiteral("Node"));
        record.setValue(pfnNodeType, type);
        // The root is passed -1 and keeps a null PID rather than pointing at a record that does
        // not exist.
        if (parent > 0)
            record.setValue(pfnPID, parent);
        if (withHTType)
            record.setValue(pfnJL_HTType, htType);
        nodes.append(record);
        return record;
    };
    const KDSRecord root = add(rootType, -1, 0);
    for (int htType : childHTTypes)
        add(2, root.id(), htType);
    TKWBidCostService service(&bid.project());
    KDSModel costModel = service.loadBidCostModel();
    service.buildBidCostTable(root, costModel);
    const QStringList table = rows(costModel);
    // Both subtotal names contain this text and the total's name does not, so the filter counts
    // subtotals alone.
    QCOMPARE(table.filter(QStringLiteral("小计")).size(), rootType == 3 ? 2 : 0);
    // One root row, the children, then the blank row and the total: 1 + 2 + 2 = 5 rows, or 7 with
    // both subtotals.
    QCOMPARE(table.size(), 1 + childHTTypes.size() + 2 + (rootType == 3 ? 2 : 0));
}

void tst_TKWBidCostService::rootOutsideTheContractStaysFirst()
{
    // the subtotal goes before the first row outside the contract below the root, never before the
    // root itself, whose row every other row points at
    BidFixture bid;
    const KDSRecord root = node(bid.model, QStringLiteral("Part"), 3, -1, 1, 100);
    node(bid.model, QStringLiteral("In"), 2, root.id(), 0, 60);
    node(bid.model, QStringLiteral("Out"), 2, root.id(), 1, 40);
    TKWBidCostService service(&bid.project());
    KDSModel costModel = service.loadBidCostModel();
    service.buildBidCostTable(root, costModel);
    // The root's 100 is outside the contract but stays out of the outside subtotal, which is just
    // the 40 of its child.
    QCOMPARE(rows(costModel), (QStringList{QStringLiteral("整体部分 1 - 100"), QStringLiteral("In 1 1 60"), QStringLiteral("合同内小计 2 - 60"),
                                           QStringLiteral("Out 1 2 40"), QStringLiteral("合同外小计 2 - 40"), QStringLiteral(" 3 - "),
                                           QStringLiteral("合计 2 - 100")}));
}

void tst_TKWBidCostService::pluginLeavesAnAmountOut()
{
    CostBid bid;
    // The plug-in's answer governs the amount alone: the subtotal's amount reads 0, while its
    // three summed cost details remain.
    bid.bidPlugin.isSumContractAmount = [](bool &isSum) { isSum = false; };
    const KDSModel costModel = bid.build();
    QCOMPARE(rowNamed(costModel, QStringLiteral("合同内小计")).asFloat(pfnJL_ContractAmount), 0.0);
    QCOMPARE(details(rowNamed(costModel, QStringLiteral("合同内小计"))).size(), 3);
}

void tst_TKWBidCostService::contractCostItems()
{
    CostBid bid;
    KDSRecord unit = bid.table(ptnBidNode).locate(QStringLiteral("NodeName"), QStringLiteral("Unit In"));
    unit.setValue(QStringLiteral("ContractCostList"), PRXCostItemArrayUtils::costItemArrToBytes({{7, 12.5}, {3, 4.0}}));
    const KDSModel costModel = bid.build();
    // Items keep their stored order, 7 before 3, and the first number of each pair becomes the
    // record id. Subtotals do not gather these items.
    QCOMPARE(details(rowNamed(costModel, QStringLiteral("Unit In")), QStringLiteral("ContractCostDetail")),
             (QStringList{QStringLiteral("7=12.5"), QStringLiteral("3=4")}));
    QVERIFY(details(rowNamed(costModel, QStringLiteral("合同内小计")), QStringLiteral("ContractCostDetail")).isEmpty());
}

void tst_TKWBidCostService::addedRowsNeverPassForNodesAndBuildsRepeat()
{
    // the building (type 4, no row of its own) takes an id an added row would otherwise get
    CostBid bid;
    const KDSModel costModel = bid.build();
    // Taken as text because the next build refills this same model; holding the model would
    // compare the table with itself.
    const QStringList first = dump(costModel);
    const KDSTable costs = costModel.findTable(dbnBusinessDB, ptnBidCost);
    for (int i = 0; i < costs.recordCount(); ++i) {
        // Ids of added rows must avoid every node of the bid, not just those that have a row.
        if (costs.record(i).asInteger(QStringLiteral("RowKind")) != 1)
            QVERIFY2(bid.table(ptnBidNode).findByID(costs.record(i).id()).isNull(), qPrintable(costs.record(i).asString(QStringLiteral("NodeName"))));
    }
    QCOMPARE(dump(bid.build()), first);
    // a build of the same bid in a fresh model gives the same table too
    CostBid again;
    QCOMPARE(dump(again.build()), first);
}

void tst_TKWBidCostService::failedBuildLeavesTheTable()
{
    CostBid bid;
    const KDSModel costModel = bid.build();
    const QStringList before = dump(costModel);
    KDSRecord unit = bid.table(ptnBidNode).locate(QStringLiteral("NodeName"), QStringLiteral("G2"));
    // G2 is the last node, so earlier rows are unaffected by the bad data. The new name would show
    // up if a failed build had written any of its changes to the table.
    unit.setValue(QStringLiteral("NodeName"), QStringLiteral("G2 renamed"));
    unit.setValue(QStringLiteral("ContractCostList"), QByteArray("not a cost list"));
    QVERIFY_EXCEPTION_THROWN(bid.build(), PRXException);
    QCOMPARE(dump(costModel), before);
}

void tst_TKWBidCostService::templateAndSchemaLookups()
{
    CostBid bid;
    TKWBidCostService &service = bid.cost();
    // Adds a field to the option table as a marker, so a loaded model tells which file it came
    // from.
    auto marked = [](const QString &name) {
        KDSModel model = bidCostTemplate();
        model.findTable(dbnBusinessDB, ptnJL_Option).schema().addField(name, dtString);
        return model;
    };
    auto has = [](const KDSModel &model, const QString &name) {
        return model.findTable(dbnBusinessDB, ptnJL_Option).schema().indexOf(name) >= 0;
    };
    QVERIFY(!has(service.loadBidCostModel(), QStringLiteral("Region")));
    bid.install.writeRegionModel(QStringLiteral("Bid\\JL_BidCost.KDS"), marked(QStringLiteral("Region")));
    QVERIFY(has(service.loadBidCostModel(), QStringLiteral("Region")));
    const QString pluginFile = bid.install.writeRegionModel(QStringLiteral("Other/Cost.KDS"), marked(QStringLiteral("Plugin")));
    // The region's own template is still in place, so this shows that the file named by the
    // plug-in wins over it, as the region's won over the core's.
    bid.bidPlugin.regionFiles.insert(QStringLiteral("TKWBidCost"), pluginFile);
    QVERIFY(has(service.loadBidCostModel(), QStringLiteral("Plugin")));

    // the schema: the region's file of the plug-in's name when there is one, else the core's; "/" only
    QCOMPARE(service.getBidCostSchemaFile(), PRXInstallPathUtils::getYFMCoreKDFPath() + QStringLiteral("Bid/JL_BidCost.KDF"));
    // Naming a file is not enough: until it exists in the region folder, the core's path is
    // returned.
    bid.bidPlugin.schemaFileName = QStringLiteral("Bid\\Region.KDF");
    QCOMPARE(service.getBidCostSchemaFile(), PRXInstallPathUtils::getYFMCoreKDFPath() + QStringLiteral("Bid/JL_BidCost.KDF"));
    QDir().mkpath(bid.install.regionPath() + QStringLiteral("Bid"));
    QFile file(bid.install.regionPath() + QStringLiteral("Bid/Region.KDF"));
    // An empty file will do, since the lookup returns a path and the test never loads the schema.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(service.getBidCostSchemaFile(), bid.install.regionPath() + QStringLiteral("Bid/Region.KDF"));
}

void tst_TKWBidCostService::containerAndDriver()
{
    CostBid bid;
    IPRXBidServiceContioner *container = bid.open().getBidServiceContioner();
    auto *service = dynamic_cast<TKWBidCostService *>(container->getBidCostService());
    QVERIFY(service);
    QCOMPARE(container->getBidCostService(), static_cast<IPRXBidCostService *>(service));
    QVERIFY(service->getServicePlugin());
    // the driver builds the table of the bid's root unless told another node
    QCOMPARE(rows(service->refresh()).size(), 13);
    const KDSRecord group = bid.table(ptnBidNode).locate(QStringLiteral("NodeName"), QStringLiteral("Group"));
    service->setBidNodeRecord(group);
    // With Group as the top node its number goes away and its units count from 1 instead of 4.1. A
    // grouping node gets no subtotals, which leaves five rows.
    QCOMPARE(rows(service->refresh()),
             (QStringList{QStringLiteral("Group 1 - 400"), QStringLiteral("G1 1 1 150"), QStringLiteral("G2 1 2 250"),
                          QStringLiteral(" 3 - "), QStringLiteral("合计 2 - 400")}));
    QCOMPARE(service->getBidCostViews().size(), 1);
    // The view follows the latest refresh: five rows for Group, not the 13 of the root's table.
    QCOMPARE(service->getBidCostViews().first().count(), 5);
}

QTEST_GUILESS_MAIN(tst_TKWBidCostService)
#include "tst_tkwbidcostservice.moc"
