/*
 * Exercises the record, field and table handles of the KDS model: reading and writing by name and
 * position, conversions, null states, expressions, nested tables, references between records, and
 * how records survive changes around them. Each test builds its own model, obtains a table, makes
 * or appends records and reads the content back, often again after a cancelled bracket, an undo
 * and redo, a clone or a trip through a model file. The cycled helpers generate and check content
 * from a field's index alone, so a write and a later check need share nothing but that index. Much
 * of the later part drops tables, models and records in a chosen order, so that the handles left
 * over are the sole owners of what is then read.
 */
#include "KDSTestModels.h"

#include "KDSException.h"
#include "KDSField.h"
#include "KDSModelFile.h"
#include "KDSRecordList.h"

#include <QtTest>

#include <cmath>

using namespace testmodels;

namespace {

// Looks only in the database BusinessDB; tests that name their own database DB call findTable
// themselves.
KDSTable table(const KDSModel &model, const QString &name)
{
    return model.findTable(QStringLiteral("BusinessDB"), name);
}

// A field of each kind of content a cell keeps, in turn: the record's cells then hold every kind at
// many positions, on both sides of the 8-byte steps their kinds are padded to.
void addCycledField(KDSTableSchema &schema, int i)
{
    // The name carries the index and the last digit of the index picks the kind, so field 17 is
    // F17 and has the kind of case 7. Two cases share a type on purpose: 3 and 4 are a filled and
    // an empty text, 1 and 8 a float without and with an expression beside it.
    const QString name = QStringLiteral("F%1").arg(i);
    switch (i % 10) {
    case 0: schema.addField(name, dtInteger); break;
    case 1: schema.addField(name, dtFloat); break;
    case 2: schema.addField(name, dtBoolean); break;
    case 3: schema.addField(name, dtString); break;
    case 4: schema.addField(name, dtString); break;
    case 5: schema.addField(name, dtDateTime); break;
    case 6: schema.addField(name, dtBytes); break;
    case 7: schema.addField(name, dtFloat, fkExpression); break;
    case 8: schema.addField(name, dtFloat); break;
    default: schema.addField(name, dtTable, fkTable).nestedSchema().addField(QStringLiteral("Code"), dtString); break;
    }
}

// Gives the data that belongs in field i, with the same cases as addCycledField. Fields ending in
// 7 and 9 fall to the default and give an invalid QVariant, because their content is an expression
// or a nested row and not a value.
QVariant cycledValue(int i)
{
    switch (i % 10) {
    case 0: return QVariant(-1000 * i);
    // Negative zero appears for 1, 21, 41 and so on, the other floats are half the index: 11 gives
    // 5.5. Negative zero shows whether the sign bit survives, which an ordinary comparison would
    // miss.
    case 1: return QVariant(i % 20 == 1 ? -0.0 : i * 0.5);
    // Alternates along the cycle, so both states are stored: 2 and 22 give true, 12 gives false. A
    // stored false must stay distinct from a null.
    case 2: return QVariant(i % 20 == 2);
    case 3: return QVariant(QStringLiteral("文本 %1").arg(i));
    case 4: return QVariant(QString(QLatin1String(""))); // empty, not null
    // The index becomes the milliseconds, so it has to stay below 1000; the largest index used
    // here is 209. An index ending in 5 is odd, hence i % 14 is odd too and the offset runs from 1
    // to 13 hours, never zero: 15 gives one hour, 25 gives eleven.
    case 5: return QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, i), Qt::OffsetFromUTC, 3600 * (i % 14)));
    // The length 2 is passed because the first byte is zero; without it the array would end before
    // its first byte. The number behind it tells the fields apart.
    case 6: return QVariant(QByteArray("\x00\xff", 2) + QByteArray::number(i));
    case 8: return QVariant(i * 0.25);
    default: return QVariant();
    }
}

// A field ending in 7 has nothing but its expression, such as "7+1", which evaluates to 8. One
// ending in 8 keeps a text such as "QDL*8" beside its data, 2.0. The others have no expression,
// given as an empty string.
QString cycledExpression(int i)
{
    return i % 10 == 7 ? QStringLiteral("%1+1").arg(i) : i % 10 == 8 ? QStringLiteral("QDL*%1").arg(i) : QString();
}

// Writes the content that cycledDifference later expects. It is not repeatable for fields ending
// in 9: each call appends one more nested row, while the check wants exactly one, so a test must
// cancel or undo the first write before it writes again.
void writeCycled(KDSRecord &record, int i)
{
    const QString name = QStringLiteral("F%1").arg(i);
    if (i % 10 == 9) {
        KDSTable rows = record.field(name).asTable();
        KDSRecord row = rows.newRecord();
        row.setValue(QStringLiteral("Code"), QStringLiteral("c%1").arg(i));
        rows.append(row);
        return;
    }
    const QVariant value = cycledValue(i);
    // Skipping the invalid value matters for fields ending in 7: they get an expression and no
    // data, and writing a null first would be a different case.
    if (value.isValid())
        record.setValue(name, value);
    if (!cycledExpression(i).isEmpty())
        record.setExpression(name, cycledExpression(i));
}

// What differs from the cycled content of field i; empty when it is kept exactly, or when the field
// holds nothing and empty says so.
QString cycledDifference(const KDSRecord &record, int i, bool empty = false)
{
    // Problems come back as text instead of being reported by QCOMPARE here, as that macro returns
    // without a value and so does not fit in a function that returns a string. The caller compares
    // the text with an empty string, and a failure then prints the field and what it holds.
    const QString name = QStringLiteral("F%1").arg(i);
    if (i % 10 == 9) {
        const KDSTable rows = record.field(name).asTable();
        // A null table handle counts as zero rows, so a field that yields no table and one that
        // yields an empty table both pass as empty.
        const int count = rows.isNull() ? 0 : rows.recordCount();
        if (count != (empty ? 0 : 1))
            return QStringLiteral("%1: %2 nested rows").arg(name).arg(count);
        if (!empty && rows.record(0).asString(QStringLiteral("Code")) != QStringLiteral("c%1").arg(i))
            return QStringLiteral("%1: the nested row holds %2").arg(name, rows.record(0).asString(QStringLiteral("Code")));
        return QString();
    }
    // The expression is checked before the value, for each field that is not a table: a field that
    // should have none must not have picked one up from a neighbour when the cells moved.
    const QString expression = empty ? QString() : cycledExpression(i);
    if (record.expression(name) != expression)
        return QStringLiteral("%1: the expression \"%2\"").arg(name, record.expression(name));
    const QVariant value = empty ? QVariant() : cycledValue(i);
    // The expected number follows from the expression text: F17 holds "17+1" and must read 18.0.
    // When the field should be empty, the missing expression text confirmed above settles it.
    if (i % 10 == 7)
        return empty || record.value(name) == QVariant(i + 1.0) ? QString() : QStringLiteral("%1: evaluates to %2").arg(name, record.value(name).toString());
    const QVariant read = record.value(name);
    // Equality alone is too weak here. QVariant can call values of different types equal, two
    // date-times are equal when they name the same instant at different offsets, -0.0 equals 0.0,
    // and a null QString equals an empty one. So type, offset, sign bit and null state are each
    // compared as well.
    const bool same = !value.isValid() ? record.isNull(name)
        : read.userType() == value.userType() && read == value && !record.isNull(name)
            && (value.userType() != QMetaType::QDateTime || read.toDateTime().offsetFromUtc() == value.toDateTime().offsetFromUtc())
            && (value.userType() != QMetaType::Double || std::signbit(read.toDouble()) == std::signbit(value.toDouble()))
            && (value.userType() != QMetaType::QString || read.toString().isNull() == value.toString().isNull());
    return same ? QString() : QStringLiteral("%1: holds %2").arg(name, read.toString());
}

// Covers the fields from from up to, but not including, to. It goes on after a mismatch and joins
// what it finds, so one failure shows the whole pattern of damaged positions; an empty result
// means no difference.
QString cycledDifferences(const KDSRecord &record, int from, int to, bool empty = false)
{
    QStringList found;
    for (int i = from; i < to; ++i) {
        const QString difference = cycledDifference(record, i, empty);
        if (!difference.isEmpty())
            found << difference;
    }
    return found.join(QStringLiteral("; "));
}

// Keeps the order of the list, so a comparison with the result checks the order of the records as
// well as their selection.
QStringList names(const KDSRecordList &records)
{
    QStringList result;
    for (const KDSRecord &record : records.records())
        result << record.asString(QStringLiteral("Name"));
    return result;
}

} // namespace

// Qt Test runs the private slots as tests; where a slot has a partner with the suffix _data, the
// partner runs first and the test is repeated for each row it made. No test relies on what another
// one left behind, as each makes its model afresh. A new test has to be declared here, for its
// definition alone does not make it run.
class tst_KDSRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsByNameIgnoreCaseAndByPosition();
    void unknownFieldRaises();
    void typedValues_data();
    void typedValues();
    void valuesThatDoNotFitAreRefused_data();
    void valuesThatDoNotFitAreRefused();
    void nullStatesPerKind_data();
    void nullStatesPerKind();
    void expressionsAreKeptAsText();
    void contentKeepsItsExactValue_data();
    void contentKeepsItsExactValue();
    void nestedTables();
    void masterRecords();
    void detailRecords_data();
    void detailRecords();
    void detailRecordsSurviveALoop();
    void assignCopiesByName();
    void assignIntoAStoredRecord();
    void fieldAssign();
    void handlesFollowTheirRecord_data();
    void handlesFollowTheirRecord();
    void handlesShareOneRecord();
    void nestedTablesStayWithTheirHandles();
    void recordsOutgrowTheirRoom_data();
    void recordsOutgrowTheirRoom();
    void cellsKeepTheirContentWhenTheyMove_data();
    void cellsKeepTheirContentWhenTheyMove();
    void tablesRefuseFieldsBeyondTheMost();
    void rowsLeavingTheirTableKeepTheirSchema_data();
    void rowsLeavingTheirTableKeepTheirSchema();
    void schemaGrowthReachesEveryRecord();
    void tablesTakeOnlyRecordsOfTheirSchema();
};

void tst_KDSRecord::fieldsByNameIgnoreCaseAndByPosition()
{
    KDSModel model = bidModel();
    KDSRecord node = addNode(table(model, QStringLiteral("BidNode")), QStringLiteral("一号楼"));
    QCOMPARE(node.findField(QStringLiteral("name")).asString(), QStringLiteral("一号楼"));
    QCOMPARE(node.fields(2).name(), QStringLiteral("Name"));
    // Two field handles are equal when they mean the same field of the same record, whichever way
    // they were found, here by position and by a name in other case.
    QCOMPARE(node.fields(2), node.field(QStringLiteral("NAME")));
    // A position outside the fields, above or below, gives an invalid field instead of raising,
    // unlike an unknown name passed to setValue or value.
    QVERIFY(!node.fields(99).isValid());
    QVERIFY(!node.fields(-1).isValid());
    QCOMPARE(node.fieldCount(), 8);
    QVERIFY(node.hasField(QStringLiteral("jl_httype")));
    QCOMPARE(node.field(QStringLiteral("Name")).record(), node);
    QCOMPARE(node.field(QStringLiteral("Amount")).dataType(), dtFloat);
}

void tst_KDSRecord::unknownFieldRaises()
{
    KDSModel model = bidModel();
    KDSRecord node = addNode(table(model, QStringLiteral("BidNode")), QStringLiteral("a"));
    // Written out as try and catch because the message is examined too. QFAIL returns from the
    // test and throws nothing here, so the handler runs only for the refusal itself.
    try {
        node.setValue(QStringLiteral("NoSuchField"), 1);
        QFAIL("an unknown field was written");
    } catch (const KDSException &e) {
        // The message has to name both the field and the table, which is what makes a misspelt
        // name findable.
        QVERIFY(e.getMessage().contains(QStringLiteral("NoSuchField")));
        QVERIFY(e.getMessage().contains(QStringLiteral("BidNode")));
    }
    QVERIFY_EXCEPTION_THROWN(node.value(QStringLiteral("NoSuchField")), KDSException);
    // A default-made field belongs to no record, so writing to it must raise instead of being
    // silently dropped.
    QVERIFY_EXCEPTION_THROWN(KDSField().setValue(1), KDSException);
}

// Each row writes one value into a field of BidNode and gives what must be read back. The type of
// the expected value matters as well as its content; an invalid QVariant stands for null.
void tst_KDSRecord::typedValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");

    QTest::newRow("int") << QStringLiteral("JL_HTType") << QVariant(2) << QVariant(2);
    // Blanks around a number are ignored when text is turned into an integer.
    QTest::newRow("int from text") << QStringLiteral("JL_HTType") << QVariant(QStringLiteral(" 12 ")) << QVariant(12);
    // Rounded to the nearest integer, not cut off: 2.6 becomes 3 and not 2.
    QTest::newRow("int from float rounds") << QStringLiteral("JL_HTType") << QVariant(2.6) << QVariant(3);
    // An empty text has no number in it, yet it is not refused like "abc" is; it clears the field.
    QTest::newRow("int from empty text is null") << QStringLiteral("JL_HTType") << QVariant(QString()) << QVariant();
    QTest::newRow("float") << QStringLiteral("Amount") << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("float from text") << QStringLiteral("Amount") << QVariant(QStringLiteral("120.5")) << QVariant(120.5);
    QTest::newRow("float from int") << QStringLiteral("Amount") << QVariant(3) << QVariant(3.0);
    QTest::newRow("bool") << QStringLiteral("IsLeaf") << QVariant(true) << QVariant(true);
    QTest::newRow("bool from text") << QStringLiteral("IsLeaf") << QVariant(QStringLiteral("False")) << QVariant(false);
    QTest::newRow("bool from int") << QStringLiteral("IsLeaf") << QVariant(1) << QVariant(true);
    QTest::newRow("text from number") << QStringLiteral("Name") << QVariant(25) << QVariant(QStringLiteral("25"));
    QTest::newRow("null") << QStringLiteral("Name") << QVariant() << QVariant();
}

void tst_KDSRecord::typedValues()
{
    QFETCH(QString, field);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    KDSModel model = bidModel();
    KDSRecord node = addNode(table(model, QStringLiteral("BidNode")), QStringLiteral("a"));
    node.setValue(field, written);
    const QVariant value = node.value(field);
    // The null state is compared first and alone, because a null may come back as an invalid
    // variant or as a typed null, and those two need not compare equal.
    QCOMPARE(value.isNull(), read.isNull());
    if (!read.isNull()) {
        // Without the type check an integer 3 read from a float field would pass, since QVariant
        // treats 3 and 3.0 as equal.
        QCOMPARE(value.type(), read.type());
        QCOMPARE(value, read);
    }
}

// Each row is a value the field cannot represent, next to the conversions that typedValues
// accepts: " 12 " is an integer, "abc" is not.
void tst_KDSRecord::valuesThatDoNotFitAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("written");
    QTest::newRow("text into int") << QStringLiteral("JL_HTType") << QVariant(QStringLiteral("abc"));
    // 1 shifted by 40 is 1099511627776, far above 2147483647, the largest 32-bit integer. It must
    // be refused, not cut down to its low bits, which are zero.
    QTest::newRow("overflowing int") << QStringLiteral("JL_HTType") << QVariant(qlonglong(1) << 40);
    QTest::newRow("huge float into int") << QStringLiteral("JL_HTType") << QVariant(1e20);
    QTest::newRow("text into float") << QStringLiteral("Amount") << QVariant(QStringLiteral("12,5x"));
    QTest::newRow("text into bool") << QStringLiteral("IsLeaf") << QVariant(QStringLiteral("maybe"));
    // A table field holds rows, so it takes no plain value of any type through setValue; its
    // content is reached with asTable.
    QTest::newRow("value into table") << QStringLiteral("PrjInfo") << QVariant(1);
}

void tst_KDSRecord::valuesThatDoNotFitAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QVariant, written);
    KDSModel model = bidModel();
    KDSRecord node = addNode(table(model, QStringLiteral("BidNode")), QStringLiteral("a"));
    // Known values go in first, so that a refused write which had already cleared or altered the
    // field would show in the checks at the end. For a row that aims at another field they show
    // that its neighbours were left alone.
    node.setValue(QStringLiteral("JL_HTType"), 1);
    node.setValue(QStringLiteral("Amount"), 2.0);
    try {
        node.setValue(field, written);
        QFAIL("a value that does not fit was stored");
    } catch (const KDSException &e) {
        // The message must contain the name of the field that was written, and is printed when it
        // does not.
        QVERIFY2(e.getMessage().contains(field), qPrintable(e.getMessage()));
    }
    QCOMPARE(node.asInteger(QStringLiteral("JL_HTType")), 1); // the old value stays
    QCOMPARE(node.asFloat(QStringLiteral("Amount")), 2.0);
}

void tst_KDSRecord::nullStatesPerKind_data()
{
    // what the value and the stored data say for each kind, before and after a write
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("useExpression");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("nullBefore");
    QTest::addColumn<bool>("dataNullBefore");
    QTest::addColumn<QVariant>("valueAfter");
    QTest::addColumn<bool>("dataNullAfter");

    // Ordinary data: value and stored data are null together before the write and filled together
    // after it.
    QTest::newRow("plain data") << QStringLiteral("Code") << false << QStringLiteral("010101")
                                << true << true << QVariant(QStringLiteral("010101")) << false;
    // For a field of this kind the expression counts as its stored data: setting "25" turns
    // dataIsNull to false, and the value reads as the evaluated 25.0.
    QTest::newRow("expression") << QStringLiteral("QuantityExpr") << true << QStringLiteral("25")
                                << true << true << QVariant(25.0) << false;
    // A text given to setValue on an expression field ends up readable as a number as well: "7"
    // reads 7.0.
    QTest::newRow("expression set as value") << QStringLiteral("QuantityExpr") << false << QStringLiteral("7")
                                             << true << true << QVariant(7.0) << false;
    // Here the two states part: the text is stored, so the data is not null, but it yields no
    // number, so the value is. Code that wants to know whether the user entered something has to
    // ask dataIsNull, not isNull.
    QTest::newRow("expression that does not evaluate") << QStringLiteral("QuantityExpr") << true << QStringLiteral("DL_QDL")
                                                       << true << true << QVariant() << false;
    // a kind-6 field reads its null expression while its data is null
    QTest::newRow("null-expression data") << QStringLiteral("Quantity") << false << QStringLiteral("3")
                                          << false << true << QVariant(3.0) << false;
    QTest::newRow("calculated") << QStringLiteral("Rate") << false << QStringLiteral("1.5")
                                << true << true << QVariant(1.5) << false;
}

void tst_KDSRecord::nullStatesPerKind()
{
    QFETCH(QString, field);
    QFETCH(bool, useExpression);
    QFETCH(QString, content);
    QFETCH(bool, nullBefore);
    QFETCH(bool, dataNullBefore);
    QFETCH(QVariant, valueAfter);
    QFETCH(bool, dataNullAfter);

    KDSModel model = bidModel();
    KDSTable bills = table(model, QStringLiteral("FBFX:BQItem"));
    KDSRecord bill = bills.newRecord();
    bills.append(bill);
    // This one handle is taken before the writes and used to the end, so it has to show each
    // change of state without being fetched again.
    KDSField f = bill.field(field);
    QCOMPARE(f.isNull(), nullBefore);
    QCOMPARE(f.dataIsNull(), dataNullBefore);
    if (useExpression)
        f.setExpression(content);
    else
        f.setValue(content);
    QCOMPARE(f.value(), valueAfter);
    // isNull has to agree with value in each state, including an expression that is stored but
    // does not evaluate.
    QCOMPARE(f.isNull(), valueAfter.isNull());
    QCOMPARE(f.dataIsNull(), dataNullAfter);

    // Clearing the data must lead back to the state before the write. That is not the same as a
    // null value: Quantity has null data again, yet its value is not null, as nullBefore is false
    // for it.
    f.setDataIsNull(true);
    QVERIFY(f.dataIsNull());
    QCOMPARE(f.isNull(), nullBefore);
    f.setIsNull(false); // a cleared field gets its type's empty value back
    QVERIFY(!f.dataIsNull());
}

void tst_KDSRecord::expressionsAreKeptAsText()
{
    KDSModel model = bidModel();
    KDSTable bills = table(model, QStringLiteral("FBFX:BQItem"));
    KDSRecord bill = bills.newRecord();
    bills.append(bill);
    // The text is kept as typed and not normalised to "-0.2", although it evaluates to that
    // number.
    bill.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("-.2"));
    QCOMPARE(bill.expression(QStringLiteral("QuantityExpr")), QStringLiteral("-.2"));
    QCOMPARE(bill.asFloat(QStringLiteral("QuantityExpr")), -0.2);
    // any field may carry an expression text beside its data
    bill.setValue(QStringLiteral("Code"), QStringLiteral("A"));
    // Code is a plain data field, so the expression is only carried along: the value stays "A" and
    // the text is returned unevaluated.
    bill.setExpression(QStringLiteral("Code"), QStringLiteral("IIF(1,2,3)"));
    QCOMPARE(bill.asString(QStringLiteral("Code")), QStringLiteral("A"));
    QCOMPARE(bill.expression(QStringLiteral("Code")), QStringLiteral("IIF(1,2,3)"));
    // The explicit length keeps the leading zero byte, and the comparison proves that the stored
    // bytes do not stop at it.
    bill.field(QStringLiteral("Flags")).setAsBytes(QByteArray("\x00\x01", 2));
    QCOMPARE(bill.field(QStringLiteral("Flags")).asBytes(), QByteArray("\x00\x01", 2));
}

// Every form a field's content may take (a value of each type, an empty text that is not null, a
// date-time with an offset, an expression alone or beside data) reads back with its exact type, and
// so it does after a copy, a cancel, an undo and redo, and a model file of either format.
void tst_KDSRecord::contentKeepsItsExactValue_data()
{
    // Each row fills one field of the schema built in the test, with data, an expression or both.
    // An invalid value means that no data is written, an empty expression that none is set.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expression");

    const QDateTime offset = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 8 * 3600);
    // The smallest 32-bit integer. It is spelt as a difference because 2147483648 does not fit
    // into an int, so the literal with a minus sign would have a wider type and the variant would
    // not hold an int.
    QTest::newRow("int") << QStringLiteral("Int") << QVariant(-2147483647 - 1) << QString();
    // Compares equal to 0.0, so the test looks at its sign bit as well.
    QTest::newRow("float") << QStringLiteral("Float") << QVariant(-0.0) << QString();
    // False must come back as a stored false and not as an empty field.
    QTest::newRow("bool") << QStringLiteral("Bool") << QVariant(false) << QString();
    QTest::newRow("text") << QStringLiteral("Text") << QVariant(QStringLiteral("挖土方")) << QString();
    QTest::newRow("empty text") << QStringLiteral("Text") << QVariant(QString(QLatin1String(""))) << QString();
    // One millisecond after the epoch: a format that keeps whole seconds would lose it.
    QTest::newRow("date-time in UTC") << QStringLiteral("When") << QVariant(QDateTime::fromMSecsSinceEpoch(1, Qt::UTC)) << QString();
    QTest::newRow("date-time with an offset") << QStringLiteral("When") << QVariant(offset) << QString();
    QTest::newRow("bytes") << QStringLiteral("Bytes") << QVariant(QByteArray("\x00\xff", 2)) << QString();
    QTest::newRow("empty bytes") << QStringLiteral("Bytes") << QVariant(QByteArray("")) << QString();
    // The test expects 3.0 wherever a row has no value, so another row with an expression alone
    // would also have to evaluate to 3.
    QTest::newRow("expression alone") << QStringLiteral("Expr") << QVariant() << QStringLiteral("1+2");
    QTest::newRow("data and expression") << QStringLiteral("Float") << QVariant(2.5) << QStringLiteral("QDL*2");
}

void tst_KDSRecord::contentKeepsItsExactValue()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, expression);
    // The model is built by hand because the test needs one field of each type, plus one whose
    // content is an expression.
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("Int"), dtInteger);
    schema.addField(QStringLiteral("Float"), dtFloat);
    schema.addField(QStringLiteral("Bool"), dtBoolean);
    schema.addField(QStringLiteral("Text"), dtString);
    schema.addField(QStringLiteral("When"), dtDateTime);
    schema.addField(QStringLiteral("Bytes"), dtBytes);
    schema.addField(QStringLiteral("Expr"), dtFloat, fkExpression);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable rows = model.addDatabase(QStringLiteral("DB")).addTable(schema, QString(), QStringLiteral("T"));
    KDSRecord record = rows.newRecord();
    rows.append(record);

    // Writes just the parts the row has. It is called twice, once in a bracket that is cancelled
    // and once in one that is kept, so both runs store the same content.
    const auto write = [&] {
        if (value.isValid())
            record.setValue(field, value);
        if (!expression.isEmpty())
            record.setExpression(field, expression);
    };
    // Takes the record as a parameter because it also judges the copy and the records read back
    // from the files. The expression text is compared first, then type, value and null state, and
    // for date-times and floats the offset and the sign, which equality does not see.
    const auto holds = [&](const KDSRecord &r) {
        if (r.expression(field) != expression)
            return false;
        if (!value.isValid())
            return r.value(field) == QVariant(3.0); // the expression evaluated
        const QVariant read = r.value(field);
        return read.userType() == value.userType() && read == value && !r.isNull(field)
            && (value.userType() != QMetaType::QDateTime || read.toDateTime().offsetFromUtc() == value.toDateTime().offsetFromUtc())
            && (value.userType() != QMetaType::Double || std::signbit(read.toDouble()) == std::signbit(value.toDouble()));
    };
    // The stored text is checked beside the null state, since a text can remain where the value is
    // null.
    const auto empty = [&](const KDSRecord &r) { return r.isNull(field) && r.expression(field).isEmpty(); };

    // The first round is thrown away: the cancel has to take back data and expression alike. The
    // copy is made inside the bracket, while the content is there, and belongs to no table.
    model.beginUpdate();
    write();
    QVERIFY(holds(record));
    KDSRecord copy = rows.newRecord();
    copy.assign(record);
    QVERIFY(holds(copy));
    model.cancelUpdate();
    QVERIFY(empty(record));
    QVERIFY(holds(copy)); // a copy shares texts, not changes

    model.beginUpdate(); // one command for data and expression
    write();
    model.endUpdate();
    // A single undo must empty the field even when the row wrote both data and an expression, and
    // a single redo must bring both back.
    QVERIFY(model.undo());
    QVERIFY(empty(record));
    QVERIFY(model.redo());
    QVERIFY(holds(record));
    // Runs after the redo, so what is saved is the restored content and not the first write. Each
    // format gets its own trip to bytes and back.
    for (const KDSModelFile::Format format : {KDSModelFile::Binary, KDSModelFile::Json}) {
        const KDSModel back = KDSModelFile::fromBytes(KDSModelFile::toBytes(model, format), QStringLiteral("test"));
        QVERIFY(holds(back.findTable(QStringLiteral("DB"), QStringLiteral("T")).record(0)));
    }
}

void tst_KDSRecord::nestedTables()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    KDSRecord node = addNode(nodes, QStringLiteral("a"));
    KDSField infoField = node.field(QStringLiteral("PrjInfo"));
    QCOMPARE(infoField.fieldKind(), fkTable);
    // The field counts as null while its table has no rows, though asTable on the next lines gives
    // a usable table all the same. A null field therefore does not mean a null table handle.
    QVERIFY(infoField.dataIsNull());
    KDSTable info = infoField.asTable();
    QVERIFY(!info.isNull());
    QCOMPARE(info, infoField.asTable()); // the same nested table on every call
    QCOMPARE(info.ownerField(), infoField);
    QCOMPARE(info.ownerField().record(), node);
    QCOMPARE(info.model(), model);
    // A nested table knows its model and its owner field but is not listed in a database, so code
    // that goes from a table to its database must allow for null.
    QVERIFY(info.database().isNull());
    QCOMPARE(info.schema(), nodes.schema().findFieldSchema(QStringLiteral("PrjInfo")).nestedSchema());

    KDSRecord row = info.newRecord();
    row.setValue(QStringLiteral("Code"), QStringLiteral("CBidNameID"));
    info.append(row);
    // The row was made without an id and receives one when it is appended.
    QVERIFY(row.id() >= 1);
    QCOMPARE(row.model(), model);
    QVERIFY(!infoField.dataIsNull());
    QVERIFY(infoField.value().isNull()); // a table field has no value of its own
    // Asking a field that is not a table for its table gives a null handle and does not raise.
    QVERIFY(node.field(QStringLiteral("Name")).asTable().isNull());
    // nested ids come from the model's counter too
    QVERIFY(addNode(nodes, QStringLiteral("b")).id() > row.id());

    // Emptying the field removes the rows from the table that info already refers to; the handle
    // is not left with a stale copy. The handle row keeps the removed row, which is appended again
    // further down.
    infoField.setIsNull(true);
    QCOMPARE(info.recordCount(), 0);

    // a detached record's nested rows get ids; inserting it moves the model's counter past them
    KDSRecord detached = nodes.newRecord();
    KDSTable detachedInfo = detached.field(QStringLiteral("PrjInfo")).asTable();
    KDSRecord high = detachedInfo.newRecord();
    // A high id is set by hand on a nested row of a record that is in no model yet. If inserting
    // the outer record did not look into its nested tables, the counter would later hand out 500 a
    // second time.
    high.setID(500);
    detachedInfo.append(high);
    QVERIFY(detachedInfo.model().isNull());
    nodes.append(detached);
    QCOMPARE(detachedInfo.model(), model);
    QVERIFY(model.nextRecordID() > 500);

    // a nested table copied onto a table field the schema gained after the record was made: the
    // record's cells grow during the copy, and the source's rows still arrive
    nodes.schema().addField(QStringLiteral("PrjInfoCopy"), dtTable, fkTable).nestedSchema().addField(QStringLiteral("Code"), dtString);
    // Possible because emptying the field took this row out of its table; a row that still
    // belonged to a table would be refused.
    node.field(QStringLiteral("PrjInfo")).asTable().append(row);
    node.field(QStringLiteral("PrjInfoCopy")).assign(node.field(QStringLiteral("PrjInfo")));
    const KDSTable copied = node.field(QStringLiteral("PrjInfoCopy")).asTable();
    QCOMPARE(copied.recordCount(), 1);
    QCOMPARE(copied.record(0).asString(QStringLiteral("Code")), QStringLiteral("CBidNameID"));
}

// A master record is the one a reference field points to by id: PID leads to another row of the
// same table, PeriodID to a row of JL_Period. Each way in which there is nothing to find gives a
// null record and no exception.
void tst_KDSRecord::masterRecords()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    KDSTable periods = table(model, QStringLiteral("JL_Period"));
    KDSRecord root = addNode(nodes, QStringLiteral("root"));
    KDSRecord child = addNode(nodes, QStringLiteral("child"), root.id());
    KDSRecord period = periods.newRecord();
    period.setValue(QStringLiteral("Name"), QStringLiteral("第1期"));
    periods.append(period);
    child.setValue(QStringLiteral("PeriodID"), period.id());

    QCOMPARE(child.masterRecord(QStringLiteral("PID")), root);
    QCOMPARE(child.field(QStringLiteral("pid")).masterRecord(), root);
    QCOMPARE(child.masterRecord(QStringLiteral("PeriodID")), period);
    QVERIFY(root.masterRecord(QStringLiteral("PID")).isNull());           // no value
    QVERIFY(child.masterRecord(QStringLiteral("Name")).isNull());         // no reference
    QVERIFY(child.masterRecord(QStringLiteral("NoSuchField")).isNull());  // no field
    // No node has the id 999. The write itself is accepted, so a reference may dangle, and only
    // the lookup shows it.
    child.setValue(QStringLiteral("PID"), 999);
    QVERIFY(child.masterRecord(QStringLiteral("PID")).isNull());          // dangling id
}

// The link names the referring field with a leading tilde; an empty link gives the same records as
// ~PID here. The expected names are in the order the call must return them.
void tst_KDSRecord::detailRecords_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("default link") << QString() << false << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("named link") << QStringLiteral("~PID") << false << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // Depth first puts the children of a directly behind it. In the table b stands before a1 and
    // a2, so returning the rows in table order would give a, b, a1, a2 and fail.
    QTest::newRow("recursive, depth first") << QStringLiteral("~PID") << true
                                            << QStringList{QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("a2"),
                                                           QStringLiteral("b")};
    // An unknown link field selects nothing, just as an unknown table does in the test.
    QTest::newRow("unknown link field") << QStringLiteral("~Nothing") << false << QStringList();
}

void tst_KDSRecord::detailRecords()
{
    QFETCH(QString, link);
    QFETCH(bool, recursive);
    QFETCH(QStringList, expected);
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    KDSRecord root = addNode(nodes, QStringLiteral("root"));
    KDSRecord a = addNode(nodes, QStringLiteral("a"), root.id());
    // A second node outside the root's subtree, which must stay out of each result. It stands
    // between a and b, so the search has to pass over it.
    addNode(nodes, QStringLiteral("other"));
    addNode(nodes, QStringLiteral("b"), root.id());
    addNode(nodes, QStringLiteral("a1"), a.id());
    addNode(nodes, QStringLiteral("a2"), a.id());
    QCOMPARE(names(root.detailRecords(QStringLiteral("BidNode"), link, recursive)), expected);
    QVERIFY(root.detailRecords(QStringLiteral("NoSuchTable"), link, recursive).isEmpty());
}

void tst_KDSRecord::detailRecordsSurviveALoop()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    // The ids are given explicitly because the loop needs them: a is 1, and b is 2 with 1 as its
    // parent.
    KDSRecord a = addNode(nodes, QStringLiteral("a"), -1, 1);
    addNode(nodes, QStringLiteral("b"), 1, 2);
    a.setValue(QStringLiteral("PID"), 2); // a loop in bad data must not recurse forever
    // From a the search reaches b and then a again, where it has to stop. The starting record is
    // not among its own details, so the answer is b alone.
    QCOMPARE(names(a.detailRecords(QStringLiteral("BidNode"), QString(), true)), QStringList{QStringLiteral("b")});
}

void tst_KDSRecord::assignCopiesByName()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    // The explicit id 8 makes it visible below that the key was copied and not newly assigned.
    KDSRecord source = addNode(nodes, QStringLiteral("源"), -1, 8);
    source.setValue(QStringLiteral("Amount"), 1.25);
    source.setExpression(QStringLiteral("Name"), QStringLiteral("text expr"));
    KDSTable info = source.field(QStringLiteral("PrjInfo")).asTable();
    KDSRecord infoRow = info.newRecord();
    infoRow.setValue(QStringLiteral("Value"), QStringLiteral("v"));
    info.append(infoRow);

    // another model whose table names the fields in other case and order and lacks some
    KDSModel other = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    // Amount is a float in the source and a text here, so the copy must convert as well as match
    // names regardless of case: 1.25 arrives as "1.25".
    schema.addField(QStringLiteral("AMOUNT"), dtString);
    schema.addField(QStringLiteral("name"), dtString);
    schema.addField(QStringLiteral("BidNodeID"), dtInteger);
    schema.addField(QStringLiteral("Extra"), dtInteger);
    KDSTableSchema nested = schema.addField(QStringLiteral("prjinfo"), dtTable, fkTable).nestedSchema();
    nested.addField(QStringLiteral("value"), dtString);
    schema.setPrimaryKey(QStringLiteral("BidNodeID"));
    KDSTable target = other.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("BidNode"));
    KDSRecord copy = target.newRecord();
    // The source has no field of this name; a copy that cleared the target first would lose the 5.
    copy.setValue(QStringLiteral("Extra"), 5);
    // The target is in no table yet, which is why it may take over the source's id. A stored
    // record keeps its own, as assignIntoAStoredRecord shows.
    copy.assign(source);

    QCOMPARE(copy.id(), 8); // the key is copied too
    QCOMPARE(copy.asString(QStringLiteral("amount")), QStringLiteral("1.25"));
    QCOMPARE(copy.asString(QStringLiteral("Name")), QStringLiteral("源"));
    QCOMPARE(copy.expression(QStringLiteral("Name")), QStringLiteral("text expr"));
    QCOMPARE(copy.asInteger(QStringLiteral("Extra")), 5); // fields the source lacks stay
    KDSTable copiedInfo = copy.field(QStringLiteral("PrjInfo")).asTable();
    QCOMPARE(copiedInfo.recordCount(), 1);
    // The nested row keeps its id on the way into the other model, so something that refers to it
    // by id still finds it in the copy.
    QCOMPARE(copiedInfo[0].id(), infoRow.id());
    QCOMPARE(copiedInfo[0].asString(QStringLiteral("Value")), QStringLiteral("v"));

    // null states travel too
    source.setIsNull(QStringLiteral("Amount"), true);
    // The second copy overwrites the earlier "1.25": a null in the source is copied like a value
    // and not skipped as absent.
    copy.assign(source);
    QVERIFY(copy.isNull(QStringLiteral("Amount")));
}

void tst_KDSRecord::assignIntoAStoredRecord()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    // Ids 3 and 4 are fixed, so that the later copy from record 4 carries an id that is already in
    // use in this table.
    KDSRecord stored = addNode(nodes, QStringLiteral("stored"), -1, 3);
    addNode(nodes, QStringLiteral("taken"), -1, 4);

    KDSRecord noId = nodes.newRecord();
    noId.setValue(QStringLiteral("Name"), QStringLiteral("template"));
    stored.assign(noId); // a source without an id leaves the stored record's id alone
    QCOMPARE(stored.id(), 3);
    QCOMPARE(stored.asString(QStringLiteral("Name")), QStringLiteral("template"));

    // nor does a source whose id another record of the table holds: a stored record keeps its identity
    KDSRecord other = nodes.findByID(4);
    stored.assign(other);
    QCOMPARE(stored.id(), 3);
    QCOMPARE(stored.asString(QStringLiteral("Name")), QStringLiteral("taken"));
    // The lookup by id must still lead to this record; had the id been overwritten by the copy,
    // two rows would claim 4 and none 3.
    QCOMPARE(nodes.findByID(3), stored);
    // One nested row goes in so that the copy onto itself has something to lose. Clearing the
    // target before reading the source would empty both, as they are the same field.
    stored.field(QStringLiteral("PrjInfo")).asTable().append(stored.field(QStringLiteral("PrjInfo")).asTable().newRecord());
    stored.field(QStringLiteral("PrjInfo")).assign(stored.field(QStringLiteral("PrjInfo")));
    QCOMPARE(stored.field(QStringLiteral("PrjInfo")).asTable().recordCount(), 1); // onto itself: nothing lost
    stored.assign(stored); // assigning a record to itself changes nothing
    QCOMPARE(stored.asString(QStringLiteral("Name")), QStringLiteral("taken"));
}

// Field by field, assign carries the expression text and the data separately, also between fields
// of different kinds, here from an expression field into the calculated Rate.
void tst_KDSRecord::fieldAssign()
{
    KDSModel model = bidModel();
    KDSTable bills = table(model, QStringLiteral("FBFX:BQItem"));
    KDSRecord bill = bills.newRecord();
    bills.append(bill);
    bill.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("10"));
    bill.field(QStringLiteral("Rate")).assign(bill.field(QStringLiteral("QuantityExpr")));
    QCOMPARE(bill.expression(QStringLiteral("Rate")), QStringLiteral("10"));
    // Rate has received the text "10" but no data. So dataIsNull speaks of the data alone for this
    // kind, whereas for QuantityExpr it already turns false when an expression is set.
    QVERIFY(bill.field(QStringLiteral("Rate")).dataIsNull()); // the expression had no stored data
    bill.setValue(QStringLiteral("Quantity"), 4.0);
    bill.field(QStringLiteral("Rate")).assign(bill.field(QStringLiteral("Quantity")));
    QCOMPARE(bill.asFloat(QStringLiteral("Rate")), 4.0);
    // An invalid source raises; it is not taken as a null to be copied.
    QVERIFY_EXCEPTION_THROWN(bill.field(QStringLiteral("Rate")).assign(KDSField()), KDSException);
}

// Supplies a main with a QCoreApplication and no GUI, so the tests run without a display. The
// tests defined below it are run too, since the list of slots comes from the class declaration and
// not from the order of the definitions.
QTEST_GUILESS_MAIN(tst_KDSRecord)
// A record keeps its cell count in 16 bits: a table holds at most 32767 fields, and the one beyond is
// refused with a message, leaving the schema and its records as they were.
void tst_KDSRecord::cellsKeepTheirContentWhenTheyMove_data()
{
    QTest::addColumn<int>("fields"); // of the schema when the record is made
    QTest::addColumn<int>("added");  // fields the schema gains afterwards, twice

    // With 0 the schema has no ID either, so the record starts from a schema without fields. The
    // test still counts names from F1: the first round adds F1 to F9, the second F10 to F18.
    QTest::newRow("no field") << 0 << 9;
    QTest::newRow("one field") << 1 << 8;
    // Seven, eight and nine fields, each growing by a few, put the count just below, on and just
    // above a multiple of eight, where the padding between kinds and payloads changes.
    QTest::newRow("seven fields") << 7 << 1;
    QTest::newRow("eight fields") << 8 << 1;
    QTest::newRow("nine fields") << 9 << 7;
    QTest::newRow("twelve fields") << 12 << 3;
    // Grows from 70 to 140 and then to 210 fields, so that each case of the cycle occurs many
    // times over and whole blocks of cells have to move.
    QTest::newRow("seventy fields") << 70 << 70;
}

// A record's cells keep their kinds apart from their payloads: every kind of content, at every
// position, reads back exactly after the cells move out of the record's room and again to a larger
// block, after cancel, undo and redo of writes into moved cells, in a clone and through both file
// formats (the sanitizer build checks the moves and the frees).
void tst_KDSRecord::cellsKeepTheirContentWhenTheyMove()
{
    QFETCH(int, fields);
    QFETCH(int, added);
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    if (fields > 0) {
        schema.addField(QStringLiteral("ID"), dtInteger);
        schema.setPrimaryKey(QStringLiteral("ID"));
    }
    for (int i = 1; i < fields; ++i)
        addCycledField(schema, i);
    KDSTable rows = model.addDatabase(QStringLiteral("DB")).addTable(schema, QString(), QStringLiteral("T"));
    KDSRecord record = rows.newRecord();
    // Written while the record is still in no table, so the first check also covers content that
    // existed before the record was appended.
    for (int i = 1; i < fields; ++i)
        writeCycled(record, i);
    rows.append(record);
    QCOMPARE(cycledDifferences(record, 1, fields), QString());

    // The index of the next field to add, not always the field count: index 0 belongs to ID, so it
    // starts at 1 even when the schema has no fields.
    int total = qMax(1, fields);
    // Two rounds, because the cells first leave the room made with the record and then move from
    // one separate block to a larger one.
    for (int round = 0; round < 2; ++round) {
        const int from = total;
        total += added;
        for (int i = from; i < total; ++i)
            addCycledField(schema, i);
        // The new fields have to read as empty on a record made before them, with no content left
        // from old neighbours. The argument true asks for emptiness instead of the cycled content.
        QCOMPARE(cycledDifferences(record, from, total, true), QString());
        model.beginUpdate();
        for (int i = from; i < total; ++i)
            writeCycled(record, i);
        QCOMPARE(cycledDifferences(record, 1, total), QString());
        // Cancelling empties only what the bracket wrote. The fields themselves were added before
        // the bracket and stay, so they can still be read by name, and the content of earlier
        // rounds must be intact.
        model.cancelUpdate();
        QCOMPARE(cycledDifferences(record, from, total, true), QString());
        QCOMPARE(cycledDifferences(record, 1, from), QString());
        // The same content is written once more, now as a command that stays, so that undo and
        // redo work on cells which have already moved.
        model.beginUpdate();
        for (int i = from; i < total; ++i)
            writeCycled(record, i);
        model.endUpdate();
        QVERIFY(model.undo());
        QCOMPARE(cycledDifferences(record, from, total, true), QString());
        QVERIFY(model.redo());
        QCOMPARE(cycledDifferences(record, 1, total), QString());
    }

    // Taken now and kept to the end, where the source is emptied and the clone is compared again.
    const KDSModel copy = model.clone();
    QCOMPARE(cycledDifferences(copy.findTable(QStringLiteral("DB"), QStringLiteral("T")).record(0), 1, total), QString());
    for (const KDSModelFile::Format format : {KDSModelFile::Binary, KDSModelFile::Json}) {
        const KDSModel back = KDSModelFile::fromBytes(KDSModelFile::toBytes(model, format), QStringLiteral("test"));
        QCOMPARE(cycledDifferences(back.findTable(QStringLiteral("DB"), QStringLiteral("T")).record(0), 1, total), QString());
    }
    // the copy keeps its own cells: emptying the source's leaves it whole
    for (int i = 1; i < total; ++i) {
        record.field(QStringLiteral("F%1").arg(i)).setIsNull(true);
        // Clearing the data does not cover an expression text that stands beside it, as in fields
        // ending in 8, so the text is removed by a step of its own.
        if (!cycledExpression(i).isEmpty())
            record.setExpression(QStringLiteral("F%1").arg(i), QString());
    }
    QCOMPARE(cycledDifferences(record, 1, total, true), QString());
    QCOMPARE(cycledDifferences(copy.findTable(QStringLiteral("DB"), QStringLiteral("T")).record(0), 1, total), QString());
}

void tst_KDSRecord::tablesRefuseFieldsBeyondTheMost()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable rows = model.addDatabase(QStringLiteral("DB")).addTable(schema, QString(), QStringLiteral("T"));
    // Made while the schema has one field, whereas wide is made when it has 32767. The last
    // position is written in both, so the limit is reached once by growth and once by a record
    // made that size.
    KDSRecord small = rows.newRecord();
    rows.append(small);
    // ID and the 32766 fields added here make 32767, which puts the last field at position 32766.
    for (int i = 1; i < 32767; ++i)
        schema.addField(QStringLiteral("F%1").arg(i), dtInteger);
    KDSRecord wide = rows.newRecord();
    wide.fields(32766).setAsInteger(7);
    rows.append(wide);
    small.fields(32766).setAsInteger(8);
    try {
        // This is field 32768 and has to raise. The checks below then look at the schema and at
        // both records, since a refusal halfway through would leave them with different counts.
        schema.addField(QStringLiteral("Beyond"), dtInteger);
        QFAIL("a field beyond the most was added");
    } catch (const KDSException &e) {
        QVERIFY2(e.getMessage().contains(QStringLiteral("32767")), qPrintable(e.getMessage()));
    }
    QCOMPARE(schema.fieldCount(), 32767);
    QVERIFY(!wide.hasField(QStringLiteral("Beyond")));
    QCOMPARE(wide.fieldCount(), 32767);
    QCOMPARE(wide.fields(32766).asInteger(), 7);
    QCOMPARE(small.fields(32766).asInteger(), 8);
    QCOMPARE(rows.findByID(wide.id()), wide);
}

#include "tst_kdsrecord.moc"

void tst_KDSRecord::handlesFollowTheirRecord_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("recNo"); // of the kept record afterwards, -1 for out of every table

    // The test fills rows n0 to n4 and keeps n2, at position 2. One row inserted in front makes
    // that 3, one removed before it makes it 1.
    QTest::newRow("a row inserted in front") << QStringLiteral("insert") << 3;
    QTest::newRow("an earlier row removed") << QStringLiteral("remove earlier") << 1;
    QTest::newRow("removed") << QStringLiteral("remove") << -1;
    QTest::newRow("removal undone") << QStringLiteral("remove, undo") << 2;
    QTest::newRow("removal undone and redone") << QStringLiteral("remove, undo, redo") << -1;
    QTest::newRow("removal cancelled") << QStringLiteral("remove in a bracket, cancel") << 2;
    QTest::newRow("moved") << QStringLiteral("move") << 4;
    QTest::newRow("move undone") << QStringLiteral("move, undo") << 2;
    // The amounts are 0, 1, 10, 3 and 4, so n2 comes first when they are sorted in descending
    // order.
    QTest::newRow("sorted") << QStringLiteral("sort") << 0;
    QTest::newRow("cleared and undone") << QStringLiteral("clear, undo") << 2;
    // the table leaves its database and lives on with its rows (the journal and a handle hold it)
    QTest::newRow("its table dropped") << QStringLiteral("drop table") << 2;
    // the model, its journal and its tables go: the record is out of every table
    QTest::newRow("its model dropped") << QStringLiteral("drop model") << -1;
}

// A handle stays on its record, whatever happens to the rows around it, and keeps the record alive
// once nothing else does: the record, its fields and its nested rows stay readable and writable.
void tst_KDSRecord::handlesFollowTheirRecord()
{
    QFETCH(QString, change);
    QFETCH(int, recNo);

    KDSModel model = bidModel();
    // Handles of the database and the tables are kept in variables so that the last case can
    // release them one by one.
    KDSDatabase db = model.find(QStringLiteral("BusinessDB"));
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    for (int i = 0; i < 5; ++i)
        addNode(nodes, QStringLiteral("n%1").arg(i)).setValue(QStringLiteral("Amount"), i == 2 ? 10.0 : i);
    KDSRecord kept = nodes.record(2);
    const int id = kept.id();
    KDSField name = kept.field(QStringLiteral("Name"));
    KDSTable info = kept.field(QStringLiteral("PrjInfo")).asTable();
    KDSRecord infoRow = info.newRecord();
    infoRow.setValue(QStringLiteral("Code"), QStringLiteral("c"));
    info.append(infoRow);
    // Releasing this handle leaves the nested table to its record and to infoRow, so the checks at
    // the end do not succeed merely because the test still held the table.
    info = KDSTable();

    // The order of the branches matters: "remove earlier" and "remove in a bracket" also begin
    // with "remove" and must be caught before the general branch, which removes the kept row
    // itself.
    if (change == QLatin1String("insert")) {
        KDSRecord front = nodes.newRecord();
        nodes.insert(0, front);
    } else if (change == QLatin1String("remove earlier")) {
        nodes.remove(0);
    } else if (change.startsWith(QLatin1String("remove in a bracket"))) {
        model.beginUpdate();
        nodes.remove(kept);
        model.cancelUpdate();
    } else if (change.startsWith(QLatin1String("remove"))) {
        nodes.remove(kept);
    } else if (change.startsWith(QLatin1String("move"))) {
        nodes.move(2, 4);
    } else if (change == QLatin1String("sort")) {
        nodes.sort(QStringLiteral("Amount DESC")); // 10, 4, 3, 1, 0
    } else if (change.startsWith(QLatin1String("clear"))) {
        nodes.clear();
    } else if (change == QLatin1String("drop table")) {
        db.removeTable(QStringLiteral("BidNode"));
        QVERIFY(nodes.database().isNull());
    } else if (change == QLatin1String("drop model")) {
        // All three are released, for a table or database handle left over might keep part of the
        // model in being. After that only the record, its field and the nested row are held.
        nodes = KDSTable();
        db = KDSDatabase();
        model = KDSModel();
    }
    // Undo stands before redo, so a case that names both runs them in that order and ends with the
    // change applied again.
    if (change.contains(QLatin1String("undo")))
        QVERIFY(model.undo());
    if (change.contains(QLatin1String("redo")))
        QVERIFY(model.redo());

    QCOMPARE(kept.recNo(), recNo);
    QCOMPARE(kept.id(), id);
    // A position must be consistent in three directions: the record knows its table, the table
    // gives the record at that position, and the lookup by id finds it. This holds for the dropped
    // table as well, as nodes still refers to it.
    if (recNo >= 0) {
        QCOMPARE(kept.table(), nodes);
        QCOMPARE(nodes.record(recNo), kept);
        QCOMPARE(nodes.findByID(id), kept);
    } else {
        QVERIFY(kept.table().isNull());
        // Once the model is dropped nodes is null, and there is no table left to search.
        if (!nodes.isNull())
            QVERIFY(nodes.findByID(id).isNull());
    }
    // The field handle was made before the change and is used now for reading and writing, so it
    // must have followed the record and not a row position.
    QCOMPARE(name.asString(), QStringLiteral("n2"));
    name.setAsString(QStringLiteral("renamed"));
    QCOMPARE(kept.asString(QStringLiteral("Name")), QStringLiteral("renamed"));
    // the nested row stays in its table, which stays with its owner
    QCOMPARE(infoRow.recNo(), 0);
    QCOMPARE(infoRow.table().ownerField().record(), kept);
    QCOMPARE(infoRow.asString(QStringLiteral("Code")), QStringLiteral("c"));
    QCOMPARE(kept.field(QStringLiteral("PrjInfo")).asTable().record(0), infoRow);
}

// Handles made at different times of one record are equal, and the last one to go frees it (the
// sanitizer build finds a record freed twice or never).
void tst_KDSRecord::handlesShareOneRecord()
{
    // Declared outside the block, so they outlast the model, the table and the other handles,
    // which end with it.
    KDSRecord kept;
    KDSField field;
    {
        KDSModel model = bidModel();
        KDSTable nodes = table(model, QStringLiteral("BidNode"));
        KDSRecord first = addNode(nodes, QStringLiteral("a"));
        QCOMPARE(nodes.findByID(first.id()), first);
        QCOMPARE(nodes.record(0), first);
        // A handle obtained through a record list has to equal the ones from findByID and record:
        // they refer to one record and are not copies of it.
        kept = nodes.createRecordList(QString()).records().value(0);
        QCOMPARE(kept, first);
        field = nodes.findByID(first.id()).field(QStringLiteral("Name"));
        KDSRecord copy = kept;
        // Moving hands the reference over and leaves the source null; it must neither release the
        // record nor count it twice.
        KDSRecord moved = std::move(copy);
        QVERIFY(copy.isNull());
        QCOMPARE(moved, first);
        // Both handles already refer to this record. Assigning one to the other and back must
        // leave the count balanced, or the record would be freed too early or never.
        moved = kept;
        kept = moved;
        QCOMPARE(field.record(), kept);
    }
    QCOMPARE(kept.recNo(), -1);
    QCOMPARE(field.asString(), QStringLiteral("a"));
    // Now the field handle is the only thing that holds the record, and the record can still be
    // reached through it.
    kept = KDSRecord();
    QCOMPARE(field.record().asString(QStringLiteral("Name")), QStringLiteral("a"));
}

// A record holds its nested table in place; handles of the table keep it, with its rows, once the
// record is gone, and the record's cell gives the same table until the field is emptied.
void tst_KDSRecord::nestedTablesStayWithTheirHandles()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    KDSRecord node = addNode(nodes, QStringLiteral("a"));
    KDSTable info = node.field(QStringLiteral("PrjInfo")).asTable();
    KDSRecord row = info.newRecord();
    row.setValue(QStringLiteral("Code"), QStringLiteral("c"));
    info.append(row);

    // a copy of the model has tables of its own
    const KDSModel copy = model.clone();
    const KDSTable copiedInfo = table(copy, QStringLiteral("BidNode")).record(0).field(QStringLiteral("PrjInfo")).asTable();
    // The tables differ as handles although their rows have the same content.
    QVERIFY(copiedInfo != info);
    QCOMPARE(copiedInfo.record(0).asString(QStringLiteral("Code")), QStringLiteral("c"));

    // a field copied onto another nested field copies the rows, not the table
    nodes.schema().addField(QStringLiteral("PrjInfo2"), dtTable, fkTable).nestedSchema().addField(QStringLiteral("Code"), dtString);
    // The target's nested schema has only Code, so that is the value that can be carried over. The
    // two fields must go on having separate tables, or a later change to one would show in the
    // other.
    node.field(QStringLiteral("PrjInfo2")).assign(node.field(QStringLiteral("PrjInfo")));
    QVERIFY(node.field(QStringLiteral("PrjInfo2")).asTable() != info);
    QCOMPARE(node.field(QStringLiteral("PrjInfo")).asTable(), info);

    // removed and put back by undo: the same table
    nodes.remove(node);
    QVERIFY(model.undo());
    QCOMPARE(node.field(QStringLiteral("PrjInfo")).asTable(), info);

    // emptied: the rows go, the table stays the record's
    node.field(QStringLiteral("PrjInfo")).setIsNull(true);
    QCOMPARE(info.recordCount(), 0);
    // The handle row still has its record, which is now in no table. That is why it can be
    // appended again below.
    QCOMPARE(row.recNo(), -1);
    QCOMPARE(node.field(QStringLiteral("PrjInfo")).asTable(), info);
    info.append(row);

    // the record and its model go: the table and its row stay whole for the handles
    model = KDSModel();
    nodes = KDSTable();
    node = KDSRecord();
    // The table must not go on pointing to an owner that no longer exists; its owner field becomes
    // invalid while its rows remain.
    QVERIFY(!info.ownerField().isValid());
    QCOMPARE(info.recordCount(), 1);
    QCOMPARE(info.record(0), row);
    QCOMPARE(row.table(), info);
    QCOMPARE(row.asString(QStringLiteral("Code")), QStringLiteral("c"));
    QCOMPARE(copiedInfo.record(0).asString(QStringLiteral("Code")), QStringLiteral("c"));
}

void tst_KDSRecord::recordsOutgrowTheirRoom_data()
{
    QTest::addColumn<int>("fields"); // of the schema when the record is made
    QTest::addColumn<int>("added");  // fields the schema gains afterwards

    QTest::newRow("no field, then one") << 0 << 1;
    QTest::newRow("one field, then many") << 1 << 40;
    QTest::newRow("a usual record, then a few") << 12 << 3;
    QTest::newRow("a wide record, then more") << 70 << 70;
    // One field and 32766 more make 32767, the most a table takes.
    QTest::newRow("one field, then up to the most") << 1 << 32766;
}

// A record is made with room for its schema's fields; fields added to the schema later move its
// cells out of that room, and every value, the old and the new, reads back (the sanitizer build
// checks the moves and the frees).
void tst_KDSRecord::recordsOutgrowTheirRoom()
{
    QFETCH(int, fields);
    QFETCH(int, added);
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.setPrimaryKey(QStringLiteral("ID"));
    for (int i = 1; i < fields; ++i)
        schema.addField(QStringLiteral("F%1").arg(i), dtString);
    KDSTable rows = model.addDatabase(QStringLiteral("DB")).addTable(schema, QString(), QStringLiteral("T"));
    KDSRecord record = rows.newRecord();
    for (int i = 1; i < fields; ++i)
        record.fields(i).setAsString(QStringLiteral("old %1").arg(i));
    rows.append(record);

    // ID is always added, so 0 and 1 both start with the key alone; qMax makes the count right for
    // either. Twelve fields and three more give 15, so the new ones are at positions 12 to 14.
    const int total = qMax(1, fields) + added;
    // Odd positions are text and even ones float, so a payload that moved to the wrong neighbour
    // would be read with the wrong type.
    for (int i = qMax(1, fields); i < total; ++i)
        schema.addField(QStringLiteral("G%1").arg(i), i % 2 ? dtString : dtFloat);
    QCOMPARE(record.fieldCount(), total);
    for (int i = qMax(1, fields); i < total; ++i) {
        // Checked directly before each write, so it also shows that writing one new field did not
        // spill into the next.
        QVERIFY(record.fields(i).isNull());
        record.fields(i).setValue(i % 2 ? QVariant(QStringLiteral("new %1").arg(i)) : QVariant(i * 0.5));
    }
    // The grown record is taken out of its table and put back by the cancel, which must return it
    // with its cells as they are and still findable by id.
    model.beginUpdate();
    rows.remove(record);
    model.cancelUpdate();
    QCOMPARE(rows.findByID(record.id()), record);
    for (int i = 1; i < fields; ++i)
        QCOMPARE(record.fields(i).asString(), QStringLiteral("old %1").arg(i));
    for (int i = qMax(1, fields); i < total; ++i)
        QCOMPARE(record.fields(i).value(), i % 2 ? QVariant(QStringLiteral("new %1").arg(i)) : QVariant(i * 0.5));
    // a copy of the model copies the grown record whole
    const KDSRecord copied = model.clone().findTable(QStringLiteral("DB"), QStringLiteral("T")).record(0);
    // The clone was a temporary and is gone by now, so the cells read here are kept by the handle
    // copied alone.
    for (int i = 1; i < total; ++i)
        QCOMPARE(copied.fields(i).value(), record.fields(i).value());
}

void tst_KDSRecord::rowsLeavingTheirTableKeepTheirSchema_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inTable"); // the kept row afterwards

    QTest::newRow("taken out") << QStringLiteral("remove") << false;
    QTest::newRow("taken out, undone") << QStringLiteral("remove, undo") << true;
    QTest::newRow("taken out, undone and redone") << QStringLiteral("remove, undo, redo") << false;
    QTest::newRow("taken out in a bracket, cancelled") << QStringLiteral("remove in a bracket, cancel") << true;
    QTest::newRow("cleared") << QStringLiteral("clear") << false;
    QTest::newRow("cleared, undone") << QStringLiteral("clear, undo") << true;
    QTest::newRow("its model gone") << QStringLiteral("drop model") << false;
    // The copied model ends with its block in the test, so the row read afterwards has lost both
    // its table and its model while the original model is still there.
    QTest::newRow("a copy's row, the copy gone") << QStringLiteral("copy, drop copy") << false;
    QTest::newRow("a nested row taken out") << QStringLiteral("nested, remove") << false;
    QTest::newRow("a nested row, its owner and model gone") << QStringLiteral("nested, drop model") << false;
}

// A row reads its schema through its table; a row that leaves it, or outlives it, holds the schema
// itself. Every handle but the row's is dropped before the row is read, so that the sanitizer build
// finds a schema that went with its table; the tag stays with the record throughout.
void tst_KDSRecord::rowsLeavingTheirTableKeepTheirSchema()
{
    QFETCH(QString, change);
    QFETCH(bool, inTable);

    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    // Tags tell the rows apart independently of their fields: the row kept from nodes has 101, the
    // one kept from the nested table 201.
    for (int i = 0; i < 4; ++i)
        addNode(nodes, QStringLiteral("n%1").arg(i)).setTag(100 + i);
    KDSTable info = nodes.record(2).field(QStringLiteral("PrjInfo")).asTable();
    for (int i = 0; i < 2; ++i) {
        KDSRecord row = info.newRecord();
        row.setValue(QStringLiteral("Code"), QStringLiteral("c%1").arg(i));
        row.setTag(200 + i);
        info.append(row);
    }
    // Chooses whether the test works on a row of the main table or of the nested one; owner, field
    // and the expected content follow from it. Either way the row at position 1 is kept.
    const bool nested = change.startsWith(QLatin1String("nested"));
    KDSTable owner = nested ? info : nodes;
    KDSRecord kept = owner.record(1);
    const QString field = nested ? QStringLiteral("Code") : QStringLiteral("Name");
    const QString before = kept.asString(field);
    const int fieldCount = kept.fieldCount();
    const int tag = kept.tag();

    // The bracket case also contains "remove", so it has to be tested first; otherwise the row
    // would simply be removed and the cancel never tried.
    if (change.contains(QLatin1String("remove in a bracket"))) {
        model.beginUpdate();
        owner.remove(kept);
        model.cancelUpdate();
    } else if (change.contains(QLatin1String("remove"))) {
        owner.remove(kept);
    } else if (change.startsWith(QLatin1String("clear"))) {
        owner.clear();
    } else if (change.startsWith(QLatin1String("copy"))) {
        // Lives only inside this branch. The kept handle is moved to the copy's row, and when the
        // branch ends the copied model goes. The name, field count and tag noted from the original
        // must then hold for that row too.
        KDSModel copy = model.clone();
        kept = table(copy, QStringLiteral("BidNode")).record(1);
        QCOMPARE(kept.tag(), tag);
    }
    if (change.contains(QLatin1String("undo")))
        QVERIFY(model.undo());
    if (change.contains(QLatin1String("redo")))
        QVERIFY(model.redo());
    // Released before the checks, as a table handle still held here would keep the schema and hide
    // a row that fails to do so itself.
    info = KDSTable();
    owner = KDSTable();
    nodes = KDSTable();
    if (change.contains(QLatin1String("drop model")))
        model = KDSModel();

    QCOMPARE(kept.table().isNull(), !inTable);
    QCOMPARE(kept.recNo(), inTable ? 1 : -1);
    QCOMPARE(kept.tag(), tag);
    QCOMPARE(kept.fieldCount(), fieldCount);
    QCOMPARE(kept.asString(field), before);
    QVERIFY(!kept.hasField(QStringLiteral("NoSuchField")));
    kept.setValue(field, QStringLiteral("written"));
    // Finds the field by name, then reads it by that index, so both ways into the schema are used
    // after the row may have left its table.
    QCOMPARE(kept.fields(kept.findField(field).index()).asString(), QStringLiteral("written"));
    // Nested rows were put only into the record at position 2, so this one has none, but its field
    // must still give a table.
    if (!nested)
        QCOMPARE(kept.field(QStringLiteral("PrjInfo")).asTable().recordCount(), 0);
    // the last handle frees the record and the schema it held (the sanitizer build checks both)
    model = KDSModel();
    kept = KDSRecord();
}

// Fields added to a schema reach the rows of its table and the records made by the table but not in
// it, nested ones too; those records still go into the table afterwards.
void tst_KDSRecord::schemaGrowthReachesEveryRecord()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    const KDSRecord row = addNode(nodes, QStringLiteral("row"));
    const KDSRecord taken = addNode(nodes, QStringLiteral("taken"));
    // The handle taken keeps the removed record, which is now outside the table but was once a
    // row, unlike made, which has never been one.
    nodes.remove(taken);
    KDSRecord made = nodes.newRecord();
    made.setValue(QStringLiteral("Name"), QStringLiteral("made"));
    KDSTable info = row.field(QStringLiteral("PrjInfo")).asTable();
    KDSRecord nestedRow = info.newRecord();
    info.append(nestedRow);
    const KDSRecord nestedMade = info.newRecord();

    const int count = row.fieldCount();
    nodes.schema().addField(QStringLiteral("Added"), dtString);
    // Grown through the nested table's own schema, the same one the field's definition holds, so
    // no separate call on the parent's schema is needed.
    info.schema().addField(QStringLiteral("AddedToo"), dtInteger);
    // The loop variable is a copied handle, not a copied record, so writing through it changes the
    // original even where that handle is const.
    for (KDSRecord record : {row, taken, made}) {
        QCOMPARE(record.fieldCount(), count + 1);
        QVERIFY(record.isNull(QStringLiteral("Added")));
        record.setValue(QStringLiteral("Added"), record.asString(QStringLiteral("Name")));
    }
    for (KDSRecord record : {nestedRow, nestedMade}) {
        // Four with the field just added, so the nested schema had three before; the row in the
        // table and the one merely made must both show it.
        QCOMPARE(record.fieldCount(), 4);
        record.setValue(QStringLiteral("AddedToo"), 7);
    }

    // Both records were made before the schema grew and must still count as belonging to it. The
    // resulting order is row, taken, made, on which the positions checked in the clone rely.
    nodes.append(taken);
    nodes.append(made);
    info.append(nestedMade);
    QCOMPARE(nodes.recordCount(), 3);
    for (int i = 0; i < nodes.recordCount(); ++i)
        QCOMPARE(nodes.record(i).asString(QStringLiteral("Added")), nodes.record(i).asString(QStringLiteral("Name")));
    QCOMPARE(info.record(1).asInteger(QStringLiteral("AddedToo")), 7);
    // a copy takes the grown schema and the grown rows
    const KDSTable copied = table(model.clone(), QStringLiteral("BidNode"));
    QCOMPARE(copied.record(2).asString(QStringLiteral("Added")), QStringLiteral("made"));
    QCOMPARE(copied.record(0).field(QStringLiteral("PrjInfo")).asTable().record(1).asInteger(QStringLiteral("AddedToo")), 7);
}

// A row has its table's schema itself, not a copy of it: a table refuses a record made by another
// table, also one of a copy with the same fields, and a record that is a row elsewhere, and changes
// nothing.
void tst_KDSRecord::tablesTakeOnlyRecordsOfTheirSchema()
{
    KDSModel model = bidModel();
    KDSTable nodes = table(model, QStringLiteral("BidNode"));
    const KDSRecord row = addNode(nodes, QStringLiteral("row"));
    const KDSModel copy = model.clone();
    KDSTable copiedNodes = table(copy, QStringLiteral("BidNode"));
    const KDSTable periods = table(model, QStringLiteral("JL_Period"));
    // Noted before the attempts; it must be unchanged at the end, so neither a refusal nor the
    // making of a record that is never appended may count as a change to the model.
    const quint64 stamp = model.changeStamp();

    // The table handle is taken by value so that append can be called even for a const table; the
    // copy refers to the same table. A failed check leaves only this lambda, so the remaining
    // cases still run.
    const auto refused = [&](KDSTable into, const KDSRecord &record, const QString &message) {
        const int rows = into.recordCount();
        try {
            into.append(record);
            QFAIL("the record was taken");
        } catch (const KDSException &e) {
            QVERIFY2(e.getMessage().contains(message), qPrintable(e.getMessage()));
        }
        QCOMPARE(into.recordCount(), rows);
    };
    // This record comes from the clone's table, whose fields are the same, so matching field lists
    // must not be enough: the schema itself has to be the table's own.
    refused(nodes, copiedNodes.newRecord(), QStringLiteral("was not made by table"));
    refused(periods, nodes.newRecord(), QStringLiteral("was not made by table"));
    // Two reasons apply here, as the row belongs to another table and was not made by this one
    // either. The expected message is the one about belonging, so that check has to come first.
    refused(copiedNodes, row, QStringLiteral("already belongs to table"));
    // Appending a row to the table it is already in is refused as well; it neither moves the row
    // nor enters it twice.
    refused(nodes, row, QStringLiteral("already belongs to table"));
    QCOMPARE(row.table(), nodes);
    QCOMPARE(row.recNo(), 0);
    QCOMPARE(model.changeStamp(), stamp);
    QCOMPARE(copiedNodes.recordCount(), 1);
}
