/*
 * Checks what follows when a quantity of a bill is written: which percentages are recomputed,
 * whether the declared-is-zero flag changes and which expressions of its norm items are rebuilt.
 * The two rule tests open a job, add a second bill with the same values besides the edited one,
 * give both bills norm items, write one field and compare the outcome with the data row.
 * Percentages start at 7, which no row would compute, so a rule that stayed silent can be told
 * from one that ran. Two further tests cover a schema with another spelling of a field name, and
 * undo and redo.
 */
#include "JobFixture.h"

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "TestModels.h"

#include <QtTest>

using namespace jobtest;

namespace {

const QString c_sQuantity = QStringLiteral("Quantity");
const QString c_sContract = QStringLiteral("JL_ContractQuantity");
const QString c_sDeclare = QStringLiteral("JL_DeclareQuantity");
const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");
const QString c_sDeclareExpr = QStringLiteral("JL_DeclareQuantityExpr");
const QString c_sIsZero = QStringLiteral("JL_DeclareQuantityIsZero");
// what every bill starts with, so that a percentage that is not written keeps it
const QString c_sStalePercent = QStringLiteral("7");

// The records give the current state of their rows, not a snapshot: the same object is filled
// before an edit and asked again after the edit, after undo and after redo.
struct NormItems
{
    KDSRecord first;     // refers to the bill's quantity: rebuilt
    KDSRecord second;    // refers to it as well
    KDSRecord constant;  // does not: never rebuilt
    KDSRecord otherBill; // belongs to another bill

    // "Q" when the quantity expressions were rebuilt, "D" when the declared ones were, "-" for none
    QString rebuilt() const
    {
        // The set-up writes "qdl * 2" and a rebuild turns it into "QDL*2": same formula, other
        // spelling, so the text alone shows that a rebuild took place. Both items must match; if
        // one of the two still had its old text, q would be false.
        const bool q = first.expression(c_sQuantityExpr) == QLatin1String("QDL*2")
                       && second.expression(c_sQuantityExpr) == QLatin1String("QDL+1");
        // The declared expressions use other numbers than the quantity expressions (*3 and -1
        // against *2 and +1), so a text that landed in the wrong field matches neither check.
        const bool d = first.expression(c_sDeclareExpr) == QLatin1String("QDL*3")
                       && second.expression(c_sDeclareExpr) == QLatin1String("QDL-1");
        // "QD" is expected by no row. It exists so that a rule rebuilding both kinds after one
        // edit fails with a readable difference.
        return q && d ? QStringLiteral("QD") : q ? QStringLiteral("Q") : d ? QStringLiteral("D") : QStringLiteral("-");
    }
    bool othersUntouched() const
    {
        // The other bill's item must keep the lower-case spelling of the set-up. "QDL*2" here
        // would mean that the rebuild was not limited to the items of the edited bill.
        return constant.expression(c_sQuantityExpr) == QLatin1String("5")
               && otherBill.expression(c_sQuantityExpr) == QLatin1String("qdl * 2");
    }
};

// Adds the items in a deliberate mix: the other bill's item comes first and the constant one lies
// between the two that refer to the quantity. A rebuild that looked at the first row alone, or
// stopped at the first item without a reference, would miss "second" and rebuilt() would not
// report it.
NormItems addNormItems(const KDSModel &model, const QString &normTable, const KDSRecord &bill, const KDSRecord &otherBill)
{
    NormItems items;
    items.otherBill = addNormItem(model, normTable, otherBill, QStringLiteral("qdl * 2"), QStringLiteral("qdl * 3"));
    items.first = addNormItem(model, normTable, bill, QStringLiteral("qdl * 2"), QStringLiteral("qdl * 3"));
    items.constant = addNormItem(model, normTable, bill, QStringLiteral("5"), QStringLiteral("5"));
    items.second = addNormItem(model, normTable, bill, QStringLiteral("qdl + 1"), QStringLiteral("qdl - 1"));
    return items;
}

// A number written as the expression of a percentage field reads back as that number.
QString percentText(const KDSRecord &bill, const QString &field)
{
    return bill.expression(field);
}

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills the table, and the slot without
// the suffix then runs once for each row. Renaming one of a pair without the other breaks that
// link.
class tst_TKWQuantityTriggers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void subItemRules_data();
    void subItemRules();
    void measureRules_data();
    void measureRules();
    void fieldNamesDifferingInCase();
    void editsDuringUndoAndRedoChangeNothing_data();
    void editsDuringUndoAndRedoChangeNothing();
};

void tst_TKWQuantityTriggers::cleanup()
{
    // The hooks live in one shared instance, and measureRules installs lambdas that hold
    // references to its local variables. They must be gone before the next row runs; Qt Test calls
    // cleanup() after a failed row too.
    PlatformHooks::instance().reset();
}

// For a sub-item bill the quantity percentage is AutoPrecQuantity / contract and the declared
// percentage is declared / contract, both times 100. The rows change one input at a time and state
// which of the two is rewritten.
void tst_TKWQuantityTriggers::subItemRules_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("hasQuantityExpr");
    QTest::addColumn<bool>("preDeleted");
    QTest::addColumn<QString>("quantityPercent");
    QTest::addColumn<QString>("declarePercent");
    QTest::addColumn<bool>("isZero");
    QTest::addColumn<QString>("rebuilt");

    // every bill: AutoPrecQuantity 50, contract 200, declared 30, both percentages "7", flag true
    const QString stale = c_sStalePercent;
    // 50 / 200 gives 25. The 80 that is written only starts the rule and does not enter the
    // result; 80 / 200 would have given 40.
    QTest::newRow("quantity: completion from AutoPrecQuantity")
        << 0 << c_sQuantity << 80.0 << true << false << QStringLiteral("25") << stale << true << QStringLiteral("Q");
    // The norm items are rebuilt although the percentage keeps its 7, so the two effects of a
    // quantity edit do not depend on each other.
    QTest::newRow("quantity without QuantityExpr: no completion")
        << 0 << c_sQuantity << 80.0 << false << false << stale << stale << true << QStringLiteral("Q");
    // The contract quantity is the divisor of both percentages: 50 / 120 gives 41.6666666666667
    // and 30 / 120 gives 25. The comparison is made on text, so the number of digits written
    // counts as well.
    QTest::newRow("contract: both percentages") << 0 << c_sContract << 120.0 << true << false
                                                << QStringLiteral("41.6666666666667") << QStringLiteral("25") << true
                                                << QStringLiteral("Q");
    // With 0 as divisor there is no percentage to form, so both fields keep 7 rather than becoming
    // 0.
    QTest::newRow("contract 0: nothing written, no norm item")
        << 0 << c_sContract << 0.0 << true << false << stale << stale << true << QStringLiteral("-");
    // 60 / 200 gives 30. The flag starts as true and has to turn false, because the declared
    // quantity is no longer 0.
    QTest::newRow("declared: percentage, flag, declared expressions")
        << 0 << c_sDeclare << 60.0 << true << false << stale << QStringLiteral("30") << false << QStringLiteral("D");
    // Here 0 is the dividend, not the divisor: 0 / 200 is a valid percentage and is written,
    // unlike in the row with a contract of 0.
    QTest::newRow("declared 0: flag, no norm item") << 0 << c_sDeclare << 0.0 << true << false << stale
                                                    << QStringLiteral("0") << true << QStringLiteral("-");
    // Same edit as in the plain declared row, but the percentage stays at 7 instead of becoming
    // 30, while flag and expressions follow as before.
    QTest::newRow("tag 1113: flag and norm items only")
        << 1113 << c_sDeclare << 60.0 << true << false << stale << stale << false << QStringLiteral("D");
    QTest::newRow("tag 1112: percentages as usual")
        << 1112 << c_sQuantity << 80.0 << true << false << QStringLiteral("25") << stale << true << QStringLiteral("Q");
    // IsPreDeleted holds back the norm items alone; 60 / 200 is still written as 30 and the flag
    // still changes.
    QTest::newRow("pre-deleted: percentages, no norm item")
        << 0 << c_sDeclare << 60.0 << true << true << stale << QStringLiteral("30") << false << QStringLiteral("-");
}

void tst_TKWQuantityTriggers::subItemRules()
{
    QFETCH(int, tag);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(bool, hasQuantityExpr);
    QFETCH(bool, preDeleted);

    Host host;
    OpenJob job(host, nullptr);
    // The tag has to be set before the edit, as the rules that run during setValue() depend on it.
    job.model.setTag(tag);
    QVariantMap values{{QStringLiteral("AutoPrecQuantity"), 50.0}, {c_sContract, 200.0}, {c_sDeclare, 30.0},
                       {QStringLiteral("JL_QuantityPercent"), c_sStalePercent},
                       {QStringLiteral("JL_DeclareQuantityPercent"), c_sStalePercent}, {c_sIsZero, true},
                       {QStringLiteral("IsPreDeleted"), preDeleted}};
    // "40+40" matches the 80 that the quantity rows write. In the row without an expression the
    // field is left out altogether, which is the case that suppresses the percentage.
    if (hasQuantityExpr)
        values.insert(c_sQuantityExpr, QStringLiteral("40+40"));
    // The second bill gets identical values, so a rule that picked the wrong record would find
    // everything it needs there and overwrite the 7 checked at the end.
    const KDSRecord other = addRecord(job.model, ptnFBFXBQItem, values);
    KDSRecord bill = addRecord(job.model, ptnFBFXBQItem, values);
    const NormItems norms = addNormItems(job.model, ptnFBFXNormItem, bill, other);

    // The one edit under test. The rules have finished when it returns, so the results are read
    // directly afterwards.
    bill.setValue(field, value);

    QTEST(percentText(bill, QStringLiteral("JL_QuantityPercent")), "quantityPercent");
    QTEST(percentText(bill, QStringLiteral("JL_DeclareQuantityPercent")), "declarePercent");
    QTEST(bill.asBoolean(c_sIsZero), "isZero");
    QTEST(norms.rebuilt(), "rebuilt");
    QVERIFY(norms.othersUntouched());
    QCOMPARE(percentText(other, QStringLiteral("JL_QuantityPercent")), c_sStalePercent);
}

// For a measure bill the percentages are written when calcStyle is 3, the percent mode of the row
// names, and the bill is quantifiable, not special and in an untagged model. Where one of these
// fails, the rows expect the flag to change and nothing else.
void tst_TKWQuantityTriggers::measureRules_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("calcStyle");
    QTest::addColumn<bool>("quantifiable");
    QTest::addColumn<bool>("special");
    QTest::addColumn<bool>("czysgrhj");
    QTest::addColumn<double>("actualPercent");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("declarePercent");
    QTest::addColumn<bool>("isZero");
    QTest::addColumn<QString>("rebuilt");

    // every bill: contract 120, declared 60, JL_Percent and JL_DeclarePercent 7, flag false
    const double stale = 7.0;
    // 30 / 120 gives 25 for JL_DeclarePercent; JL_Percent belongs to the other quantity and keeps
    // its 7.
    QTest::newRow("declared in percent mode") << 0 << 3 << true << false << false << 0.0 << c_sDeclare << 30.0 << stale
                                              << 25.0 << false << QStringLiteral("D");
    QTest::newRow("declared 0 in percent mode: no norm item")
        << 0 << 3 << true << false << false << 0.0 << c_sDeclare << 0.0 << stale << 0.0 << true << QStringLiteral("-");
    QTest::newRow("declared 0 outside percent mode: flag only")
        << 0 << 1 << true << false << false << 0.0 << c_sDeclare << 0.0 << stale << stale << true << QStringLiteral("-");
    // The calculation style is 3 in this row and the next, so it is the tag alone that keeps the
    // percentage at 7; untagged, the same edit writes 0.
    QTest::newRow("declared 0 in a model tagged 1112: flag only")
        << 1112 << 3 << true << false << false << 0.0 << c_sDeclare << 0.0 << stale << stale << true << QStringLiteral("-");
    QTest::newRow("declared 0 in a model tagged 1113: flag only")
        << 1113 << 3 << true << false << false << 0.0 << c_sDeclare << 0.0 << stale << stale << true << QStringLiteral("-");
    QTest::newRow("outside percent mode: flag only")
        << 0 << 1 << true << false << false << 0.0 << c_sDeclare << 30.0 << stale << stale << false << QStringLiteral("-");
    QTest::newRow("not quantifiable: flag only")
        << 0 << 3 << false << false << false << 0.0 << c_sDeclare << 30.0 << stale << stale << false << QStringLiteral("-");
    QTest::newRow("special bill: flag only")
        << 0 << 3 << true << true << false << 0.0 << c_sDeclare << 30.0 << stale << stale << false << QStringLiteral("-");
    // The second hook lifts the exclusion of special bills: with both answers true, the result is
    // the same as in the first row.
    QTest::newRow("special bill with CZYSGRHJ: as any bill")
        << 0 << 3 << true << true << true << 0.0 << c_sDeclare << 30.0 << stale << 25.0 << false << QStringLiteral("D");
    // 60 / 120 gives 50. It is compared with JL_ActualPercent, here 10, and because they differ it
    // is written to JL_Percent, a different field.
    QTest::newRow("quantity: compared with the actual, written to JL_Percent")
        << 0 << 3 << true << false << false << 10.0 << c_sQuantity << 60.0 << 50.0 << stale << false << QStringLiteral("Q");
    // JL_Percent keeps 7 although 50 would be the new value: the comparison with the actual
    // percentage decides, not the content of the field that is written. The norm items are rebuilt
    // all the same.
    QTest::newRow("quantity: actual already equal, JL_Percent kept")
        << 0 << 3 << true << false << false << 50.0 << c_sQuantity << 60.0 << stale << stale << false << QStringLiteral("Q");
    // 50 and 50.0000000000005 differ by 5e-13, which is below the tolerance and counts as equal.
    // An exact comparison would write 50 here.
    QTest::newRow("actual within 1e-12: JL_Percent kept")
        << 0 << 3 << true << false << false << 50.0 + 5e-13 << c_sQuantity << 60.0 << stale << stale << false
        << QStringLiteral("Q");
    // Both dividends come from the record: quantity 30 / 240 gives 12.5 and declared 60 / 240
    // gives 25.
    QTest::newRow("contract: both percentages") << 0 << 3 << true << false << false << 0.0 << c_sContract << 240.0 << 12.5
                                                << 25.0 << false << QStringLiteral("Q");
}

void tst_TKWQuantityTriggers::measureRules()
{
    QFETCH(int, tag);
    QFETCH(int, calcStyle);
    QFETCH(bool, quantifiable);
    QFETCH(bool, special);
    QFETCH(bool, czysgrhj);
    QFETCH(double, actualPercent);
    QFETCH(QString, field);
    QFETCH(double, value);

    Host host;
    OpenJob job(host, nullptr);
    job.model.setTag(tag);
    KDSIndexFile seenIndex;
    // The hook keeps the index it was handed for the check at the end and answers with the value
    // of the row. Both lambdas refer to locals of this function, so they are valid for this run
    // only.
    PlatformHooks::instance().isSpecialBillItem = [&](const KDSRecord &, const KDSIndexFile &index) {
        seenIndex = index;
        return special;
    };
    PlatformHooks::instance().isBQContainsCZYSGRHJ = [&](const KDSRecord &) { return czysgrhj; };
    const QVariantMap values{{QStringLiteral("Quantity"), 30.0}, {c_sContract, 120.0}, {c_sDeclare, 60.0},
                             {QStringLiteral("JL_Percent"), 7.0}, {QStringLiteral("JL_ActualPercent"), actualPercent},
                             {QStringLiteral("JL_DeclarePercent"), 7.0}, {QStringLiteral("JL_QuantityCalcStyleID"), calcStyle},
                             {c_sQuantityExpr, QStringLiteral("30")}, {c_sIsZero, false},
                             {QStringLiteral("IsQuantifiableBill"), quantifiable}};
    const KDSRecord other = addRecord(job.model, ptnCSXMMeasureItem, values);
    KDSRecord bill = addRecord(job.model, ptnCSXMMeasureItem, values);
    const NormItems norms = addNormItems(job.model, ptnCSXMNormItem, bill, other);

    bill.setValue(field, value);

    QTEST(bill.asFloat(QStringLiteral("JL_Percent")), "percent");
    QTEST(bill.asFloat(QStringLiteral("JL_DeclarePercent")), "declarePercent");
    QTEST(bill.asBoolean(c_sIsZero), "isZero");
    QTEST(norms.rebuilt(), "rebuilt");
    QVERIFY(norms.othersUntouched());
    // Tagged models and bills that are not quantifiable are left out, as the hook need not be
    // asked for them. A row outside percent mode is included, so the question is expected there
    // too.
    if (tag == 0 && quantifiable)
        QCOMPARE(seenIndex.fieldName(), QStringLiteral("MeasureItemID"));
}

void tst_TKWQuantityTriggers::fieldNamesDifferingInCase()
{
    // a bill table whose schema spells the declared quantity in lower case
    KDSModel model = tkwtest::jobModel();
    KDSDatabase db = model.getBusinessDB();
    // The table is replaced before the job is opened, so the job works with the lower-case name
    // from the start. The other field names keep their usual spelling.
    db.removeTable(ptnFBFXBQItem);
    tkwtest::addTable(db, ptnFBFXBQItem,
                      QStringLiteral("BQItemID:i Quantity:f AutoPrecQuantity:f QuantityExpr:f4 JL_ContractQuantity:f "
                                     "jl_declarequantity:f JL_QuantityPercent:f4 JL_DeclareQuantityPercent:f4 "
                                     "JL_DeclareQuantityIsZero:b IsPreDeleted:b"));
    Host host;
    OpenJob job(host, nullptr, model);
    KDSRecord bill = addRecord(model, ptnFBFXBQItem, {{c_sContract, 120.0}, {c_sIsZero, true}});
    const KDSRecord other = addRecord(model, ptnFBFXBQItem, {});
    const NormItems norms = addNormItems(model, ptnFBFXNormItem, bill, other);

    // 30 / 120 gives 25. The name is written as the schema spells it, and this is the spelling
    // that the rules get to compare.
    bill.setValue(QStringLiteral("jl_declarequantity"), 30.0);

    // the percentage and flag rules compare names ignoring case ...
    QCOMPARE(percentText(bill, QStringLiteral("JL_DeclareQuantityPercent")), QStringLiteral("25"));
    QVERIFY(!bill.asBoolean(c_sIsZero));
    // ... the choice of the norm items' expression does not: their quantity expressions are rebuilt
    QCOMPARE(norms.rebuilt(), QStringLiteral("Q"));
}

void tst_TKWQuantityTriggers::editsDuringUndoAndRedoChangeNothing_data()
{
    QTest::addColumn<QString>("billTable");
    QTest::addColumn<QString>("normTable");
    QTest::newRow("sub-item bill") << ptnFBFXBQItem << ptnFBFXNormItem;
    QTest::newRow("measure bill") << ptnCSXMMeasureItem << ptnCSXMNormItem;
}

void tst_TKWQuantityTriggers::editsDuringUndoAndRedoChangeNothing()
{
    QFETCH(QString, billTable);
    QFETCH(QString, normTable);
    const bool subItem = billTable == ptnFBFXBQItem;
    const QString percentField = subItem ? QStringLiteral("JL_DeclareQuantityPercent") : QStringLiteral("JL_DeclarePercent");
    // The percentage is an expression field in one table and a plain number in the other; reading
    // it as a float lets both rows share the same checks.
    const auto percent = [&](const KDSRecord &bill) { return bill.field(percentField).asFloat(); };

    Host host;
    OpenJob job(host, nullptr);
    QVariantMap values{{c_sContract, 120.0}, {c_sDeclare, 60.0}, {c_sIsZero, false}, {percentField, 7}};
    // Without percent mode a measure bill would get its flag but no percentage, and the checks for
    // 0 below would fail.
    if (!subItem)
        values.insert(QStringLiteral("JL_QuantityCalcStyleID"), 3);
    KDSRecord bill = addRecord(job.model, billTable, values);
    const KDSRecord other = addRecord(job.model, billTable, values);
    const NormItems norms = addNormItems(job.model, normTable, bill, other);
    job.model.fetchCommand(); // the set-up is no undo step

    // Both writes form one undo step. The first, 30, rebuilds the declared expressions; the
    // second, 0, sets percentage and flag but rebuilds nothing. Together they leave "D", 0 and
    // true, so each kind of effect is there to be undone.
    job.model.beginUpdate();
    bill.setValue(c_sDeclare, 30.0);
    bill.setValue(c_sDeclare, 0.0);
    job.model.endUpdate();
    QCOMPARE(percent(bill), 0.0);
    QVERIFY(bill.asBoolean(c_sIsZero));
    QCOMPARE(norms.rebuilt(), QStringLiteral("D"));

    // undo puts back what the edit and its rules changed; rules that ran on the replayed changes
    // would recompute 50 % and rebuild again
    QVERIFY(job.model.undo());
    QCOMPARE(bill.asFloat(c_sDeclare), 60.0);
    QCOMPARE(percent(bill), 7.0);
    QVERIFY(!bill.asBoolean(c_sIsZero));
    QCOMPARE(norms.rebuilt(), QStringLiteral("-"));

    // Redo has to bring back "D" as well. The final value 0 would not cause a rebuild, so the
    // expressions can only come from the recorded changes.
    QVERIFY(job.model.redo());
    QCOMPARE(bill.asFloat(c_sDeclare), 0.0);
    QCOMPARE(percent(bill), 0.0);
    QVERIFY(bill.asBoolean(c_sIsZero));
    QCOMPARE(norms.rebuilt(), QStringLiteral("D"));
}

// Supplies main() with an application object that needs no display. The moc output has to be
// included in this source because the class with Q_OBJECT is declared here and not in a header.
QTEST_GUILESS_MAIN(tst_TKWQuantityTriggers)
#include "tst_tkwquantitytriggers.moc"
