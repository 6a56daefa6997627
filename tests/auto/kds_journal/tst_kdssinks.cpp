// Field and insert sinks: when they fire, in which order, what they may do, and how they are attached.

#include "JournalFixture.h"

#include "KDSException.h"

#include <QtTest>

#include <memory>

using namespace fixture;

using Work = std::function<void(KDSModel &)>;
// A `Work` travels through the data columns inside a `QVariant`, which needs this registration. It
// has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Work)

namespace {

// Looks the row up anew on every call, so after a remove or move the same position gives another
// bill. The record comes back by value yet still refers to the row: writing through the temporary
// changes the model.
KDSRecord billAt(const KDSModel &model, int position) { return bills(model).record(position); }
const QString nameField() { return QStringLiteral("Name"); }
const QString quantity() { return QStringLiteral("Quantity"); }
const QString percent() { return QStringLiteral("Percent"); }

// One sink of each kind on every field of Bill and on inserts into Bill, all logging into one list.
struct Watch
{
    // The table's own schema drives the loop, so a field added to Bill is watched without a change
    // here. One sink serves all the fields, and the log entry tells them apart by field name.
    explicit Watch(KDSModel &m) : model(m), fieldSink(&log), insertSink(&log)
    {
        const KDSTableSchema schema = bills(model).schema();
        for (int i = 0; i < schema.fieldCount(); ++i)
            model.attachAfterFieldUpdate(db(), bill(), schema.field(i).name(), fieldSink.event());
        model.attachAfterInsertRecord(db(), bill(), insertSink.event());
    }
    // Takes back exactly what the constructor attached. The model in a test is declared before its
    // `Watch` and outlives it, so without this it would keep events of sinks that are gone.
    ~Watch()
    {
        const KDSTableSchema schema = bills(model).schema();
        for (int i = 0; i < schema.fieldCount(); ++i)
            model.detachAfterFieldUpdate(db(), bill(), schema.field(i).name(), fieldSink.event());
        model.detachAfterInsertRecord(db(), bill(), insertSink.event());
    }
    // A copy would have its own log while its copied sinks still pointed at the old one, and its
    // destructor would run the detaching a second time.
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // A copy of the test's model object. Both stand for the same model, since sinks attached
    // through this copy see changes made through the test's own variable.
    KDSModel model;
    // Must stay declared before the two sinks: they receive its address in the constructor, and
    // members are destroyed in reverse order, so the log outlives both.
    QStringList log;
    LogFieldSink fieldSink;
    LogInsertSink insertSink;
};

} // namespace

// Each test function builds a fresh model, so no sinks, undo steps or changed values carry over
// from one row or test to the next.
class tst_KDSSinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firesAfterEachChange_data();
    void firesAfterEachChange();
    void silentWhile_data();
    void silentWhile();
    void assignTellsSinksAfterTheWholeRecord();
    void firesInAttachOrder();
    void detachByDescription();
    void attachRefusesMissingTargets_data();
    void attachRefusesMissingTargets();
    void sinkWritesFireFurtherSinksInsideTheWrite();
    void runawaySinksStopWithAnException();
    void detachInsideASink();
    void sinksDuringUndoAndRedo();
};

void tst_KDSSinks::firesAfterEachChange_data()
{
    // Each row is a change to run on a fresh model and the exact log it must leave. A field entry
    // reads `Table.Field=value` with the value after the change, an insert entry reads
    // `+Table:name`.
    QTest::addColumn<Work>("work");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("setValue") << Work([](KDSModel &m) { billAt(m, 0).setValue(nameField(), QStringLiteral("x")); })
                              << QStringList{QStringLiteral("Bill.Name=x")};
    QTest::newRow("typed setter") << Work([](KDSModel &m) { billAt(m, 1).field(quantity()).setAsInteger(7); })
                                  << QStringList{QStringLiteral("Bill.Quantity=7")};
    QTest::newRow("expression") << Work([](KDSModel &m) {
        billAt(m, 0).setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("5"));
    }) << QStringList{QStringLiteral("Bill.QuantityExpr=5")};
    // A null field has no text, so the entry ends at the equals sign.
    QTest::newRow("null state on") << Work([](KDSModel &m) { billAt(m, 0).setIsNull(quantity(), true); })
                                   << QStringList{QStringLiteral("Bill.Quantity=")};
    // Percent starts out null in this bill. Clearing the null state alone is a change and uncovers
    // the value 0.
    QTest::newRow("null state off") << Work([](KDSModel &m) { billAt(m, 0).field(percent()).setDataIsNull(false); })
                                    << QStringList{QStringLiteral("Bill.Percent=0")};
    // ID is among the fields of the schema, so the loop in `Watch` has attached a sink to it as
    // well.
    QTest::newRow("id") << Work([](KDSModel &m) { billAt(m, 0).setID(77); }) << QStringList{QStringLiteral("Bill.ID=77")};
    // The value comes from the third bill, whose quantity is 30; reading the source field fires
    // nothing.
    QTest::newRow("field copy") << Work([](KDSModel &m) {
        billAt(m, 0).field(quantity()).assign(billAt(m, 2).field(quantity()));
    }) << QStringList{QStringLiteral("Bill.Quantity=30")};
    // The entry has no value because the field holds a table. Replacing the nested table is one
    // change of the Bill field, not one per nested row.
    QTest::newRow("nested table copy") << Work([](KDSModel &m) {
        billAt(m, 0).field(QStringLiteral("Detail")).assign(billAt(m, 1).field(QStringLiteral("Detail")));
    }) << QStringList{QStringLiteral("Bill.Detail=")};
    // every changed field once, in field order; a nested table copied over counts as changed
    QTest::newRow("assign") << Work([](KDSModel &m) {
        // The source is a new record outside the table, so filling it logs nothing. It begins as
        // an exact copy of the bill, which leaves just the fields set below as differences.
        KDSRecord source = bills(m).newRecord();
        source.assign(billAt(m, 0));
        // The differing ID is there to show that assigning a record leaves the target's ID alone:
        // no `Bill.ID` entry is expected.
        source.setID(-1);
        source.setValue(nameField(), QStringLiteral("copy"));
        source.setValue(percent(), 12.5);
        billAt(m, 0).assign(source);
    }) << QStringList{QStringLiteral("Bill.Name=copy"), QStringLiteral("Bill.Percent=12.5"), QStringLiteral("Bill.Detail=")};
    // The name is set before the record joins the table, so there is no field entry, and the
    // insert sink already sees the finished record.
    QTest::newRow("append") << Work([](KDSModel &m) {
        KDSRecord r = bills(m).newRecord();
        r.setValue(nameField(), QStringLiteral("appended"));
        bills(m).append(r);
    }) << QStringList{QStringLiteral("+Bill:appended")};
    QTest::newRow("insert") << Work([](KDSModel &m) { bills(m).insert(1, bills(m).newRecord()); })
                            << QStringList{QStringLiteral("+Bill:")};
    // The rows are parked in a second table because `clear` empties the first. Filling the copy
    // logs nothing, as the sinks belong to Bill, and clearing is silent too; what remains is one
    // insert call per row, in row order.
    QTest::newRow("append of copies") << Work([](KDSModel &m) {
        KDSTable copy = m.getBusinessDB().addTable(bills(m).schema(), QString(), QStringLiteral("Copy"));
        copy.appendFrom(bills(m));
        bills(m).clear();
        bills(m).appendFrom(copy);
    }) << QStringList{QStringLiteral("+Bill:bill 0"), QStringLiteral("+Bill:bill 1"), QStringLiteral("+Bill:bill 2"),
                      QStringLiteral("+Bill:bill 3")};

    const QStringList none;
    // These are the values the first bill already holds. The integer 10 is compared as a quantity,
    // so the different argument type does not make it a change.
    QTest::newRow("same value") << Work([](KDSModel &m) {
        billAt(m, 0).setValue(nameField(), QStringLiteral("bill 0"));
        billAt(m, 0).setValue(quantity(), 10);
        billAt(m, 0).setValue(QStringLiteral("Flag"), true);
    }) << none;
    QTest::newRow("same expression") << Work([](KDSModel &m) {
        billAt(m, 1).setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("2"));
    }) << none;
    QTest::newRow("null again") << Work([](KDSModel &m) { billAt(m, 0).setIsNull(percent(), true); }) << none;
    QTest::newRow("not null again") << Work([](KDSModel &m) { billAt(m, 0).setIsNull(quantity(), false); }) << none;
    QTest::newRow("same id") << Work([](KDSModel &m) { billAt(m, 0).setID(billAt(m, 0).id()); }) << none;
    // Insert sinks hear of added rows, not of rows that leave or change place. After the removal,
    // positions 0 and 1 mean the former second and third bills.
    QTest::newRow("remove, move, clear") << Work([](KDSModel &m) {
        bills(m).remove(0);
        bills(m).move(0, 1);
        bills(m).clear();
    }) << none;
    // Nested rows belong to the Detail table, which has no sinks attached here. Editing them also
    // does not count as a change of the Detail field in the bill that owns them.
    QTest::newRow("nested rows") << Work([](KDSModel &m) {
        KDSTable detail = billAt(m, 0).field(QStringLiteral("Detail")).asTable();
        detail.record(0).setValue(QStringLiteral("Amount"), 9.0);
        detail.append(detail.newRecord());
    }) << none;
    QTest::newRow("detached record") << Work([](KDSModel &m) {
        KDSRecord r = bills(m).newRecord();
        r.setValue(nameField(), QStringLiteral("not yet in the table"));
    }) << none;
}

// The watch is attached after the model is filled, so building the fixture leaves no entries.
// Comparing the whole list catches extra, repeated and misplaced calls as well as lost ones.
void tst_KDSSinks::firesAfterEachChange()
{
    QFETCH(Work, work);
    QFETCH(QStringList, expected);
    KDSModel model = makeModel();
    Watch watch(model);
    work(model);
    QCOMPARE(watch.log, expected);
}

void tst_KDSSinks::silentWhile_data()
{
    QTest::addColumn<Work>("work");
    QTest::addColumn<int>("fired");
    // Makes one field change and one insert, so a row expects 2 when sinks fire and 0 when they
    // are silent. The rows capture it by value because they run after this function has returned.
    const Work change = [](KDSModel &m) {
        billAt(m, 0).setValue(nameField(), QStringLiteral("x"));
        bills(m).append(bills(m).newRecord());
    };
    // Pausing counts its calls: two begins and one end leave the count at 1, so the second change
    // is silent as well.
    QTest::newRow("events paused") << Work([change](KDSModel &m) {
        m.beginPauseEvents();
        m.beginPauseEvents();
        change(m);
        m.endPauseEvents();
        change(m); // still paused once
        m.endPauseEvents();
    }) << 0;
    // A balanced pair leaves nothing paused, and both sinks fire again.
    QTest::newRow("events resumed") << Work([change](KDSModel &m) {
        m.beginPauseEvents();
        m.endPauseEvents();
        change(m);
    }) << 2;
    // Pausing commands and pausing events are separate switches; this one has no effect on sinks.
    QTest::newRow("commands paused: sinks still fire") << Work([change](KDSModel &m) {
        m.beginPauseCommand();
        change(m);
        m.endPauseCommand();
    }) << 2;
    // Load state is a plain on and off switch, and while it is on, both kinds of sink stay silent.
    QTest::newRow("load state") << Work([change](KDSModel &m) {
        m.setLoadModelState(true);
        change(m);
        m.setLoadModelState(false);
    }) << 0;
    // The count is taken after the bracket has closed, so 2 rather than 4 also shows that
    // `endUpdate` does not announce the changes again.
    QTest::newRow("inside a bracket: fire at once") << Work([change](KDSModel &m) {
        m.beginUpdate();
        change(m);
        m.endUpdate();
    }) << 2;
    // Both calls happened before the cancel. Taking the changes back adds none, so sinks are not
    // told that the values they saw are gone.
    QTest::newRow("cancel fires nothing more") << Work([change](KDSModel &m) {
        m.beginUpdate();
        change(m);
        m.cancelUpdate();
    }) << 2;
}

// Only the number of entries matters here; their text and order are covered by
// `firesAfterEachChange`.
void tst_KDSSinks::silentWhile()
{
    QFETCH(Work, work);
    QFETCH(int, fired);
    KDSModel model = makeModel();
    Watch watch(model);
    work(model);
    QCOMPARE(watch.log.size(), fired);
}

void tst_KDSSinks::assignTellsSinksAfterTheWholeRecord()
{
    KDSModel model = makeModel();
    QStringList log;
    LogFieldSink onName(&log);
    // The action runs after the sink has logged its own entry. Percent comes after Name in field
    // order, so reading 7.5 here proves that all fields were copied before the first sink was
    // called; a field by field assign would still show the old percentage.
    onName.action = [&log](KDSField field) { log.append(field.record().asString(percent())); };
    model.attachAfterFieldUpdate(db(), bill(), nameField(), onName.event());
    KDSRecord source = bills(model).newRecord();
    source.setValue(nameField(), QStringLiteral("copy"));
    source.setValue(percent(), 7.5);
    billAt(model, 0).assign(source);
    QCOMPARE(log, (QStringList{QStringLiteral("Bill.Name=copy"), QStringLiteral("7.5")}));
}

void tst_KDSSinks::firesInAttachOrder()
{
    KDSModel model = makeModel();
    QStringList log;
    // The prefixes tell three sinks on one field apart in the shared log.
    LogFieldSink a(&log, QStringLiteral("a:")), b(&log, QStringLiteral("b:")), c(&log, QStringLiteral("c:"));
    // `b` goes first so that the attach order differs from the alphabetical one.
    model.attachAfterFieldUpdate(db(), bill(), quantity(), b.event(), QStringLiteral("second"));
    model.attachAfterFieldUpdate(db(), bill(), QStringLiteral("quantity"), a.event()); // names ignore case
    model.attachAfterFieldUpdate(db(), bill(), quantity(), c.event());
    // Attaching the same event to the same field again is ignored: it keeps its first place and
    // its first description, so `second` remains below and `again` appears nowhere.
    model.attachAfterFieldUpdate(db(), bill(), quantity(), b.event(), QStringLiteral("again")); // already there
    QCOMPARE(model.fieldTriggers(db(), bill(), quantity()),
             (QVector<KDSAfterUpdateFieldEvent>{b.event(), a.event(), c.event()}));
    QCOMPARE(model.fieldTriggerDescriptions(db(), bill(), quantity()),
             (QStringList{QStringLiteral("second"), QString(), QString()}));

    billAt(model, 0).setValue(quantity(), 1.0);
    QCOMPARE(log, (QStringList{QStringLiteral("b:Bill.Quantity=1"), QStringLiteral("a:Bill.Quantity=1"),
                               QStringLiteral("c:Bill.Quantity=1")}));

    // Detaching returns how many entries it removed, so a second try gives 0 instead of an
    // exception.
    QCOMPARE(model.detachAfterFieldUpdate(db(), bill(), quantity(), a.event()), 1);
    QCOMPARE(model.detachAfterFieldUpdate(db(), bill(), quantity(), a.event()), 0);
    log.clear();
    billAt(model, 0).setValue(quantity(), 2.0);
    QCOMPARE(log, (QStringList{QStringLiteral("b:Bill.Quantity=2"), QStringLiteral("c:Bill.Quantity=2")}));
    billAt(model, 0).setValue(percent(), 2.0);
    QCOMPARE(log.size(), 2); // another field of the table has its own list
}

// A product switches off the framework's own triggers by their description.
void tst_KDSSinks::detachByDescription()
{
    KDSModel model = makeModel();
    QStringList log;
    // The three field sinks share one log without prefixes, so the number of entries at the end
    // shows how many were still attached.
    LogFieldSink framework1(&log), framework2(&log), product(&log);
    LogInsertSink inserts(&log);
    const QString expr = QStringLiteral("QuantityExpr");
    const QString description = QStringLiteral("Bill_QuantityExpr_Trigger");
    model.attachAfterFieldUpdate(db(), bill(), expr, framework1.event(), description);
    model.attachAfterFieldUpdate(db(), bill(), expr, product.event());
    model.attachAfterFieldUpdate(db(), bill(), expr, framework2.event(), description);
    // The same description on another field must survive, since detaching by description is
    // limited to the field it names.
    model.attachAfterFieldUpdate(db(), bill(), quantity(), framework1.event(), description);
    model.attachAfterInsertRecord(db(), bill(), inserts.event(), description);
    QCOMPARE(model.insertTriggerDescriptions(db(), bill()), QStringList{description});

    // Removes both entries with this description, the one before and the one after the product's
    // sink, and leaves the product's sink in place.
    QCOMPARE(model.detachAfterFieldUpdate(db(), bill(), expr, description), 2);
    QCOMPARE(model.fieldTriggers(db(), bill(), expr), QVector<KDSAfterUpdateFieldEvent>{product.event()});
    QCOMPARE(model.fieldTriggerDescriptions(db(), bill(), quantity()), QStringList{description});
    QCOMPARE(model.detachAfterFieldUpdate(db(), bill(), expr, QStringLiteral("bill_quantityexpr_trigger")), 0);
    QCOMPARE(model.detachAfterInsertRecord(db(), bill(), description), 1);
    QVERIFY(model.insertTriggers(db(), bill()).isEmpty());
    // detaching from what does not exist detaches nothing and raises nothing
    QCOMPARE(model.detachAfterFieldUpdate(db(), QStringLiteral("NoTable"), expr, description), 0);
    QCOMPARE(model.detachAfterFieldUpdate(db(), bill(), QStringLiteral("NoField"), product.event()), 0);
    QVERIFY(model.fieldTriggerDescriptions(db(), bill(), QStringLiteral("NoField")).isEmpty());

    // One entry, not three: the product's sink is the one left on this field.
    billAt(model, 0).setExpression(expr, QStringLiteral("9"));
    QCOMPARE(log, QStringList{QStringLiteral("Bill.QuantityExpr=9")});
}

void tst_KDSSinks::attachRefusesMissingTargets_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    // Separates a bad event from a bad target: in that row the database, table and field all
    // exist.
    QTest::addColumn<bool>("nullEvent");
    QTest::newRow("database") << QStringLiteral("NoDB") << bill() << nameField() << false;
    QTest::newRow("table") << db() << QStringLiteral("NoTable") << nameField() << false;
    QTest::newRow("field") << db() << bill() << QStringLiteral("NoField") << false;
    QTest::newRow("null event") << db() << bill() << nameField() << true;
}

void tst_KDSSinks::attachRefusesMissingTargets()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, nullEvent);
    KDSModel model = makeModel();
    QStringList log;
    LogFieldSink sink(&log);
    LogInsertSink inserts(&log);
    // A default constructed event has no sink behind it and stands for the null case.
    const KDSAfterUpdateFieldEvent event = nullEvent ? KDSAfterUpdateFieldEvent() : sink.event();
    try {
        model.attachAfterFieldUpdate(database, table, field, event);
        QFAIL("attached");
    } catch (const KDSException &e) {
        // The message must help to find the mistake, so it names the table asked for, even when
        // the database or the field is what does not exist.
        QVERIFY2(e.getMessage().contains(nullEvent ? QStringLiteral("null sink") : table), qPrintable(e.getMessage()));
    }
    // Insert sinks have no field, so the row with the unknown field has nothing to refuse here and
    // is left out.
    if (field == nameField()) {
        const KDSAfterInsertRecordEvent insertEvent = nullEvent ? KDSAfterInsertRecordEvent() : inserts.event();
        QVERIFY_EXCEPTION_THROWN(model.attachAfterInsertRecord(database, table, insertEvent), KDSException);
    }
    // A refused attach must leave nothing behind on the valid target either.
    QVERIFY(model.fieldTriggers(db(), bill(), nameField()).isEmpty());
}

// The percentage of a bill follows its quantity: the sink writes, which fires the percentage's sinks
// before the quantity write returns, and the whole cascade is one undo step.
void tst_KDSSinks::sinkWritesFireFurtherSinksInsideTheWrite()
{
    KDSModel model = makeModel();
    QStringList log;
    LogFieldSink onQuantity(&log), onPercent(&log);
    onQuantity.action = [&log](KDSField field) {
        KDSRecord r = field.record();
        if (r.model().doCommandMode() != 0)
            return; // as the product's sinks do: undo and redo restore the percentage themselves
        // The write is nested: the percentage's sink is called before `setValue` returns, so its
        // entry lands ahead of the line logged next. For a quantity of 50 it writes 25.
        r.setValue(percent(), r.asFloat(quantity()) / 2);
        log.append(QStringLiteral("quantity sink done"));
    };
    model.attachAfterFieldUpdate(db(), bill(), quantity(), onQuantity.event());
    model.attachAfterFieldUpdate(db(), bill(), percent(), onPercent.event());

    billAt(model, 1).setValue(quantity(), 50.0);
    QCOMPARE(log, (QStringList{QStringLiteral("Bill.Quantity=50"), QStringLiteral("Bill.Percent=25"),
                               QStringLiteral("quantity sink done")}));
    // The same quantity again is no change, so the cascade does not start and the log keeps its
    // three entries.
    billAt(model, 1).setValue(quantity(), 50.0);
    QCOMPARE(log.size(), 3);

    // One undo restores both fields, the quantity to 20 and the percentage to null, although no
    // bracket was opened. The second undo below finds nothing, so the sink's write did not become
    // a step of its own.
    QVERIFY(model.undo());
    QCOMPARE(billAt(model, 1).asFloat(quantity()), 20.0);
    QVERIFY(billAt(model, 1).isNull(percent()));
    QVERIFY(!model.undo());
}

void tst_KDSSinks::runawaySinksStopWithAnException()
{
    KDSModel model = makeModel();
    QStringList log;
    LogFieldSink pingPong(&log);
    // Each call writes a value one higher than the one it was told of. That is always a change, so
    // the sink calls itself again without end.
    pingPong.action = [](KDSField field) { field.setAsFloat(field.asFloat() + 1); };
    model.attachAfterFieldUpdate(db(), bill(), quantity(), pingPong.event());

    // The bracket lets `cancelUpdate` take back the writes made before the exception.
    model.beginUpdate();
    try {
        billAt(model, 0).setValue(quantity(), 0.0);
        QFAIL("no exception");
    } catch (const KDSException &e) {
        QVERIFY2(e.getMessage().contains(QStringLiteral("levels deep")), qPrintable(e.getMessage()));
        QVERIFY2(e.getMessage().contains(QStringLiteral("\"Quantity\"")), qPrintable(e.getMessage()));
    }
    // One entry per nested call: the first logs 0, the 64th logs 63, and the write made by that
    // last call raises the exception instead of going a level deeper.
    QCOMPARE(log.size(), 64);
    model.cancelUpdate();
    QCOMPARE(billAt(model, 0).asFloat(quantity()), 10.0);

    // the model is usable afterwards
    model.detachAfterFieldUpdate(db(), bill(), quantity(), pingPong.event());
    billAt(model, 0).setValue(quantity(), 3.0);
    QVERIFY(model.undo());
    QCOMPARE(billAt(model, 0).asFloat(quantity()), 10.0);
}

void tst_KDSSinks::detachInsideASink()
{
    KDSModel model = makeModel();
    QStringList log;
    LogFieldSink first(&log, QStringLiteral("first:"));
    // Held by pointer so that a sink can be destroyed in the middle of the round of calls it is
    // waiting in.
    auto second = std::make_unique<LogFieldSink>(&log, QStringLiteral("second:"));
    auto third = std::make_unique<LogFieldSink>(&log, QStringLiteral("third:"));
    LogFieldSink *secondSink = second.get();
    // the first detaches itself and deletes the second, which is not called then; the third detaches itself
    first.action = [&](KDSField) {
        // The order matters: the second is detached while it still exists, because its event is
        // needed to find it, and destroyed after that. The model must then skip it in the round
        // already running.
        model.detachAfterFieldUpdate(db(), bill(), nameField(), first.event());
        model.detachAfterFieldUpdate(db(), bill(), nameField(), second->event());
        second.reset();
    };
    // Being reached at all shows that two removals ahead of it did not make the round skip the
    // third.
    third->action = [&](KDSField) { model.detachAfterFieldUpdate(db(), bill(), nameField(), third->event()); };
    model.attachAfterFieldUpdate(db(), bill(), nameField(), first.event());
    model.attachAfterFieldUpdate(db(), bill(), nameField(), secondSink->event());
    model.attachAfterFieldUpdate(db(), bill(), nameField(), third->event());

    billAt(model, 0).setValue(nameField(), QStringLiteral("x"));
    QCOMPARE(log, (QStringList{QStringLiteral("first:Bill.Name=x"), QStringLiteral("third:Bill.Name=x")}));
    QVERIFY(model.fieldTriggers(db(), bill(), nameField()).isEmpty());
    // A new value, so any sink still attached would add an entry.
    billAt(model, 0).setValue(nameField(), QStringLiteral("y"));
    QCOMPARE(log.size(), 2);
}

// Sinks fire while undo and redo replay, with the command mode telling them so; what they write
// then is recorded nowhere.
void tst_KDSSinks::sinksDuringUndoAndRedo()
{
    KDSModel model = makeModel();
    // Attached before the writer, so on a change of Name the watch's entry comes first. Both log
    // into the same list, which makes the order visible.
    Watch watch(model);
    LogFieldSink writer(&watch.log, QStringLiteral("writer:"));
    // Does nothing on ordinary changes; while undo or redo runs it writes Flag, which is true at
    // the start.
    writer.action = [](KDSField field) {
        if (field.record().model().doCommandMode() != 0)
            field.record().setValue(QStringLiteral("Flag"), false);
    };
    model.attachAfterFieldUpdate(db(), bill(), nameField(), writer.event());

    // One command that changes the name twice and adds a record it removes again. Its net effect
    // is a single changed field, Name from `bill 0` to `b`.
    model.beginUpdate();
    billAt(model, 0).setValue(nameField(), QStringLiteral("a"));
    billAt(model, 0).setValue(nameField(), QStringLiteral("b"));
    KDSRecord added = bills(model).newRecord();
    added.setValue(nameField(), QStringLiteral("added"));
    bills(model).append(added);
    bills(model).remove(added);
    model.endUpdate();
    QCOMPARE(model.doCommandMode(), 0);

    watch.log.clear();
    QVERIFY(model.undo());
    // The mode holds just while the replay runs. During it, log entries carry the mode as a
    // suffix: `@1` for undo, `@2` for redo.
    QCOMPARE(model.doCommandMode(), 0);
    // one call per changed field, however often the command changed it; the sink's write fires too
    QCOMPARE(watch.log, (QStringList{QStringLiteral("Bill.Name=bill 0@1"), QStringLiteral("writer:Bill.Name=bill 0@1"),
                                     QStringLiteral("Bill.Flag=false@1")}));
    // Undo used up the one command, and the sink's write to Flag did not add another.
    QVERIFY(!model.hasCommand());
    QVERIFY2(!billAt(model, 0).asBoolean(QStringLiteral("Flag")), "the sink's write stays");

    watch.log.clear();
    QVERIFY(model.redo());
    // No Flag entry this time: the undo left it false, so writing false again is no change.
    QCOMPARE(watch.log, (QStringList{QStringLiteral("Bill.Name=b@2"), QStringLiteral("writer:Bill.Name=b@2")}));

    // a record that undo puts back tells the insert sinks
    bills(model).remove(1);
    watch.log.clear();
    QVERIFY(model.undo());
    QCOMPARE(watch.log, QStringList{QStringLiteral("+Bill:bill 1@1")});

    // paused events silence replay too
    model.beginPauseEvents();
    watch.log.clear();
    QVERIFY(model.redo());
    model.endPauseEvents();
    QVERIFY(watch.log.isEmpty());
}

// Runs without a GUI application. The `moc` file is included below because the class with
// `Q_OBJECT` is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_KDSSinks)
#include "tst_kdssinks.moc"
