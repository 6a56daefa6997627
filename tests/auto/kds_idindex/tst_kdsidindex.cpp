// Lookups by id against a plain scan of the rows, over every kind of row change, at the sizes around
// the threshold of the slots and a larger one; and the state the index is left in where it is certain.

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include "core/KDSData_p.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

const QString c_db = QStringLiteral("DB");
const QString c_table = QStringLiteral("Bill");

// A model with a table of `rows` rows whose ids run 10, 20, 30, ... (room for ids in between), and
// nothing on the undo stack.
KDSModel makeModel(int rows)
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("Name"), dtString);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable table = model.addDatabase(c_db).addTable(schema, QString(), c_table);
    for (int i = 0; i < rows; ++i) {
        // The record from newRecord() gets its id overwritten by setID(), so the ids depend on i
        // alone. The names are scattered against the id order: i = 0, 1, 2 give "0", "856", "703".
        // 1009 is prime, so up to 1009 rows get distinct names and a sort by Name has no ties at
        // the sizes used here.
        KDSRecord r = table.newRecord();
        r.setID(10 * (i + 1));
        r.setValue(QStringLiteral("Name"), QString::number((i * 7919) % 1009));
        table.append(r);
    }
    // Comes after the rows are filled in, so that the undo steps of a test reach back through its
    // own changes and not into this setup.
    model.fetchCommand();
    return model;
}

// Reaches through the table's private data for the index itself, so tests can ask about its state
// as well as its answers. The result is a reference into that data: use it within the same
// expression when the table is a temporary, as with a findTable() or executeSQL() result.
const kdsp::IdIndex &indexOf(const KDSTable &table)
{
    return table.data()->byId;
}

// Every id from 0 to above the largest (or the ids in use and their neighbours, where they spread
// wide) is looked up and compared with what a scan of the rows finds.
QString lookupsAgreeWithScan(const KDSTable &table)
{
    // Built from record(i) alone, without asking the index, so it can serve as the expected
    // answer.
    QHash<int, KDSRecord> byScan;
    int largest = 0;
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord r = table.record(i);
        byScan.insert(r.id(), r);
        largest = std::max(largest, r.id());
    }
    QVector<int> probes;
    // 1000 rows from makeModel() end at id 10000, so the probes run from -1 to 10002. An empty
    // table has largest = 0 and is still probed from -1 to 2. One id near two billion would make
    // such a sweep far too long, hence the other branch.
    if (largest < 30000) {
        for (int id = -1; id <= largest + 2; ++id)
            probes.append(id);
    } else {
        for (auto it = byScan.cbegin(); it != byScan.cend(); ++it)
            probes << it.key() - 1 << it.key() << it.key() + 1;
        probes << 0 << 2147483647;
    }
    for (int id : qAsConst(probes)) {
        const KDSRecord found = table.findByID(id);
        // value() gives a default-constructed record for an id that is not in the hash, so one
        // comparison covers both a row that was missed and a row found for an id nobody holds.
        const KDSRecord expected = byScan.value(id);
        if (found != expected)
            return QStringLiteral("id %1: found %2, a scan finds %3 (%4 rows)")
                .arg(QString::number(id), found.isNull() ? QStringLiteral("none") : QString::number(found.recNo()),
                     expected.isNull() ? QStringLiteral("none") : QString::number(expected.recNo()),
                     QString::number(table.recordCount()));
    }
    return QString();
}

// A record with an id the table holds is refused at the end, the front and in the middle, and the
// table stays as it was.
QString refusesDuplicates(KDSTable table)
{
    // Returns an empty string when all is well and a description of the first failure otherwise,
    // like lookupsAgreeWithScan(), so callers test isEmpty() and print the rest.
    const int count = table.recordCount();
    if (count == 0)
        return QString();
    // With 7 rows the ids tried are those of rows 0, 3 and 6. With a single row all three are row
    // 0, which merely repeats the attempt.
    for (int at : {0, count / 2, count - 1}) {
        const KDSRecord held = table.record(at);
        // Position count is one past the last row, the same place an append would use. Each
        // attempt takes a new twin, so no attempt depends on what the previous one left in its
        // record.
        for (int position : {count, 0, count / 2}) {
            KDSRecord twin = table.newRecord();
            twin.setID(held.id());
            try {
                // insert() has to throw here. Getting past it means the duplicate was accepted,
                // which is the failure reported by the next line.
                table.insert(position, twin);
                return QStringLiteral("id %1 was taken twice at %2").arg(QString::number(held.id()), QString::number(position));
            } catch (const KDSException &) {
            }
            // A refusal must leave three things alone: the number of rows, the id still leading to
            // the original row, and the twin still belonging to no row (recNo() of -1). The second
            // would catch an index entry written before the duplicate was noticed.
            if (table.recordCount() != count || table.findByID(held.id()) != held || twin.recNo() != -1)
                return QStringLiteral("a refused twin of id %1 changed the table").arg(held.id());
        }
    }
    return QString();
}

// Whether a row holds the id, by a scan.
bool held(const KDSTable &table, int id)
{
    // Deliberately does without findByID(): the helpers that choose ids must not rely on the index
    // being tested.
    for (int i = 0; i < table.recordCount(); ++i) {
        if (table.record(i).id() == id)
            return true;
    }
    return false;
}

// One change of the rows, by name. Returns false for a change that does not apply to the table now.
bool change(KDSModel &model, KDSTable &table, const QString &what, QRandomGenerator &random)
{
    // Counted once before the change; the positions and guards below all refer to the table as it
    // was on entry.
    const int n = table.recordCount();
    // A position with a row on either side: for n = 7, bounded(5) gives 0 to 4 and the result is 1
    // to 5. With two rows or fewer there is no such position and it falls back to 0, which is also
    // a valid place to insert into an empty table.
    const auto middle = [&] { return n > 2 ? 1 + int(random.bounded(n - 2)) : 0; };
    const auto fresh = [&] {
        KDSRecord r = table.newRecord();
        r.setValue(QStringLiteral("Name"), QString::number(random.bounded(1000)));
        return r;
    };
    // an id no row holds, below the largest: one of the gaps
    const auto gapId = [&]() -> int {
        // The test for more than 2 keeps the argument of bounded() at 1 or above. With a next id
        // of 101 the draw is 1 to 99. After 64 draws that all hit ids in use it gives up with -1,
        // which the callers treat as a change that does not apply.
        for (int tries = 0; model.nextRecordID() > 2 && tries < 64; ++tries) {
            const int id = 1 + int(random.bounded(model.nextRecordID() - 2));
            if (!held(table, id))
                return id;
        }
        return -1;
    };
    if (what == QLatin1String("append")) {
        table.append(fresh());
    } else if (what == QLatin1String("appendGap")) {
        const int id = gapId();
        if (id < 0)
            return false;
        KDSRecord r = fresh();
        r.setID(id);
        table.append(r);
    } else if (what == QLatin1String("insertFront")) {
        table.insert(0, fresh());
    } else if (what == QLatin1String("insertMiddle")) {
        table.insert(middle(), fresh());
    } else if (what == QLatin1String("insertInOrder")) {
        // between two rows whose ids leave room
        for (int p = 1; p < n; ++p) {
            const int before = table.record(p - 1).id(), after = table.record(p).id();
            // For ids 10 and 20 the draw is 11 to 19. Where the neighbours leave no room, or
            // already stand in falling order, this yields before + 1, which the next condition
            // rejects: 10 and 11 give 11, which is not below 11.
            const int id = before + 1 + (after - before >= 2 ? int(random.bounded(after - before - 1)) : 0);
            // The held() check is still needed between two rising neighbours, because in a table
            // out of order the same id may sit in a row elsewhere and the insert would be refused.
            if (before < id && id < after && !held(table, id)) {
                KDSRecord r = fresh();
                r.setID(id);
                table.insert(p, r);
                return true;
            }
        }
        return false;
    } else if (what == QLatin1String("removeFront")) {
        if (n == 0)
            return false;
        table.remove(0);
    } else if (what == QLatin1String("removeMiddle")) {
        if (n == 0)
            return false;
        table.remove(middle());
    } else if (what == QLatin1String("removeBack")) {
        if (n == 0)
            return false;
        table.remove(n - 1);
    } else if (what == QLatin1String("moveToFront")) {
        if (n < 2)
            return false;
        // With exactly two rows middle() would give 0, a move of the front row onto itself, so row
        // 1 is named outright.
        table.move(n > 2 ? middle() : 1, 0);
    } else if (what == QLatin1String("moveBack")) {
        if (n < 2)
            return false;
        table.move(0, n - 1);
    } else if (what == QLatin1String("moveNext")) {
        if (n < 2)
            return false;
        // Drawn from 0 to n - 2, so that from + 1 is still a row.
        const int from = int(random.bounded(n - 1));
        table.move(from, from + 1);
    } else if (what == QLatin1String("sortAsc")) {
        table.sort(QStringLiteral("ID"));
    } else if (what == QLatin1String("sortDesc")) {
        table.sort(QStringLiteral("ID DESC"));
    } else if (what == QLatin1String("sortByName")) {
        table.sort(QStringLiteral("Name"));
    } else if (what == QLatin1String("rekeyInOrder")) {
        // Looks for the first row that can take another id without leaving its place between its
        // neighbours. The first row uses 0 as its lower bound and the last row the largest int as
        // its upper one.
        for (int p = 0; p < n; ++p) {
            const int before = p > 0 ? table.record(p - 1).id() : 0;
            const int after = p + 1 < n ? table.record(p + 1).id() : 2147483647;
            const int own = table.record(p).id();
            // A span of 2 or less has room only for the id the row already has: between 10 and 12
            // there is just 11.
            if (before < own && own < after && after - before > 2) {
                // For the first row of 10, 20, 30 the bounds are 0 and 20, so the draw is 1 to 19.
                // The limit of 1000 matters mostly for the last row, whose upper bound is the
                // largest int: its new id stays within 1000 of the row before it.
                const int id = before + 1 + int(random.bounded(qMin(after - before - 1, 1000)));
                if (id == own || held(table, id))
                    continue;
                table.record(p).setID(id);
                return true;
            }
        }
        return false;
    } else if (what == QLatin1String("rekeyOut")) {
        if (n == 0)
            return false;
        table.record(middle()).setID(table.primaryKeyNewVal());
    } else if (what == QLatin1String("rekeyGap")) {
        const int id = gapId();
        if (n == 0 || id < 0)
            return false;
        table.record(middle()).setID(id);
    } else if (what == QLatin1String("clear")) {
        table.clear();
    } else if (what == QLatin1String("begin")) {
        model.beginUpdate();
    } else if (what == QLatin1String("end")) {
        model.endUpdate();
    } else if (what == QLatin1String("cancel")) {
        model.cancelUpdate();
    } else if (what == QLatin1String("undo")) {
        return model.undo();
    } else if (what == QLatin1String("redo")) {
        return model.redo();
    } else if (what == QLatin1String("pause")) {
        model.beginPauseCommand();
    } else if (what == QLatin1String("resume")) {
        model.endPauseCommand();
    } else {
        // Ends the run, so a misspelt step in a script cannot pass as one that did nothing.
        qFatal("unknown change %s", qPrintable(what));
    }
    return true;
}

// The changes randomChanges() draws from with equal chance. Brackets, undo, redo and pausing are
// left out because that test chooses them itself and has to keep count of what is open. Each name
// needs a branch in change().
const QStringList c_rowChanges = {
    QStringLiteral("append"),      QStringLiteral("appendGap"),  QStringLiteral("insertFront"),
    QStringLiteral("insertMiddle"), QStringLiteral("insertInOrder"), QStringLiteral("removeFront"),
    QStringLiteral("removeMiddle"), QStringLiteral("removeBack"), QStringLiteral("moveToFront"),
    QStringLiteral("moveBack"),    QStringLiteral("moveNext"),   QStringLiteral("sortAsc"),
    QStringLiteral("sortDesc"),    QStringLiteral("sortByName"), QStringLiteral("rekeyInOrder"),
    QStringLiteral("rekeyOut"),    QStringLiteral("rekeyGap"),   QStringLiteral("clear"),
};

} // namespace

// Qt Test calls each private slot as a test and uses the slot with the same name plus _data to
// supply its rows. Every test builds its own model, so none depends on another having run.
class tst_KDSIdIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changes_data();
    void changes();
    void randomChanges_data();
    void randomChanges();
    void idPatterns_data();
    void idPatterns();
    void orderedRowsKeepNoSlots();
    void loadKeepsOrder();
};

void tst_KDSIdIndex::changes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("script");
    // 1: the rows end in id order and the index knows it; 0: they do not; -1: either
    QTest::addColumn<int>("ordered");
    const struct
    {
        const char *name;
        // Names understood by change(), separated by exactly one space: the split keeps empty
        // parts, and an empty step would end in qFatal().
        const char *script;
        int ordered;
    } scripts[] = {
        {"appends", "append append append", 1},
        {"inserts in order, removals", "insertInOrder removeMiddle insertInOrder removeFront removeBack", 1},
        {"insert at the front", "insertFront", 0},
        {"insert in the middle", "insertMiddle", 0},
        {"append below the last id", "appendGap", 0},
        {"moves", "moveToFront moveBack moveNext", -1},
        {"sorts", "sortDesc sortByName sortAsc", 1},
        {"sort back after an insert", "insertFront sortAsc", 1},
        {"rekeys", "rekeyInOrder rekeyInOrder rekeyOut rekeyGap", -1},
        {"rekey in order", "rekeyInOrder", 1},
        {"clear, then appends", "insertFront moveNext clear append append", 1},
        {"cancel", "begin insertFront moveToFront sortDesc rekeyOut rekeyGap removeMiddle clear append cancel", -1},
        {"cancel of a clear", "insertFront begin clear cancel", -1},
        {"undo and redo",
         "insertFront moveToFront sortByName rekeyOut removeMiddle clear append "
         "undo undo undo undo undo undo undo redo redo redo redo redo redo redo undo undo undo",
         -1},
        {"undo of a clear, redo", "clear undo redo undo", -1},
        {"undo around paused changes", "removeMiddle moveNext pause insertMiddle appendGap removeFront resume undo undo redo", -1},
        {"undo around a paused clear", "rekeyOut pause clear append resume undo redo", -1},
    };
    // Each script runs at each size. At 0 rows many steps do not apply, which checks the index of
    // an empty or nearly empty table.
    for (int rows : {0, 7, 8, 9, 1000}) {
        for (const auto &s : scripts)
            QTest::addRow("%d rows, %s", rows, s.name) << rows << QString::fromLatin1(s.script) << s.ordered;
    }
}

// Runs one script step by step and checks lookups and the refusal of duplicates after every step,
// so a failure names the step that caused it. The state of the index is compared only at the end,
// and only where the script settles it.
void tst_KDSIdIndex::changes()
{
    QFETCH(int, rows);
    QFETCH(QString, script);
    QFETCH(int, ordered);
    KDSModel model = makeModel(rows);
    KDSTable table = model.findTable(c_db, c_table);
    // The fixed seed makes each script choose the same positions and ids on every run.
    QRandomGenerator random(7);
    QVERIFY2(indexOf(table).inIdOrder(), "a table filled in id order");
    for (const QString &step : script.split(QLatin1Char(' '))) {
        // The result is ignored on purpose: a step that does not apply leaves the table alone, and
        // the checks below hold for it just as well.
        change(model, table, step, random);
        const QString wrong = lookupsAgreeWithScan(table);
        QVERIFY2(wrong.isEmpty(), qPrintable(step + QStringLiteral(": ") + wrong));
        const QString twice = refusesDuplicates(table);
        QVERIFY2(twice.isEmpty(), qPrintable(step + QStringLiteral(": ") + twice));
    }
    if (ordered == 1 || (ordered == 0 && rows > 0)) { // a row put anywhere in an empty table is in order
        QCOMPARE(indexOf(table).inIdOrder(), ordered == 1);
        // out of order, only a table of a few rows goes without slots
        QCOMPARE(indexOf(table).keepsSlots(), ordered == 0 && table.recordCount() >= kdsp::IdIndex::c_nScanned);
    }
}

void tst_KDSIdIndex::randomChanges_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("steps");
    for (int rows : {7, 8, 9})
        QTest::addRow("%d rows", rows) << rows << 600;
    QTest::addRow("1000 rows") << 1000 << 200;
}

// A seeded mix of every change, inside and outside brackets, with undo and redo, paused commands and
// cancels; lookups are checked after each step.
void tst_KDSIdIndex::randomChanges()
{
    QFETCH(int, rows);
    QFETCH(int, steps);
    for (quint32 seed : {1u, 2u, 3u}) {
        KDSModel model = makeModel(rows);
        KDSTable table = model.findTable(c_db, c_table);
        QRandomGenerator random(seed);
        // Becomes 1 on begin and 0 on end or cancel, so brackets are never nested here.
        int brackets = 0;
        bool paused = false;
        for (int i = 0; i < steps; ++i) {
            QString step;
            // Out of 100 values, 0 to 5 open or close a bracket, 6 and 7 toggle the pause, and 8
            // to 15 undo or redo. Inside a bracket that last group falls through to an ordinary
            // row change, so undo and redo are drawn only outside one. The rest are row changes.
            const quint32 pick = random.bounded(100u);
            if (pick < 6) {
                step = brackets ? (pick % 2 ? QStringLiteral("cancel") : QStringLiteral("end")) : QStringLiteral("begin");
                brackets += brackets ? -1 : 1;
            } else if (pick < 8) {
                step = paused ? QStringLiteral("resume") : QStringLiteral("pause");
                paused = !paused;
            } else if (pick < 16 && !brackets) {
                step = pick % 2 ? QStringLiteral("undo") : QStringLiteral("redo");
            } else {
                step = c_rowChanges.at(int(random.bounded(c_rowChanges.size())));
                // a table that only shrinks or only grows tells less
                if (table.recordCount() > 2 * rows + 8 && step.startsWith(QLatin1String("append")))
                    step = QStringLiteral("removeMiddle");
                if (table.recordCount() < rows / 2 && step == QLatin1String("clear"))
                    step = QStringLiteral("append");
            }
            change(model, table, step, random);
            const QString wrong = lookupsAgreeWithScan(table);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("seed %1, step %2 (%3): ").arg(QString::number(seed), QString::number(i), step) + wrong));
            // Each call attempts up to nine inserts besides its lookups, so it runs on every tenth
            // step while the lookups are checked on all of them.
            if (i % 10 == 0) {
                const QString twice = refusesDuplicates(table);
                QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("seed %1, step %2 (%3): ").arg(QString::number(seed), QString::number(i), step) + twice));
            }
        }
        // A bracket or pause may still be open when the steps run out. Both are closed before the
        // undo loop, which then walks back until undo() returns false, checking the lookups at
        // each state on the way.
        while (brackets-- > 0)
            model.cancelUpdate();
        QVERIFY(lookupsAgreeWithScan(table).isEmpty());
        if (paused)
            model.endPauseCommand();
        while (model.undo())
            QVERIFY(lookupsAgreeWithScan(table).isEmpty());
    }
}

void tst_KDSIdIndex::idPatterns_data()
{
    QTest::addColumn<QVector<int>>("ids");
    // Calls at(0) to at(n - 1) in order, which the patterns below with a running sum depend on.
    // Values are computed in 64 bits and then narrowed, so each pattern has to stay within int.
    // Each also has to rise strictly, since idPatterns() expects id order and searches the list by
    // halves.
    const auto make = [](int n, const std::function<qint64(int)> &at) {
        QVector<int> ids;
        for (int i = 0; i < n; ++i)
            ids.append(int(at(i)));
        return ids;
    };
    QRandomGenerator random(11);
    for (int n : {8, 9, 1000, 30000}) {
        QTest::addRow("%d, dense", n) << make(n, [](int i) { return i + 1; });
        qint64 steps = 0;
        // The sum runs 2, 5, 9, 14, 20, 22 and so on: the step goes through 2, 3, 4, 5, 6 and
        // starts over.
        QTest::addRow("%d, steps of 2 to 6", n) << make(n, [&](int i) { return steps += 2 + i % 5; });
        qint64 walk = 0;
        QTest::addRow("%d, random gaps", n) << make(n, [&](int) { return walk += 1 + random.bounded(9); });
        qint64 runs = 0;
        // Nineteen draws in twenty go on to the next id; the other one jumps ahead by 1 to 100000.
        // This gives dense stretches with wide holes between them.
        QTest::addRow("%d, runs and jumps", n) << make(n, [&](int) { return runs += random.bounded(20) ? 1 : 1 + random.bounded(100000); });
        QTest::addRow("%d, one far id at the end", n) << make(n, [n](int i) { return i + 1 < n ? i + 1 : 2000000000; });
        QTest::addRow("%d, one far id at the front", n) << make(n, [](int i) { return i == 0 ? 1 : 1000000000 + i; });
        // Gaps that keep growing, up to 30000 * 30000 = 900000000.
        QTest::addRow("%d, squares", n) << make(n, [](int i) { return qint64(i + 1) * (i + 1); });
        // The last id is 2147483645, so the neighbour id + 1 that idPatterns() looks up still fits
        // in an int.
        QTest::addRow("%d, near the largest id", n) << make(n, [n](int i) { return 2147483647 - 2 * (n - i); });
    }
}

// The search over ordered ids finds every row and nothing else, however the ids lie.
void tst_KDSIdIndex::idPatterns()
{
    QFETCH(QVector<int>, ids);
    KDSModel model = makeModel(0);
    KDSTable table = model.findTable(c_db, c_table);
    for (int id : qAsConst(ids)) {
        KDSRecord r = table.newRecord();
        r.setID(id);
        table.append(r);
    }
    // These two make sure that the lookups below really go through the search over ordered ids and
    // not through slots.
    QVERIFY(indexOf(table).inIdOrder());
    QVERIFY(!indexOf(table).keepsSlots());
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(table.findByID(ids.at(i)).recNo(), i);
        // A neighbour can be a row itself: in the dense pattern id + 1 is the next row. The
        // expected answer therefore comes from a binary search of the input list, not from
        // assuming a gap.
        for (int near : {ids.at(i) - 1, ids.at(i) + 1}) {
            const bool held = std::binary_search(ids.cbegin(), ids.cend(), near);
            QCOMPARE(table.findByID(near).isNull(), !held);
        }
    }
    QVERIFY(table.findByID(0).isNull());
    QVERIFY(table.findByID(-5).isNull());
}

// What the ordered state is for: tables filled in id order (by appends, copies, a load), sorted back
// into it or cleared keep no slots; the slots come the first time the order breaks.
void tst_KDSIdIndex::orderedRowsKeepNoSlots()
{
    KDSModel model = makeModel(1000);
    KDSTable table = model.findTable(c_db, c_table);
    QVERIFY(!indexOf(table).keepsSlots());
    const KDSModel copy = model.clone();
    QVERIFY(indexOf(copy.findTable(c_db, c_table)).inIdOrder());
    // The result table is filled row by row in the order of the source, so it must end up in id
    // order too.
    QVERIFY(indexOf(table.executeSQL(QStringLiteral("select * from Bill"), false)).inIdOrder());

    // Takes id 10 from the front to the end, giving 20, 30, ... 10000, 10. One row out of place is
    // enough to need slots at this size.
    table.move(0, 999);
    QVERIFY(indexOf(table).keepsSlots());
    QVERIFY(indexOf(copy.findTable(c_db, c_table)).inIdOrder()); // the copy has an index of its own
    table.sort(QStringLiteral("ID"));
    QVERIFY(indexOf(table).inIdOrder());
    QVERIFY(!indexOf(table).keepsSlots());
    model.undo(); // the sort
    QVERIFY(indexOf(table).keepsSlots());
    model.undo(); // the move
    // The undo before this restored the id order; redoing the move breaks it again, so that
    // clear() is tested on a table out of order.
    model.redo();
    table.clear();
    QVERIFY(indexOf(table).inIdOrder());
    QVERIFY(!indexOf(table).keepsSlots());
    QVERIFY(lookupsAgreeWithScan(table).isEmpty());
}

// A file keeps the rows' order: rows in id order load without slots, rows out of order are found.
void tst_KDSIdIndex::loadKeepsOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KDSModel model = makeModel(1000);
    KDSTable table = model.findTable(c_db, c_table);
    const QString inOrder = dir.filePath(QStringLiteral("in-order.KDS"));
    // Saved before the rows are disturbed: the two files come from the same table and differ by
    // the move and the insert below.
    model.saveToFile(inOrder);
    // Puts id 5010 in front of id 10, which breaks the order whatever id the inserted record gets.
    table.move(500, 0);
    table.insert(10, table.newRecord());
    const QString outOfOrder = dir.filePath(QStringLiteral("out-of-order.KDS"));
    model.saveToFile(outOfOrder);

    const KDSModel ordered = KDSModel::loadFromFile(inOrder);
    QVERIFY(indexOf(ordered.findTable(c_db, c_table)).inIdOrder());
    QVERIFY(!indexOf(ordered.findTable(c_db, c_table)).keepsSlots());
    QVERIFY(lookupsAgreeWithScan(ordered.findTable(c_db, c_table)).isEmpty());
    const KDSModel unordered = KDSModel::loadFromFile(outOfOrder);
    // Loading has to notice the break in order by itself and build the slots, since no change is
    // made to the table after the load.
    QVERIFY(indexOf(unordered.findTable(c_db, c_table)).keepsSlots());
    QVERIFY(lookupsAgreeWithScan(unordered.findTable(c_db, c_table)).isEmpty());
    QVERIFY(refusesDuplicates(unordered.findTable(c_db, c_table)).isEmpty());
}

// Supplies a main() with a core application only, as nothing here needs a GUI. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_KDSIdIndex)

#include "tst_kdsidindex.moc"
