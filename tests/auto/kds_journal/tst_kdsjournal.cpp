// Update brackets, cancelUpdate, commands, undo and redo, each proven against deep copies of the model.

#include "JournalFixture.h"

#include "KDSCommand.h"
#include "KDSException.h"
#include "KDSModelDiff.h"
#include "KDSRecordList.h"
#include "KDSView.h"

#include <QtTest>

using namespace fixture;

using Change = std::function<void(KDSModel &)>;
// Qt Test handles data columns through the metatype system, so the function type has to be made
// known to it before it can fill a column.
Q_DECLARE_METATYPE(Change)

namespace {

// Looks the row up anew at each call, so the position counts in the current order: after a move,
// sort or insert the same number can give another row.
KDSRecord billAt(const KDSModel &model, int position) { return bills(model).record(position); }
KDSTable detailOf(const KDSModel &model, int position)
{
    return billAt(model, position).field(QStringLiteral("Detail")).asTable();
}
// The nested table of the first bill with two nested rows or more, so that the cases also run in a row.
KDSTable fullDetail(const KDSModel &model)
{
    // A fixed position would not do in the combined run, where "insert at the front" has added a
    // bill that was given no nested rows. If no bill has two nested rows, the result is a null
    // table.
    for (int i = 0; i < bills(model).recordCount(); ++i) {
        if (detailOf(model, i).recordCount() >= 2)
            return detailOf(model, i);
    }
    return KDSTable();
}

// Every kind of change the journal keeps, one named case each, and all of them in a row.
QVector<QPair<const char *, Change>> changeCases()
{
    // Positions fit the four bills of makeModel, and each case has to leave a visible difference,
    // because cancelRestoresTheModel fails on one that does not. Order matters too: the combined
    // case runs them one after another on the same model, so a case may only drop rows that later
    // ones do not need.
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
             // The row is filled while it is still outside the table, so the append is what
             // changes the model.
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
             // The source record never enters the table. It only supplies values and an
             // expression, so the change falls on a bill that is already there.
             KDSRecord source = bills(m).newRecord();
             source.setValue(QStringLiteral("Name"), QStringLiteral("assigned"));
             source.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("42"));
             billAt(m, 2).assign(source);
         }},
        {"nested table copied",
         [](KDSModel &m) {
             // In a fresh model both bills have two nested rows with equal amounts, but the codes
             // differ (d1.0 against d3.0), so the copy can be seen in a comparison.
             billAt(m, 1).field(QStringLiteral("Detail")).assign(billAt(m, 3).field(QStringLiteral("Detail")));
         }},
        {"one field three times",
         [](KDSModel &m) {
             // Run alone, the case goes from 10 to 1, 2 and 3. Reverting has to arrive at 10, the
             // value before the first write, and not at 2, the value before the last.
             for (double v : {1.0, 2.0, 3.0})
                 billAt(m, 0).setValue(QStringLiteral("Quantity"), v);
         }},
        {"insert, change, remove",
         [](KDSModel &m) {
             KDSRecord r = bills(m).newRecord();
             bills(m).insert(1, r);
             r.setValue(QStringLiteral("Name"), QStringLiteral("short-lived"));
             // recNo is 1 here, straight after the insert, so the row moves from there to the
             // front before it is removed.
             bills(m).move(r.recNo(), 0);
             bills(m).remove(r);
             // The inserted row is gone by now. This write gives the case a lasting difference for
             // the comparison to find.
             billAt(m, 0).setValue(QStringLiteral("Percent"), 5.0);
         }},
        {"removed record put back elsewhere",
         [](KDSModel &m) {
             // The same record returns to the table, not a copy, and the handle is used again for
             // a write once it is back in.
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
             // Reverting this has to take the new row out as well as bring the old ones back. In
             // the combined run the table is already empty at this point, because "clear" came
             // just before.
             bills(m).clear();
             bills(m).append(bills(m).newRecord());
         }},
    };
    // Taken before the combined case is added, so that case does not contain itself. The lambda
    // captures the list by value and stays usable after this function has returned.
    const auto single = cases;
    // Has to stay the last entry: cancelWorksWhileNothingIsRecorded picks it with constLast.
    cases.append({"everything in a row", [single](KDSModel &m) {
                      for (const auto &c : single)
                          c.second(m);
                  }});
    return cases;
}

// Shared by the tests for cancel, for undo and redo, and for the model's stamp, so a case added to
// changeCases is checked in all three ways.
void addChangeRows()
{
    QTest::addColumn<Change>("change");
    for (const auto &c : changeCases())
        QTest::newRow(c.first) << c.second;
}

// An empty result means that the models are equal. Tests compare it with an empty string instead
// of testing a bool, so a failure prints the first difference.
QString diff(const KDSModel &a, const KDSModel &b) { return KDSModelDiff::firstDifference(a, b); }

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row. The class has no fields and each test builds its own model, so nothing
// carries over from one test or row to the next.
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

    void changeStampMovesWithEveryChange_data() { addChangeRows(); }
    void changeStampMovesWithEveryChange();
    void tableStampsMoveWithTheirOwnChanges_data();
    void tableStampsMoveWithTheirOwnChanges();
    void readsLeaveTheStampsAlone();
};

void tst_KDSJournal::cancelRestoresTheModel()
{
    QFETCH(Change, change);
    KDSModel model = makeModel();
    // The reference has to be a clone: a second handle to the same model would change along with
    // it, and the comparison would show nothing.
    const KDSModel before = model.clone();
    model.beginUpdate();
    change(model);
    // Without this check, a case that does nothing would pass the comparison after the cancel and
    // prove nothing.
    QVERIFY2(!diff(model, before).isEmpty(), "the case changes nothing");
    model.cancelUpdate();
    QCOMPARE(diff(model, before), QString());
    QVERIFY(!model.hasCommand());
    // the restored table still finds its rows by id
    for (int i = 0; i < bills(model).recordCount(); ++i)
        QCOMPARE(bills(model).findByID(billAt(model, i).id()), billAt(model, i));
}

// Takes handles to rows before the bracket opens and checks that they stand for the restored rows
// afterwards. Code that holds a record across a cancelled change depends on this.
void tst_KDSJournal::cancelKeepsRecordHandles()
{
    KDSModel model = makeModel();
    const KDSRecord removed = billAt(model, 1);
    const KDSRecord nestedRemoved = detailOf(model, 0).record(1);
    KDSTable cleared = detailOf(model, 2);
    const KDSRecord clearedRow = cleared.record(0);

    model.beginUpdate();
    // Removing bill 1 shifts the bills behind it but not bill 0, so detailOf(model, 0) is still
    // the table nestedRemoved came from. The nested table of bill 2 was taken beforehand because
    // that bill now stands at position 1.
    bills(model).remove(removed);
    detailOf(model, 0).remove(nestedRemoved);
    cleared.clear();
    // The removal takes effect inside the bracket at once: the record has no table until the
    // cancel puts it back.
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
    // Taken while the outer bracket is still open, so it holds "outer" as the name. This is the
    // state the inner cancel has to return to, not the state before both brackets.
    const KDSModel afterOuter = model.clone();
    model.beginUpdate();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("inner"));
    bills(model).remove(1);
    model.cancelUpdate();
    QCOMPARE(diff(model, afterOuter), QString());
    // The outer bracket now makes its command from what is left, the one write of "outer". A
    // single undo therefore leads back to "bill 0".
    model.endUpdate();

    QVERIFY(model.hasCommand());
    QVERIFY(model.undo());
    QCOMPARE(diff(model, before), QString());
}

void tst_KDSJournal::cancelWorksWhileNothingIsRecorded_data()
{
    // The value 0 pauses the commands, and 1 switches the load state on.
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
    // The silence begins before the bracket, so the cancel has to restore the model although no
    // command will be made from these changes. Neither the pause nor the load state is ended,
    // because the model is dropped with the test.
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
    // This row first opens and closes a bracket properly. It shows that the count is back at zero
    // afterwards, where the rows above never moved it.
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
    // Makes a command before the failing call, which the last undo of this test needs to find
    // unharmed.
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("kept"));
    const KDSModel before = model.clone();
    QVERIFY_EXCEPTION_THROWN(call(model), KDSException);
    QCOMPARE(diff(model, before), QString());
    // the state is unharmed: brackets and undo go on working
    model.beginUpdate();
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("x"));
    model.cancelUpdate();
    QCOMPARE(diff(model, before), QString());
    // The cancelled bracket made no command, so the newest one is still the write of "kept", and
    // undoing it gives "bill 0" again.
    QVERIFY(model.undo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("bill 0"));
}

void tst_KDSJournal::commandsAreMadeOutsideBracketsAndByOutermostBrackets()
{
    KDSModel model = makeModel();
    QVERIFY(!model.hasCommand());
    // With nothing recorded, fetching returns a null command and does not throw.
    QVERIFY(model.fetchCommand().isNull());

    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("a"));
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("b"));
    QVERIFY(model.hasCommand());
    // The two writes were separate commands, each made outside a bracket. Fetching joins them into
    // one command with two changes and empties the history.
    KDSCommand two = model.fetchCommand();
    QCOMPARE(two.changeCount(), 2);
    QVERIFY(!model.hasCommand());

    model.beginUpdate();
    model.beginUpdate();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("c"));
    model.endUpdate();
    QVERIFY2(!model.hasCommand(), "an inner bracket makes no command");
    // The second change belongs to the outer bracket alone, while the write of "c" came from the
    // inner one. One undo has to revert both.
    bills(model).remove(3);
    model.endUpdate();
    QVERIFY(model.hasCommand());
    QVERIFY(model.undo());
    QVERIFY2(!model.hasCommand(), "the two brackets made one command");
    QCOMPARE(bills(model).recordCount(), 4);
    // The name returns to "a" and not to "bill 0", because the command that wrote "a" was fetched
    // earlier and is out of reach of undo.
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("a"));
}

void tst_KDSJournal::nothingRecordedMakesNoCommand_data()
{
    QTest::addColumn<Change>("work");
    QTest::newRow("empty bracket") << Change([](KDSModel &m) {
        m.beginUpdate();
        m.endUpdate();
    });
    // Each call repeats what makeModel left: the same name, Quantity 10, the expression "1", a
    // null Percent and a move onto its own position. The quantity is passed as an integer, so it
    // has to count as equal to the stored 10.0.
    QTest::newRow("write of the same value") << Change([](KDSModel &m) {
        billAt(m, 0).setValue(QStringLiteral("Name"), QStringLiteral("bill 0"));
        billAt(m, 0).setValue(QStringLiteral("Quantity"), 10);
        billAt(m, 0).setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("1"));
        billAt(m, 0).setIsNull(QStringLiteral("Percent"), true);
        bills(m).move(1, 1);
    });
    // Covers a single write and a whole bracket. The outermost endUpdate normally makes a command,
    // but must make none while the pause lasts.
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
    // An empty history makes undo return false. It throws only for a call at the wrong time, as
    // undoRefusedDuringAChange shows.
    QVERIFY(!model.undo());
}

void tst_KDSJournal::pausedChangesStayOutOfTheCommand()
{
    KDSModel model = makeModel();
    model.beginPauseEvents(); // an independent counter: commands go on being recorded
    model.beginUpdate();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("recorded"));
    // The pause sits inside the open bracket, so the resulting command holds the write to bill 0
    // and not the one to bill 1. That is why undo restores the first name and leaves the second as
    // it is.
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
        // Two changes, one from the single write and one from the bracket with the removal. The
        // command is destroyed at the end of this block, and the checks after it show that the
        // model keeps both changes all the same.
        const KDSCommand dropped = model.fetchCommand();
        QCOMPARE(dropped.changeCount(), 2);
    }
    QVERIFY(!model.undo());
    QCOMPARE(diff(model, afterAutomatic), QString());

    // The history starts anew after the fetch: this write can be undone, and a second undo finds
    // nothing.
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
    // After the undo, "first" can still be undone while "second" waits for redo. The fetch takes
    // only "first", hence one change, and leaves "second" where redo finds it.
    QCOMPARE(model.fetchCommand().changeCount(), 1);
    QVERIFY(model.redo());
    QCOMPARE(diff(model, afterBoth), QString());
    // Reverts "second" once more. With "first" fetched, nothing older is left, so the next undo
    // returns false and that name stays.
    QVERIFY(model.undo());
    QVERIFY2(!model.undo(), "the fetched first change is not undone");
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("first"));
}

void tst_KDSJournal::undoAndRedoRoundTrip()
{
    QFETCH(Change, change);
    KDSModel model = makeModel();
    const KDSModel before = model.clone();
    // The bracket joins all changes of a case into one command, so one undo and one redo are
    // enough even for the combined case.
    model.beginUpdate();
    change(model);
    model.endUpdate();
    const KDSModel after = model.clone();

    // The second round starts from a model that has already been undone and redone, so damage that
    // a first pass leaves behind would show up here.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(model.undo());
        QCOMPARE(diff(model, before), QString());
        // The case's command is the only one in the history, so nothing is left to undo after one
        // undo, and nothing to redo after one redo.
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
    // Removes the very row that was written just before. The undo has to bring this row back
    // first, and only then can the older write to it be reverted.
    bills(model).remove(0);
    QVERIFY(model.undo());
    QCOMPARE(diff(model, afterFirst), QString());
    QVERIFY(model.undo());
    QCOMPARE(diff(model, start), QString());
    QVERIFY(model.redo());
    QVERIFY(model.redo());
    // Both commands are in force again, so one of the four bills is missing.
    QCOMPARE(bills(model).recordCount(), 3);
}

void tst_KDSJournal::newChangeClearsRedo()
{
    KDSModel model = makeModel();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("a"));
    QVERIFY(model.undo());
    // A new change after an undo discards the undone one. The redo then returns false and "a" does
    // not come back.
    billAt(model, 1).setValue(QStringLiteral("Name"), QStringLiteral("b"));
    QVERIFY(!model.redo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("bill 0"));
}

void tst_KDSJournal::undoRefusedDuringAChange()
{
    KDSModel model = makeModel();
    billAt(model, 0).setValue(QStringLiteral("Name"), QStringLiteral("a"));
    model.beginUpdate();
    // An open bracket is enough for undo and redo to throw, even though nothing has been changed
    // inside it. The refusal must leave the bracket and the history intact, since endUpdate and an
    // undo follow.
    QVERIFY_EXCEPTION_THROWN(model.undo(), KDSException);
    QVERIFY_EXCEPTION_THROWN(model.redo(), KDSException);
    model.endUpdate();
    QVERIFY(model.undo());
    QCOMPARE(billAt(model, 0).asString(QStringLiteral("Name")), QStringLiteral("bill 0"));
}

void tst_KDSJournal::undoAfterUnrecordedChangesLosesNothing_data()
{
    // The first change becomes the command that is undone, the second runs while the commands are
    // paused, and the names are the bills expected after the undo, in order.
    QTest::addColumn<Change>("recorded");
    QTest::addColumn<Change>("unrecorded");
    QTest::addColumn<QStringList>("names");
    const auto named = [](const QString &name) {
        return Change([name](KDSModel &m) {
            KDSRecord r = bills(m).newRecord();
            r.setValue(QStringLiteral("Name"), name);
            // The name decides the place: "early" goes to the front, and other names go to the
            // end.
            bills(m).insert(name == QLatin1String("early") ? 0 : bills(m).recordCount(), r);
        });
    };
    const QStringList all{QStringLiteral("bill 0"), QStringLiteral("bill 1"), QStringLiteral("bill 2"),
                          QStringLiteral("bill 3")};
    // The undo brings four bills back into a table that already holds "late". They return to their
    // old positions 0 to 3, which leaves "late" behind them.
    QTest::newRow("clear, then a row added") << Change([](KDSModel &m) { bills(m).clear(); }) << named(QStringLiteral("late"))
                                            << (all + QStringList{QStringLiteral("late")});
    // a row comes back at its old position
    QTest::newRow("remove, then a row inserted before") << Change([](KDSModel &m) { bills(m).remove(1); })
                                                        << named(QStringLiteral("early"))
                                                        << QStringList{QStringLiteral("early"), QStringLiteral("bill 1"),
                                                                       QStringLiteral("bill 0"), QStringLiteral("bill 2"),
                                                                       QStringLiteral("bill 3")};
    // With four bills, the new row lands at position 4, and remove(4) takes that same row out
    // again. The undo then finds its row already gone and must not take another one in its place.
    QTest::newRow("insert, then the row removed") << named(QStringLiteral("x"))
                                                  << Change([](KDSModel &m) { bills(m).remove(4); }) << all;
    // The undo would give bill 0 its old id 1, but bill 1 holds that id by then. No two rows may
    // end up with the same id, which the test checks with a set.
    QTest::newRow("id, then the old id taken") << Change([](KDSModel &m) { billAt(m, 0).setID(500); })
                                               << Change([](KDSModel &m) { billAt(m, 1).setID(1); }) << all; // the id bill 0 had
    // The move gives the order 1, 2, 3, 0, and remove(0) then takes bill 1. The undo brings bill 0
    // back to the front, giving 0, 2, 3. Bill 1 stays away because its removal was not recorded.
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
    // One of the data rows writes the id 1 and counts on bill 0 having had it.
    QCOMPARE(billAt(model, 0).id(), 1);
    recorded(model);
    model.beginPauseCommand();
    unrecorded(model);
    model.endPauseCommand();
    // Traced for the removed row: removing bill 1 leaves 0, 2, 3, and "early" then goes in front
    // of them. The undo inserts bill 1 at its old position 1, so the order becomes early, 1, 0, 2,
    // 3.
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
    // Two rows with the same id would make the set smaller than the list of names.
    QCOMPARE(ids.size(), found.size());
    QVERIFY(model.redo());
}

// Whatever changes the model moves its stamp: the change itself, recorded, paused or in the load state,
// and its cancel, undo and redo.
void tst_KDSJournal::changeStampMovesWithEveryChange()
{
    QFETCH(Change, change);
    KDSModel model = makeModel();
    quint64 last = model.changeStamp();
    // Compares with the stamp seen last and then makes the current one the new mark, so each call
    // answers only for the step since the call before.
    const auto moved = [&model, &last]() {
        const quint64 now = model.changeStamp();
        const bool result = now != last;
        last = now;
        return result;
    };
    model.beginUpdate();
    change(model);
    QVERIFY2(moved(), "change in a bracket");
    model.cancelUpdate();
    QVERIFY2(moved(), "cancelUpdate");
    // Runs outside a bracket this time, so a case with several changes makes several commands. The
    // undo and redo below then cover only the newest of them, which is enough to move the stamp.
    change(model);
    QVERIFY2(moved(), "change as a command");
    QVERIFY(model.undo());
    QVERIFY2(moved(), "undo");
    QVERIFY(model.redo());
    QVERIFY2(moved(), "redo");

    for (bool loadState : {false, true}) {
        // A new model for each of the two modes, because neither the load state nor the pause is
        // ended.
        KDSModel unrecorded = makeModel();
        const quint64 before = unrecorded.changeStamp();
        loadState ? unrecorded.setLoadModelState(true) : unrecorded.beginPauseCommand();
        change(unrecorded);
        QVERIFY2(unrecorded.changeStamp() != before, loadState ? "load state" : "commands paused");
    }
}

namespace {

// The stamps a case may move, by name; the nested table is the first bill's, taken before the change.
QMap<QString, quint64> stampsOf(const KDSModel &model, const KDSTable &detail)
{
    // QMap keeps its keys sorted, with capitals before small letters, so "model" comes last. The
    // expected lists in the data rows have to follow this order. The nested table is passed in as
    // a handle, because after a move or a clear the first bill may be another one or none.
    return {{QStringLiteral("Bill rows"), bills(model).rowsStamp()},
            {QStringLiteral("Bill.Name"), bills(model).fieldStamp(QStringLiteral("Name"))},
            {QStringLiteral("Bill.Quantity"), bills(model).fieldStamp(QStringLiteral("Quantity"))},
            {QStringLiteral("Bill.ID"), bills(model).fieldStamp(QStringLiteral("ID"))},
            {QStringLiteral("Detail rows"), detail.rowsStamp()},
            {QStringLiteral("Detail.Amount"), detail.fieldStamp(QStringLiteral("Amount"))},
            {QStringLiteral("Node.Title"), nodes(model).fieldStamp(QStringLiteral("Title"))},
            {QStringLiteral("model"), model.changeStamp()}};
}

// The stamps that moved, each with "+n" when it did not move by exactly one.
QStringList movedBetween(const QMap<QString, quint64> &before, const QMap<QString, quint64> &after)
{
    QStringList moved;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const quint64 now = after.value(it.key());
        // A stamp that goes from 5 to 7 is reported as "Bill rows +2". Comparing with plain names
        // therefore also demands that each stamp moved by exactly one.
        if (now != it.value())
            moved << (now == it.value() + 1 ? it.key() : it.key() + QStringLiteral(" +") + QString::number(now - it.value()));
    }
    return moved;
}

} // namespace

void tst_KDSJournal::tableStampsMoveWithTheirOwnChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("moved"); // in name order, the model's stamp included
    const QString rows = QStringLiteral("Bill rows");
    const QString model = QStringLiteral("model");
    const QString nestedRows = QStringLiteral("Detail rows");
    const auto detail = [](KDSModel &m) { return detailOf(m, 0); };
    QTest::newRow("field write") << Change([](KDSModel &m) { billAt(m, 1).setValue(QStringLiteral("Quantity"), 99.5); })
                                 << QStringList{QStringLiteral("Bill.Quantity"), model};
    QTest::newRow("null state") << Change([](KDSModel &m) { billAt(m, 1).setIsNull(QStringLiteral("Quantity"), true); })
                                << QStringList{QStringLiteral("Bill.Quantity"), model};
    QTest::newRow("id") << Change([](KDSModel &m) { billAt(m, 1).setID(500); }) << QStringList{QStringLiteral("Bill.ID"), model};
    // the fields written before the row goes in belong to no table yet
    QTest::newRow("append") << Change([](KDSModel &m) {
        KDSRecord r = bills(m).newRecord();
        r.setValue(QStringLiteral("Name"), QStringLiteral("new"));
        bills(m).append(r);
    }) << QStringList{rows, model};
    // Node holds one row, so one bill is added. The values it takes over must not move a field
    // stamp, only the stamp of the rows.
    QTest::newRow("append from") << Change([](KDSModel &m) { bills(m).appendFrom(nodes(m)); }) << QStringList{rows, model};
    QTest::newRow("remove") << Change([](KDSModel &m) { bills(m).remove(2); }) << QStringList{rows, model};
    QTest::newRow("move") << Change([](KDSModel &m) { bills(m).move(0, 3); }) << QStringList{rows, model};
    QTest::newRow("sort") << Change([](KDSModel &m) { bills(m).sort(QStringLiteral("Quantity DESC")); }) << QStringList{rows, model};
    // Four rows go at once, yet the rows stamp has to move by one and not by four.
    QTest::newRow("clear") << Change([](KDSModel &m) { bills(m).clear(); }) << QStringList{rows, model};
    QTest::newRow("nested write") << Change([detail](KDSModel &m) { detail(m).record(1).setValue(QStringLiteral("Amount"), 8.0); })
                                  << QStringList{QStringLiteral("Detail.Amount"), model};
    QTest::newRow("nested append") << Change([detail](KDSModel &m) { detail(m).append(detail(m).newRecord()); })
                                   << QStringList{nestedRows, model};
    QTest::newRow("nested sort") << Change([detail](KDSModel &m) { detail(m).sort(QStringLiteral("Amount DESC")); })
                                 << QStringList{nestedRows, model};
    // The null state is set on the Detail field of the bill, but it counts as a change to the rows
    // of the nested table. None of the Bill stamps may move.
    QTest::newRow("nested rows nulled") << Change([detail](KDSModel &m) { detail(m).ownerField().setIsNull(true); })
                                        << QStringList{nestedRows, model};
    QTest::newRow("other table") << Change([](KDSModel &m) { nodes(m).record(0).setValue(QStringLiteral("Title"), QStringLiteral("top")); })
                                 << QStringList{QStringLiteral("Node.Title"), model};
    // Nothing may move here, not even the model's stamp, so the expected list is empty.
    QTest::newRow("the same value again")
        << Change([](KDSModel &m) { billAt(m, 1).setValue(QStringLiteral("Quantity"), billAt(m, 1).asFloat(QStringLiteral("Quantity"))); })
        << QStringList();
}

// A single change moves the stamps of what it changed by one and no other; so do its cancel, undo and redo.
void tst_KDSJournal::tableStampsMoveWithTheirOwnChanges()
{
    QFETCH(Change, change);
    QFETCH(QStringList, moved);
    KDSModel model = makeModel();
    // The handle is held through all steps, so the stamps are read from the same nested table even
    // when its bill is moved or removed.
    const KDSTable detail = detailOf(model, 0);
    QMap<QString, quint64> last = stampsOf(model, detail);
    // Reports what moved since the previous call and then takes the new stamps as the base for the
    // next one.
    const auto step = [&]() {
        const QMap<QString, quint64> now = stampsOf(model, detail);
        const QStringList result = movedBetween(last, now);
        last = now;
        return result;
    };
    model.beginUpdate();
    change(model);
    QCOMPARE(step(), moved);
    model.cancelUpdate();
    // The cancel brings the content back but not the stamps: they go forward by one again. A
    // reader that remembers a stamp therefore notices the cancel too.
    QCOMPARE(step(), moved);
    change(model);
    QCOMPARE(step(), moved);
    if (moved.isEmpty())
        return; // nothing to undo
    QVERIFY(model.undo());
    QCOMPARE(step(), moved);
    QVERIFY(model.redo());
    QCOMPARE(step(), moved);
}

void tst_KDSJournal::readsLeaveTheStampsAlone()
{
    KDSModel model = makeModel();
    KDSRecord fresh = bills(model).newRecord();
    bills(model).append(fresh); // its nested table is made by the first read below
    const KDSTable detail = detailOf(model, 0);
    const QMap<QString, quint64> before = stampsOf(model, detail);
    // This read makes the nested table of the new bill. It comes after the snapshot, so making the
    // table counts among the reads that must leave the stamps alone.
    const quint64 freshDetail = fresh.field(QStringLiteral("Detail")).asTable().rowsStamp();

    const KDSTable table = bills(model);
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord r = table.record(i);
        for (int f = 0; f < r.fieldCount(); ++f)
            r.fields(f).value();
        r.field(QStringLiteral("Detail")).asTable().recordCount();
        QCOMPARE(table.findByID(r.id()), r);
        // The expression reaches into the nested table, so evaluation is covered as well. Its
        // result is not needed.
        r.evalExpr(QStringLiteral("Quantity * 2 + Detail.Amount[Amount > 0].Sum"));
    }
    table.locate(QStringLiteral("Name"), QStringLiteral("bill 2"));
    table.locateEx(QStringLiteral("Quantity > 15"));
    table.createRecordList(QStringLiteral("Flag"));
    KDSView view = table.createView(QStringLiteral("Quantity > 0"));
    // Orders the view and must not count as a change to the rows of the table behind it.
    view.sort(QStringLiteral("Quantity DESC"));
    view.refresh();
    table.createStaticView(QString()).sort(QStringLiteral("Name"));
    bills(model).sort(QStringLiteral("ID")); // in that order already
    model.clone();
    // The append of the new bill is still waiting as a command here, so the fetch has something to
    // take. It changes the history and not the content.
    model.fetchCommand();
    KDSTable copy = table.executeSQL(QStringLiteral("select * from Bill"));
    const quint64 copyStamp = copy.fieldStamp(QStringLiteral("Name"));
    copy.record(0).setValue(QStringLiteral("Name"), QStringLiteral("copy")); // a detached copy has stamps of its own
    // Shows that the write did move a stamp, the copy's own. The comparison below then proves that
    // the stamp of Bill.Name in the model stayed where it was.
    QVERIFY(copy.fieldStamp(QStringLiteral("Name")) != copyStamp);

    QCOMPARE(movedBetween(before, stampsOf(model, detail)), QStringList());
    QCOMPARE(fresh.field(QStringLiteral("Detail")).asTable().rowsStamp(), freshDetail);
    // A default-constructed model or table answers with stamp 0 and does not throw, while asking a
    // real table for the stamp of an unknown field throws.
    QCOMPARE(KDSModel().changeStamp(), quint64(0));
    QCOMPARE(KDSTable().rowsStamp(), quint64(0));
    QVERIFY_EXCEPTION_THROWN(table.fieldStamp(QStringLiteral("NoSuchField")), KDSException);
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_KDSJournal)
#include "tst_kdsjournal.moc"
