// Nested tables count their own references: the record cell that holds one, handles and journal
// entries. These cases take the owners away in every order and check that what is left stays whole
// and detached (the sanitizer build catches a table or record freed under a reference), and that a
// weak reference tells a live table from a gone one, also while threads race the last reference.

#include "KDSTestModels.h"

#include "KDSField.h"
#include "KDSRecordList.h"
#include "KDSTablePtr.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace testmodels;

namespace {

const QString c_sPrjInfo = QStringLiteral("PrjInfo");
const QString c_sCode = QStringLiteral("Code");

KDSTable nodesOf(const KDSModel &model)
{
    return model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
}

KDSRecord appendInfo(KDSTable info, const QString &code)
{
    KDSRecord row = info.newRecord();
    row.setValue(c_sCode, code);
    info.append(row);
    return row;
}

QStringList codesOf(const KDSTable &table)
{
    QStringList codes;
    for (int i = 0; i < table.recordCount(); ++i)
        codes << table.record(i).asString(c_sCode);
    return codes;
}

} // namespace

class tst_KDSNestedTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nestedTableOutlivesItsOwners_data();
    void nestedTableOutlivesItsOwners();
    void journalKeepsNestedTableAfterItsRecordWent_data();
    void journalKeepsNestedTableAfterItsRecordWent();
    void copiedRecordsHaveNestedTablesOfTheirOwn();
    void weakReferenceTellsLiveFromGone();
    void sharedNestedTablesReadByThreads();
    void firstLookupsOfANestedTableOnThreads();
    void weakReferencesRaceTheLastReference();
};

void tst_KDSNestedTables::nestedTableOutlivesItsOwners_data()
{
    QTest::addColumn<int>("owner"); // what goes: 0 the record, 1 its table, 2 the model

    QTest::newRow("record removed and dropped") << 0;
    QTest::newRow("table removed from its database") << 1;
    QTest::newRow("model dropped") << 2;
}

// Only the handle of the nested table (and of its row) is left: the owner record is freed, and the
// table must have forgotten it rather than point at freed memory.
void tst_KDSNestedTables::nestedTableOutlivesItsOwners()
{
    QFETCH(int, owner);
    KDSModel model = bidModel();
    KDSTable nodes = nodesOf(model);
    KDSRecord node = addNode(nodes, QStringLiteral("a"));
    KDSTable info = node.field(c_sPrjInfo).asTable();
    KDSRecord row = appendInfo(info, QStringLiteral("c1"));
    appendInfo(info, QStringLiteral("c2"));

    model.fetchCommand(); // the undo stack would keep the record, and so would the journal
    model.beginPauseCommand();
    switch (owner) {
    case 0:
        nodes.remove(node);
        break;
    case 1:
        model.database(0).removeTable(QStringLiteral("BidNode"));
        break;
    default:
        break;
    }
    model.endPauseCommand();
    node = KDSRecord();
    nodes = KDSTable();
    if (owner == 2)
        model = KDSModel();

    QVERIFY(!info.ownerField().isValid());
    QVERIFY(info.model().isNull());
    QCOMPARE(codesOf(info), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    QCOMPARE(row.table(), info);
    // the table works on its own, with ids of its own
    const KDSRecord added = appendInfo(info, QStringLiteral("c3"));
    QVERIFY(added.id() > row.id());
    info.remove(row);
    QCOMPARE(codesOf(info), (QStringList{QStringLiteral("c2"), QStringLiteral("c3")}));
    // the row's handle keeps the row, not its table
    info = KDSTable();
    QVERIFY(row.table().isNull());
    QCOMPARE(row.asString(c_sCode), QStringLiteral("c1"));
}

void tst_KDSNestedTables::journalKeepsNestedTableAfterItsRecordWent_data()
{
    QTest::addColumn<bool>("undo"); // else cancelUpdate

    QTest::newRow("cancel") << false;
    QTest::newRow("undo and redo") << true;
}

// The journal holds a nested table whose owner record is gone: it removed the record out of every
// command and every handle dropped it. Reverting the nested rows then works on the detached table.
void tst_KDSNestedTables::journalKeepsNestedTableAfterItsRecordWent()
{
    QFETCH(bool, undo);
    KDSModel model = bidModel();
    KDSTable nodes = nodesOf(model);
    KDSRecord node = addNode(nodes, QStringLiteral("a"));
    appendInfo(node.field(c_sPrjInfo).asTable(), QStringLiteral("kept"));
    model.fetchCommand();

    if (!undo)
        model.beginUpdate();
    KDSRecord row = appendInfo(node.field(c_sPrjInfo).asTable(), QStringLiteral("added"));
    // out of the journal: commands paused, outside any bracket (inside one it would be journaled)
    if (undo) {
        model.beginPauseCommand();
        nodes.remove(node);
        model.endPauseCommand();
    } else {
        nodes.remove(node);
    }
    node = KDSRecord();
    QCOMPARE(nodes.recordCount(), 0);

    if (undo) {
        QVERIFY(model.undo());
        QCOMPARE(row.recNo(), -1);
        QVERIFY(row.table().isNull());
        QVERIFY(model.redo());
        // the row went back into its table, which only the journal and the row's table hold
        const KDSTable info = row.table();
        QVERIFY(!info.isNull());
        QVERIFY(!info.ownerField().isValid());
        QCOMPARE(codesOf(info), (QStringList{QStringLiteral("kept"), QStringLiteral("added")}));
        QVERIFY(model.undo());
        QCOMPARE(codesOf(info), QStringList{QStringLiteral("kept")});
    } else {
        // the bracket holds the removal too: cancel puts the record back, then takes the row out of
        // its nested table again
        model.cancelUpdate();
        QCOMPARE(nodes.recordCount(), 1);
        const KDSTable info = nodes.record(0).field(c_sPrjInfo).asTable();
        QCOMPARE(codesOf(info), QStringList{QStringLiteral("kept")});
        QCOMPARE(info.ownerField().record(), nodes.record(0));
        QVERIFY(row.table().isNull());
    }
    // the model goes with its journal and the table it held
    model = KDSModel();
    nodes = KDSTable();
    QCOMPARE(row.asString(c_sCode), QStringLiteral("added"));
}

// A copy of a table (executeSQL) or of a model copies the nested tables row by row: the copy's
// tables belong to the copy's records and stay whole when the source goes.
void tst_KDSNestedTables::copiedRecordsHaveNestedTablesOfTheirOwn()
{
    KDSModel model = bidModel();
    KDSTable nodes = nodesOf(model);
    KDSRecord node = addNode(nodes, QStringLiteral("a"));
    KDSTable info = node.field(c_sPrjInfo).asTable();
    appendInfo(info, QStringLiteral("c1"));
    appendInfo(info, QStringLiteral("c2"));

    const KDSTable copiedNodes = nodes.executeSQL(QStringLiteral("select * from BidNode"));
    const KDSModel copiedModel = model.clone();
    for (const KDSTable &copy : {copiedNodes, nodesOf(copiedModel)}) {
        const KDSRecord copiedNode = copy.findByID(node.id());
        const KDSTable copiedInfo = copiedNode.field(c_sPrjInfo).asTable();
        QVERIFY(copiedInfo != info);
        QCOMPARE(copiedInfo.ownerField().record(), copiedNode);
        QCOMPARE(codesOf(copiedInfo), codesOf(info));
        QCOMPARE(copiedInfo.record(0).id(), info.record(0).id());
    }

    model = KDSModel();
    nodes = KDSTable();
    node = KDSRecord();
    info.record(0).setValue(c_sCode, QStringLiteral("changed"));
    info = KDSTable();
    for (const KDSTable &copy : {copiedNodes, nodesOf(copiedModel)}) {
        const KDSTable copiedInfo = copy.record(0).field(c_sPrjInfo).asTable();
        QCOMPARE(codesOf(copiedInfo), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    }
}

void tst_KDSNestedTables::weakReferenceTellsLiveFromGone()
{
    QVERIFY(kdsp::TableWeakPtr().isNull());
    QVERIFY(!kdsp::TableWeakPtr().toStrongRef());
    QVERIFY(kdsp::TableWeakPtr(kdsp::TablePtr()).isNull());

    KDSModel model = bidModel();
    KDSTable nodes = nodesOf(model);
    KDSTable info = addNode(nodes, QStringLiteral("a")).field(c_sPrjInfo).asTable();
    const kdsp::TableWeakPtr weakNodes(nodes.data());
    kdsp::TableWeakPtr weakInfo(info.data());
    const kdsp::TableWeakPtr again(info.data()); // a second watch of the same table
    QVERIFY(!weakInfo.isNull());
    QVERIFY(weakInfo.toStrongRef() == info.data());
    QVERIFY(again.toStrongRef() == info.data());

    // the model goes: the node table lives on in its handle; then the nested table in its own
    model = KDSModel();
    QVERIFY(weakNodes.toStrongRef() == nodes.data());
    QVERIFY(weakInfo.toStrongRef() == info.data());
    nodes = KDSTable();
    QVERIFY(weakNodes.isNull());
    QVERIFY(weakInfo.toStrongRef() == info.data());
    info = KDSTable();
    QVERIFY(weakInfo.isNull());
    QVERIFY(!weakInfo.toStrongRef());
    QVERIFY(!again.toStrongRef());

    // tables made later, at whatever address, are not the one watched
    std::vector<KDSModel> later;
    for (int i = 0; i < 20; ++i) {
        later.push_back(bidModel());
        addNode(nodesOf(later.back()), QStringLiteral("b")).field(c_sPrjInfo).asTable();
    }
    QVERIFY(weakInfo.isNull());
    QVERIFY(!again.toStrongRef());
    const kdsp::TableWeakPtr copied = weakInfo;
    weakInfo = kdsp::TableWeakPtr(nodesOf(later.front()).data());
    QVERIFY(copied.isNull());
    QVERIFY(weakInfo.toStrongRef() == nodesOf(later.front()).data());
}

// Worker threads read one loaded model at once, each copying handles of the same nested tables:
// the tables' counts move on every thread (ThreadSanitizer checks them, ctest -L thread).
void tst_KDSNestedTables::sharedNestedTablesReadByThreads()
{
    const int c_nodes = 200;
    const int c_threads = 6;
    KDSModel model = bidModel();
    KDSTable nodes = nodesOf(model);
    for (int i = 0; i < c_nodes; ++i) {
        const KDSRecord node = addNode(nodes, QString::number(i));
        appendInfo(node.field(c_sPrjInfo).asTable(), QStringLiteral("c%1").arg(i));
    }
    model.fetchCommand();

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < c_threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                std::vector<KDSTable> held;
                for (int i = 0; i < c_nodes; ++i) {
                    const int n = (i + t * 31) % c_nodes;
                    const KDSTable info = nodes.record(n).field(c_sPrjInfo).asTable();
                    if (info.record(0).asString(c_sCode) != QStringLiteral("c%1").arg(n)
                        || info.record(0).table() != info || info.ownerField().record() != nodes.record(n))
                        failures.fetch_add(1);
                    held.push_back(info);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
}

// A nested table filled by appends has no lookup indexes yet: the first lookups on several threads
// at once make them, one thread's kept, the others' let go.
void tst_KDSNestedTables::firstLookupsOfANestedTableOnThreads()
{
    const int c_threads = 6;
    const int c_rows = 12; // enough rows for an index; fewer are read row by row
    for (int round = 0; round < 20; ++round) {
        KDSModel model = bidModel();
        KDSTable info = addNode(nodesOf(model), QStringLiteral("a")).field(c_sPrjInfo).asTable();
        for (int i = 0; i < c_rows; ++i)
            appendInfo(info, QStringLiteral("c%1").arg(i));

        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < c_threads; ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < c_threads)
                    std::this_thread::yield();
                const int n = (t * 5) % c_rows;
                if (info.locate(c_sCode, QStringLiteral("c%1").arg(n)) != info.record(n)
                    || info.createRecordList(c_sCode + QStringLiteral(" = 'c3'")).count() != 1)
                    failures.fetch_add(1);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
        QVERIFY(info.prepareIndex(c_sCode)); // the threads' index is current
    }
}

// Threads ask weak references for their table while this thread drops the last strong one: each
// gets the live table or nothing, never a table on its way out.
void tst_KDSNestedTables::weakReferencesRaceTheLastReference()
{
    const int c_threads = 4;
    for (int round = 0; round < 50; ++round) {
        KDSModel model = bidModel();
        KDSTable info = addNode(nodesOf(model), QStringLiteral("a")).field(c_sPrjInfo).asTable();
        appendInfo(info, QStringLiteral("c"));
        const kdsp::TableWeakPtr weak(info.data());
        model = KDSModel();

        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < c_threads; ++t) {
            threads.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() <= c_threads)
                    std::this_thread::yield();
                for (int i = 0; i < 200; ++i) {
                    const kdsp::TablePtr table = weak.toStrongRef();
                    if (table && KDSTable(table).record(0).asString(c_sCode) != QStringLiteral("c"))
                        failures.fetch_add(1);
                }
            });
        }
        while (ready.load() < c_threads)
            std::this_thread::yield();
        ready.fetch_add(1);
        info = KDSTable();
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
        QVERIFY(weak.isNull());
    }
}

QTEST_GUILESS_MAIN(tst_KDSNestedTables)
#include "tst_kdsnestedtables.moc"
