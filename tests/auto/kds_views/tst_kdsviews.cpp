/*
 * Tests how table rows are queried and presented: record lists, live and static views, sorting,
 * locating, whole-table selects, master-detail lookups, and the row trees and grid holders built
 * from views. Apart from the null-table test, each test builds its own Fixture or a treeTable()
 * described by text such as 1:-,2:1, so no rows carry over between cases. The ids() overloads
 * reduce results to lists like 2,3,5, so a comparison checks order as well as membership.
 * Functions ending in _data supply the rows that Qt Test feeds to their partner one at a time.
 */
#include "KDSDataSource.h"
#include "KDSDatabase.h"
#include "KDSEngine.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSGridDataSourceModel.h"
#include "KDSGridSetting.h"
#include "KDSModel.h"
#include "KDSModelDiff.h"
#include "KDSRecord.h"
#include "KDSRecordFilterEvent.h"
#include "KDSRecordList.h"
#include "KDSRowNode.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "KDSView.h"

#include <QtTest>

namespace {

// The overloads below gather records in their container's own order and end here; an empty
// container gives an empty string.
QString ids(const QVector<KDSRecord> &records)
{
    QStringList list;
    for (const KDSRecord &record : records)
        list << QString::number(record.id());
    return list.join(QLatin1Char(','));
}

QString ids(const KDSRecordList &list)
{
    return ids(list.records());
}

QString ids(const KDSView &view)
{
    QVector<KDSRecord> records;
    for (int i = 0; i < view.count(); ++i)
        records << view.record(i);
    return ids(records);
}

QString ids(const KDSTable &table)
{
    QVector<KDSRecord> records;
    for (int i = 0; i < table.recordCount(); ++i)
        records << table.record(i);
    return ids(records);
}

QString ids(const QList<KDSRowNode *> &nodes)
{
    QVector<KDSRecord> records;
    for (const KDSRowNode *node : nodes)
        records << node->record();
    return ids(records);
}

QSet<int> idSet(const QString &text)
{
    QSet<int> set;
    // Skipping empty parts turns an empty text into an empty set. Otherwise it would split into
    // one empty part, toInt() would give 0, and id 0 would be rejected.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        set.insert(part.toInt());
    return set;
}

// Filter callback that turns away the given ids and counts how often it was asked, so a test can
// tell whether the text filter ran first.
class RejectIds : public KDSRecordFilterEvent
{
public:
    explicit RejectIds(const QSet<int> &ids) : m_ids(ids) {}
    bool accept(const KDSRecord &record) override
    {
        ++calls;
        return !m_ids.contains(record.id());
    }
    int calls = 0;

private:
    QSet<int> m_ids;
};

// Node: a tree over PID, with a code, a cost type, a nested detail table and the record tag.
// Spec: rows that point at a node through BQItemID.
struct Fixture
{
    KDSModel model = KDSModel::create();
    KDSTable node;
    KDSTable spec;

    Fixture()
    {
        KDSDatabase db = model.addDatabase(QStringLiteral("BusinessDB"));
        KDSTableSchema schema = KDSTableSchema::create();
        schema.addField(QStringLiteral("BidNodeID"), dtInteger);
        schema.addField(QStringLiteral("PID"), dtInteger).setMasterTable(QStringLiteral("BidNode"));
        schema.addField(QStringLiteral("NodeType"), dtInteger);
        schema.addField(QStringLiteral("Code"), dtString);
        schema.addField(QStringLiteral("CostTypeNo"), dtInteger);
        KDSTableSchema detail = schema.addField(QStringLiteral("Detail"), dtTable, fkTable).nestedSchema();
        detail.addField(QStringLiteral("DetailID"), dtInteger);
        detail.addField(QStringLiteral("Period"), dtInteger);
        detail.addField(QStringLiteral("Key"), dtString);
        detail.setPrimaryKey(QStringLiteral("DetailID"));
        schema.setPrimaryKey(QStringLiteral("BidNodeID"));
        node = db.addTable(schema, QString(), QStringLiteral("BidNode"));
        //   id  PID  type code  cost tag
        add(1, 0, 0, "P", 3, 2);
        add(2, 1, 2, "b", 1, 5);
        add(3, 1, 3, "B", 2, 1);
        add(4, 2, 4, "a", 1, 5);
        add(5, 0, 2, "A", 0, 0);  // a second top-level node, cost type null
        add(6, 3, 3, "B", 2, 3);
        // Rows 21 and 22 share the key x, and rows 22 and 23 share period 2, so neither field
        // alone singles out row 22.
        KDSTable details = node.findByID(2).field(QStringLiteral("Detail")).asTable();
        addDetail(details, 21, 1, "x");
        addDetail(details, 22, 2, "x");
        addDetail(details, 23, 2, "y");

        KDSTableSchema specSchema = KDSTableSchema::create();
        specSchema.addField(QStringLiteral("SpecID"), dtInteger);
        specSchema.addField(QStringLiteral("BQItemID"), dtInteger).setMasterTable(QStringLiteral("BidNode"));
        specSchema.setPrimaryKey(QStringLiteral("SpecID"));
        spec = db.addTable(specSchema, QString(), QStringLiteral("Spec"));
        // Specs 30 and 32 point at node 4 and spec 31 at node 2, so a lookup from node 4 has to
        // skip the row in between.
        for (const auto &row : {std::pair<int, int>{30, 4}, {31, 2}, {32, 4}}) {
            KDSRecord r = spec.newRecord();
            r.setID(row.first);
            r.setValue(QStringLiteral("BQItemID"), row.second);
            spec.append(r);
        }
    }

    // A pid or cost of 0 leaves the field unset, so the record holds null and not the number 0.
    // Nodes 1 and 5 get their null parent this way, and the null cases of sorting and locating
    // rely on node 5 having a null cost type.
    void add(int id, int pid, int type, const char *code, int cost, int tag)
    {
        KDSRecord r = node.newRecord();
        r.setID(id);
        if (pid)
            r.setValue(QStringLiteral("PID"), pid);
        r.setValue(QStringLiteral("NodeType"), type);
        r.setValue(QStringLiteral("Code"), QString::fromUtf8(code));
        if (cost)
            r.setValue(QStringLiteral("CostTypeNo"), cost);
        r.setTag(tag);
        node.append(r);
    }

    // The table is passed by value, yet the rows land in the node's nested table: KDSTable acts as
    // a handle to shared data.
    static void addDetail(KDSTable table, int id, int period, const char *key)
    {
        KDSRecord r = table.newRecord();
        r.setID(id);
        r.setValue(QStringLiteral("Period"), period);
        r.setValue(QStringLiteral("Key"), QString::fromUtf8(key));
        table.append(r);
    }
};

// A table T(ID, PID -> T, Other -> T) with rows "id:parent" in the given order ("-" for no parent).
KDSTable treeTable(KDSModel &model, const QString &rows, bool selfReference = true)
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    // Other comes before PID and refers to a different table, so a tree has to find its parent
    // field by master table and not take the first linking field. As each row holds 1 in Other,
    // following it would hang rows under row 1 and break the expected orders.
    schema.addField(QStringLiteral("Other"), dtInteger).setMasterTable(QStringLiteral("Elsewhere"));
    KDSFieldSchema pid = schema.addField(QStringLiteral("PID"), dtInteger);
    if (selfReference)
        pid.setMasterTable(QStringLiteral("T"));
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable table = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("T"));
    const QStringList items = rows.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        KDSRecord r = table.newRecord();
        // Item 3:1 gives id 3 with parent 1, and 1:- leaves PID null. The parent may be missing,
        // come later in the list or be the row itself.
        r.setID(item.section(QLatin1Char(':'), 0, 0).toInt());
        const QString parent = item.section(QLatin1Char(':'), 1, 1);
        if (parent != QLatin1String("-"))
            r.setValue(QStringLiteral("PID"), parent.toInt());
        r.setValue(QStringLiteral("Other"), 1);
        table.append(r);
    }
    return table;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only fills the rows
// for its partner. A failed QCOMPARE or QVERIFY returns from its function at once, so the checks
// after it are not reached for that row.
class tst_KDSViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordList_data();
    void recordList();
    void liveAndStaticViews();
    void viewSort_data();
    void viewSort();
    void tableSort_data();
    void tableSort();
    void sortErrors_data();
    void sortErrors();
    void locate_data();
    void locate();
    void locateErrors_data();
    void locateErrors();
    void executeSQL();
    void executeSQLErrors_data();
    void executeSQLErrors();
    void detailRecords_data();
    void detailRecords();
    void nullTable();
    void displayTree_data();
    void displayTree();
    void displayTreeOfSeveralViews();
    void displayTreeOfADeepChain();
    void gridHolders();
};

void tst_KDSViews::recordList_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("rejected");  // by the callback; empty: no callback
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty filter: all, in table order") << "" << "" << "1,2,3,4,5,6";
    QTest::newRow("filter") << "NodeType in [2,3]" << "" << "2,3,5,6";
    QTest::newRow("callback alone") << "" << "1,6" << "2,3,4,5";
    // The filter leaves 2,3,5,6 and the callback then drops 3. Listing 4 changes nothing, as its
    // NodeType of 4 never gets past the filter.
    QTest::newRow("filter and callback") << "NodeType in [2,3]" << "3,4" << "2,5,6";
}

void tst_KDSViews::recordList()
{
    QFETCH(QString, filter);
    QFETCH(QString, rejected);
    QFETCH(QString, expected);

    Fixture f;
    RejectIds reject(idSet(rejected));
    KDSRecordFilterEvent *callback = rejected.isEmpty() ? nullptr : &reject;
    QCOMPARE(ids(f.node.createRecordList(filter, callback)), expected);
    // Read before createView() below uses the same callback and raises the counter. With filter
    // and callback together it is 4, the number of records the filter passes, not 6.
    if (callback) // asked only about the records that the filter passed
        QCOMPARE(reject.calls, f.node.createRecordList(filter).count());
    QCOMPARE(ids(f.node.createView(filter, callback)), expected);
}

// Follows a live and a static view with the same filter while the table changes under them. The
// live view catches up only on refresh(); the static one keeps its records. Each step builds on
// the rows left by the one before, so their order matters.
void tst_KDSViews::liveAndStaticViews()
{
    Fixture f;
    const QString filter = QStringLiteral("NodeType = 2");
    KDSView live = f.node.createView(filter);
    const KDSView snapshot = f.node.createStaticView(filter);
    QVERIFY(!live.isStatic());
    QVERIFY(snapshot.isStatic());
    QCOMPARE(live.table(), f.node);
    QCOMPARE(snapshot.filter(), filter);
    live.sort(QStringLiteral("Code"));
    QCOMPARE(ids(live), QStringLiteral("5,2"));

    f.add(7, 1, 2, "B", 1, 0);  // matches
    f.node.findByID(2).setValue(QStringLiteral("NodeType"), 4);  // no longer matches
    f.node.remove(f.node.findByID(5));
    QCOMPARE(ids(live), QStringLiteral("5,2"));  // until refreshed
    // The filter runs again: 7 enters, 2 drops out with its new NodeType, and the removed 5 is
    // gone.
    live.refresh();
    QCOMPARE(ids(live), QStringLiteral("7"));
    // Code A sorts ahead of the B of row 7, so the later row comes first; table order would give
    // 7,8.
    f.add(8, 1, 2, "A", 1, 0);
    live.refresh();
    QCOMPARE(ids(live), QStringLiteral("8,7"));  // the sort holds across refreshes
    QCOMPARE(live.sortKeys(), QStringLiteral("Code"));

    KDSView copy = snapshot;
    // On a static view refresh() does not run the filter again: node 2 stays although its NodeType
    // is now 4, and row 7 does not join.
    copy.refresh();
    QCOMPARE(ids(snapshot), QStringLiteral("2,5"));  // the records it was made with
    copy.sort(QStringLiteral("Code"));
    QCOMPARE(ids(snapshot), QStringLiteral("5,2"));  // copies share the view; 5 left the table but not the view
    QCOMPARE(snapshot.record(0).id(), 5);
    QVERIFY(snapshot.record(2).isNull());
}

void tst_KDSViews::viewSort_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    // Node 5 has no parent and leads; 2 and 3 share parent 1 and are settled by id; 4 has parent 2
    // and 6 has parent 3.
    QTest::newRow("parent then id, null parents first") << "NodeType in [2,3,4]" << "PID;BidNodeID" << "5,2,3,4,6";
    QTest::newRow("id descending") << "" << "BidNodeID DESC" << "6,5,4,3,2,1";
    QTest::newRow("record tag") << "" << "@Tag" << "5,3,1,6,2,4";
}

void tst_KDSViews::viewSort()
{
    QFETCH(QString, filter);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    Fixture f;
    KDSView view = f.node.createStaticView(filter);
    view.sort(keys);
    QCOMPARE(ids(view), expected);
    QCOMPARE(ids(f.node), QStringLiteral("1,2,3,4,5,6"));  // the table keeps its order
}

void tst_KDSViews::tableSort_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("numbers, nulls first, stable") << "CostTypeNo" << "5,2,4,3,6,1";
    // Descending flips the values but not the ties: 3 still precedes 6 and 2 precedes 4, so
    // reversing an ascending result would be wrong.
    QTest::newRow("descending, nulls last, stable") << "CostTypeNo DESC" << "1,3,6,2,4,5";
    // Capitals come before small letters: A, B, B, P, a, b. An order that ignores case would put a
    // and b ahead of P.
    QTest::newRow("text by code point") << "Code" << "5,3,6,1,4,2";
    // Code breaks the tie at cost type 1, putting the a of node 4 before the b of node 2. Nodes 3
    // and 6 agree in both keys and keep table order.
    QTest::newRow("two keys") << "CostTypeNo;Code" << "5,4,2,3,6,1";
    QTest::newRow("names and directions ignore case") << "costtypeno desc ; CODE asc" << "1,3,6,4,2,5";
    QTest::newRow("record tag, stable") << "@Tag" << "5,3,1,6,2,4";
    QTest::newRow("record tag descending") << "@tag DESC" << "2,4,6,1,3,5";
    QTest::newRow("key of the record id") << "BidNodeID DESC" << "6,5,4,3,2,1";
}

void tst_KDSViews::tableSort()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    Fixture f;
    // Taken before the sort, to show that existing records are moved and not replaced. By
    // CostTypeNo, for example, node 4 goes from position 3 to position 2, and recNo() has to
    // report the new place.
    const KDSRecord four = f.node.findByID(4);
    f.node.sort(keys);
    QCOMPARE(ids(f.node), expected);
    // the same records, each where the sort put it and still found by id
    QCOMPARE(f.node.findByID(4), four);
    QCOMPARE(f.node.record(four.recNo()), four);
}

void tst_KDSViews::sortErrors_data()
{
    QTest::addColumn<QString>("keys");

    QTest::newRow("empty") << "";
    // The first and last keys are valid, so the gap between them has to be an error and not be
    // skipped.
    QTest::newRow("empty key") << "Code;;PID";
    QTest::newRow("unknown field") << "Cost";
    QTest::newRow("bad direction") << "Code DOWN";
    QTest::newRow("too many words") << "Code DESC NULLS";
}

void tst_KDSViews::sortErrors()
{
    QFETCH(QString, keys);

    Fixture f;
    QVERIFY_EXCEPTION_THROWN(f.node.sort(keys), KDSException);
    // A bad key must be noticed before any row moves, so the table order has to be untouched after
    // the exception.
    QCOMPARE(ids(f.node), QStringLiteral("1,2,3,4,5,6"));
    KDSView view = f.node.createView(QString());
    QVERIFY_EXCEPTION_THROWN(view.sort(keys), KDSException);
}

void tst_KDSViews::locate_data()
{
    QTest::addColumn<bool>("nested");  // the detail rows of node 2 instead of the nodes
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");  // -1: not found

    QTest::newRow("one key") << false << "Code" << QVariant(QStringLiteral("B")) << 0 << 3;
    // Positions count from 0, so the search starts at node 4 and passes over node 3, the match of
    // the row above.
    QTest::newRow("from a position") << false << "Code" << QVariant(QStringLiteral("B")) << 3 << 6;
    QTest::newRow("from past the match") << false << "Code" << QVariant(QStringLiteral("P")) << 1 << -1;
    QTest::newRow("text is exact") << false << "Code" << QVariant(QStringLiteral("p")) << 0 << -1;
    // Both values must hold in one row: nodes 2 and 3 have parent 1, nodes 3 and 6 have NodeType
    // 3, and only node 3 has both.
    QTest::newRow("two keys") << false << "PID;NodeType" << varArrayOf({1, 3}) << 0 << 3;
    QTest::newRow("two keys, spaced") << false << " NodeType ; Code " << varArrayOf({3, QStringLiteral("B")}) << 4 << 6;
    QTest::newRow("number as text") << false << "CostTypeNo" << QVariant(QStringLiteral("2")) << 0 << 3;
    QTest::newRow("one value in a list") << false << "CostTypeNo" << varArrayOf({1}) << 0 << 2;
    // Node 5 does have a null cost type, but an empty QVariant must not find it.
    QTest::newRow("null never matches") << false << "CostTypeNo" << QVariant() << 0 << -1;
    QTest::newRow("negative start is the start") << false << "Code" << QVariant(QStringLiteral("P")) << -3 << 1;
    QTest::newRow("none") << false << "PID;NodeType" << varArrayOf({1, 4}) << 0 << -1;
    QTest::newRow("period and key of a nested row") << true << "Period;Key" << varArrayOf({2, QStringLiteral("y")}) << 0 << 23;
    // Values pair with keys by position. Key x fits rows 21 and 22, and period 2, given as text,
    // leaves 22.
    QTest::newRow("keys in any order, a number as text") << true << "Key;Period" << varArrayOf({QStringLiteral("x"), QStringLiteral("2")}) << 0 << 22;
}

void tst_KDSViews::locate()
{
    QFETCH(bool, nested);
    QFETCH(QString, keys);
    QFETCH(QVariant, values);
    QFETCH(int, from);
    QFETCH(int, expected);

    Fixture f;
    const KDSTable table = nested ? f.node.findByID(2).field(QStringLiteral("Detail")).asTable() : f.node;
    const KDSRecord found = table.locate(keys, values, from);
    QCOMPARE(found.isNull() ? -1 : found.id(), expected);
}

void tst_KDSViews::locateErrors_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("values");

    QTest::newRow("unknown key field") << "Cod" << QVariant(QStringLiteral("B"));
    QTest::newRow("too few values") << "PID;NodeType" << QVariant(1);
    QTest::newRow("too many values") << "PID" << varArrayOf({1, 2});
    // The trailing separator leaves an empty second key, which is an error even with a value
    // supplied for it.
    QTest::newRow("empty key") << "PID;" << varArrayOf({1, 2});
}

void tst_KDSViews::locateErrors()
{
    QFETCH(QString, keys);
    QFETCH(QVariant, values);

    Fixture f;
    QVERIFY_EXCEPTION_THROWN(f.node.locate(keys, values), KDSException);
}

void tst_KDSViews::executeSQL()
{
    Fixture f;
    const KDSModel before = f.model.clone();
    // Called on Spec but naming BidNode: the source is looked up by name and is not the table the
    // call is made on.
    KDSTable copy = f.spec.executeSQL(QStringLiteral("select * from BidNode"), false);
    QVERIFY(!copy.isNull());
    QVERIFY(copy != f.node);
    QVERIFY(copy.database().isNull());
    QCOMPARE(KDSModelDiff::firstDifference(copy, f.node), QString());

    // thinning the copy, nested rows included, leaves the source alone
    KDSTable details = copy.findByID(2).field(QStringLiteral("Detail")).asTable();
    details.remove(0);
    copy.remove(copy.findByID(3));
    copy.findByID(1).setValue(QStringLiteral("Code"), QStringLiteral("changed"));
    // The schema is changed too: if the copy shared it with the source, the new field would show
    // up in the comparison with the clone.
    copy.schema().addField(QStringLiteral("Extra"), dtString);
    QCOMPARE(ids(copy), QStringLiteral("1,2,4,5,6"));
    QCOMPARE(KDSModelDiff::firstDifference(f.model, before), QString());

    // spelled loosely, and from the table itself
    QCOMPARE(ids(f.node.executeSQL(QStringLiteral("  SELECT  *  FROM bidnode ;"))), QStringLiteral("1,2,3,4,5,6"));
}

void tst_KDSViews::executeSQLErrors_data()
{
    QTest::addColumn<QString>("sql");

    QTest::newRow("unknown table") << "select * from Nope";
    QTest::newRow("columns") << "select Code from BidNode";
    // Begins as an accepted select, so text after the table name has to be refused and not
    // ignored.
    QTest::newRow("where") << "select * from BidNode where PID = 1";
    QTest::newRow("other statement") << "delete from BidNode";
}

void tst_KDSViews::executeSQLErrors()
{
    QFETCH(QString, sql);

    Fixture f;
    QVERIFY_EXCEPTION_THROWN(f.node.executeSQL(sql, false), KDSException);
}

void tst_KDSViews::detailRecords_data()
{
    QTest::addColumn<int>("master");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");

    // The link names a field of the detail table after the ~, and its value is matched with the
    // master's id: nodes 2 and 3 hold PID 1.
    QTest::newRow("children through ~PID") << 1 << "BidNode" << "~PID" << "2,3";
    QTest::newRow("rows of a bill through ~BQItemID") << 4 << "Spec" << "~BQItemID" << "30,32";
    QTest::newRow("link field found by its master") << 2 << "Spec" << "" << "31";
}

void tst_KDSViews::detailRecords()
{
    QFETCH(int, master);
    QFETCH(QString, table);
    QFETCH(QString, link);
    QFETCH(QString, expected);

    Fixture f;
    QCOMPARE(ids(f.node.findByID(master).detailRecords(table, link, false)), expected);
}

// Queries on a default-constructed table give null or empty results instead of throwing. A null
// view can likewise be counted, read and refreshed, but sorting it throws.
void tst_KDSViews::nullTable()
{
    const KDSTable none;
    QVERIFY(none.createRecordList(QStringLiteral("x = 1")).isEmpty());
    QVERIFY(none.createView(QString()).isNull());
    QVERIFY(none.createStaticView(QString()).isNull());
    QVERIFY(none.locate(QStringLiteral("x"), 1).isNull());
    QVERIFY(none.locateEx(QStringLiteral("x = 1")).isNull());
    QVERIFY(none.executeSQL(QStringLiteral("select * from x")).isNull());
    KDSView view;
    QCOMPARE(view.count(), 0);
    QVERIFY(view.record(0).isNull());
    view.refresh();
    QVERIFY_EXCEPTION_THROWN(view.sort(QStringLiteral("x")), KDSException);
}

void tst_KDSViews::displayTree_data()
{
    QTest::addColumn<QString>("rows");    // id:parent in table order
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("keys");    // sort of the view
    QTest::addColumn<bool>("selfReference");
    QTest::addColumn<QString>("expected");

    QTest::newRow("children after their parent") << "1:-,2:-,3:1,4:2,5:3,6:1" << "" << "" << true << "1,3,5,6,2,4";
    // The same tree as above from shuffled rows. Siblings 3 and 6 keep their table order, so the
    // result does not depend on a parent being read before its children.
    QTest::newRow("children before their parent in the table") << "5:3,3:1,4:2,6:1,1:-,2:-" << "" << "" << true << "1,3,5,6,2,4";
    QTest::newRow("siblings in view order") << "1:-,2:1,3:1,4:1" << "" << "ID DESC" << true << "1,4,3,2";
    QTest::newRow("missing parent makes a top-level row") << "1:-,2:9,3:2" << "" << "" << true << "1,2,3";
    // Row 2 is filtered out, so row 3 becomes top-level and follows the subtree of row 1, giving
    // 1,4,3. Attaching it to its grandparent 1 instead would give 1,3,4.
    QTest::newRow("parent outside the view") << "1:-,2:1,3:2,4:1" << "ID <> 2" << "" << true << "1,4,3";
    QTest::newRow("own parent") << "1:1,2:1" << "" << "" << true << "1,2";
    // Rows 2 and 3 name each other, so neither can be reached from a row without a parent. The
    // expected order is that of 2 raised to the top level, with 3 below it and 4 below 3.
    QTest::newRow("loop of parents listed once") << "1:-,2:3,3:2,4:3" << "" << "" << true << "1,2,3,4";
    QTest::newRow("no self-reference: view order") << "3:-,1:3,2:1" << "" << "" << false << "3,1,2";
    QTest::newRow("empty view") << "1:-" << "ID = 0" << "" << true << "";
}

void tst_KDSViews::displayTree()
{
    QFETCH(QString, rows);
    QFETCH(QString, filter);
    QFETCH(QString, keys);
    QFETCH(bool, selfReference);
    QFETCH(QString, expected);

    KDSModel model = KDSModel::create();
    const KDSTable table = treeTable(model, rows, selfReference);
    KDSView view = table.createView(filter);
    // Sorting by an empty key text throws, so cases without keys leave the view as it was created.
    if (!keys.isEmpty())
        view.sort(keys);

    KDSDataSource source;
    source.setActive(false);
    source.addViewNode(view);
    QVERIFY(source.rootRowNode()->allRowNodes().isEmpty());  // nothing while inactive
    source.setActive(true);
    // The walk lists a node before its children and finishes its subtree before the next sibling,
    // so one id list reflects both nesting and sibling order.
    const QList<KDSRowNode *> nodes = source.rootRowNode()->allRowNodes();
    QCOMPARE(ids(nodes), expected);
    for (const KDSRowNode *node : nodes) {
        // a node lies under the node of its parent whenever that parent is listed before it
        const KDSRecord parent = node->parentNode()->record();
        // Top-level nodes hang below the root, whose record is null, and have no parent id to
        // compare.
        if (!parent.isNull())
            QCOMPARE(node->record().asInteger(QStringLiteral("PID")), parent.id());
    }
    QVERIFY(source.rootRowNode()->record().isNull());
    source.setActive(false);
    QCOMPARE(source.rootRowNode()->childCount(), 0);
}

void tst_KDSViews::displayTreeOfSeveralViews()
{
    KDSModel model = KDSModel::create();
    const KDSTable table = treeTable(model, QStringLiteral("1:-,2:1,3:-,4:3"));
    KDSDataSource source;
    source.setActive(true);
    source.addViewNode(table.createView(QStringLiteral("(ID = 3) or (ID = 4)")));
    QCOMPARE(ids(source.rootRowNode()->allRowNodes()), QStringLiteral("3,4"));
    source.addViewNode(table.createView(QStringLiteral("ID < 3")));  // rebuilt while active
    // Rows follow the order in which the views were added, not their ids or table order: the
    // second view's 1,2 come after 3,4.
    QCOMPARE(ids(source.rootRowNode()->allRowNodes()), QStringLiteral("3,4,1,2"));
    QCOMPARE(source.viewNodeCount(), 2);
    const KDSRowNode *three = source.rootRowNode()->child(0);
    QCOMPARE(ids(three->allRowNodes()), QStringLiteral("4"));
    QCOMPARE(three->childCount(), 1);
    QCOMPARE(three->child(0)->parentNode(), three);
}

void tst_KDSViews::displayTreeOfADeepChain()
{
    // each row the parent of the next, listed from the deepest: neither building, walking nor
    // freeing the tree may recurse once per level
    const int depth = 50000;
    QStringList rows;
    for (int id = depth; id >= 1; --id)
        rows << QStringLiteral("%1:%2").arg(QString::number(id), id == 1 ? QStringLiteral("-") : QString::number(id - 1));
    KDSModel model = KDSModel::create();
    const KDSTable table = treeTable(model, rows.join(QLatin1Char(',')));
    auto source = std::make_unique<KDSDataSource>();
    source->addViewNode(table.createView(QString()));
    source->setActive(true);
    const QList<KDSRowNode *> nodes = source->rootRowNode()->allRowNodes();
    QCOMPARE(nodes.size(), depth);
    QCOMPARE(nodes.first()->record().id(), 1);
    QCOMPARE(nodes.last()->record().id(), depth);
    // Freed here so that destroying the tree is part of the test; the pointers in nodes are not
    // used after this.
    source.reset();
}

void tst_KDSViews::gridHolders()
{
    Fixture f;
    const QVector<KDSView> views{f.node.createView(QStringLiteral("NodeType = 2")), f.spec.createView(QString())};
    KDSGridDataSourceModel model(views, QStringLiteral("KDFFiles/Bid/Schedule.KDF"));
    QCOMPARE(model.schemaPath(), QStringLiteral("KDFFiles/Bid/Schedule.KDF"));
    QCOMPARE(model.views().size(), 2);
    QVERIFY(model.gridDataSource()->isActive());
    // Nodes 2 and 5 have NodeType 2. The specs follow as flat rows, as Spec has no field that
    // refers to its own table.
    QCOMPARE(ids(model.gridDataSource()->rootRowNode()->allRowNodes()), QStringLiteral("2,5,30,31,32"));

    KDSGridSetting setting;
    setting.addColumn(QStringLiteral("Code"), QStringLiteral("编码"));
    setting.addColumn(QStringLiteral("P1"), QStringLiteral("第1期"));
    setting.addColumn(QStringLiteral("code"), QStringLiteral("Code"));  // same column, new title
    QCOMPARE(setting.columnCount(), 2);
    QCOMPARE(setting.columnTitle(0), QStringLiteral("Code"));
    QVERIFY(setting.setColumnTitle(QStringLiteral("P1"), QStringLiteral("本期")));
    QCOMPARE(setting.columnTitle(setting.indexOfColumn(QStringLiteral("p1"))), QStringLiteral("本期"));
    QVERIFY(setting.removeColumn(QStringLiteral("Code")));
    QVERIFY(!setting.removeColumn(QStringLiteral("Code")));
    // Removing Code closes the gap, so P1 moves from index 1 to 0.
    QCOMPARE(setting.columnName(0), QStringLiteral("P1"));
}

// Runs the slots under a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_KDSViews)
#include "tst_kdsviews.moc"
