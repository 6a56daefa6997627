// Update brackets, cancelUpdate, commands, undo and redo, each proven against deep copies of the model.

#include "JournalFixture.h"

#include "KDSCommand.h"
#include "KDSException.h"
#include "KDSModelDiff.h"

#include <QtTest>

using namespace fixture;

using Change = std::function<void(KDSModel &)>;
Q_DECLARE_METATYPE(Change)

namespace {

KDSRecord billAt(const KDSModel &model, int position) { return bills(model).record(position); }
KDSTable detailOf(const KDSModel &model, int position)
{
    return billAt(model, position).field(QStringLiteral("Detail")).asTable();
}
// The nested table of the first bill with two nested rows or more, so that the cases also run in a row.
KDSTable fullDetail(const KDSModel &model)
{
    for (int i = 0; i < bills(model).recordCount(); ++i) {
        if (detailOf(model, i).recordCount() >= 2)
            return detailOf(model, i);
    }
    return KDSTable();
}

// Every kind of change the journal keeps, one named case each, and all of them in a row.
QVector<QPair<const char *, Change>> changeCases()
{
    QVector<QPair<const char *, Change>> cases = {
        {"text value", [](KDSModel &m) { billAt(m, 0).setValue(QStringLiteral("Name"), QStringLiteral("changed")); }},
        {"float value", [](KDSModel &m) { billAt(m, 1).field(QStringLiteral("Quantity")).setAsFloat(99.5); }},
        {"boolean value", [](KDSModel &m) { billAt(m, 0).setValue(QStringLiteral("Flag"), false); }},
        {"expression", [](KDSModel &m) { billAt(m, 2).setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("7")); }},
        {"expression of a data field",
         [](KDSModel &m) { billAt(m, 2).setExpression(QStringLiteral("Percent"), QStringLiteral("25")); }},
        {"null state on", [](KDSModel &m) { billAt(m, 0).setIsNull(QStringLiteral("Quantity"), true); }},
        {"null state off", [](KDSModel &m) { billAt(m, 0).setIsNull(QStringLiteral("Percent"), false); }},
        {"expression cleared", [](KDSModel &m) { billAt(m, 3).setIsNull(QStringLiteral("QuantityExpr"), true); }},
        {"id", [](KDSModel &m) { billAt(m, 1).setID(500); }},
        {"id through the key field", [](KDSModel &m) { billAt(m, 2).setValue(QStringLiteral("ID"), 501); }},
        {"append",
         [](KDSModel &m) {
             KDSRecord r = bills(m).newRecord();
             r.setValue(QStringLiteral("Name"), QStringLiteral("new"));
             bills(m).append(r);
         }},
        {"insert at the front", [](KDSModel &m) { bills(m).insert(0, bills(m).newRecord()); }},
        {"remove", [](KDSModel &m) { bills(m).remove(2); }},
        {"move down", [](KDSModel &m) { bills(m).move(0, 3); }},
        {"move up", [](KDSModel &m) { bills(m).move(3, 1); }},
        {"sort", [](KDSModel &m) { bills(m).sort(QStringLiteral("Quantity DESC")); }},
        {"nested sort", [](KDSModel &m) { fullDetail(m).sort(QStringLiteral("Amount DESC")); }},
        {"nested value", [](KDSModel &m) { fullDetail(m).record(0).setValue(QStringLiteral("Amount"), 8.0); }},
        {"nested append", [](KDSModel &m) { fullDetail(m).append(fullDetail(m).newRecord()); }},
        {"nested remove", [](KDSModel &m) { fullDetail(m).remove(1); }},
        {"nested move", [](KDSModel &m) { fullDetail(m).move(1, 0); }},
        {"nested rows nulled", [](KDSModel &m) { fullDetail(m).ownerField().setIsNull(true); }},
        {"assign record",
         [](KDSModel &m) {
             KDSRecord source = bills(m).newRecord();
             source.setValue(QStringLiteral("Name"), QStringLiteral("assigned"));
             source.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("42"));
             billAt(m, 2).assign(source);
         }},
        {"nested table copied",
         [](KDSModel &m) {
             billAt(m, 1).field(QStringLiteral("Detail")).assign(billAt(m, 3).field(QStringLiteral("Detail")));
         }},
        {"one field three times",
         [](KDSModel &m) {
             for (double v : {1.0, 2.0, 3.0})
                 billAt(m, 0).setValue(QStringLiteral("Quantity"), v);
         }},
        {"insert, change, remove",
         [](KDSModel &m) {
             KDSRecord r = bills(m).newRecord();
             bills(m).insert(1, r);
             r.setValue(QStringLiteral("Name"), QStringLiteral("short-lived"));
             bills(m).move(r.recNo(), 0);
             bills(m).remove(r);
             billAt(m, 0).setValue(QStringLiteral("Percent"), 5.0);
         }},
        {"removed record put back elsewhere",
         [](KDSModel &m) {
             KDSRecord r = billAt(m, 3);
             bills(m).remove(r);
             bills(m).insert(0, r);
             r.setValue(QStringLiteral("Name"), QStringLiteral("moved"));
         }},
        {"other table", [](KDSModel &m) { nodes(m).record(0).setValue(QStringLiteral("Title"), QStringLiteral("top")); }},
        // last, so that every case before them finds its rows when all run in a row
        {"clear", [](KDSModel &m) { bills(m).clear(); }},
        {"cleared and refilled",
         [](KDSModel &m) {
             bills(m).clear();
             bills(m).append(bills(m).newRecord());
         }},
    };
    const auto single = cases;
    cases.append({"everything in a row", [single](KDSModel &m) {
                      for (const auto &c : single)
                          c.second(m);
                  }});
    return cases;
}

void addChangeRows()
{
    QTest::addColumn<Change>("change");
    for (const auto &c : changeCases())
        QTest::newRow(c.first) << c.second;
}

QString diff(const KDSModel &a, const KDSModel &b) { return KDSModelDiff::firstDifference(a, b); }

} // namespace

class tst_KDSJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cancelRestoresTheModel_data() { addChangeRows(); }
    void cancelRestoresTheModel();
    void cancelKeepsRecordHandles();
    void innerCancelKeepsOuterChanges();
    void cancelWorksWhileNothingIsRecorded_data();
    void cancelWorksWhileNothingIsRecorded();
    void unbalancedCallsThrow_data();
    void unbalancedCallsThrow();

    void commandsAreMadeOutsideBracketsAndByOutermostBrackets();
    void nothingRecordedMakesNoCommand_data();
    void nothingRecordedMakesNoCommand();
    void pausedChangesStayOutOfTheCommand();
    void fetchedChangesAreNeverUndone();
    void fetchLeavesRedo();

    void undoAndRedoRoundTrip_data() { addChangeRows(); }
    void undoAndRedoRoundTrip();
    void undoRevertsNewestFirst();
    void newChangeClearsRedo();
    void undoRefusedDuringAChange();
    void undoAfterUnrecordedChangesLosesNothing_data();
    void undoAfterUnrecordedChangesLosesNothing();
};

void tst_KDSJournal::cancelRestoresTheModel()
{
    QFETCH(Change, change);
    KDSModel model = makeModel();
    const KDSModel before = model.clone();
    model.beginUpdate();
    change(model);
    QVERIFY2(!diff(model, before).isEmpty(), "the case changes nothing");
    model.cancelUpdate();
    QCOMPARE(diff(model, before), QString());
    QVERIFY(!model.hasCommand());
    // the restored table still finds its rows by id
    for (int i = 0; i < bills(model).recordCount(); ++i)
        QCOMPARE(bills(model).findByID(billAt(model, i).id()), billAt(model, i));
}

void tst_KDSJournal::cancelKeepsRecordHandles()
{
    KDSModel model = makeModel();
    const KDSRecord removed = billAt(model, 1);
    const KDSRecord nestedRemoved = detailOf(model, 0).record(1);
    KDSTable cleared = detailOf(model, 2);
    const KDSRecord clearedRow = cleared.record(0);

    model.beginUpdate();
    bills(model).remove(removed);
    detailOf(model, 0).remove(nestedRemoved);
    cleared.clear();
    QVERIFY(removed.table().isNull());
    model.cancelUpdate();

    QCOMPARE(billAt(model, 1), removed);
    QCOMPARE(removed.table(), bills(model));
    QCOMPARE(removed.recNo(), 1);
    QCOMPARE(detailOf(model, 0).record(1), nestedRemoved);
    QCOMPARE(nestedRemoved.model(), model);
    QCOMPARE(cleared.record(0), clearedRow);
    QCOMPARE(cleared.findByID(clearedRow.id()), clearedRow);
}

void tst_KDSJournal::innerCancelKeepsOuterChanges()
{
    KDSModel model = makeModel();
    const KDSModel before = model.clone();
    model.beginUpdate();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("outer"));
    const KDSModel afterOuter = model.clone();
    model.beginUpdate();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("inner"));
    bills(model).remove(1);
    model.cancelUpdate();
    QCOMPARE(diff(model, afterOuter), QString());
    model.endUpdate();

    QVERIFY(model.hasCommand());
    QVERIFY(model.undo());
    QCOMPARE(diff(model, before), QString());
}

void tst_KDSJournal::cancelWorksWhileNothingIsRecorded_data()
{
    QTest::addColumn<int>("silence");
    QTest::newRow("commands paused") << 0;
    QTest::newRow("load state") << 1;
}

// Bulk work pauses the commands or switches the load state on and still cancels its bracket on failure.
void tst_KDSJournal::cancelWorksWhileNothingIsRecorded()
{
    QFETCH(int, silence);
    KDSModel model = makeModel();
    const KDSModel before = model.clone();
    if (silence == 0)
        model.beginPauseCommand();
    else
        model.setLoadModelState(true);
    model.beginUpdate();
    changeCases().constLast().second(model); // everything in a row
    model.cancelUpdate();
    QCOMPARE(diff(model, before), QString());
    QVERIFY(!model.hasCommand());
}

void tst_KDSJournal::unbalancedCallsThrow_data()
{
    QTest::addColumn<Change>("call");
    QTest::newRow("endUpdate") << Change([](KDSModel &m) { m.endUpdate(); });
    QTest::newRow("cancelUpdate") << Change([](KDSModel &m) { m.cancelUpdate(); });
    QTest::newRow("endPauseEvents") << Change([](KDSModel &m) { m.endPauseEvents(); });
    QTest::newRow("endPauseCommand") << Change([](KDSModel &m) { m.endPauseCommand(); });
    QTest::newRow("second endUpdate") << Change([](KDSModel &m) {
        m.beginUpdate();
        m.endUpdate();
        m.endUpdate();
    });
}

void tst_KDSJournal::unbalancedCallsThrow()
{
    QFETCH(Change, call);
    KDSModel model = makeModel();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("kept"));
    const KDSModel before = model.clone();
    QVERIFY_EXCEPTION_THROWN(call(model), KDSException);
    QCOMPARE(diff(model, before), QString());
    // the state is unharmed: brackets and undo go on working
    model.beginUpdate();
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("x"));
    model.cancelUpdate();
    QCOMPARE(diff(model, before), QString());
    QVERIFY(model.undo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("bill 0"));
}

void tst_KDSJournal::commandsAreMadeOutsideBracketsAndByOutermostBrackets()
{
    KDSModel model = makeModel();
    QVERIFY(!model.hasCommand());
    QVERIFY(model.fetchCommand().isNull());

    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("a"));
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("b"));
    QVERIFY(model.hasCommand());
    KDSCommand two = model.fetchCommand();
    QCOMPARE(two.changeCount(), 2);
    QVERIFY(!model.hasCommand());

    model.beginUpdate();
    model.beginUpdate();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("c"));
    model.endUpdate();
    QVERIFY2(!model.hasCommand(), "an inner bracket makes no command");
    bills(model).remove(3);
    model.endUpdate();
    QVERIFY(model.hasCommand());
    QVERIFY(model.undo());
    QVERIFY2(!model.hasCommand(), "the two brackets made one command");
    QCOMPARE(bills(model).recordCount(), 4);
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("a"));
}

void tst_KDSJournal::nothingRecordedMakesNoCommand_data()
{
    QTest::addColumn<Change>("work");
    QTest::newRow("empty bracket") << Change([](KDSModel &m) {
        m.beginUpdate();
        m.endUpdate();
    });
    QTest::newRow("write of the same value") << Change([](KDSModel &m) {
        billAt(m, 0).setValue(QStringLiteral("Name"), QStringLiteral("bill 0"));
        billAt(m, 0).setValue(QStringLiteral("Quantity"), 10);
        billAt(m, 0).setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("1"));
        billAt(m, 0).setIsNull(QStringLiteral("Percent"), true);
        bills(m).move(1, 1);
    });
    QTest::newRow("commands paused") << Change([](KDSModel &m) {
        m.beginPauseCommand();
        billAt(m, 0).setValue(QStringLiteral("Name"), QStringLiteral("x"));
        m.beginUpdate();
        bills(m).remove(0);
        m.endUpdate();
        m.endPauseCommand();
    });
    QTest::newRow("load state") << Change([](KDSModel &m) {
        m.setLoadModelState(true);
        bills(m).clear();
        m.setLoadModelState(false);
    });
}

void tst_KDSJournal::nothingRecordedMakesNoCommand()
{
    QFETCH(Change, work);
    KDSModel model = makeModel();
    work(model);
    QVERIFY(!model.hasCommand());
    QVERIFY(!model.undo());
}

void tst_KDSJournal::pausedChangesStayOutOfTheCommand()
{
    KDSModel model = makeModel();
    model.beginPauseEvents(); // an independent counter: commands go on being recorded
    model.beginUpdate();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("recorded"));
    model.beginPauseCommand();
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("not recorded"));
    model.endPauseCommand();
    model.endUpdate();
    model.endPauseEvents();

    QVERIFY(model.undo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("bill 0"));
    QCOMPARE(billAt(model, 1).asString(QStringLiteral("Name")), QStringLiteral("not recorded"));
    QVERIFY(model.redo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("recorded"));
}

// Automatic changes after opening a project are fetched and dropped so that they make no undo step.
void tst_KDSJournal::fetchedChangesAreNeverUndone()
{
    KDSModel model = makeModel();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("automatic"));
    model.beginUpdate();
    bills(model).remove(1);
    model.endUpdate();
    const KDSModel afterAutomatic = model.clone();
    {
        const KDSCommand dropped = model.fetchCommand();
        QCOMPARE(dropped.changeCount(), 2);
    }
    QVERIFY(!model.undo());
    QCOMPARE(diff(model, afterAutomatic), QString());

    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("user"));
    QVERIFY(model.undo());
    QVERIFY(!model.undo());
    QCOMPARE(diff(model, afterAutomatic), QString());
}

void tst_KDSJournal::fetchLeavesRedo()
{
    KDSModel model = makeModel();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("first"));
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("second"));
    const KDSModel afterBoth = model.clone();
    QVERIFY(model.undo());
    QCOMPARE(model.fetchCommand().changeCount(), 1);
    QVERIFY(model.redo());
    QCOMPARE(diff(model, afterBoth), QString());
    QVERIFY(model.undo());
    QVERIFY2(!model.undo(), "the fetched first change is not undone");
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("first"));
}

void tst_KDSJournal::undoAndRedoRoundTrip()
{
    QFETCH(Change, change);
    KDSModel model = makeModel();
    const KDSModel before = model.clone();
    model.beginUpdate();
    change(model);
    model.endUpdate();
    const KDSModel after = model.clone();

    for (int round = 0; round < 2; ++round) {
        QVERIFY(model.undo());
        QCOMPARE(diff(model, before), QString());
        QVERIFY(!model.hasCommand());
        QVERIFY(model.redo());
        QCOMPARE(diff(model, after), QString());
        QVERIFY(!model.redo());
    }
}

void tst_KDSJournal::undoRevertsNewestFirst()
{
    KDSModel model = makeModel();
    const KDSModel start = model.clone();
    billAt(model, 0).setValue(QStringLiteral("Quantity"), 1.0);
    const KDSModel afterFirst = model.clone();
    bills(model).remove(0);
    QVERIFY(model.undo());
    QCOMPARE(diff(model, afterFirst), QString());
    QVERIFY(model.undo());
    QCOMPARE(diff(model, start), QString());
    QVERIFY(model.redo());
    QVERIFY(model.redo());
    QCOMPARE(bills(model).recordCount(), 3);
}

void tst_KDSJournal::newChangeClearsRedo()
{
    KDSModel model = makeModel();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("a"));
    QVERIFY(model.undo());
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("b"));
    QVERIFY(!model.redo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("bill 0"));
}

void tst_KDSJournal::undoRefusedDuringAChange()
{
    KDSModel model = makeModel();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("a"));
    model.beginUpdate();
    QVERIFY_EXCEPTION_THROWN(model.undo(), KDSException);
    QVERIFY_EXCEPTION_THROWN(model.redo(), KDSException);
    model.endUpdate();
    QVERIFY(model.undo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("bill 0"));
}

void tst_KDSJournal::undoAfterUnrecordedChangesLosesNothing_data()
{
    QTest::addColumn<Change>("recorded");
    QTest::addColumn<Change>("unrecorded");
    QTest::addColumn<QStringList>("names");
    const auto named = [](const QString &name) {
        return Change([name](KDSModel &m) {
            KDSRecord r = bills(m).newRecord();
            r.setValue(QStringLiteral("Name"), name);
            bills(m).insert(name == QLatin1String("early") ? 0 : bills(m).recordCount(), r);
        });
    };
    const QStringList all{QStringLiteral("bill 0"), QStringLiteral("bill 1"), QStringLiteral("bill 2"),
                          QStringLiteral("bill 3")};
    QTest::newRow("clear, then a row added") << Change([](KDSModel &m) { bills(m).clear(); }) << named(QStringLiteral("late"))
                                            << (all + QStringList{QStringLiteral("late")});
    // a row comes back at its old position
    QTest::newRow("remove, then a row inserted before") << Change([](KDSModel &m) { bills(m).remove(1); })
                                                        << named(QStringLiteral("early"))
                                                        << QStringList{QStringLiteral("early"), QStringLiteral("bill 1"),
                                                                       QStringLiteral("bill 0"), QStringLiteral("bill 2"),
                                                                       QStringLiteral("bill 3")};
    QTest::newRow("insert, then the row removed") << named(QStringLiteral("x"))
                                                  << Change([](KDSModel &m) { bills(m).remove(4); }) << all;
    QTest::newRow("id, then the old id taken") << Change([](KDSModel &m) { billAt(m, 0).setID(500); })
                                               << Change([](KDSModel &m) { billAt(m, 1).setID(1); }) << all; // the id bill 0 had
    QTest::newRow("move, then a row removed") << Change([](KDSModel &m) { bills(m).move(0, 3); })
                                              << Change([](KDSModel &m) { bills(m).remove(0); })
                                              << QStringList{QStringLiteral("bill 0"), QStringLiteral("bill 2"),
                                                             QStringLiteral("bill 3")};
}

// Changes made while commands are paused are not in the undo history; undoing an older command around
// them puts back what still fits and never loses, doubles or corrupts a row.
void tst_KDSJournal::undoAfterUnrecordedChangesLosesNothing()
{
    QFETCH(Change, recorded);
    QFETCH(Change, unrecorded);
    QFETCH(QStringList, names);
    KDSModel model = makeModel();
    QCOMPARE(billAt(model, 0).id(), 1);
    recorded(model);
    model.beginPauseCommand();
    unrecorded(model);
    model.endPauseCommand();
    QVERIFY(model.undo());

    QStringList found;
    QSet<int> ids;
    for (int i = 0; i < bills(model).recordCount(); ++i) {
        const KDSRecord r = billAt(model, i);
        found.append(r.asString(QStringLiteral("Name")));
        QCOMPARE(bills(model).findByID(r.id()), r);
        QCOMPARE(r.recNo(), i);
        ids.insert(r.id());
    }
    QCOMPARE(found, names);
    QCOMPARE(ids.size(), found.size());
    QVERIFY(model.redo());
}

QTEST_GUILESS_MAIN(tst_KDSJournal)
#include "tst_kdsjournal.moc"
