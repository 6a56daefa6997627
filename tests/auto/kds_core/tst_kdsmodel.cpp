/*
 * Exercises the engine's in-memory model: databases, tables, records, schemas, indexes, cloning
 * and undo. Most tests start from bidModel, change a table through handles, and then look at it by
 * position, by id or through an index. Three rules run through them: ids come from one counter per
 * model, names of databases, tables and fields ignore case, and refused operations leave the data
 * as it was. The handles share the object they refer to, so a change made through one is seen
 * through another, while clone and appendFrom make separate copies.
 */
#include "KDSTestModels.h"

#include "KDSCustomMacroDefs.h"
#include "KDSEngine.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSIndexFiles.h"
#include "KDSModelDiff.h"
#include "KDSModelFile.h"
#include "KDSNullExprDataFieldSchema.h"
#include "KDSPropTable.h"
#include "KDSRecordList.h"

#include <QtTest>

#include <thread>
#include <vector>

using namespace testmodels;

class tst_KDSModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void probesAnswerNullHandles();
    void databasesAndTablesByName_data();
    void databasesAndTablesByName();
    void duplicateNamesRefused();
    void idsGivenOnInsertionAndNeverReused();
    void duplicateIdRefused_data();
    void duplicateIdRefused();
    void setIdRekeysAndRefusesTakenIds();
    void findByIdFollowsManyChanges_data();
    void findByIdFollowsManyChanges();
    void insertRefusesForeignRecords_data();
    void insertRefusesForeignRecords();
    void positions();
    void positionErrors_data();
    void positionErrors();
    void clearDetachesRecords();
    void appendFromKeepsIdsAndCopiesDeep();
    void appendFromRefusesDuplicatesWithoutAddingAnything();
    void cloneIsDeepAndKeepsIds();
    void handlesOutliveTheirOwners();
    void propTableReadsAndWritesByName();
    void schemaFieldsAndDuplicates();
    void customMacros();
    void indexFiles();
    void indexLookupFollowsChanges_data();
    void indexLookupFollowsChanges();
    void modeLoadStateAndTags();
    void engineEntryPoints();
    void modelsOnSeveralThreads();
};

void tst_KDSModel::probesAnswerNullHandles()
{
    const KDSModel model = bidModel();
    QVERIFY(!model.isNull());
    QVERIFY(KDSModel().isNull());
    // Both a null handle and a newly created model without databases count as empty, but only the
    // handle is null.
    QVERIFY(KDSModel().isEmpty());
    QVERIFY(KDSModel::create().isEmpty());
    QVERIFY(!model.isEmpty());
    QVERIFY(model.find(QStringLiteral("NoSuchDB")).isNull());
    QVERIFY(model.database(5).isNull());
    QVERIFY(model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("NoSuchTable")).isNull());
    QVERIFY(model.findTable(QStringLiteral("NoSuchDB"), QStringLiteral("BidNode")).isNull());

    const KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    // Probing for something absent, be it an id, a position or a name, answers a null or invalid
    // handle and does not throw.
    QVERIFY(nodes.findByID(99).isNull());
    QVERIFY(nodes.record(0).isNull());
    QVERIFY(nodes.record(-1).isNull());
    QVERIFY(nodes.newRecord().findField(QStringLiteral("NoSuchField")).isValid() == false);
    QVERIFY(nodes.schema().findFieldSchema(QStringLiteral("NoSuchField")).isNull());
    // Only a table nested in a record has an owner field, and this one sits directly in a
    // database.
    QVERIFY(nodes.ownerField().isValid() == false);
    // null handles answer empty values instead of crashing
    QCOMPARE(KDSTable().recordCount(), 0);
    // The value -1 stands for having no id, both for a null record and for one that has not been
    // given an id yet.
    QCOMPARE(KDSRecord().id(), -1);
    QVERIFY(KDSField().value().isNull());
    QVERIFY(KDSRecord().detailRecords(QStringLiteral("BidNode"), QString()).isEmpty());
}

void tst_KDSModel::databasesAndTablesByName_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expectedFullName");

    QTest::newRow("bare name") << QStringLiteral("BusinessDB") << QStringLiteral("BidNode") << QStringLiteral("BidNode");
    QTest::newRow("full name") << QStringLiteral("BusinessDB") << QStringLiteral("FBFX:BQItem") << QStringLiteral("FBFX:BQItem");
    QTest::newRow("ignoring case") << QStringLiteral("businessdb") << QStringLiteral("fbfx:bqitem") << QStringLiteral("FBFX:BQItem");
    // The last two rows expect an empty name, which is what the null table of a failed lookup
    // answers. A name without its namespace does not find a table that has one.
    QTest::newRow("name without its namespace") << QStringLiteral("BusinessDB") << QStringLiteral("BQItem") << QString();
    QTest::newRow("wrong namespace") << QStringLiteral("BusinessDB") << QStringLiteral("CSXM:BQItem") << QString();
}

void tst_KDSModel::databasesAndTablesByName()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QString, expectedFullName);
    const KDSModel model = bidModel();
    QCOMPARE(model.findTable(database, table).fullName(), expectedFullName);
    QCOMPARE(model[0].name(), QStringLiteral("BusinessDB"));
    QCOMPARE(model.getBusinessDB(), model.database(0));
}

void tst_KDSModel::duplicateNamesRefused()
{
    KDSModel model = bidModel();
    // The name differs from the existing one only in case, and that is enough for a clash.
    QVERIFY_EXCEPTION_THROWN(model.addDatabase(QStringLiteral("businessDB")), KDSException);
    KDSDatabase db = model.database(0);
    QVERIFY_EXCEPTION_THROWN(db.addTable(billSchema(), QStringLiteral("fbfx"), QStringLiteral("BQITEM")), KDSException);
    QVERIFY_EXCEPTION_THROWN(db.addTable(KDSTableSchema(), QString(), QStringLiteral("T")), KDSException);
    // A colon separates namespace and name in a full name, so it cannot be part of the name
    // itself.
    QVERIFY_EXCEPTION_THROWN(db.addTable(billSchema(), QString(), QStringLiteral("A:B")), KDSException);
    // the same name in another namespace is another table
    QVERIFY(!db.addTable(billSchema(), QStringLiteral("CSXM"), QStringLiteral("BQItem")).isNull());
    // Three tables come from bidModel and one from the CSXM namespace. The refused calls have left
    // nothing behind.
    QCOMPARE(db.tableCount(), 4);
}

void tst_KDSModel::idsGivenOnInsertionAndNeverReused()
{
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    KDSTable periods = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("JL_Period"));

    KDSRecord fresh = nodes.newRecord();
    QCOMPARE(fresh.id(), -1);
    QVERIFY(fresh.table().isNull());
    QCOMPARE(nodes.recordCount(), 0); // a new record is not in the table yet
    // Appending is the step that gives the id, taken from the model's counter, and writes it into
    // the key field.
    nodes.append(fresh);
    const int first = fresh.id();
    QVERIFY(first >= 1);
    QCOMPARE(fresh.value(QStringLiteral("BidNodeID")).toInt(), first); // the key field is the id
    QCOMPARE(nodes.findByID(first), fresh);

    // An id set by hand is kept. The numbers below follow from it: 41 for the period, 42 for c, 43
    // reserved and 44 for d.
    KDSRecord explicitId = addNode(nodes, QStringLiteral("b"), -1, 40);
    QCOMPARE(explicitId.id(), 40);
    // the model's counter moves past every id in use, in every table of the model
    KDSRecord period = periods.newRecord();
    periods.append(period);
    QCOMPARE(period.id(), 41);

    nodes.remove(explicitId);
    QVERIFY(nodes.findByID(40).isNull());
    KDSRecord after = addNode(nodes, QStringLiteral("c"));
    QCOMPARE(after.id(), 42); // 40 is free again in the table but never given again
    // The call does more than look at the next value: it uses it up, so 43 is not given to the
    // record appended next.
    QCOMPARE(nodes.primaryKeyNewVal(), 43);
    QCOMPARE(addNode(nodes, QStringLiteral("d")).id(), 44); // primaryKeyNewVal reserved 43
}

void tst_KDSModel::duplicateIdRefused_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("append") << 0;
    QTest::newRow("insert") << 1;
}

void tst_KDSModel::duplicateIdRefused()
{
    QFETCH(int, how);
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    addNode(nodes, QStringLiteral("a"), -1, 7);
    KDSRecord twin = nodes.newRecord();
    twin.setID(7);
    // The exception is caught by hand because its text is checked as well: it has to name the id
    // that clashed.
    try {
        if (how == 0)
            nodes.append(twin);
        else
            nodes.insert(0, twin);
        // QFAIL returns from the test function, so this line is reached only if the table took the
        // second record.
        QFAIL("a duplicate id was accepted");
    } catch (const KDSException &e) {
        QVERIFY2(e.getMessage().contains(QStringLiteral("7")), qPrintable(e.getMessage()));
    }
    QCOMPARE(nodes.recordCount(), 1);
    // The refused record stays detached and does not end up half inserted.
    QVERIFY(twin.table().isNull());
}

void tst_KDSModel::setIdRekeysAndRefusesTakenIds()
{
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    KDSRecord a = addNode(nodes, QStringLiteral("a"), -1, 1);
    addNode(nodes, QStringLiteral("b"), -1, 2);

    // Moving a record from id 1 to 10 must update the lookup in both directions: 10 finds it and 1
    // finds nothing.
    a.setID(10);
    QCOMPARE(nodes.findByID(10), a);
    QVERIFY(nodes.findByID(1).isNull());
    QVERIFY_EXCEPTION_THROWN(a.setID(2), KDSException);
    // Writing the key field follows the same rules as setID, so this way round the check for taken
    // ids is closed too.
    QVERIFY_EXCEPTION_THROWN(a.setValue(QStringLiteral("BidNodeID"), 2), KDSException);
    QVERIFY_EXCEPTION_THROWN(a.setID(-1), KDSException); // a record in a table keeps an id
    // After three refused attempts the record still has the id from the last successful change.
    QCOMPARE(a.id(), 10);
    a.setValue(QStringLiteral("bidnodeid"), 11); // writing the key field re-keys too
    QCOMPARE(nodes.findByID(11), a);
    // The counter also follows ids set by re-keying: 11 is in use, so the next one given is 12.
    QCOMPARE(addNode(nodes, QStringLiteral("c")).id(), 12);

    KDSRecord detached = nodes.newRecord();
    detached.setID(5);
    detached.setIsNull(QStringLiteral("BidNodeID"), true); // a detached record may lose its id again
    QCOMPARE(detached.id(), -1);
}

// Random inserts, removals, re-keys, cancels and undos, checked against a plain map after each round:
// lookups must find every row that is in the table and nothing else, in a table of a few rows (read
// row by row) as in one of thousands (indexed), and across the change from one to the other.
void tst_KDSModel::findByIdFollowsManyChanges_data()
{
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("removals");
    QTest::addColumn<int>("idRange");
    QTest::addColumn<int>("rounds");
    // Up to 400 records are added and 150 removed in each of 12 rounds, so the table soon reaches
    // thousands of rows.
    QTest::newRow("thousands of rows") << 400 << 150 << 20000 << 12;
    // A round gains 2 rows at most, 5 added and 3 removed, so the table holds no more than 80 at
    // the end and passes slowly through the small sizes. The range of 24 makes drawn ids collide
    // often.
    QTest::newRow("from a few rows to many") << 5 << 3 << 24 << 40;
}

void tst_KDSModel::findByIdFollowsManyChanges()
{
    QFETCH(int, inserts);
    QFETCH(int, removals);
    QFETCH(int, idRange);
    QFETCH(int, rounds);
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    QMap<int, KDSRecord> expected;
    // The fixed seed makes each run produce the same sequence, so a failure can be repeated.
    QRandomGenerator random(7);
    // Compares both ways. Each row in the map must be found under its id, and 200 random ids must
    // be found or missing exactly as the map says, which catches stale entries that the first loop
    // cannot see.
    const auto check = [&] {
        QCOMPARE(nodes.recordCount(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(nodes.findByID(it.key()), it.value());
        for (int probe = 0; probe < 200; ++probe) {
            const int id = 1 + int(random.bounded(idRange));
            QCOMPARE(nodes.findByID(id).isNull(), !expected.contains(id));
        }
    };
    // Draws one id from 1 to idRange and answers -1 if it is taken. It does not draw again, so the
    // callers skip that step and the loops end even when the range is nearly full.
    const auto freeId = [&] {
        const int id = 1 + int(random.bounded(idRange));
        return expected.contains(id) ? -1 : id;
    };
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < inserts; ++i) {
            KDSRecord r = nodes.newRecord();
            // About one record in three gets an id by hand. The others take theirs from the
            // counter, so both kinds are mixed in one table.
            if (random.bounded(3) == 0) {
                const int id = freeId();
                if (id < 0)
                    continue;
                r.setID(id);
            }
            nodes.append(r);
            // The id is read after the append, since a record without an id of its own gets one
            // only there.
            expected.insert(r.id(), r);
        }
        for (int i = 0; i < removals && nodes.recordCount() > 0; ++i) {
            const KDSRecord r = nodes.record(int(random.bounded(nodes.recordCount())));
            expected.remove(r.id());
            nodes.remove(r);
        }
        for (int i = 0; i < removals && nodes.recordCount() > 0; ++i) {
            KDSRecord r = nodes.record(int(random.bounded(nodes.recordCount())));
            const int id = freeId();
            if (id < 0)
                continue;
            // The old entry has to leave the map before setID, because afterwards the record no
            // longer knows its former id.
            expected.remove(r.id());
            r.setID(id);
            expected.insert(id, r);
        }
        check();
        // a re-key undone, a clear cancelled: the rows come back under their ids
        if (nodes.recordCount() > 0) {
            const QMap<int, KDSRecord> before = expected;
            KDSRecord r = nodes.record(0);
            const int id = freeId();
            if (id > 0) {
                r.setID(id);
                // The map was not touched by this re-key, so it describes the table again once the
                // undo has put the old id back.
                QVERIFY(model.undo());
                check();
            }
            model.beginUpdate();
            nodes.clear();
            // Cancelling must restore the lookup as well as the rows, so the unchanged map has to
            // match the table again.
            model.cancelUpdate();
            check();
        }
    }
    // a re-key right after each append, across the size where a table starts to keep an index
    KDSTable periods = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("JL_Period"));
    for (int n = 0; n < 20; ++n) {
        periods.append(periods.newRecord());
        KDSRecord last = periods.record(periods.recordCount() - 1);
        // Each new id lies 1000 above the old one and the counter moves past it, so the next
        // append cannot run into an id used before.
        const int old = last.id();
        last.setID(old + 1000);
        QVERIFY(periods.findByID(old).isNull());
        QCOMPARE(periods.findByID(old + 1000), last);
    }
    // ids that would crowd onto few slots (multiples of a power of two)
    KDSTable bills = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("FBFX:BQItem"));
    for (int k = 1; k <= 3000; ++k) {
        KDSRecord r = bills.newRecord();
        // The largest value is 3000 times 65536, or 196608000, which still fits in an int.
        r.setID(k * 65536);
        bills.append(r);
    }
    // Removes the records with odd k, leaving 1500. The check after it makes sure that taking out
    // an entry does not hide others that share its place in the index.
    for (int k = 1; k <= 3000; k += 2)
        bills.remove(bills.findByID(k * 65536));
    for (int k = 1; k <= 3000; ++k)
        QCOMPARE(bills.findByID(k * 65536).isNull(), k % 2 == 1);
}

void tst_KDSModel::insertRefusesForeignRecords_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("already in a table") << 0;
    QTest::newRow("made by another table") << 1;
    QTest::newRow("null record") << 2;
}

void tst_KDSModel::insertRefusesForeignRecords()
{
    QFETCH(int, which);
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    KDSTable periods = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("JL_Period"));
    // The record stays null when neither branch below applies, which is the third case.
    KDSRecord record;
    if (which == 0)
        record = addNode(nodes, QStringLiteral("a"));
    else if (which == 1)
        record = periods.newRecord();
    QVERIFY_EXCEPTION_THROWN(nodes.append(record), KDSException);
    // In the first case the table already holds the record, so the count is 1 there and 0 in the
    // other two.
    QCOMPARE(nodes.recordCount(), which == 0 ? 1 : 0);
}

void tst_KDSModel::positions()
{
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    const auto names = [&nodes] {
        QStringList result;
        for (int i = 0; i < nodes.recordCount(); ++i)
            result << nodes[i].asString(QStringLiteral("Name"));
        return result;
    };
    KDSRecord a = addNode(nodes, QStringLiteral("a"));
    KDSRecord c = addNode(nodes, QStringLiteral("c"));
    KDSRecord b = nodes.newRecord();
    b.setValue(QStringLiteral("Name"), QStringLiteral("b"));
    // Position 1 lies between a and c, so c moves on to position 2.
    nodes.insert(1, b);
    nodes.insert(3, nodes.newRecord()); // inserting at the end is appending
    nodes.remove(3);
    QCOMPARE(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(c.recNo(), 2);

    // The record moves from position 2 to 0 and the two before it shift down by one: a, b, c
    // becomes c, a, b.
    nodes.move(c.recNo(), 0);
    QCOMPARE(names(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(a.recNo(), 1);
    QCOMPARE(b.recNo(), 2);

    nodes.remove(0);
    // A record outside a table has position -1, the same value that stands for a missing id.
    QCOMPARE(c.recNo(), -1);
    QVERIFY(c.table().isNull());
    QCOMPARE(c.asString(QStringLiteral("Name")), QStringLiteral("c")); // a removed record keeps its content
    QCOMPARE(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    nodes.append(c); // and can come back with its id
    QCOMPARE(nodes.findByID(c.id()), c);
}

void tst_KDSModel::positionErrors_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("insert past the end") << 0;
    QTest::newRow("remove negative") << 1;
    QTest::newRow("remove past the end") << 2;
    QTest::newRow("move past the end") << 3;
    QTest::newRow("remove a foreign record") << 4;
}

void tst_KDSModel::positionErrors()
{
    QFETCH(int, operation);
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    addNode(nodes, QStringLiteral("a"));
    addNode(nodes, QStringLiteral("b"));
    // The copy is taken after the setup, so any difference found at the end comes from the refused
    // operation.
    const KDSModel before = model.clone();
    switch (operation) {
    // With two rows an insert may go to positions 0 to 2, so 3 is the first one refused. Removing
    // and moving need an existing row, so 2 is already too far for them.
    case 0: QVERIFY_EXCEPTION_THROWN(nodes.insert(3, nodes.newRecord()), KDSException); break;
    case 1: QVERIFY_EXCEPTION_THROWN(nodes.remove(-1), KDSException); break;
    case 2: QVERIFY_EXCEPTION_THROWN(nodes.remove(2), KDSException); break;
    case 3: QVERIFY_EXCEPTION_THROWN(nodes.move(0, 2), KDSException); break;
    case 4: QVERIFY_EXCEPTION_THROWN(nodes.remove(nodes.newRecord()), KDSException); break;
    }
    // An empty text means that no difference was found, so the failed call has changed neither
    // rows nor order.
    QCOMPARE(KDSModelDiff::firstDifference(model, before), QString());
}

void tst_KDSModel::clearDetachesRecords()
{
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    KDSRecord a = addNode(nodes, QStringLiteral("a"));
    nodes.clear();
    QCOMPARE(nodes.recordCount(), 0);
    QVERIFY(nodes.findByID(a.id()).isNull());
    QVERIFY(a.table().isNull());
    // Clearing detaches the records without spoiling them, so one that is still held can be
    // appended again.
    nodes.append(a);
    QCOMPARE(nodes.recordCount(), 1);
}

void tst_KDSModel::appendFromKeepsIdsAndCopiesDeep()
{
    KDSModel source = bidModel();
    KDSTable from = source.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    KDSRecord a = addNode(from, QStringLiteral("a"), -1, 5);
    KDSTable info = a.field(QStringLiteral("PrjInfo")).asTable();
    KDSRecord row = info.newRecord();
    row.setValue(QStringLiteral("Code"), QStringLiteral("CBidNameID"));
    info.append(row);
    // The parent is given as id 5, so the link stays right in the target only if appendFrom keeps
    // the ids.
    addNode(from, QStringLiteral("b"), 5, 9);

    // the target's schema has the fields in another order and one field fewer
    KDSModel target = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("Name"), dtString);
    // The key has another name than in the source, so ids 5 and 9 must travel as record ids and
    // not as values matched by field name.
    schema.addField(QStringLiteral("NodeKey"), dtInteger);
    // The name is written in lower case on purpose: the source's PID has to find it without regard
    // to case.
    schema.addField(QStringLiteral("pid"), dtInteger);
    schema.addField(QStringLiteral("PrjInfo"), dtTable, fkTable).nestedSchema().addField(QStringLiteral("Code"), dtString);
    schema.setPrimaryKey(QStringLiteral("NodeKey"));
    KDSTable to = target.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("BidNode"));
    to.appendFrom(from);

    QCOMPARE(to.recordCount(), 2);
    QCOMPARE(to.findByID(5).asString(QStringLiteral("Name")), QStringLiteral("a"));
    QCOMPARE(to.findByID(9).asInteger(QStringLiteral("PID")), 5);
    KDSTable copiedInfo = to.findByID(5).field(QStringLiteral("PrjInfo")).asTable();
    QCOMPARE(copiedInfo.recordCount(), 1);
    QCOMPARE(copiedInfo[0].asString(QStringLiteral("Code")), QStringLiteral("CBidNameID"));
    QCOMPARE(copiedInfo[0].id(), row.id()); // nested rows keep their ids
    // a deep copy: changing the copy leaves the source alone
    copiedInfo[0].setValue(QStringLiteral("Code"), QStringLiteral("other"));
    QCOMPARE(row.asString(QStringLiteral("Code")), QStringLiteral("CBidNameID"));
    // Copied ids move the target's counter too. Without this the next new record could be given an
    // id that is already in the table.
    QVERIFY(target.nextRecordID() > 9);
}

void tst_KDSModel::appendFromRefusesDuplicatesWithoutAddingAnything()
{
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    addNode(nodes, QStringLiteral("a"), -1, 3);
    KDSModel other = bidModel();
    KDSTable source = other.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    // The record with the free id 1 comes before the one that clashes on 3. If rows were checked
    // one at a time while copying, x would already be in the table when y is refused.
    addNode(source, QStringLiteral("x"), -1, 1);
    addNode(source, QStringLiteral("y"), -1, 3);
    QVERIFY_EXCEPTION_THROWN(nodes.appendFrom(source), KDSException);
    // Only the original record is left, so the clash was found before anything was added.
    QCOMPARE(nodes.recordCount(), 1);
}

void tst_KDSModel::cloneIsDeepAndKeepsIds()
{
    KDSModel model = bidModel();
    model.setVersion(QStringLiteral("5.2300.2.527"));
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    KDSRecord a = addNode(nodes, QStringLiteral("a"), -1, 4);
    // Asking the field for its table twice gives two handles on the same nested table, so the new
    // record belongs to the table it is appended to.
    a.field(QStringLiteral("PrjInfo")).asTable().append(a.field(QStringLiteral("PrjInfo")).asTable().newRecord());
    nodes.schema().customMacroDefs().append().setCode(QStringLiteral("DL_QDL"));

    KDSModel copy = model.clone();
    QCOMPARE(KDSModelDiff::firstDifference(model, copy), QString());
    // The counters agree as well, so the copy goes on giving ids from the same point as the
    // original.
    QCOMPARE(copy.nextRecordID(), model.nextRecordID());

    KDSTable copiedNodes = copy.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    // The records in the copy answer with the copy as their model and hold no link back to the
    // source.
    QCOMPARE(copiedNodes.findByID(4).model(), copy);
    copiedNodes.findByID(4).setValue(QStringLiteral("Name"), QStringLiteral("changed"));
    copiedNodes.schema().customMacroDefs().append().setCode(QStringLiteral("DL_X"));
    QCOMPARE(a.asString(QStringLiteral("Name")), QStringLiteral("a"));
    QCOMPARE(nodes.schema().customMacroDefs().count(), 1); // schemas are copied, not shared
    // The comparison must notice the edits, which also shows that the empty result above was not
    // empty by default.
    QVERIFY(!KDSModelDiff::firstDifference(model, copy).isEmpty());
}

void tst_KDSModel::handlesOutliveTheirOwners()
{
    // The handles are declared outside the block so that they are still there when the last handle
    // to the model goes away.
    KDSRecord record;
    KDSTable table;
    KDSTable nested;
    {
        KDSModel model = bidModel();
        table = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
        record = addNode(table, QStringLiteral("a"));
        // The nested table reaches its model through the record that owns it, which is why it
        // answers one here and loses it later.
        nested = record.field(QStringLiteral("PrjInfo")).asTable();
        QCOMPARE(nested.model(), model);
    }
    // the model is gone: the handles still answer, detached from it
    QVERIFY(table.model().isNull());
    QVERIFY(table.database().isNull());
    QCOMPARE(record.asString(QStringLiteral("Name")), QStringLiteral("a"));
    // The local handle is what keeps the table alive at this point, so the record can still name
    // it.
    QCOMPARE(record.table(), table);
    table = KDSTable();
    // A record does not keep its table alive: once the last table handle is released, the record
    // is simply detached.
    QVERIFY(record.table().isNull());
    record = KDSRecord();
    // The same holds one level down. With the record gone the nested table has no owner field any
    // more, but it stays usable.
    QVERIFY(nested.ownerField().isValid() == false);
    nested.append(nested.newRecord()); // a nested table without owner still works on its own
    QCOMPARE(nested.recordCount(), 1);
}

void tst_KDSModel::propTableReadsAndWritesByName()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("IsNeedSyncTKWJobToBid"), dtBoolean);
    schema.addField(QStringLiteral("JL_CurPeriodID"), dtInteger);
    KDSTable option = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("JL_Option"), c_nKDSPropTableKind);
    QCOMPARE(option.kind(), 1);

    KDSPropTable prop(option);
    // An empty property table has no row yet, and reading from it answers null without creating
    // one.
    QVERIFY(prop.record().isNull());
    QVERIFY(prop.value(QStringLiteral("JL_CurPeriodID")).isNull());
    prop.setValue(QStringLiteral("JL_CurPeriodID"), 3);
    // The first write creates the single row. The write after it must reuse that row, so the count
    // stays at 1.
    QCOMPARE(option.recordCount(), 1);
    prop.setValue(QStringLiteral("isneedsynctkwjobtobid"), true);
    QCOMPARE(option.recordCount(), 1);
    QCOMPARE(prop.value(QStringLiteral("JL_CurPeriodID")).toInt(), 3);
    QVERIFY(prop.findField(QStringLiteral("IsNeedSyncTKWJobToBid")).asBoolean());
    QVERIFY(prop.hasField(QStringLiteral("JL_CurPeriodID")));
    QVERIFY(!prop.hasField(QStringLiteral("Missing")));
    QVERIFY(KDSPropTable().isNull());
    QVERIFY(!KDSPropTable().hasField(QStringLiteral("JL_CurPeriodID")));
}

void tst_KDSModel::schemaFieldsAndDuplicates()
{
    KDSTableSchema schema = billSchema();
    QCOMPARE(schema.fieldCount(), 6);
    // Field positions count from 0 in the order of adding, so Quantity, the fourth field of
    // billSchema, is at 3.
    QCOMPARE(schema.indexOf(QStringLiteral("quantity")), 3);
    QCOMPARE(schema.field(3).kind(), fkNullExprData);
    QCOMPARE(schema.field(3).toNullExprSchema().nullExpr(), QStringLiteral("12.5"));
    // Converting a field of another kind answers a null handle, so callers can use the conversion
    // as a test.
    QVERIFY(schema.field(2).toNullExprSchema().isNull());
    QCOMPARE(schema.primaryKey(), QStringLiteral("BQItemID"));
    // Field names clash without regard to case, and a name made only of blanks is refused as well.
    QVERIFY_EXCEPTION_THROWN(schema.addField(QStringLiteral("CODE"), dtString), KDSException);
    QVERIFY_EXCEPTION_THROWN(schema.addField(QStringLiteral(" "), dtString), KDSException);
    KDSFieldSchema nested = schema.addField(QStringLiteral("Detail"), dtInteger, fkTable);
    QCOMPARE(nested.dataType(), dtTable); // a table field is a table whatever type it was given
    QVERIFY(!nested.nestedSchema().isNull());

    // a schema may grow after records exist; old records read the new field as null
    KDSModel model = bidModel();
    KDSTable bills = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("FBFX:BQItem"));
    KDSRecord bill = bills.newRecord();
    bills.append(bill);
    bill.setValue(QStringLiteral("Code"), QStringLiteral("A"));
    // The field is added to the schema the table already uses, so the existing record meets a
    // field it has no value for.
    bills.schema().addField(QStringLiteral("Late"), dtInteger);
    QVERIFY(bill.isNull(QStringLiteral("Late")));
    bill.setValue(QStringLiteral("Late"), 3);
    QCOMPARE(bill.asInteger(QStringLiteral("Late")), 3);
    QCOMPARE(bill.asString(QStringLiteral("Code")), QStringLiteral("A")); // the record's cells moved to more room
}

void tst_KDSModel::customMacros()
{
    KDSCustomMacroDefs macros = billSchema().customMacroDefs();
    KDSCustomMacroDef b = macros.append();
    b.setCode(QStringLiteral("DL_B"));
    // Inserting at 0 puts this definition before the one appended first, so the order no longer
    // follows the order of creation.
    KDSCustomMacroDef a = macros.insert(0);
    a.setCode(QStringLiteral("DL_A"));
    a.setAliasCode(QStringLiteral("alias"));
    a.setDescription(QStringLiteral("申报工程量"));
    a.setValueExpr(QStringLiteral("JL_DeclareQuantity"));
    a.setExtData(QStringLiteral("ext"));
    a.setRemark(QStringLiteral("remark"));
    macros.insert(99).setCode(QStringLiteral("DL_C")); // clamped to the end

    QCOMPARE(macros.count(), 3);
    QCOMPARE(macros.indexOf(QStringLiteral("DL_A")), 0);
    QCOMPARE(macros.indexOf(QStringLiteral("DL_C")), 2);
    QCOMPARE(macros.indexOf(QStringLiteral("dl_a")), -1); // codes are case-sensitive
    QVERIFY(macros.find(QStringLiteral("dl_b")).isNull());
    KDSCustomMacroDef found = macros.find(QStringLiteral("DL_A"));
    QCOMPARE(found.description(), QStringLiteral("申报工程量"));
    QCOMPARE(found.valueExpr(), QStringLiteral("JL_DeclareQuantity"));
    // The result of find is a handle to the definition in the list, so the new remark must show up
    // when the item is read by position.
    found.setRemark(QStringLiteral("changed in place"));
    QCOMPARE(macros.item(0).remark(), QStringLiteral("changed in place"));
    macros.remove(0);
    // Removing the first definition moves the others up, so DL_B is now at position 0.
    QCOMPARE(macros.item(0).code(), QStringLiteral("DL_B"));
}

void tst_KDSModel::indexFiles()
{
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    // Only fields registered here get an index. Name is not registered, so asking for its index
    // below answers null.
    nodes.schema().addIndexField(QStringLiteral("PID"));
    KDSRecord root = addNode(nodes, QStringLiteral("root"));
    addNode(nodes, QStringLiteral("c1"), root.id());
    addNode(nodes, QStringLiteral("other"));
    addNode(nodes, QStringLiteral("c2"), root.id());

    QVERIFY(nodes.indexFiles().find(QStringLiteral("Name")).isNull());
    const KDSIndexFile index = nodes.indexFiles().find(QStringLiteral("pid"));
    QVERIFY(!index.isNull());
    QCOMPARE(index.fieldName(), QStringLiteral("PID"));
    const KDSRecordList children = index.lookup(root.id());
    // The lookup takes the parent's id and answers its direct children in table order. The row
    // called other, which has no parent and lies between them, must not appear.
    QCOMPARE(children.count(), 2);
    QCOMPARE(children[0].asString(QStringLiteral("Name")), QStringLiteral("c1"));
    QCOMPARE(children[1].asString(QStringLiteral("Name")), QStringLiteral("c2"));
}

void tst_KDSModel::indexLookupFollowsChanges_data()
{
    QTest::addColumn<QString>("change");
    // Each text selects a branch in the test below. Those starting with undo or redo share the
    // last branch, which makes the change first and then takes it back.
    for (const char *change : {"append", "insert", "remove", "move", "sort", "write", "null", "assign", "clear",
                               "cancel append", "undo write", "redo write", "undo remove", "undo clear", "undo sort"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void tst_KDSModel::indexLookupFollowsChanges()
{
    QFETCH(QString, change);
    KDSModel model = bidModel();
    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    nodes.schema().addIndexField(QStringLiteral("PID"));
    const KDSRecord root = addNode(nodes, QStringLiteral("root"));
    const KDSRecord other = addNode(nodes, QStringLiteral("other"));
    KDSRecord c1 = addNode(nodes, QStringLiteral("c1"), root.id());
    addNode(nodes, QStringLiteral("o1"), other.id());
    addNode(nodes, QStringLiteral("c2"), root.id());
    // Takes the command gathered during the setup, so the tested change starts from a clean point
    // in the undo history.
    model.fetchCommand();
    const KDSIndexFile index = nodes.indexFiles().find(QStringLiteral("PID"));
    const auto names = [](const KDSRecordList &list) {
        QStringList result;
        for (const KDSRecord &r : list.records())
            result << r.asString(QStringLiteral("Name"));
        return result;
    };
    // what a pass over the table finds, for each parent
    const auto check = [&] {
        for (const KDSRecord &parent : {root, other}) {
            // A filter over the whole table serves as the reference, and the names are compared as
            // lists, so the order has to agree too.
            const QStringList scanned = names(nodes.createRecordList(QStringLiteral("PID = %1").arg(parent.id())));
            QCOMPARE(names(index.lookup(parent.id())), scanned);
            // The same id given as a floating-point number must find the same rows, as a key may
            // arrive in either type.
            QCOMPARE(names(index.lookup(double(parent.id()))), scanned);
        }
    };
    // The index has to exist before the change. Built later, it would simply read the finished
    // table and the test would not show whether it is kept up to date.
    check(); // the lookup that builds the index

    if (change == QLatin1String("append")) {
        addNode(nodes, QStringLiteral("c3"), root.id());
    } else if (change == QLatin1String("insert")) {
        KDSRecord r = nodes.newRecord();
        r.setValue(QStringLiteral("Name"), QStringLiteral("c0"));
        r.setValue(QStringLiteral("PID"), root.id());
        nodes.insert(0, r);
    } else if (change == QLatin1String("remove")) {
        nodes.remove(c1);
    } else if (change == QLatin1String("move")) {
        // c1 goes from position 2 to the end behind c2, so the children of root now have to be
        // listed as c2, c1, although no parent has changed.
        nodes.move(c1.recNo(), nodes.recordCount() - 1);
    } else if (change == QLatin1String("sort")) {
        nodes.sort(QStringLiteral("Name DESC"));
    } else if (change == QLatin1String("write")) {
        // The record changes groups: it must vanish from the rows of root and take its place among
        // those of other, ahead of o1.
        c1.setValue(QStringLiteral("PID"), other.id());
    } else if (change == QLatin1String("null")) {
        // A record without a parent belongs to neither group, so the index has to drop it.
        c1.setIsNull(QStringLiteral("PID"), true);
    } else if (change == QLatin1String("assign")) {
        // Assigning changes the indexed field without a direct write to it, so the index must
        // notice this path too.
        c1.assign(nodes[3]); // takes o1's parent
    } else if (change == QLatin1String("clear")) {
        nodes.clear();
    } else if (change == QLatin1String("cancel append")) {
        model.beginUpdate();
        addNode(nodes, QStringLiteral("c3"), root.id());
        // The lookup inside the open update lets the index take in c3, so the cancel has to take
        // it out again.
        check();
        model.cancelUpdate();
    } else {
        // Matching the end of the text serves the undo and the redo case alike. The final else is
        // the sort, the only change left.
        if (change.endsWith(QLatin1String("write")))
            c1.setValue(QStringLiteral("PID"), other.id());
        else if (change.endsWith(QLatin1String("remove")))
            nodes.remove(c1);
        else if (change.endsWith(QLatin1String("clear")))
            nodes.clear();
        else
            nodes.sort(QStringLiteral("Name DESC"));
        // Checking before the undo brings the index up to the changed state, so that the undo
        // really has something to revert in it.
        check();
        QVERIFY(model.undo());
        // The redo case goes one step further, so the index has to follow the change forwards,
        // backwards and forwards again.
        if (change.startsWith(QLatin1String("redo"))) {
            check();
            QVERIFY(model.redo());
        }
    }
    check();
}

void tst_KDSModel::modeLoadStateAndTags()
{
    KDSModel model = bidModel();
    QCOMPARE(model.mode(), 0);
    model.setMode(2);
    model.setLoadModelState(true);
    model.setTag(1112);
    QCOMPARE(model.mode(), 2);
    QVERIFY(model.loadModelState());
    QCOMPARE(model.tag(), 1112);
    KDSModel same = model; // a copy is the same model
    same.setTag(1113);
    QCOMPARE(model.tag(), 1113);

    KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
    nodes.setTag(1);
    KDSRecord node = addNode(nodes, QStringLiteral("a"));
    node.setTag(-1);
    QCOMPARE(nodes.tag(), 1);
    // The tag is found again through a lookup by id, so it belongs to the record itself and not to
    // the handle it was set on.
    QCOMPARE(nodes.findByID(node.id()).tag(), -1);
}

void tst_KDSModel::engineEntryPoints()
{
    QCOMPARE(kds::initEngine(QStringLiteral("anything")), kds::engineVersion());
    QCOMPARE(varArrayOf({1, QStringLiteral("a")}).toList(), (QVariantList{1, QStringLiteral("a")}));
}

void tst_KDSModel::modelsOnSeveralThreads()
{
    // one model per thread, all at once: nothing in the engine may be shared between them
    constexpr int threadCount = 8;
    // Sized before any thread starts, and each thread writes only its own entry, so no lock is
    // needed and the entries do not move.
    std::vector<QString> failures(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The number is captured by value because the loop goes on changing it. The list is
        // captured by reference and has to live until the threads are joined.
        threads.emplace_back([t, &failures] {
            // An exception that leaves a thread's function ends the whole process, so the engine's
            // exceptions are turned into a text that the main thread reports.
            try {
                KDSModel model = bidModel();
                KDSTable nodes = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
                for (int i = 0; i < 2000; ++i) {
                    // Each node hangs below the one before it, which gives a chain of 2000 nodes,
                    // each with one nested row.
                    KDSRecord node = addNode(nodes, QString::number(i), i > 0 ? nodes[i - 1].id() : -1);
                    node.field(QStringLiteral("PrjInfo")).asTable().append(node.field(QStringLiteral("PrjInfo")).asTable().newRecord());
                }
                KDSModel copy = model.clone();
                // Removes the first half after cloning. The copy must keep its 2000 rows while the
                // original is left with 1000, starting at the node named "1000".
                for (int i = 0; i < 1000; ++i)
                    nodes.remove(0);
                // loads share texts within a model, never between models
                const KDSModel back = KDSModelFile::fromBytes(
                    KDSModelFile::toBytes(model, t % 2 ? KDSModelFile::Binary : KDSModelFile::Json), QStringLiteral("thread"));
                const KDSTable backNodes = back.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode"));
                // Changes the first loaded row only. The second must still match the saved model,
                // so a text shared while loading must not be altered for others. Odd threads go
                // through the binary format and even ones through JSON.
                backNodes.record(0).setValue(QStringLiteral("Name"), QStringLiteral("changed"));
                if (nodes.recordCount() != 1000 || copy.findTable(QStringLiteral("BusinessDB"), QStringLiteral("BidNode")).recordCount() != 2000
                    || backNodes.recordCount() != 1000 || backNodes.record(1).asString(QStringLiteral("Name")) != nodes.record(1).asString(QStringLiteral("Name")))
                    failures[static_cast<size_t>(t)] = QStringLiteral("wrong counts");
            } catch (const VNOException &e) {
                failures[static_cast<size_t>(t)] = e.getMessage();
            }
        });
    }
    // All threads have to be finished before the texts are read, and a std::thread destroyed
    // without being joined would end the process.
    for (auto &thread : threads)
        thread.join();
    for (const QString &failure : failures)
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The generated main needs no GUI. The include after it brings in the meta-object code, which is
// needed because the test class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_KDSModel)
#include "tst_kdsmodel.moc"
