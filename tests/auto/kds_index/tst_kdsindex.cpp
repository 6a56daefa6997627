// Equality lookups answered from the table's hash indexes: locate, lookup, equality terms of filters
// and conditions give the records a pass over every row gives, in the same order, for every value
// type, and stay right while the table changes.

#include "IndexFixture.h"

#include "KDSEngine.h"
#include "KDSException.h"
#include "KDSRecordFilterEvent.h"

#include <QtTest>

using namespace indexfixture;

namespace {

// Sees every record the filter passed, and keeps every other one.
class EveryOther : public KDSRecordFilterEvent
{
public:
    // The verdict depends on how many records came before this one: the first, third and fifth
    // pass, the second and fourth do not. A record shown once too often, left out or shown in
    // another order therefore changes which of the later ones are kept, so the kept list gives it
    // away too.
    bool accept(const KDSRecord &record) override
    {
        seen << QString::number(record.id());
        return seen.size() % 2 == 1;
    }
    // Ids in the order of the calls, refused records included. Its size is also the counter that
    // accept() decides by, so an object that has been through one pass does not start the next one
    // afresh.
    QStringList seen;
};

} // namespace

// Qt Test runs each test slot once for every row made by the slot of the same name ending in
// _data. The class has no fields, and every run builds its own model and table, so no run starts
// with an index that another one built. The expected side comes from conditions wrapped by
// scanned(), evaluated on the same table at the same moment; it is not written out as lists of
// ids, so the fixture's rows can change without new expectations.
class tst_KDSIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupsAnswerAsTheScan_data();
    void lookupsAnswerAsTheScan();
    void conditionsAnswerAsTheScan_data();
    void conditionsAnswerAsTheScan();
    void termsAfterARunTimeCheckAreNotUsed();
    void lookupsFollowChanges_data();
    void lookupsFollowChanges();
    void prepareIndexWhereLookupsKeepOne_data();
    void prepareIndexWhereLookupsKeepOne();
    void prepareIndexRefusesWhatIsNotThere();
    void sharedKeysFollowRowChanges_data();
    void sharedKeysFollowRowChanges();
    void crowdedInsertionsKeepTableOrder_data();
    void crowdedInsertionsKeepTableOrder();
};

void tst_KDSIndex::lookupsAnswerAsTheScan_data()
{
    // The column names must match the QFETCH names in the test, and the types must be the same
    // there.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    const QVariant null;
    const struct
    {
        const char *name;
        const char *field;
        // The C++ type of the literal is part of the case: 2 arrives as an int, 2.0 as a double
        // and QStringLiteral("1") as a text, and computedTerm() picks its spelling by that type.
        // The default QVariant stands for null.
        QVariant value;
    } rows[] = {
        {"text", "Code", QStringLiteral("abc")},
        {"text of another case", "Code", QStringLiteral("ABC")},
        {"text spelled as a number", "Code", QStringLiteral("1")},
        {"text with blanks", "Code", QStringLiteral(" 1")},
        {"empty text", "Code", QStringLiteral("")},
        {"boolean word on texts", "Code", QStringLiteral("true")},
        {"number on texts", "Code", 1},
        {"fraction on texts", "Code", -0.2},
        {"boolean on texts", "Code", true},
        {"null on texts", "Code", null},
        {"missing text", "Code", QStringLiteral("nothing")},
        {"integer", "Num", 1},
        {"integer as a double", "Num", 2.0},
        {"integer as a text", "Num", QStringLiteral("1")},
        {"integer as a spelled text", "Num", QStringLiteral(" 1.0")},
        {"integer as a word", "Num", QStringLiteral("abc")},
        {"true on integers", "Num", true},
        {"false on integers", "Num", false},
        {"null on integers", "Num", null},
        {"zero", "Price", 0.0},
        {"minus zero", "Price", -0.0},
        {"float", "Price", 2.5},
        {"float as a text", "Price", QStringLiteral("2.5")},
        {"true on floats", "Price", true},
        {"true on booleans", "Flag", true},
        {"false on booleans", "Flag", false},
        {"one on booleans", "Flag", 1},
        {"word on booleans", "Flag", QStringLiteral("TRUE")},
        {"digit text on booleans", "Flag", QStringLiteral("0")},
        {"other text on booleans", "Flag", QStringLiteral("yes")},
        {"id", "ID", 3},
        {"id as a text", "ID", QStringLiteral("3")},
        {"id as a fraction", "ID", 3.5},
        {"id true", "ID", true},
        {"id zero", "ID", 0},
        {"id null", "ID", null},
        {"expression field", "Calc", 2},
        {"null expression field", "Opt", 101},
        {"data with no null expression, word", "Note", true},
        {"data with no null expression, number", "Note", -0.2},
        {"data with no null expression, text", "Note", QStringLiteral("1.0")},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.field) << row.value;
}

void tst_KDSIndex::lookupsAnswerAsTheScan()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    KDSModel model = KDSModel::create();
    KDSTable table = makeTable(model);
    // For the value 1 on Code this becomes "not (not (Code = (1 + 0)))": the sum keeps the number
    // from having a spelling that a text could match, as a bare 1 in the condition would have.
    const QString reference = scanned(field + QStringLiteral(" = ") + computedTerm(value));
    const QStringList expected = idsOf(table.createRecordList(reference));
    const KDSIndexFile index = table.indexFiles().find(field);
    // Holds for the expression fields and the primary key as well, because the fixture declares an
    // index field for each of them.
    QVERIFY(!index.isNull());
    for (int pass = 0; pass < 2; ++pass) { // the first builds the index, the second reads it
        QCOMPARE(idsOf(index.lookup(value)), expected);
        // The bound is inclusive, so the 12 rows give 13 starts. Start 12 lies behind the last
        // row, and both searches must agree there too; idOf() turns a null record into "none", so
        // finding nothing compares like any other answer.
        for (int from = 0; from <= table.recordCount(); ++from)
            QCOMPARE(idOf(table.locate(field, value, from)), idOf(table.locateEx(reference, from)));
    }
    // with a second key, which the lookup may pick its rows by
    const QVariant keys = varArrayOf({value, 1});
    // Both texts go into one arg() call, which fills %1 and %2 in a single pass; with chained
    // calls a percent sign and digit inside the value could be taken for a place marker.
    const QString both = scanned(QStringLiteral("(%1 = %2) and (Num = 1 + 0)").arg(field, computedTerm(value)));
    for (int from = 0; from <= table.recordCount(); ++from)
        QCOMPARE(idOf(table.locate(field + QStringLiteral(";Num"), keys, from)), idOf(table.locateEx(both, from)));
}

void tst_KDSIndex::conditionsAnswerAsTheScan_data()
{
    QTest::addColumn<QString>("condition");
    // The condition is also the name of the row, so each text may appear only once to keep
    // failures telling. Variants such as 1, 1.0 and 01, or -.2 and -0.2, are kept apart on
    // purpose: on a text field the spelling can matter. The compound ones put the equality term
    // first, last, nested, under "or" and under "not".
    for (const char *condition : {
             "Code = 'abc'", "'abc' = Code", "Code = ''", "Code = Null", "Code = 1", "Code = 1.0", "Code = 01",
             "Code = -.2", "Code = -0.2", "Code = true", "Num = 1", "Num = '1'", "Num = ' 1'", "Num = 1.0",
             "Num = true", "Price = 0", "Price = -0", "Price = '2.5'", "Flag = 'TRUE'", "Flag = 1", "Flag = false",
             "Note = true", "Note = 1", "Note = -.2", "Opt = 101", "Calc = 2", "ID = 3", "ID = '3'", "ID = 3.0",
             "(Code = 'abc') and (Price > 2)", "(Price > 2) and (Code = 'abc')",
             "(Num = 1) and ((Flag = true) and (Code <> ''))", "(Num = 1) and (Code = 'nothing')",
             "(Num = 1) and (ID = 6) and (Flag = true)", "(Code = 'abc') or (Num = 3)", "not (Code = 'abc')",
             "(Pos('b', Code) > 0) and (Num = 1)"})
        QTest::newRow(condition) << QString::fromLatin1(condition);
}

void tst_KDSIndex::conditionsAnswerAsTheScan()
{
    QFETCH(QString, condition);
    KDSModel model = KDSModel::create();
    KDSTable table = makeTable(model);
    const QString reference = scanned(condition);
    const QStringList expected = idsOf(table.createRecordList(reference));
    EveryOther scanning;
    // The filter object runs on the reference first, giving both the kept ids and, in
    // scanning.seen, the full sequence that was offered to it.
    const QStringList kept = idsOf(table.createRecordList(reference, &scanning));
    // Two passes, so that the answers are compared both when the first condition finds no index
    // made yet and when earlier lookups have left one behind.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(idsOf(table.createRecordList(condition)), expected);
        // A new object for each pass, since accept() counts from the start of its list. Reused
        // after a pass with three records, it would take the next first record as the fourth and
        // drop it.
        EveryOther indexed; // the caller's test sees the same records in the same order
        QCOMPARE(idsOf(table.createRecordList(condition, &indexed)), kept);
        QCOMPARE(indexed.seen, scanning.seen);
        QCOMPARE(idsOf(table.createStaticView(condition)), expected);
        for (int from = 0; from <= table.recordCount(); ++from)
            QCOMPARE(idOf(table.locateEx(condition, from)), idOf(table.locateEx(reference, from)));
    }
}

void tst_KDSIndex::termsAfterARunTimeCheckAreNotUsed()
{
    // the first row's table has no field X: a "~Parent" path fails on every row whose link leads
    // there. A pass over every row reaches such a row when the path comes first, so the condition
    // fails whatever an index could have picked; placed after a term that no row passes, it is never
    // reached.
    KDSModel model = KDSModel::create();
    // makeTable() links every row but the first to the first one, so the first row has no Parent
    // and the other eleven lead to a table without X.
    KDSTable table = makeTable(model);
    QVERIFY_EXCEPTION_THROWN(table.createRecordList(QStringLiteral("(~Parent.X = 1) and (Code = 'nothing')")), KDSException);
    QVERIFY_EXCEPTION_THROWN(table.locateEx(QStringLiteral("(~Parent.X = 1) and (Code = 'nothing')")), KDSException);
    // The same two terms the other way round: no row passes the first, the path is never followed,
    // and the result is an empty list with no exception.
    QCOMPARE(table.createRecordList(QStringLiteral("(Code = 'nothing') and (~Parent.X = 1)")).count(), 0);
    // Being first does not help a term that lets rows through. The last fixture row has the code
    // abc and a Parent, so the path is followed there and the condition fails.
    QVERIFY_EXCEPTION_THROWN(table.createRecordList(QStringLiteral("(Code = 'abc') and (~Parent.X = 1)")), KDSException);
}

void tst_KDSIndex::lookupsFollowChanges_data()
{
    // The text is a small command: an optional "cancel", "undo" or "redo", a space, then a change
    // that apply() knows. A new name needs a branch there, or the run ends in its QFAIL.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("prepared");
    for (const char *change : {"append", "insert", "remove", "sort", "write code", "write num", "null code",
                               "assign", "clear", "set id", "cancel append", "cancel write", "undo write",
                               "redo write", "undo remove", "redo remove", "undo clear", "undo sort", "undo set id",
                               "insert middle", "insert before last", "remove middle", "remove last",
                               "remove only ABC", "remove, append ABC", "remove every abc", "churn",
                               "cancel insert", "cancel insert middle", "cancel remove", "cancel remove middle",
                               "cancel remove last", "cancel churn", "undo insert", "undo insert middle",
                               "undo remove middle", "undo remove last", "undo remove only ABC", "redo insert",
                               "redo insert middle", "redo remove middle", "redo remove only ABC",
                               "move", "move down", "move last up", "move only ABC", "move churn", "insert in one place",
                               "cancel move", "cancel move down", "cancel move churn", "cancel insert in one place",
                               "undo move", "undo move down", "undo move only ABC", "redo move", "redo move down",
                               "redo move only ABC", "appends unread", "cancel appends unread", "undo appends unread"})
        QTest::newRow(change) << QString::fromLatin1(change) << false;
    // the indexes made by prepareIndex, with no lookup before the change, take it in as those of a lookup
    for (const char *change : {"append", "insert", "insert middle", "remove", "remove middle", "remove last", "move",
                               "move down", "move last up", "sort", "write code", "null code", "clear", "set id",
                               "cancel insert middle", "cancel remove middle", "undo remove", "undo move down",
                               "appends unread"})
        QTest::newRow(qPrintable(QStringLiteral("%1, prepared").arg(QLatin1String(change)))) << QString::fromLatin1(change) << true;
}

void tst_KDSIndex::lookupsFollowChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, prepared);
    KDSModel model = KDSModel::create();
    KDSTable table = makeTable(model);
    model.fetchCommand();
    // Both records are taken before any change and used afterwards to write to, remove and move
    // their rows, wherever those stand by then.
    KDSRecord first = table[0];     // "abc", 1
    KDSRecord second = table[1];       // "ABC", 2
    // Values that the changes below make appear, vanish or change rows. second.id() is read here,
    // before the change, so after "set id" the old id is still asked for, next to the new one,
    // 999. Opt 102 aims at the second row, whose Opt is null and whose Num of 2 feeds the null
    // expression Num + 100.
    const struct
    {
        const char *field;
        QVariant value;
    } probes[] = {{"Code", QStringLiteral("abc")}, {"Code", 1}, {"Code", QStringLiteral("ABC")}, {"Num", 1},
                  {"Num", QStringLiteral("2")}, {"Price", 2.5}, {"Flag", true}, {"Note", QStringLiteral("x")},
                  {"ID", 999}, {"ID", second.id()}, {"Opt", 102}};
    const QString condition = QStringLiteral("(Code = 'abc') and (Num = 1)");
    // Compares with a scan of the table as it is now, so it can be called after any step and needs
    // no knowledge of what was changed. Its lookups also make the indexes read the changes so far,
    // which is why the places where it is called are part of each case. It returns nothing because
    // the compare macros leave it with a bare return.
    const auto check = [&] {
        for (const auto &probe : probes) {
            const QString field = QString::fromLatin1(probe.field);
            const QString reference = scanned(field + QStringLiteral(" = ") + computedTerm(probe.value));
            QCOMPARE(idsOf(table.indexFiles().find(field).lookup(probe.value)), idsOf(table.createRecordList(reference)));
            QCOMPARE(idOf(table.locate(field, probe.value)), idOf(table.locateEx(reference)));
        }
        QCOMPARE(idsOf(table.createRecordList(condition)), idsOf(table.createRecordList(scanned(condition))));
        // With 12 rows the starts are 1, 6 and 11. After "clear" they are 1, 0 and -1, all outside
        // the empty table, and the two searches must still agree.
        for (int from : {1, table.recordCount() / 2, table.recordCount() - 1})
            QCOMPARE(idOf(table.locate(QStringLiteral("Code;Num"), varArrayOf({QStringLiteral("abc"), 1}), from)),
                     idOf(table.locateEx(scanned(condition), from)));
        // positions of rows that others moved past, as a record finds its own
        for (const KDSRecord &held : {first, second}) {
            // Stays -1 when the row is no longer in the table, as the first one after "remove";
            // recNo() must then give -1 as well.
            int position = -1;
            for (int i = 0; i < table.recordCount() && position < 0; ++i)
                position = table[i] == held ? i : -1;
            QCOMPARE(held.recNo(), position);
        }
    };
    // Num is 1 in each new row, so one with the code abc also meets the compound condition and the
    // "Code;Num" search in check().
    const auto addCode = [&](int position, const QString &code) {
        KDSRecord r = table.newRecord();
        r.setValue(QStringLiteral("Code"), code);
        r.setValue(QStringLiteral("Num"), 1);
        table.insert(position, r);
    };
    const auto addAbc = [&](int position) { addCode(position, QStringLiteral("abc")); };
    if (prepared) {
        // ID and Opt are probed too but not prepared here: prepareIndex answers false for them, as
        // prepareIndexWhereLookupsKeepOne shows. No check() runs on this path, since its lookups
        // would build the indexes themselves and hide what the prepared ones do.
        for (const char *field : {"Code", "Num", "Price", "Flag", "Note"})
            QVERIFY(table.prepareIndex(QLatin1String(field)));
    } else {
        check(); // builds the indexes
    }

    const bool replayed = change.startsWith(QLatin1String("cancel")) || change.startsWith(QLatin1String("undo"))
                          || change.startsWith(QLatin1String("redo"));
    // Cuts at the first blank only: "cancel insert middle" leaves "insert middle", and "undo
    // write" leaves "write", which apply() takes as "write code". Without a prefix the text stays
    // whole, and that equality later selects the plain run.
    const QString what = replayed ? change.mid(change.indexOf(QLatin1Char(' ')) + 1) : change;
    const auto apply = [&](const QString &c) {
        if (c == QLatin1String("append"))
            addAbc(table.recordCount());
        else if (c == QLatin1String("insert"))
            addAbc(0);
        else if (c == QLatin1String("insert middle"))
            addAbc(table.recordCount() / 2);
        else if (c == QLatin1String("insert before last"))
            addAbc(table.recordCount() - 1);
        else if (c == QLatin1String("remove"))
            table.remove(first);
        else if (c == QLatin1String("remove middle"))
            table.remove(table.recordCount() / 2);
        else if (c == QLatin1String("remove last"))
            table.remove(table.recordCount() - 1);
        else if (c == QLatin1String("remove only ABC"))
            table.remove(second);
        else if (c == QLatin1String("remove, append ABC")) {
            // the only ABC row moves down: an ABC appended later must follow it in its chain
            table.remove(first);
            // Reading here makes the index take in the removal on its own, before the append
            // arrives.
            check();
            addCode(table.recordCount(), QStringLiteral("ABC"));
        }
        else if (c == QLatin1String("remove every abc")) {
            // The last and the first fixture row are the two spelled abc. They go one at a time
            // with a read after each, so the index passes through one row and then none for that
            // spelling before it gets a new one.
            table.remove(table.recordCount() - 1);
            check();
            table.remove(first);
            check();
            addAbc(3); // the key comes back after it had no rows
        } else if (c == QLatin1String("churn")) {
            // removals and insertions of the shared key all over the table, each read before the next
            for (int i = 0; i < 12; ++i) {
                // Each round removes one row and adds one, so the count is 12 at every removal. As
                // 5 and 12 share no factor, the twelve rounds remove at each position once: 0, 5,
                // 10, 3 and so on.
                table.remove((i * 5) % table.recordCount());
                check();
                // The count is 11 here, and the added 1 allows the position behind the last row.
                // The modulus is thus 12 again, and the insertions also reach each position once:
                // 0, 7, 2, 9 and so on.
                addAbc((i * 7) % (table.recordCount() + 1));
                check();
            }
        }
        else if (c == QLatin1String("move"))
            table.move(table.recordCount() - 1, 0);
        else if (c == QLatin1String("move down"))
            table.move(1, table.recordCount() - 2);
        else if (c == QLatin1String("move last up"))
            table.move(table.recordCount() - 1, table.recordCount() / 2);
        else if (c == QLatin1String("move only ABC"))
            table.move(second.recNo(), table.recordCount() - 1);
        else if (c == QLatin1String("move churn")) {
            // rows of the shared key and others moved all over the table, each read before the next
            for (int i = 0; i < 12; ++i) {
                // From 0 to 3, then 5 to 10, then 10 to 5. The two positions never coincide: i * 7
                // + 3 and i * 5 differ by the odd number 2i + 3, which no multiple of 12 can be,
                // so each round is a real move.
                table.move((i * 5) % table.recordCount(), (i * 7 + 3) % table.recordCount());
                check();
            }
        } else if (c == QLatin1String("appends unread")) {
            // more appends than an index takes in with no lookup in between, the shared key among them
            for (int i = 0; i < 40; ++i)
                addCode(table.recordCount(), i % 3 == 0 ? QStringLiteral("abc") : QStringLiteral("n%1").arg(i));
        } else if (c == QLatin1String("insert in one place")) {
            // more insertions between two rows than their order labels leave room for
            for (int i = 0; i < 40; ++i) {
                // Always position 2, so every new row lands between row 1 and the row put in just
                // before it, and the crowding stays at one point.
                addAbc(2);
                check();
            }
        }
        else if (c == QLatin1String("sort"))
            table.sort(QStringLiteral("Code DESC"));
        else if (c == QLatin1String("write code") || c == QLatin1String("write"))
            second.setValue(QStringLiteral("Code"), QStringLiteral("abc"));
        else if (c == QLatin1String("write num"))
            second.setValue(QStringLiteral("Num"), 1);
        else if (c == QLatin1String("null code"))
            first.setIsNull(QStringLiteral("Code"), true);
        else if (c == QLatin1String("assign"))
            second.assign(first);
        else if (c == QLatin1String("clear"))
            table.clear();
        else if (c == QLatin1String("set id"))
            second.setID(999);
        else
            QFAIL(qPrintable(QStringLiteral("unknown change ") + c));
    };
    // Plain changes are applied once and judged by the check at the end of the test.
    if (what == change) {
        apply(change);
    } else if (change.startsWith(QLatin1String("cancel"))) {
        model.beginUpdate();
        apply(what);
        // The indexes have to take in the change before it is withdrawn; without this read the
        // cancel could meet indexes that never saw it.
        check();
        model.cancelUpdate();
    } else {
        apply(what);
        check();
        // One undo is asked for even where apply() made many edits. That is enough, because
        // check() compares with the table as it then stands and does not presume how much was
        // taken back.
        QVERIFY(model.undo());
        if (change.startsWith(QLatin1String("redo"))) {
            // Read between undo and redo, so that the redo meets indexes that already follow the
            // undone state.
            check();
            QVERIFY(model.redo());
        }
    }
    check();
}

void tst_KDSIndex::prepareIndexWhereLookupsKeepOne_data()
{
    QTest::addColumn<QString>("field");
    // The number of rows left in the table before prepareIndex is called; 12 is the whole fixture.
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("kept");
    QTest::newRow("text") << QStringLiteral("Code") << 12 << true;
    QTest::newRow("name in another case") << QStringLiteral("code") << 12 << true;
    QTest::newRow("integer") << QStringLiteral("Num") << 12 << true;
    QTest::newRow("boolean") << QStringLiteral("Flag") << 12 << true;
    QTest::newRow("data with no null expression") << QStringLiteral("Note") << 12 << true;
    QTest::newRow("primary key, found by id") << QStringLiteral("ID") << 12 << false;
    QTest::newRow("expression") << QStringLiteral("Calc") << 12 << false;
    QTest::newRow("null expression") << QStringLiteral("Opt") << 12 << false;
    // This row and the next hold the boundary: with 7 rows no index is kept, with 8 there is one.
    // Should that limit change, both numbers and both answers move together.
    QTest::newRow("a table of 7 rows, read row by row") << QStringLiteral("Code") << 7 << false;
    QTest::newRow("a table of 8 rows") << QStringLiteral("Code") << 8 << true;
}

// What prepareIndex answers, and that the lookups after it (the index made, or none where the lookups
// read row by row) answer as the scan, once and again.
void tst_KDSIndex::prepareIndexWhereLookupsKeepOne()
{
    QFETCH(QString, field);
    QFETCH(int, rows);
    QFETCH(bool, kept);
    KDSModel model = KDSModel::create();
    KDSTable table = makeTable(model);
    // Takes rows from the end, so the ones that remain keep their positions and the first 7 or 8
    // fixture rows are the data.
    while (table.recordCount() > rows)
        table.remove(table.recordCount() - 1);
    // Building and trimming the table changed the model. Fetching here, before the stamp is read,
    // lets the hasCommand() test below speak of prepareIndex alone.
    model.fetchCommand();
    const quint64 stamp = model.changeStamp();
    QCOMPARE(table.prepareIndex(field), kept);
    QCOMPARE(table.prepareIndex(field), kept); // an index kept already is left as it is
    // Making an index is no change of the data: the stamp stays, and no command is left behind for
    // undo or for a later fetch.
    QCOMPARE(model.changeStamp(), stamp);
    QVERIFY(!model.hasCommand());
    // The same four values go to every field whatever its type, so most runs include values of a
    // foreign type, such as true on Code or abc on Num.
    for (const QVariant &value : {QVariant(QStringLiteral("abc")), QVariant(1), QVariant(true), QVariant(QStringLiteral("1.0"))}) {
        const QString reference = scanned(field + QStringLiteral(" = ") + computedTerm(value));
        QCOMPARE(idsOf(table.createRecordList(field + QStringLiteral(" = ") + computedTerm(value))),
                 idsOf(table.createRecordList(reference)));
        for (int from = 0; from <= table.recordCount(); ++from)
            QCOMPARE(idOf(table.locate(field, value, from)), idOf(table.locateEx(reference, from)));
    }
}

void tst_KDSIndex::prepareIndexRefusesWhatIsNotThere()
{
    KDSModel model = KDSModel::create();
    KDSTable table = makeTable(model);
    const quint64 stamp = model.changeStamp();
    // Written out with try and catch because the message is examined as well: it has to name the
    // unknown field in double quotes.
    try {
        table.prepareIndex(QStringLiteral("Cod"));
        QFAIL("an unknown field was taken");
    } catch (const KDSException &e) {
        QVERIFY2(e.getMessage().contains(QLatin1String("\"Cod\"")), qPrintable(e.getMessage()));
    }
    // The refused call must leave the model as untouched as a successful one does.
    QCOMPARE(model.changeStamp(), stamp);
    // A default-made table belongs to no model; it must answer with the exception too.
    QVERIFY_EXCEPTION_THROWN(KDSTable().prepareIndex(QStringLiteral("Code")), KDSException);
}

void tst_KDSIndex::sharedKeysFollowRowChanges_data()
{
    QTest::addColumn<QString>("revert");
    QTest::addColumn<bool>("moves");
    // Three ways to end a round, each with and without moves, give six runs.
    for (const char *revert : {"none", "cancel", "undo and redo"}) {
        QTest::newRow(revert) << QString::fromLatin1(revert) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, moves").arg(QLatin1String(revert)))) << QString::fromLatin1(revert) << true;
    }
}

void tst_KDSIndex::sharedKeysFollowRowChanges()
{
    // a few keys held by many rows, a few held by one or two (which go and come back), rows removed
    // and put in at every kind of position; every key is looked up after each change
    QFETCH(QString, revert);
    QFETCH(bool, moves);
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.addField(QStringLiteral("Num"), dtInteger);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable table = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("Res"));
    // The order matters to codeOf(), which draws from the first four and from the last three
    // separately. The text 7 is there so that a condition with a bare number has rows to find in a
    // text field.
    const QStringList codes{QStringLiteral("k0"), QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("7"),
                            QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")};
    // A fixed start value, so a failing run can be repeated with the same numbers.
    quint32 seed = 12345;
    const auto random = [&seed](int below) {
        // The product wraps at 32 bits, which unsigned arithmetic defines. The low bits of such a
        // generator repeat after a few steps, so the result is taken from bit 8 upwards. The
        // argument must be above zero, as it is the divisor.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(below));
    };
    // Three draws in four go to the first four codes, giving each about 3 rows in 16; each of the
    // last three gets about 1 in 12.
    const auto codeOf = [&] { return codes.at(random(8) < 6 ? random(4) : 4 + random(3)); };
    const auto put = [&](int position) {
        KDSRecord r = table.newRecord();
        r.setValue(QStringLiteral("Code"), codeOf());
        r.setValue(QStringLiteral("Num"), random(3));
        table.insert(position, r);
    };
    model.beginPauseCommand();
    for (int i = 0; i < 60; ++i)
        put(table.recordCount());
    model.endPauseCommand();
    model.fetchCommand();
    const auto check = [&] {
        for (const QString &code : codes) {
            // Quoted, so 7 is compared as a text here; the conditions on Num below compare it as a
            // number.
            const QString condition = QStringLiteral("Code = ") + KDSExprUtils::quotedText(code);
            QCOMPARE(idsOf(table.createRecordList(condition)), idsOf(table.createRecordList(scanned(condition))));
        }
        for (int n = 0; n < 3; ++n) {
            const QString condition = QStringLiteral("(Num = %1) and (Code = 7)").arg(n);
            QCOMPARE(idsOf(table.createRecordList(condition)), idsOf(table.createRecordList(scanned(condition))));
            QCOMPARE(idOf(table.locate(QStringLiteral("Num"), n)), idOf(table.locateEx(scanned(QStringLiteral("Num = %1").arg(n)))));
        }
    };
    // a position at the start, at the end, next to them, or anywhere
    const auto positionIn = [&](int count) {
        // With 41 rows these are 0, 1, 39 and 40. With a single row they are 0, 1, -1 and 0, which
        // the bound below brings back to 0; the count must be at least 1.
        const int edges[] = {0, 1, count - 2, count - 1};
        const int p = random(3) == 0 ? edges[random(4)] : random(count);
        return qBound(0, p, count - 1);
    };
    const auto change = [&] {
        // Without moves the short circuit leaves the generator alone, so those runs follow a
        // sequence of their own. Removal needs more than 40 rows, so the table, which starts with
        // 60, never falls below 40 through it and positionIn() always has rows to choose from. The
        // insertion passes the count plus 1, as a new row may also go behind the last.
        if (moves && random(3) == 0)
            table.move(positionIn(table.recordCount()), positionIn(table.recordCount()));
        else if (table.recordCount() > 40 && random(2) == 0)
            table.remove(positionIn(table.recordCount()));
        else
            put(positionIn(table.recordCount() + 1));
    };
    // Builds the indexes before the first change; otherwise the first round would only test
    // building them.
    check();
    for (int round = 0; round < 20; ++round) {
        const int count = 1 + random(8);
        if (revert == QLatin1String("cancel"))
            model.beginUpdate();
        for (int i = 0; i < count; ++i) {
            change();
            check();
        }
        if (revert == QLatin1String("cancel")) {
            // The generator is not set back with the rows, so the next round draws other changes.
            model.cancelUpdate();
            check();
        } else if (revert == QLatin1String("undo and redo")) {
            // One undo for each change made, with a read after every step, so the indexes follow
            // the way back piece by piece. The same number of redos then leads forward again, and
            // the next round goes on from there.
            for (int i = 0; i < count; ++i) {
                QVERIFY(model.undo());
                check();
            }
            for (int i = 0; i < count; ++i) {
                QVERIFY(model.redo());
                check();
            }
        }
    }
}

void tst_KDSIndex::crowdedInsertionsKeepTableOrder_data()
{
    QTest::addColumn<QString>("place");
    for (const char *place : {"one place", "front", "before last", "moves to one place"})
        QTest::newRow(place) << QString::fromLatin1(place);
}

void tst_KDSIndex::crowdedInsertionsKeepTableOrder()
{
    // thousands of rows put in where the rows' order labels leave no room again and again, so that
    // neighbourhoods of every size are spread anew; each change is read by a lookup (which keeps the
    // index), and every key and every start of a locate is checked against the scan now and then
    QFETCH(QString, place);
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable table = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("Res"));
    int made = 0;
    const auto put = [&](int position) {
        KDSRecord r = table.newRecord();
        // The codes run k0 to k4 in turn, so the 300 starting rows hold 60 of each, and rows put
        // in at one place belong to all five keys, not to a single one.
        r.setValue(QStringLiteral("Code"), QStringLiteral("k%1").arg(made++ % 5));
        table.insert(position, r);
    };
    model.beginPauseCommand();
    for (int i = 0; i < 300; ++i)
        put(table.recordCount());
    const auto check = [&] {
        for (int k = 0; k < 5; ++k) {
            const QString condition = QStringLiteral("Code = 'k%1'").arg(k);
            QCOMPARE(idsOf(table.createRecordList(condition)), idsOf(table.createRecordList(scanned(condition))));
            // Samples the starts to keep the check affordable: 300 rows give 0, 97, 194 and 291,
            // while 3300 rows give 35 starts for each key.
            for (int from = 0; from < table.recordCount(); from += 97)
                QCOMPARE(idOf(table.locate(QStringLiteral("Code"), QStringLiteral("k%1").arg(k), from)),
                         idOf(table.locateEx(scanned(condition), from)));
        }
        for (int i = 0; i < table.recordCount(); i += 31)
            QCOMPARE(table[i].recNo(), i);
    };
    check();
    for (int i = 0; i < 3000; ++i) {
        // Read before the change, so count - 1 is the last row: inserting there puts the new row
        // in front of it. The insertions grow the table from 300 to 3300 rows; the moves keep it
        // at 300, taking the last and the first row in turn to position 150.
        const int count = table.recordCount();
        if (place == QLatin1String("one place"))
            put(150);
        else if (place == QLatin1String("front"))
            put(0);
        else if (place == QLatin1String("before last"))
            put(count - 1);
        else
            table.move(i % 2 == 0 ? count - 1 : 0, 150);
        // The result is not needed. The call makes the index take in this one change before the
        // next, where a run of unread changes would take another course.
        table.locate(QStringLiteral("Code"), QStringLiteral("k0"));
        // True at 499, 999 and so on to 2999, six times in all, as a full check after each change
        // would cost far too much.
        if (i % 500 == 499)
            check();
    }
    model.endPauseCommand();
    check();
}

QTEST_GUILESS_MAIN(tst_KDSIndex)
#include "tst_kdsindex.moc"
