/*
 * Checks the KDS expression language through its three uses: as a filter given to createRecordList
 * and locateEx, as an expression evaluated on one record with evalExpr, and as the expression
 * stored in a field. The same faulty text behaves differently by use: filters and evalExpr throw
 * KDSException, while a field holding it reads as null. Rows from the _data functions feed the
 * test functions of the same name, and sameResult decides whether a value counts as equal. One
 * model, built in initTestCase, is shared by the tests, so a test that writes to it works on a
 * clone; the others build small models of their own.
 */
#include "ExprTestModel.h"

#include "KDSException.h"
#include "KDSExprUtils.h"
#include "KDSRecordList.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace exprtest;

namespace {

// The value an expression answered against the expected one: numbers numerically, everything else
// by type and text; an invalid expected value stands for null.
bool sameResult(const QVariant &actual, const QVariant &expected)
{
    // An invalid expected value has to be handled first, because the checks below read its type.
    if (!expected.isValid())
        return actual.isNull();
    if (actual.isNull())
        return false;
    // Numbers are matched by value, so a row may expect the int 9 and still accept a double 9.0
    // from the evaluator.
    if (expected.userType() == QMetaType::Double || expected.userType() == QMetaType::Int) {
        bool ok = false;
        const double value = actual.toDouble(&ok);
        // A text such as "9" would convert to a number as well, so text is ruled out by type.
        // Adding 1.0 to both sides is needed because qFuzzyCompare is no use when one side is 0.
        // Near zero the tolerance thereby becomes absolute, about 1e-12, which still tells 1e-05
        // from 0. An expected value of -1 would bring the zero back.
        return ok && actual.userType() != QMetaType::QString && qFuzzyCompare(1.0 + value, 1.0 + expected.toDouble());
    }
    // The type is compared before the value because QVariant's own comparison may convert between
    // types, and a bool must not pass for the text "true".
    return actual.userType() == expected.userType() && actual == expected;
}

// Lets a data row write its list inline as UTF-8 literals and still hand a QStringList to the
// column, whose type has to match exactly.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Adds the type name to the text, since sameResult can reject two values that print alike, such as
// the number 2 and the text "2".
QString show(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("(null)")
                          : QStringLiteral("%1 (%2)").arg(value.toString(), QLatin1String(value.typeName()));
}

} // namespace

// Qt Test runs the private slots as tests, and calls a slot ending in _data first to fill the
// table for the slot it is named after. A new test therefore has to be declared in this section,
// and its data function must keep the matching name.
class tst_KDSExpr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void conditions_data();
    void conditions();
    void evalExpr_data();
    void evalExpr();
    void fieldValues_data();
    void fieldValues();
    void nullExpressionField();
    void expressionFieldsThatReadEachOther_data();
    void expressionFieldsThatReadEachOther();
    void nestedAggregatesInAFieldAreBounded_data();
    void nestedAggregatesInAFieldAreBounded();
    void errors_data();
    void errors();
    void namesOfNestedTablesAreCheckedBeforeAnyRecord();
    void oddTexts_data();
    void oddTexts();
    void quotedText_data();
    void quotedText();
    void compiledFilterFollowsSchemaChanges();
    void schemaSharedBetweenThreads();

private:
    // Filled once and then read by many tests, so a change made directly to it would alter the
    // results of the tests that run later.
    KDSModel m_model;
};

// Qt Test calls this by name, once, before the first test function.
void tst_KDSExpr::initTestCase()
{
    m_model = buildModel();
}

void tst_KDSExpr::conditions_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    // Ids of the matching records, joined by commas in the order idsOf gives them; empty text
    // means no match. conditions() also takes the first id as the answer expected from locateEx,
    // so the order matters.
    QTest::addColumn<QString>("ids");

    const QString node = QStringLiteral("BidNode");
    // the forms the product writes
    QTest::newRow("sibling building editor") << node << "(NodeType=4) And (PID=2)" << "5";
    QTest::newRow("unit-level nodes") << node << "NodeType in [2,3,4]" << "3,4,5,6,7";
    QTest::newRow("contract-inside children") << node << "(PID = 1) and (JL_HTType = 0)" << "2,7";
    QTest::newRow("contract-outside children, null type in neither") << node << "(PID = 1) and (JL_HTType <> 0)" << "";
    QTest::newRow("contract-outside children of the group") << node << "(PID = 2) and (JL_HTType <> 0)" << "4,5";
    QTest::newRow("contract-outside nodes") << node << "JL_HTType <> 0" << "4,5";
    QTest::newRow("resource by code") << "Resource" << "Code = 'C0001'" << "10,13";
    QTest::newRow("detail row of a bid node and a job resource")
        << "Resource/10/ResourceDetail" << "(BidNodeID = 4) && (ResID = 18)" << "102";
    QTest::newRow("resource by code with a quote") << "Resource" << "Code = 'O''Neil'" << "11";
    QTest::newRow("period, value on the left") << "JL_Period" << "(51=JL_PeriodID)" << "51";
    QTest::newRow("project information title") << "ProjectInfoTitle" << "ProjectInfoTitleID = 61" << "61";
    QTest::newRow("visible project information") << "ProjectInfo" << "Visible = true" << "70";
    QTest::newRow("norm items of a bill") << "NormItem" << "BQItemID = 80" << "90,92";
    QTest::newRow("norm items of a measure item") << "NormItem" << "MeasureItemID = 95" << "90";
    QTest::newRow("locked bills of a title, bare boolean") << "FBFXBQItem" << "(BQItemTitleID = 5) and (BQRateLocked)" << "81";
    QTest::newRow("summary by gross rate type") << "Summary" << "GrossRateTypeID = 1004010" << "24";
    // SequenceNo is a text field, yet this number is written without quotes. The range on
    // GrossRateTypeID keeps record 27 out, which has the same sequence number, as the quoted form
    // further down shows by matching both 22 and 27.
    QTest::newRow("unquoted sequence number matches its spelling")
        << "Summary" << "(GrossRateTypeID > 1000800) and (GrossRateTypeID < 1000900) and (SequenceNo = -.2)" << "22";
    QTest::newRow("unquoted 1.1 is not 1.10")
        << "Summary" << "(GrossRateTypeID > 1000800) and (GrossRateTypeID < 1000900) and (SequenceNo = 1.1)" << "26";
    QTest::newRow("declared base stored, macro included") << "Summary" << "not IsNULL(JL_DeclareBaseAmount)" << "24,27";

    const QString config = QStringLiteral("JobConfig");
    QTest::newRow("wizard hash with BQDBID")
        << config << "(Pos('Hash', Name) > 0) and (JL_HTType = 0) AND (~JobClassificationID.SeriesID = 'S01') and (~JobClassificationID.BQDBID=3)" << "40";
    QTest::newRow("wizard hash with a null BQDBID")
        << config << "(Pos('Hash', Name) > 0) AND (JL_HTType = 0) AND (~JobClassificationID.SeriesID = 'S01') AND (~JobClassificationID.BQDBID is Null)" << "42";
    QTest::newRow("wizard contract-job record") << config << "(~JobClassificationID.SeriesID = 'S01') and (JL_HTType = 1)" << "43";
    QTest::newRow("wizard template, plain") << config << "(~JobClassificationID.SeriesID = 'S01') and (JL_HTType = 0)" << "40,41,42";
    QTest::newRow("wizard template, no exact BQDBID")
        << config << "(~JobClassificationID.SeriesID = 'S02') and (JL_HTType = 2) and (~JobClassificationID.BQDBID=3)" << "";
    QTest::newRow("wizard contract-outside hash")
        << config << "(Pos('Hash', Name) > 0) AND (JL_HTType = 2) AND (~JobClassificationID.SeriesID = 'S02')" << "44";
    // A reference that leads to no record gives null instead of an error, so "is Null" can test
    // for it.
    QTest::newRow("no master reads as null") << config << "~JobClassificationID.SeriesID is Null" << "46";

    // the language around those forms
    QTest::newRow("empty filter") << "JL_Period" << "" << "50,51,52";
    QTest::newRow("blank filter") << "JL_Period" << "  " << "50,51,52";
    QTest::newRow("keywords and names ignore case") << node << "(nodetype = 4) AND (pid = 2) && NOT (Jl_HtType = 1)" << "5";
    QTest::newRow("or") << node << "(NodeType = 2) or (NodeType = 1) || (BidNodeID = 7)" << "2,3,7";
    // Node 6 has a null JL_HTType. A comparison with null is false, and "not" turns that false
    // into true, so node 6 is found here although "JL_HTType <> 0" above leaves it out. Rewriting
    // one form into the other changes the result.
    QTest::newRow("not includes a null comparison") << node << "not (JL_HTType = 0)" << "4,5,6";
    QTest::newRow("is Null") << node << "JL_HTType is Null" << "6";
    QTest::newRow("IsNULL") << node << "IsNULL(PID)" << "1";
    QTest::newRow("is not Null") << node << "(PID is not Null) and (NodeType = 3)" << "4,7";
    QTest::newRow("comparison with null is false") << node << "PID = Null" << "";
    // Node 5 has PID 2, and 2 * 2 + 1 = 5 equals its own id. The right side multiplies by 1 and
    // subtracts 0 just to have arithmetic there too.
    QTest::newRow("arithmetic both sides") << node << "PID * 2 + 1 = BidNodeID * 1 - 0" << "5";
    QTest::newRow("less, greater and equal") << node << "(BidNodeID >= 3) and (BidNodeID <= 5) and (BidNodeID < 5) and (BidNodeID > 3)" << "4";
    QTest::newRow("leading-point numbers") << node << ".5 + .5 = 1" << "1,2,3,4,5,6,7";
    // The list items are computed for the record at hand: 1+1 gives 2, -(-3) gives 3, and PID
    // differs from node to node. Only the first two find a node, as no node is its own parent.
    QTest::newRow("in with expressions") << node << "BidNodeID in [1+1, -(-3), PID]" << "2,3";
    QTest::newRow("text is case-sensitive") << "Resource" << "Code = 'c0001'" << "14";
    QTest::newRow("text against a numeric text field") << "Summary" << "SequenceNo = '-.2'" << "22,27";
    QTest::newRow("number field against a quoted number") << "Summary" << "GrossRateTypeID = '1004010'" << "24";
    // Compared as text, "10" would sort before "2"; an unquoted number makes the comparison
    // numeric.
    QTest::newRow("numeric order of a text field") << "Summary" << "(SequenceNo < 10) and (GrossRateTypeID < 1000900)" << "20,21,22,23,25,26";
    QTest::newRow("bare boolean false is false") << "FBFXBQItem" << "not BQRateLocked" << "80";
    // Some of these names contain 'Hash', which the lower-case 'hash' does not find. Pos answers 0
    // for not found and 1 for a match at the very start.
    QTest::newRow("Pos is case-sensitive and 1-based") << config << "Pos('hash', Name) = 0 and Pos('Temp', Name) = 1" << "40,41,42,43,44,45";
    QTest::newRow("IIF in a condition") << node << "IIF(PID is Null, 0, PID) = 0" << "1";
    QTest::newRow("two-step reference") << "LMMDetail" << "~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3" << "97";
    // The nested table belongs to the resource being tested, so the sum is taken anew for each
    // record. In the next row the summed table lies elsewhere in the model, so the condition has
    // the same answer for all periods.
    QTest::newRow("aggregate of the nested table")
        << "Resource" << "ResourceDetail.ResID[RowID = 0].Sum = 35" << "10";
    QTest::newRow("aggregate of a table of the model")
        << "JL_Period" << "Summary.JL_DeclareAmount[(GrossRateTypeID > 1000800) and (GrossRateTypeID < 1000900)].Sum = 60" << "50,51,52";
    // A null sum would make "= 0" false and find nothing. That all the resources match proves that
    // a sum over no rows is a real 0.
    QTest::newRow("empty sum is 0") << "Resource" << "ResourceDetail.ResID[RowID = 5].Sum = 0" << "10,11,12,13,14";
    QTest::newRow("sum over a table by its full name") << "JL_Period" << "FBFX:Item.Amount[ItemID = 201].Sum = 2" << "50,51,52";
}

void tst_KDSExpr::conditions()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);
    QFETCH(QString, ids);

    // The namespace has to be written out, because the fetched variable "table" hides the function
    // of that name.
    const KDSTable t = exprtest::table(m_model, table);
    QCOMPARE(idsOf(t.createRecordList(condition)), ids);
    // locateEx speaks the same language: the first match
    const KDSRecord first = t.locateEx(condition);
    // With no match both sides are empty: the null record gives an empty text, and so does the
    // first section of an empty id list.
    QCOMPARE(first.isNull() ? QString() : QString::number(first.id()), ids.section(QLatin1Char(','), 0, 0));
}

void tst_KDSExpr::evalExpr_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    // The function answers the value shared by the rows that pass the condition. If they differ,
    // or there are none, it answers an empty text and not null, so the rows below expect s("") and
    // a null would fail them.
    const QString same = QStringLiteral("PRX4GetSameOrEmpty(ResourceDetail.mainFields[RowID = 1])");
    QTest::newRow("main fields of the first detail row") << "Resource" << 10 << same << QVariant(s("Spec=A"));
    QTest::newRow("main fields that differ") << "Resource" << 11 << same << QVariant(s(""));
    QTest::newRow("main fields without detail rows") << "Resource" << 12 << same << QVariant(s(""));
    QTest::newRow("same value of rows that agree")
        << "Resource" << 10 << "PRX4GetSameOrEmpty(ResourceDetail.mainFields[ResID = 17])" << QVariant(s("Spec=A"));
    QTest::newRow("same value of rows that differ")
        << "Resource" << 10 << "PRX4GetSameOrEmpty(ResourceDetail.mainFields[BidNodeID > 0])" << QVariant(s(""));
    QTest::newRow("sum over the model") << "Resource" << 10 << "Summary.JL_DeclareAmount[SummaryID=21].Sum" << QVariant(10.0);
    QTest::newRow("sum with a bracketed condition")
        << "Resource" << 10 << "Summary.JL_DeclareAmount[(SummaryID=21) and (GrossRateTypeID > 0)].Sum + 1" << QVariant(11.0);
    // Two databases have a table called "FBFX:Item", so even the full name is not unique in the
    // model. The one in the record's own database wins, which gives the 3.0 expected here. The
    // bare name "Item" has no such winner and is an error in errors_data().
    QTest::newRow("full name: the own database's table first")
        << "Resource" << 10 << "FBFX:Item.Amount[ItemID > 0].Sum" << QVariant(3.0);
    QTest::newRow("full name of the other namespace") << "Resource" << 10 << "CSXM:Item.Amount[1 = 1].Sum" << QVariant(10.0);
    QTest::newRow("full name ignores case") << "Resource" << 10 << "csxm:ITEM.Amount[1 = 1].Sum" << QVariant(10.0);
    QTest::newRow("full name of another database") << "Resource" << 10 << "JL:Rate.Value[1 = 1].Sum" << QVariant(5.0);
    QTest::newRow("bare name of one table in another database") << "Resource" << 10 << "Rate.Value[1 = 1].Sum" << QVariant(5.0);
    // 2 * 3 = 6 and 4 / 2 = 2 are worked out first, then 1 + 6 - 2 = 5.
    QTest::newRow("precedence") << "Resource" << 10 << "1 + 2 * 3 - 4 / 2" << QVariant(5.0);
    QTest::newRow("negative leading point") << "Resource" << 10 << "-.2" << QVariant(-0.2);
    QTest::newRow("exponent") << "Resource" << 10 << "1e-05 * 2" << QVariant(2e-05);
    QTest::newRow("escaped quote") << "Resource" << 10 << "'it''s'" << QVariant(s("it's"));
    QTest::newRow("text concatenation") << "Resource" << 10 << "Code + '-' + CostTypeNo" << QVariant(s("C0001-2"));
    // "Template" takes up the positions 1 to 8, so "Hash" starts at 9.
    QTest::newRow("Pos") << "Resource" << 10 << "Pos('Hash', 'TemplateHash')" << QVariant(9);
    QTest::newRow("IIF") << "Resource" << 10 << "IIF(Price > 1, 'dear', 'cheap')" << QVariant(s("dear"));
    // The expected bool is compared by type as well, so a condition has to answer a bool and not
    // the number 1.
    QTest::newRow("condition as a value") << "Resource" << 10 << "(Price > 1) and (CostTypeNo = 2)" << QVariant(true);
    QTest::newRow("division by zero is null") << "Resource" << 10 << "Price / 0" << QVariant();
    QTest::newRow("null operand gives null") << "Resource" << 12 << "Price + 1" << QVariant();
    // Inside the brackets names belong to the detail row, so ~BidNodeID goes from that row to its
    // bid node. The row that passes points at node 4, whose NodeType is 3.
    QTest::newRow("reference of a nested row")
        << "Resource" << 10 << "PRX4GetSameOrEmpty(ResourceDetail.BidNodeID[~BidNodeID.NodeType = 3])" << QVariant(4);
}

void tst_KDSExpr::evalExpr()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);

    const KDSRecord record = exprtest::table(m_model, table).findByID(id);
    QVERIFY(!record.isNull());
    // evalExpr throws on a faulty text, which would fail the row; the nulls expected above come
    // from valid expressions whose operands are null or whose divisor is 0.
    const QVariant actual = record.evalExpr(expression).value();
    QVERIFY2(sameResult(actual, expected), qPrintable(show(actual) + QStringLiteral(" != ") + show(expected)));
}

void tst_KDSExpr::fieldValues_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    // Null and empty text mean different things here: an empty text is written to the field and
    // clears its expression.
    QTest::addColumn<QString>("expression");  // null: keep the stored one
    QTest::addColumn<QVariant>("expected");

    const QString bill = QStringLiteral("FBFXBQItem");
    const QString percent = QStringLiteral("JL_QuantityPercent");
    QTest::newRow("number literal reads back") << bill << 80 << percent << "25" << QVariant(25.0);
    QTest::newRow("written by a float-to-text") << bill << 80 << percent << "1e-05" << QVariant(1e-05);
    QTest::newRow("leading point") << bill << 80 << percent << "-.2" << QVariant(-0.2);
    // 2 * 3 + 5 = 11, as the bill belongs to title 5.
    QTest::newRow("arithmetic") << bill << 80 << percent << "2*3 + BQItemTitleID" << QVariant(11.0);
    QTest::newRow("no expression") << bill << 80 << percent << "" << QVariant();
    // The name is not known to the evaluator, so the field reads as null, and so does arithmetic
    // on it. The same name in a filter throws, as errors_data() expects.
    QTest::newRow("custom macro") << bill << 80 << percent << "DL_QDL" << QVariant();
    QTest::newRow("custom macro in arithmetic") << bill << 80 << percent << "DL_QDL * 2" << QVariant();
    QTest::newRow("syntax error") << bill << 80 << percent << "2 *" << QVariant();
    QTest::newRow("unknown function") << bill << 80 << percent << "Round(2.5)" << QVariant();
    QTest::newRow("division by zero") << bill << 80 << percent << "1/0" << QVariant();
    // The text evaluates without trouble but cannot become the number the field holds, so the
    // field is null.
    QTest::newRow("text that is no number") << bill << 80 << percent << "'abc'" << QVariant();
    QTest::newRow("reference path through two tables")
        << "LMMDetail" << 97 << "BudgetBaseQuantity" << QString() << QVariant(6.0);
    QTest::newRow("reference path, other style")
        << "LMMDetail" << 98 << "BudgetBaseQuantity" << QString() << QVariant(7.0);
    QTest::newRow("reference path without master")
        << "LMMDetail" << 99 << "BudgetBaseQuantity" << QString() << QVariant(8.0);
    QTest::newRow("aggregate of the model")
        << "Summary" << 24 << "JL_DeclareBaseAmount" << QString() << QVariant(10.0);
    QTest::newRow("aggregate of a missing table") << "Summary" << 24 << "JL_DeclareBaseAmount"
                                                  << "Nope.JL_DeclareAmount[SummaryID=21].Sum" << QVariant();
    QTest::newRow("aggregate by full name") << "Summary" << 24 << "JL_DeclareBaseAmount"
                                            << "CSXM:Item.Amount[1 = 1].Sum * 2" << QVariant(20.0);
    // More than one table is called "Item", and the field answers null rather than the sum of one
    // picked at random. A filter reports the same ambiguity with an exception.
    QTest::newRow("aggregate of an ambiguous name") << "Summary" << 24 << "JL_DeclareBaseAmount"
                                                    << "Item.Amount[1 = 1].Sum" << QVariant();
}

void tst_KDSExpr::fieldValues()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);

    const KDSModel model = m_model.clone();  // the rows write expressions
    KDSRecord record = exprtest::table(model, table).findByID(id);
    KDSField f = record.field(field);
    // isNull and not isEmpty: the "no expression" row passes an empty text that has to be written.
    if (!expression.isNull())
        f.setExpression(expression);
    const QVariant actual = f.value();
    QVERIFY2(sameResult(actual, expected), qPrintable(show(actual) + QStringLiteral(" != ") + show(expected)));
    // isNull() must agree with value(), including where the expression exists but fails.
    QCOMPARE(f.isNull(), !expected.isValid());
}

// MarketPrice has an expression that applies only while the field has no data of its own. The
// steps build on each other: derived value, stored value, back to derived, then derived from a
// changed Price.
void tst_KDSExpr::nullExpressionField()
{
    const KDSModel model = m_model.clone();
    KDSRecord record = exprtest::table(model, QStringLiteral("Resource")).findByID(10);
    KDSField price = record.field(QStringLiteral("MarketPrice"));
    // dataIsNull() speaks of the stored data alone, so it is true here even though the field
    // answers 3.0 on the next line.
    QVERIFY(price.dataIsNull());
    QCOMPARE(price.asFloat(), 3.0);  // Price * 2
    price.setAsFloat(5);
    QCOMPARE(price.asFloat(), 5.0);
    QVERIFY(!price.dataIsNull());
    // Dropping the stored 5 brings the expression back: Price is still 1.5, so the answer is 3.0
    // again.
    price.setDataIsNull(true);
    QCOMPARE(price.asFloat(), 3.0);
    // the null expression reads the record's current data
    record.setValue(QStringLiteral("Price"), 4);
    QCOMPARE(price.asFloat(), 8.0);
    // and is null where its operands are
    const KDSRecord noPrice = exprtest::table(model, QStringLiteral("Resource")).findByID(12);
    QVERIFY(noPrice.field(QStringLiteral("MarketPrice")).isNull());
    QVERIFY(exprtest::table(model, QStringLiteral("Resource")).locateEx(QStringLiteral("MarketPrice = 9")).id() == 13);
}

void tst_KDSExpr::expressionFieldsThatReadEachOther_data()
{
    QTest::addColumn<QStringList>("expressions");  // of the fields F0, F1, ...
    QTest::addColumn<QVariant>("expected");        // of F0

    // Worked out from the end: F2 = 3, F1 = 3 * 2 = 6, F0 = 6 + 1 = 7.
    QTest::newRow("chain") << texts({"F1 + 1", "F2 * 2", "3"}) << QVariant(7.0);
    // A field that needs its own value has no answer. This row and the next two expect null for
    // loops of one, two and three fields, where unlimited evaluation would recurse until the stack
    // ran out.
    QTest::newRow("field reads itself") << texts({"F0 + 1"}) << QVariant();
    QTest::newRow("two fields read each other") << texts({"F1 + 1", "F0 + 1"}) << QVariant();
    QTest::newRow("loop through three fields") << texts({"F1", "F2", "F0 * 2"}) << QVariant();
    // F0 to F39 each add 1 to the next field and F40 is 0, so without a limit F0 would be 40.
    // There is no loop here; the depth alone makes the result null.
    QStringList deep;
    for (int i = 0; i < 40; ++i)
        deep << QStringLiteral("F%1 + 1").arg(i + 1);
    deep << QStringLiteral("0");
    QTest::newRow("chain deeper than the nesting bound") << deep << QVariant();
    // F10 is 1 and each of the ten fields before it doubles the next, so F0 = 2^10 = 1024. arg()
    // replaces all occurrences of %1 at once, so one call fills in both names. The row makes sure
    // that the limits leave moderate repeated reading alone.
    QStringList fanOut;
    for (int i = 0; i < 10; ++i)
        fanOut << QStringLiteral("F%1 + F%1").arg(i + 1);
    fanOut << QStringLiteral("1");
    QTest::newRow("fields that read another twice") << fanOut << QVariant(1024.0);
    // Just 16 fields, but each reads the next four times, so plain evaluation would read the last
    // one 4^15 times, over a billion. This has to be stopped by the amount of work, and the field
    // then reads as null.
    QStringList explosion;
    for (int i = 0; i < 15; ++i)
        explosion << QStringLiteral("F%1 + F%1 + F%1 + F%1").arg(i + 1);
    explosion << QStringLiteral("1");
    QTest::newRow("work beyond the bound") << explosion << QVariant();
}

void tst_KDSExpr::expressionFieldsThatReadEachOther()
{
    QFETCH(QStringList, expressions);
    QFETCH(QVariant, expected);

    // One schema is built per row, with as many expression fields as the row has texts. The names
    // F0, F1 and so on must match those used inside the expressions.
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.setPrimaryKey(QStringLiteral("ID"));
    for (int i = 0; i < expressions.size(); ++i)
        schema.addField(QStringLiteral("F%1").arg(i), dtFloat, fkExpression);
    KDSModel model = KDSModel::create();
    KDSTable t = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("T"));
    KDSRecord record = t.newRecord();
    for (int i = 0; i < expressions.size(); ++i)
        record.setExpression(QStringLiteral("F%1").arg(i), expressions.at(i));
    t.append(record);

    QElapsedTimer timer;
    timer.start();
    const QVariant actual = record.value(QStringLiteral("F0"));
    QVERIFY2(sameResult(actual, expected), qPrintable(show(actual) + QStringLiteral(" != ") + show(expected)));
    // The limit is generous, so a slow machine passes; it is there to catch work that grows
    // exponentially.
    QVERIFY2(timer.elapsed() < 10000, "bounded evaluation took too long");
    // a filter over such fields neither throws nor hangs
    QCOMPARE(t.createRecordList(QStringLiteral("F0 > 0")).count(), expected.isValid() ? 1 : 0);
}

void tst_KDSExpr::nestedAggregatesInAFieldAreBounded_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<QVariant>("expected");

    // The limit has to lie between the two rows: 60^3 is 216,000 visits and must work, 60^4 is
    // 12,960,000 and must be given up with null. Moving the limit past either figure breaks a row
    // here.
    QTest::newRow("three levels: 60^3 rows visited") << 3 << QVariant(60.0);
    QTest::newRow("four levels: 60^4 rows, beyond the bound") << 4 << QVariant();
}

void tst_KDSExpr::nestedAggregatesInAFieldAreBounded()
{
    QFETCH(int, levels);
    QFETCH(QVariant, expected);

    KDSModel model = KDSModel::create();
    KDSTable t = model.addDatabase(QStringLiteral("BusinessDB"))
                     .addTable(makeSchema("ID", {{"N", dtInteger}, {"Q", dtFloat, fkExpression}}), QString(), QStringLiteral("T"));
    // With N = 1 in all 60 rows, a sum over the whole table is 60.
    for (int i = 1; i <= 60; ++i)
        addRow(t, i, {{"N", 1}});
    // Built from the inside out. After two rounds it reads T.N[T.N[ID > 0].Sum > 0].Sum. The inner
    // sum is 60 and so above 0, hence all rows pass at each level and the result stays 60 however
    // deep it goes, while the visits grow by a factor of 60 per level.
    QString expression = QStringLiteral("ID > 0");
    for (int i = 0; i < levels; ++i)
        expression = QStringLiteral("T.N[%1].Sum").arg(i == 0 ? expression : expression + QStringLiteral(" > 0"));
    // The expression reads ID and N but not Q, so the field does not depend on itself and a null
    // can come only from the work limit.
    t.record(0).setExpression(QStringLiteral("Q"), expression);

    QElapsedTimer timer;
    timer.start();
    const QVariant actual = t.record(0).value(QStringLiteral("Q"));
    QVERIFY2(sameResult(actual, expected), qPrintable(show(actual) + QStringLiteral(" != ") + show(expected)));
    QVERIFY2(timer.elapsed() < 10000, "bounded evaluation took too long");
}

void tst_KDSExpr::errors_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    // Points at the character where the trouble is noticed. If the text ends too early, that is
    // one past its last character: "PID = 1 and" has 11 characters and expects 12.
    QTest::addColumn<int>("position");  // counted from 1
    QTest::addColumn<QString>("what");

    const QString node = QStringLiteral("BidNode");
    QTest::newRow("missing operand") << node << "(PID = ) and (NodeType = 1)" << 8 << "unexpected ')'";
    QTest::newRow("unknown field") << node << "(NodeType = 1) and (Nodetyp = 2)" << 21 << "unknown field \"Nodetyp\"";
    QTest::newRow("unterminated text") << "Resource" << "Code = 'abc" << 8 << "unterminated text";
    QTest::newRow("unexpected character") << node << "PID # 1" << 5 << "unexpected character '#'";
    QTest::newRow("single ampersand") << node << "PID = 1 & NodeType = 2" << 9 << "'&'";
    QTest::newRow("unexpected end") << node << "PID = 1 and" << 12 << "unexpected end";
    QTest::newRow("chained comparison") << node << "PID = 1 = 1" << 9 << "unexpected '='";
    QTest::newRow("unclosed bracket") << node << "(PID = 1" << 9 << "expected ')'";
    QTest::newRow("custom macro in a condition") << node << "DL_QDL > 0" << 1 << "unknown field \"DL_QDL\"";
    QTest::newRow("unknown function") << node << "Round(PID) = 1" << 1 << "unknown function \"Round\"";
    QTest::newRow("wrong argument count") << node << "Pos('a') = 0" << 1 << "Pos takes 2 argument(s)";
    QTest::newRow("reference through a plain field") << node << "~Name.PID = 1" << 2 << "references no table";
    QTest::newRow("reference without a field") << node << "~PID = 1" << 6 << "expected '.'";
    // Names behind a reference are reported at the start of the path, here the tilde, although
    // "Nmae" itself begins at 6. The aggregates below do the same for an unknown table or field,
    // while a name inside their brackets is reported where it stands.
    QTest::newRow("unknown field behind a reference") << node << "~PID.Nmae = 'Group'" << 1 << "unknown field \"Nmae\"";
    QTest::newRow("unknown aggregate") << "Resource" << "ResourceDetail.ResID[RowID = 1].Avg > 0" << 33 << "unknown aggregate";
    QTest::newRow("unknown table of an aggregate") << "Resource" << "Nope.ResID[RowID = 1].Sum > 0" << 1 << "unknown table \"Nope\"";
    QTest::newRow("unknown field of an aggregate") << "Resource" << "ResourceDetail.Nope[RowID = 1].Sum > 0" << 1 << "unknown field \"Nope\"";
    QTest::newRow("unknown field inside an aggregate") << "Resource" << "ResourceDetail.ResID[Rowid = 1 and Nope = 2].Sum > 0" << 36 << "unknown field \"Nope\"";
    // The message has to list all candidates with their databases, in this order, so that the
    // reader can tell which full name to use.
    const QString ambiguous = QStringLiteral("\"FBFX:Item\" of BusinessDB, \"CSXM:Item\" of BusinessDB and \"FBFX:Item\" of ProjectDB");
    QTest::newRow("ambiguous table of an aggregate") << "Resource" << "Summary.SummaryID[1 = 1].Sum + Item.Amount[1 = 1].Sum > 0"
                                                     << 32 << QString(QStringLiteral("the table name \"Item\" is ambiguous: ") + ambiguous);
    QTest::newRow("ambiguous master table of a reference") << "FBFX:Item" << "~OtherID.Amount = 1" << 1 << ambiguous;
    QTest::newRow("unknown full name") << "Resource" << "FBFX:Nope.Amount[1 = 1].Sum > 0" << 1 << "unknown table \"FBFX:Nope\"";
    QTest::newRow("full name as a field") << "Resource" << "FBFX:Item = 1" << 1 << "unknown field \"FBFX:Item\"";
    QTest::newRow("colon without a name") << "Resource" << "FBFX:.Amount[1 = 1].Sum > 0" << 5 << "unexpected character ':'";
    QTest::newRow("in without a list") << node << "NodeType in 2" << 13 << "expected '['";
    QTest::newRow("is without Null") << node << "PID is 2" << 8 << "expected Null";
    // The error is raised at the 65th of the 70 opening brackets, before the rest is read. Signs
    // nest too: in the next row the 64th of 80 is refused.
    QTest::newRow("nested too deeply") << node << QString(QString(70, QLatin1Char('(')) + QStringLiteral("1") + QString(70, QLatin1Char(')')))
                                       << 65 << "nested too deeply";
    QTest::newRow("signs nested too deeply") << node << QString(QString(80, QLatin1Char('-')) + QStringLiteral("1 = 1")) << 64 << "nested too deeply";
    // A literal too large for a double is refused when it is read. A product that overflows during
    // evaluation is not an error, as "1e308 * 10 > 0" in oddTexts_data() shows.
    QTest::newRow("number out of range") << node << "PID = 1e999" << 7 << "number out of range";
}

// With the table emptied, no record is there to evaluate the filter on. A valid filter then gives
// an empty list, but a wrong name still throws, so a typing error does not stay hidden until data
// arrives.
void tst_KDSExpr::namesOfNestedTablesAreCheckedBeforeAnyRecord()
{
    const KDSModel model = m_model.clone();
    KDSTable resource = exprtest::table(model, QStringLiteral("Resource"));
    resource.clear();
    QVERIFY(resource.createRecordList(QStringLiteral("ResourceDetail.ResID[RowID = 1].Sum > 0")).isEmpty());
    QVERIFY_EXCEPTION_THROWN(resource.createRecordList(QStringLiteral("ResourceDetail.ResID[Rowid = 1 and Nope = 2].Sum > 0")),
                             KDSException);
    QVERIFY_EXCEPTION_THROWN(resource.createRecordList(QStringLiteral("ResourceDetail.Nope[RowID = 1].Sum > 0")), KDSException);
}

void tst_KDSExpr::errors()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);
    QFETCH(int, position);
    QFETCH(QString, what);

    const KDSTable t = exprtest::table(m_model, table);
    // The three entry points must report the same text in the same way, so a row is run through
    // all of them.
    for (int api = 0; api < 3; ++api) {
        try {
            if (api == 0)
                t.createRecordList(condition);
            else if (api == 1)
                t.locateEx(condition);
            else
                t.record(1).evalExpr(condition); // a record whose references lead somewhere
            // Reached when the call above returns normally; QFAIL then leaves the test function,
            // and the remaining entry points are not tried.
            QFAIL("no exception");
        } catch (const KDSException &e) {
            const QString message = e.getMessage();
            QVERIFY2(message.contains(what), qPrintable(message));
            // The space after the number keeps an expected 1 from being found in "position 12".
            QVERIFY2(message.contains(QStringLiteral("position %1 ").arg(position)), qPrintable(message));
            // The message quotes the whole condition and not just the part that failed.
            QVERIFY2(message.contains(QLatin1Char('"') + condition + QLatin1Char('"')), qPrintable(message));
        }
    }
}

void tst_KDSExpr::oddTexts_data()
{
    // texts of the kind the fuzzer feeds: as a filter they either work or throw KDSException; as a
    // field's expression they read as a value or null, never throw
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("conditionThrows");
    QTest::addColumn<QVariant>("fieldValue");

    QTest::newRow("open bracket") << "(" << true << QVariant();
    QTest::newRow("close bracket") << ")" << true << QVariant();
    QTest::newRow("tilde") << "~" << true << QVariant();
    QTest::newRow("dot") << "." << true << QVariant();
    QTest::newRow("sign and dot") << "-." << true << QVariant();
    // The comparison is a bool, but the field it is stored in holds text, so it reads as "true".
    QTest::newRow("number and dot") << "1. = 1" << false << QVariant(s("true"));
    QTest::newRow("number and two dots") << "1..5" << true << QVariant();
    QTest::newRow("quote in a text") << "''''" << false << QVariant();
    QTest::newRow("overflow") << "1e308 * 10 > 0" << false << QVariant();
    QTest::newRow("open call") << "Pos(" << true << QVariant();
    QTest::newRow("empty list") << "PID in []" << true << QVariant();
    QTest::newRow("NUL character") << QString(QStringLiteral("PID") + QChar(0) + QStringLiteral("= 1")) << true << QVariant();
    QTest::newRow("lone surrogate") << QString(QStringLiteral("PID = ") + QChar(0xD800)) << true << QVariant();
    QTest::newRow("Chinese name") << QString::fromUtf8("名称 = 1") << true << QVariant(s("false"));  // unknown: null
    QTest::newRow("wrong arity of IIF") << "IIF(1, 2)" << true << QVariant();
    // In a field the missing table gives null, and null > 0 is false, so the answer is the text
    // "false" and not null. Only as a filter does the text throw.
    QTest::newRow("aggregate of no table") << "ResourceDetails.ResID[1 = 1].Sum > 0" << true << QVariant(s("false"));
    QTest::newRow("long reference chain") << "~PID.~PID.~PID.~PID.~PID.Name = 'x'" << false << QVariant();
    // Three long but flat texts with 5000 repeats each. The limit on nesting must not count them
    // as deep, and parsing or evaluating them must not exhaust the stack. The sum is 1 + 5000 =
    // 5001.
    QString sum = QStringLiteral("1");
    QString conjunction = QStringLiteral("PID > 0");
    QString list = QStringLiteral("NodeType in [0");
    for (int i = 0; i < 5000; ++i) {
        sum += QStringLiteral("+1");
        conjunction += QStringLiteral(" and PID > 0");
        list += QStringLiteral(",0");
    }
    QTest::newRow("long sum") << sum << false << QVariant(5001.0);
    QTest::newRow("long conjunction") << conjunction << false << QVariant(true);
    QTest::newRow("long list") << QString(list + QLatin1Char(']')) << false << QVariant(false);
}

void tst_KDSExpr::oddTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, conditionThrows);
    QFETCH(QVariant, fieldValue);

    const KDSTable node = exprtest::table(m_model, QStringLiteral("BidNode"));
    bool thrown = false;
    try {
        node.createRecordList(text);
    } catch (const KDSException &) {
        thrown = true;
    }
    QCOMPARE(thrown, conditionThrows);

    // A fresh one-row table whose text field V takes the odd text as its expression. PID and
    // NodeType are there because several of the texts read them; both are 1, which decides the
    // expected values.
    KDSModel model = KDSModel::create();
    KDSTable t = model.addDatabase(QStringLiteral("BusinessDB")).addTable(
        makeSchema("ID", {{"PID", dtInteger}, {"NodeType", dtInteger}, {"V", dtString, fkExpression}}), QString(), QStringLiteral("T"));
    const KDSRecord record = addRow(t, 1, {{"PID", 1}, {"NodeType", 1}, {"V", text}});
    const QVariant actual = record.value(QStringLiteral("V"));  // never throws
    // Three cases: a given value is compared as text; with none given, a text that throws as a
    // filter must read as null. For the rest, such as '''', reading the field without an exception
    // is all that is asked.
    if (fieldValue.isValid())
        QCOMPARE(actual.toString(), fieldValue.toString());
    else if (conditionThrows)
        QVERIFY(actual.isNull());  // a syntax error
}

// Values that would end the literal early or change the filter if they were put between quotes as
// they are. Each must come through quotedText as one plain text.
void tst_KDSExpr::quotedText_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "C0002";
    QTest::newRow("quote") << "O'Neil";
    QTest::newRow("injection") << "A' and '1'='1";
    QTest::newRow("closing the bracket") << "x') or (Code <> '";
    QTest::newRow("only quotes") << "''";
    QTest::newRow("operators and brackets") << "a]=[b & c|| ~d.e";
    QTest::newRow("placeholder") << "%1";
    QTest::newRow("Chinese") << QString::fromUtf8("人工'费");
    QTest::newRow("empty") << "";
}

void tst_KDSExpr::quotedText()
{
    QFETCH(QString, value);

    const KDSModel model = m_model.clone();
    KDSTable resource = exprtest::table(model, QStringLiteral("Resource"));
    addRow(resource, 200, {{"Code", value}});
    // A near miss that starts with the same text, so a filter matching by prefix would be noticed.
    addRow(resource, 201, {{"Code", QString(value + QLatin1Char('x'))}});
    // The expected list is taken from the data because the model may already have records with
    // this code, as with "C0002".
    KDSRecordList holding;  // by hand: the records whose code is exactly the value
    for (int i = 0; i < resource.recordCount(); ++i) {
        if (resource.record(i).asString(QStringLiteral("Code")) == value)
            holding.append(resource.record(i));
    }
    // Record 200 was added with exactly this value and 201 can never equal it, so 200 has to be
    // the last id. This keeps the comparison below from passing on two empty lists.
    QVERIFY(idsOf(holding).endsWith(QStringLiteral("200")));
    const QString filter = QStringLiteral("Code = ") + KDSExprUtils::quotedText(value);
    QCOMPARE(idsOf(resource.createRecordList(filter)), idsOf(holding));
    // The literal must also evaluate to the original value, whatever the records hold.
    QCOMPARE(resource.findByID(200).evalExpr(KDSExprUtils::quotedText(value)).asString(), value);
}

// The same filter text is used before and after the schema gains the field it names. A result of
// the first, failed attempt that was kept for this text would make the second one fail too.
void tst_KDSExpr::compiledFilterFollowsSchemaChanges()
{
    const KDSModel model = m_model.clone();
    KDSTable period = exprtest::table(model, QStringLiteral("JL_Period"));
    const QString filter = QStringLiteral("(Closed = true) and (Name <> 'x')");
    QVERIFY_EXCEPTION_THROWN(period.createRecordList(filter), KDSException);
    period.schema().addField(QStringLiteral("Closed"), dtBoolean);
    period.findByID(51).setValue(QStringLiteral("Closed"), true);
    // The other periods have no value in the new field, so "Closed = true" is false for them.
    QCOMPARE(idsOf(period.createRecordList(filter)), QStringLiteral("51"));
}

void tst_KDSExpr::schemaSharedBetweenThreads()
{
    // two models built from one schema, each used by its own thread: the compiled expressions of the
    // shared schema are shared too
    const KDSTableSchema schema = makeSchema("ID", {{"N", dtInteger}, {"Q", dtFloat, fkExpression}});
    std::vector<KDSModel> models;
    for (int m = 0; m < 4; ++m) {
        KDSModel model = KDSModel::create();
        KDSTable t = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("T"));
        // N runs through 0 to 9, so each value occurs in 20 of the 200 rows. Q multiplies it by 0
        // to 6 and is never negative. With seven different expression texts for 200 rows, many
        // rows lead to the same compiled expression.
        for (int i = 1; i <= 200; ++i)
            addRow(t, i, {{"N", i % 10}, {"Q", QStringLiteral("N * %1").arg(i % 7)}});
        models.push_back(model);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (const KDSModel &model : models) {
        // The model is captured by value, so the thread has its own handle. The counter is
        // captured by reference, which holds because the threads are joined before it goes out of
        // scope.
        threads.emplace_back([model, &wrong] {
            const KDSTable t = model.findTable(QStringLiteral("BusinessDB"), QStringLiteral("T"));
            for (int round = 0; round < 50; ++round) {
                // The 50 rounds use ten filter texts five times each. All threads start with the
                // same text, so first use and reuse of a compiled filter can coincide between
                // them.
                const int n = round % 10;
                // Mismatches are counted instead of checked with QCOMPARE, which would merely
                // return from the lambda. The part on Q is true for all rows, but it makes each
                // thread evaluate the shared field expressions.
                if (t.createRecordList(QStringLiteral("(N = %1) and (Q >= 0)").arg(n)).count() != 20)
                    ++wrong;
            }
        });
    }
    // Joining comes before reading the counter, so no thread is still adding to it.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

// Starts the tests with a core application and no GUI, so they run without a display. The moc file
// has to be included after the class because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_KDSExpr)
#include "tst_kdsexpr.moc"
