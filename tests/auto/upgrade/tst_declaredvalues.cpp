/*
 * Checks TKWDeclaredValueMigration on small models built in memory. A test has Models create an
 * old and a new model, fills records and period rows in the new model, runs
 * copyPeriodValuesToDeclareFields, and then reads the values back through the record handles it
 * kept. The old model gets table layouts but no records, so it only tells the migration which
 * tables and fields the old file had. Platform decisions such as "is this norm item special" come
 * from hooks shared by the whole process, which init sets and cleanup resets around each test.
 */
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "TKWDeclaredValueMigration.h"
#include "TestModels.h"

#include <QtTest>

using namespace tkwtest;

namespace {

// The nested table that holds a record's period rows. A record without rows in it is skipped by
// the migration, which is why most tests call addPeriod even when they never look at the row.
const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");
const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");
const QString c_sDeclaredExpr = QStringLiteral("JL_DeclareQuantityExpr");
constexpr int c_nNotSpecial = 7; // the norm type the tests' predicate takes for an ordinary norm item

// The tables of a job file as the migration meets them: the old file's (no declared fields) or the
// new model's (declared fields beside the measured ones). Each is a table of the business database.
struct Models
{
    // The order of these four members matters: members are initialised in the order of their
    // declaration, and each database is added to a model that must exist by then.
    KDSModel oldModel = KDSModel::create();
    KDSModel newModel = KDSModel::create();
    KDSDatabase oldDb = oldModel.addDatabase(dbnBusinessDB);
    KDSDatabase newDb = newModel.addDatabase(dbnBusinessDB);

    // fields and period fields of the new table; the old table has those without "JL_Declare"
    // unless oldFields says otherwise
    KDSTable add(const QString &name, const QString &fields, const QString &periodFields, const QString &oldFields = QString(),
                 bool inOld = true)
    {
        // The table of the new model is the one handed back, so whatever a test writes goes into
        // the new model and the old table stays empty.
        KDSTable table = addTable(newDb, name, fields);
        // With empty periodFields the table gets no nested period table at all, as for the norm
        // items of the bill test, and addPeriod must not be used on its records.
        if (!periodFields.isEmpty())
            addNestedTable(table.schema(), c_sPeriods, periodFields);
        // Derives the old layout by dropping the declared fields: "ID:i Quantity:f
        // JL_DeclareQuantity:f" becomes "ID:i Quantity:f". With inOld false the old database does
        // not get the table, which stands for a table the old file never had.
        if (inOld) {
            QStringList plain;
            for (const QString &f : fields.split(QLatin1Char(' ')))
                if (!f.contains(QLatin1String("JL_Declare")))
                    plain << f;
            // A non-empty oldFields replaces the derived list entirely, so a test can also leave
            // out a measured field. The old table gets no period table in either case.
            addTable(oldDb, name, oldFields.isEmpty() ? plain.join(QLatin1Char(' ')) : oldFields);
        }
        return table;
    }
};

// Appends a row with the given id and returns it. Tests set values on the returned record after it
// was appended and read it again after the migration, so they rely on it being a handle to the
// stored row and not a copy.
KDSRecord addRecord(KDSTable table, int id)
{
    KDSRecord row = table.newRecord();
    row.setID(id);
    table.append(row);
    return row;
}

// Appends a period row to the nested table of the record, which must come from a table created
// with period fields. As with addRecord, the result is a handle that the tests keep for reading
// back.
KDSRecord addPeriod(const KDSRecord &record, int id)
{
    KDSTable periods = record.field(c_sPeriods).asTable();
    KDSRecord row = periods.newRecord();
    row.setID(id);
    periods.append(row);
    return row;
}

// QuantityExpr is of kind f4 in the bill but a plain string in the period rows. The tests
// therefore use setExpression and expression on the record, but setValue and asString on a period
// row.
const QString c_sBillFields = QStringLiteral("BQItemID:i Quantity:f JL_DeclareQuantity:f QuantityExpr:f4 JL_DeclareQuantityExpr:f4 "
                                             "QuantityIsZero:b JL_DeclareQuantityIsZero:b JL_FBFXPercent:f JL_DeclareFBFXPercent:f");
// The declared percentage is spelt JL_FBFXDeclarePercent here but JL_DeclareFBFXPercent in the
// record, so the two levels need different name rules. Amount has no declared partner and serves
// as the field that must stay untouched.
const QString c_sBillPeriodFields = QStringLiteral("ID:i Quantity:f JL_DeclareQuantity:f QuantityExpr:s JL_DeclareQuantityExpr:s "
                                                   "JL_FBFXPercent:f JL_FBFXDeclarePercent:f Amount:f");

} // namespace

class TestDeclaredValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, and once per row for the
    // data-driven ones. A hook that a single test installs is therefore gone before the next one
    // starts.
    void init();
    void cleanup();
    void declaredName_data();
    void declaredName();
    void fieldMap();
    void billQuantityExpr_data();
    void billQuantityExpr();
    void measureAndNormItems();
    void dayWorkRateAndOtherDetails();
    void recordsLeftAlone();
    void fieldAbsentFromOldTableStillCleared();
    void periodColumnWithoutDeclaredFieldKept();
    void billPeriodCalculationStyles();
};

// Installs the predicate for special norm items: types 5 and 1000 are special, 7 is not. The
// hasField test comes first because some tables in these tests have no NormItemType column; their
// records count as not special.
void TestDeclaredValues::init()
{
    PlatformHooks::instance().isSpecialNormItemItem = [](const KDSRecord &norm) {
        return norm.hasField(QStringLiteral("NormItemType")) && norm.asInteger(QStringLiteral("NormItemType")) != c_nNotSpecial;
    };
}

void TestDeclaredValues::cleanup() { PlatformHooks::instance().reset(); }

// The expected names for a period row and for a record. A leading JL_ gives way to JL_Declare, and
// a name without it gets JL_Declare in front: JL_QuantityPercent becomes
// JL_DeclareQuantityPercent, Rate becomes JL_DeclareRate.
void TestDeclaredValues::declaredName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("record");
    QTest::newRow("Quantity") << "Quantity" << "JL_DeclareQuantity" << "JL_DeclareQuantity";
    QTest::newRow("QuantityExpr") << "QuantityExpr" << "JL_DeclareQuantityExpr" << "JL_DeclareQuantityExpr";
    QTest::newRow("JL_QuantityPercent") << "JL_QuantityPercent" << "JL_DeclareQuantityPercent" << "JL_DeclareQuantityPercent";
    // The one row in which the two columns differ: in a period row Declare goes in front of
    // Percent, in the record it goes right after JL_.
    QTest::newRow("JL_FBFXPercent") << "JL_FBFXPercent" << "JL_FBFXDeclarePercent" << "JL_DeclareFBFXPercent";
    QTest::newRow("Rate") << "Rate" << "JL_DeclareRate" << "JL_DeclareRate";
    // A name that is declared already has no declared counterpart, and the answer is the empty
    // string. Otherwise a declared field could be taken as the source of another copy.
    QTest::newRow("declared already") << "JL_DeclareQuantity" << "" << "";
    // Each JL_ in the name is replaced, not just the leading one.
    QTest::newRow("two JL_") << "JL_A_JL_B" << "JL_DeclareA_JL_DeclareB" << "JL_DeclareA_JL_DeclareB";
}

void TestDeclaredValues::declaredName()
{
    QFETCH(QString, field);
    QFETCH(QString, period);
    QFETCH(QString, record);
    // The second argument selects the naming: true for a period row, false for the record.
    QCOMPARE(TKWDeclaredValueMigration::declaredName(field, true), period);
    QCOMPARE(TKWDeclaredValueMigration::declaredName(field, false), record);
}

// Period fields whose field and declared field the table has, of kinds 2, 4 and 6, by name.
void TestDeclaredValues::fieldMap()
{
    Models m;
    // Two fields are added that must stay out of the map. Amount is in the record and in the
    // period rows but has no declared field. Nest has a declared field and a period field by name,
    // so only its kind can exclude it.
    KDSTable bills = m.add(ptnFBFXBQItem, c_sBillFields + QStringLiteral(" Amount:f JL_DeclareNest:i"),
                           c_sBillPeriodFields + QStringLiteral(" Nest:i"));
    addNestedTable(bills.schema(), QStringLiteral("Nest"), QStringLiteral("ID:i")); // a kind-7 field
    const TKWDeclaredValueMigration::FieldMap map = TKWDeclaredValueMigration::buildDeclareFieldMap(bills);
    // The map goes from a period field to the declared field of the record, hence
    // JL_DeclareFBFXPercent and not the period spelling. QuantityIsZero is missing although it has
    // a declared field, because the period rows have no such column.
    const TKWDeclaredValueMigration::FieldMap expected{{QStringLiteral("JL_FBFXPercent"), QStringLiteral("JL_DeclareFBFXPercent")},
                                                       {QStringLiteral("Quantity"), QStringLiteral("JL_DeclareQuantity")},
                                                       {QStringLiteral("QuantityExpr"), QStringLiteral("JL_DeclareQuantityExpr")}};
    QCOMPARE(map.size(), expected.size());
    QVERIFY(map == expected);
}

// QuantityExpr is kept in two cases: the expression contains the macro CZYSGRHJ, or the bill has
// norm items which are all special but not all of type 1000. In the other cases it is emptied. The
// declared copy is made either way.
void TestDeclaredValues::billQuantityExpr_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QList<int>>("normTypes"); // the bill's norm items
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("declared");
    QTest::newRow("no norm items") << "QDL*2" << QList<int>() << false << "QDL*2";
    // The macro gets the prefix DL_ in the declared copy only; the kept QuantityExpr retains the
    // old spelling.
    QTest::newRow("summary macro") << "CZYSGRHJ*2" << QList<int>() << true << "DL_CZYSGRHJ*2";
    QTest::newRow("summary macro twice") << "CZYSGRHJ+CZYSGRHJ" << QList<int>() << true << "DL_CZYSGRHJ+DL_CZYSGRHJ";
    QTest::newRow("other case not the macro") << "czysgrhj" << QList<int>() << false << "czysgrhj";
    // Types 1000 and 5 are both special, and the 5 stops the list from being all 1000, so the
    // expression stays. With 1000 and 1000 in the next row it goes.
    QTest::newRow("all special, not all 1000") << "QDL" << QList<int>{1000, 5} << true << "QDL";
    QTest::newRow("all special, all 1000") << "QDL" << QList<int>{1000, 1000} << false << "QDL";
    // A single ordinary norm item, type 7, is enough to have the expression emptied.
    QTest::newRow("one not special") << "QDL" << QList<int>{5, c_nNotSpecial} << false << "QDL";
}

// A sub-item bill: its values and expression go into the declared fields, in the record and its
// period rows; its QuantityExpr is emptied unless its norm items or the summary macro keep it.
void TestDeclaredValues::billQuantityExpr()
{
    QFETCH(QString, expression);
    QFETCH(QList<int>, normTypes);
    QFETCH(bool, kept);
    QFETCH(QString, declared);

    Models m;
    KDSTable bills = m.add(ptnFBFXBQItem, c_sBillFields, c_sBillPeriodFields);
    KDSTable norms = m.add(ptnFBFXNormItem, QStringLiteral("NormItemID:i BQItemID:i NormItemType:i"), QString());
    norms.schema().addIndexField(QStringLiteral("BQItemID"));
    KDSRecord bill = addRecord(bills, 5);
    bill.setExpression(c_sQuantityExpr, expression);
    bill.setValue(QStringLiteral("Quantity"), 12.0);
    bill.setValue(QStringLiteral("QuantityIsZero"), true);
    // The period row gets a quantity of 4 against the bill's 12, so a value copied from the wrong
    // level would show.
    KDSRecord period = addPeriod(bill, 1);
    period.setValue(QStringLiteral("Quantity"), 4.0);
    period.setValue(c_sQuantityExpr, expression);
    period.setValue(QStringLiteral("JL_FBFXPercent"), 40.0);
    period.setValue(QStringLiteral("Amount"), 99.0);
    for (int type : normTypes) {
        // The count is taken before the row is appended, so the ids run 100, 101 and so on and
        // stay clear of the 200 used below.
        KDSRecord norm = addRecord(norms, norms.recordCount() + 100);
        norm.setValue(QStringLiteral("BQItemID"), 5);
        norm.setValue(QStringLiteral("NormItemType"), type);
    }
    KDSRecord otherBillNorm = addRecord(norms, 200); // another bill's norm item is not looked at
    otherBillNorm.setValue(QStringLiteral("BQItemID"), 6);
    otherBillNorm.setValue(QStringLiteral("NormItemType"), 1000);

    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(m.oldModel, m.newModel);

    // The declared field must hold the text even where QuantityExpr ends up empty, which works
    // only if the copy is taken before the source is cleared.
    QCOMPARE(bill.expression(c_sDeclaredExpr), declared);
    QCOMPARE(bill.asFloat(QStringLiteral("JL_DeclareQuantity")), 12.0);
    QCOMPARE(bill.expression(c_sQuantityExpr), kept ? expression : QString());
    // Cleared means that the stored data are null, not merely that the expression reads as empty
    // text.
    QCOMPARE(bill.field(c_sQuantityExpr).dataIsNull(), !kept);
    QCOMPARE(bill.asBoolean(QStringLiteral("JL_DeclareQuantityIsZero")), true);
    QCOMPARE(period.asFloat(QStringLiteral("JL_DeclareQuantity")), 4.0);
    QCOMPARE(period.asFloat(QStringLiteral("JL_FBFXDeclarePercent")), 40.0);
    // The macro is renamed in the period text just as in the record: CZYSGRHJ*2 arrives as
    // DL_CZYSGRHJ*2.
    QCOMPARE(period.asString(c_sDeclaredExpr), expression.contains(QLatin1String("CZYSGRHJ")) ? declared : expression);
    // The decision made for the bill also holds for its period rows: QuantityExpr is kept or
    // emptied in both together.
    QCOMPARE(period.isNull(c_sQuantityExpr), !kept);
    QCOMPARE(period.asFloat(QStringLiteral("Amount")), 99.0); // no declared counterpart: untouched
}

// Shows what decides the clearing outside the sub-item bills. A measure loses its expression if it
// is quantifiable, whether or not it is norm-measured. A norm item loses its own only if its
// measure exists and is norm-measured.
void TestDeclaredValues::measureAndNormItems()
{
    Models m;
    const QString fields = QStringLiteral(" QuantityExpr:f4 JL_DeclareQuantityExpr:f4");
    const QString periodFields = QStringLiteral("ID:i QuantityExpr:s JL_DeclareQuantityExpr:s");
    KDSTable measures = m.add(ptnCSXMMeasureItem, QStringLiteral("MeasureItemID:i IsNormMeasured:b") + fields, periodFields);
    KDSTable norms = m.add(ptnCSXMNormItem, QStringLiteral("NormItemID:i MeasureItemID:i") + fields, periodFields);
    // Both hooks must be in place before the migration runs. They replace nothing permanently,
    // since cleanup resets them.
    PlatformHooks::instance().isQuantifiableBill = [](const KDSRecord &bill) { return bill.id() != 2; };
    PlatformHooks::instance().isMesNormMeasureItem = [](const KDSRecord &bill) {
        return bill.asBoolean(QStringLiteral("IsNormMeasured"));
    };
    // measure 1: quantifiable, norm-measured; 2: not quantifiable; 3: not norm-measured
    for (int id : {1, 2, 3}) {
        KDSRecord measure = addRecord(measures, id);
        measure.setValue(QStringLiteral("IsNormMeasured"), id != 3);
        measure.setExpression(c_sQuantityExpr, QStringLiteral("M%1").arg(id));
        addPeriod(measure, 1);
    }
    // norm items under measures 1 and 3, and an orphan under a measure that does not exist
    for (int measureID : {1, 3, 99}) {
        // Gives the ids 11, 13 and 109, which the checks below use.
        KDSRecord norm = addRecord(norms, 10 + measureID);
        norm.setValue(QStringLiteral("MeasureItemID"), measureID);
        norm.setExpression(c_sQuantityExpr, QStringLiteral("N%1").arg(measureID));
        addPeriod(norm, 1);
    }
    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(m.oldModel, m.newModel);
    // Measures 1 and 3 are emptied, 2 is not quantifiable and keeps M2. Of the norm items only 11
    // is emptied: 13 sits under a measure that is not norm-measured, and 109 has no measure.
    QCOMPARE(measures.findByID(1).expression(c_sQuantityExpr), QString());
    QCOMPARE(measures.findByID(2).expression(c_sQuantityExpr), QStringLiteral("M2"));
    QCOMPARE(measures.findByID(3).expression(c_sQuantityExpr), QString());
    QCOMPARE(norms.findByID(11).expression(c_sQuantityExpr), QString());
    QCOMPARE(norms.findByID(13).expression(c_sQuantityExpr), QStringLiteral("N3"));
    QCOMPARE(norms.findByID(109).expression(c_sQuantityExpr), QStringLiteral("N99"));
    // The declared copy is made for all three norm items, including the two that keep their
    // expression. The expected text is built from the measure id: for item 109, 99 becomes N99.
    for (int id : {11, 13, 109})
        QCOMPARE(norms.findByID(id).expression(c_sDeclaredExpr), norms.findByID(id).asString(QStringLiteral("MeasureItemID")).prepend(QLatin1Char('N')));
}

// A day-work rate of kind 4 is emptied whatever its expression; an other-item detail table's input
// amount, an actual-estimate item's quantity and a null-expression field reading its declared value
// lose their stored data.
void TestDeclaredValues::dayWorkRateAndOtherDetails()
{
    Models m;
    KDSTable dayWork = m.add(ptnDayWorkItem, QStringLiteral("ID:i Rate:f4 JL_DeclareRate:f4 Price:f6 JL_DeclarePrice:f"),
                             QStringLiteral("ID:i Rate:f JL_DeclareRate:f Price:f"));
    // Price now falls back on JL_DeclarePrice when it has no stored data, which is the condition
    // under which the migration may drop the stored price.
    dayWork.schema().findFieldSchema(QStringLiteral("Price")).setNullExpr(QStringLiteral("JL_DeclarePrice"));
    KDSTable details = m.add(QStringLiteral("OtherDetail"), QStringLiteral("ID:i JL_InputAmount:f JL_DeclareInputAmount:f"),
                             QStringLiteral("ID:i JL_InputAmount:f JL_DeclareInputAmount:f"));
    // The hook names the table in lower case while the model calls it OtherDetail, so the match
    // has to ignore case.
    PlatformHooks::instance().setNeedDealOtherItemDetailTable = [](const KDSTable &) {
        return QStringList{QStringLiteral("otherdetail")};
    };
    KDSTable estimates = m.add(ptnCSXMActualEstiItem, QStringLiteral("ID:i Quantity:f JL_DeclareQuantity:f"),
                               QStringLiteral("ID:i Quantity:f JL_DeclareQuantity:f"));
    KDSRecord estimate = addRecord(estimates, 1);
    estimate.setValue(QStringLiteral("Quantity"), 6.0);
    KDSRecord estimatePeriod = addPeriod(estimate, 1);
    estimatePeriod.setValue(QStringLiteral("Quantity"), 2.0);
    KDSRecord work = addRecord(dayWork, 1);
    // The macro would keep a bill's QuantityExpr. A rate is emptied all the same, and its declared
    // copy keeps the macro without the DL_ prefix.
    work.setExpression(QStringLiteral("Rate"), QStringLiteral("CZYSGRHJ"));
    work.setValue(QStringLiteral("Price"), 8.0);
    KDSRecord workPeriod = addPeriod(work, 1);
    workPeriod.setValue(QStringLiteral("Rate"), 3.0);
    KDSRecord detail = addRecord(details, 1);
    detail.setValue(QStringLiteral("JL_InputAmount"), 50.0);
    KDSRecord detailPeriod = addPeriod(detail, 1);
    detailPeriod.setValue(QStringLiteral("JL_InputAmount"), 20.0);

    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(m.oldModel, m.newModel);
    QCOMPARE(work.expression(QStringLiteral("JL_DeclareRate")), QStringLiteral("CZYSGRHJ"));
    QVERIFY(work.isNull(QStringLiteral("Rate")));
    QVERIFY(workPeriod.isNull(QStringLiteral("Rate")));
    QCOMPARE(workPeriod.asFloat(QStringLiteral("JL_DeclareRate")), 3.0);
    QCOMPARE(work.asFloat(QStringLiteral("JL_DeclarePrice")), 8.0);
    // Asks the field for its stored data, because reading Price through its null expression would
    // give the declared 8 instead.
    QVERIFY(work.field(QStringLiteral("Price")).dataIsNull());
    QCOMPARE(detail.asFloat(QStringLiteral("JL_DeclareInputAmount")), 50.0);
    QVERIFY(detail.isNull(QStringLiteral("JL_InputAmount")));
    QCOMPARE(detailPeriod.asFloat(QStringLiteral("JL_DeclareInputAmount")), 20.0);
    QVERIFY(detailPeriod.isNull(QStringLiteral("JL_InputAmount")));
    // an actual-estimate item's quantity lives on in its declared field only
    QCOMPARE(estimate.asFloat(QStringLiteral("JL_DeclareQuantity")), 6.0);
    QVERIFY(estimate.isNull(QStringLiteral("Quantity")));
    QCOMPARE(estimatePeriod.asFloat(QStringLiteral("JL_DeclareQuantity")), 2.0);
    QVERIFY(estimatePeriod.isNull(QStringLiteral("Quantity")));
}

// Records without period rows, and tables the old file did not have, are not touched at all.
void TestDeclaredValues::recordsLeftAlone()
{
    Models m;
    KDSTable bills = m.add(ptnFBFXBQItem, c_sBillFields, c_sBillPeriodFields);
    // The final false keeps this table out of the old database. Its record does get a period row,
    // so the missing old table is the only reason left for skipping it.
    KDSTable measures = m.add(ptnCSXMMeasureItem, QStringLiteral("MeasureItemID:i QuantityExpr:f4 JL_DeclareQuantityExpr:f4"),
                              QStringLiteral("ID:i QuantityExpr:s JL_DeclareQuantityExpr:s"), QString(), false);
    // This bill is the opposite case: its table is in the old database, but the record gets no
    // period row.
    KDSRecord bill = addRecord(bills, 1);
    bill.setExpression(c_sQuantityExpr, QStringLiteral("Q"));
    bill.setValue(QStringLiteral("QuantityIsZero"), true);
    KDSRecord measure = addRecord(measures, 1);
    measure.setExpression(c_sQuantityExpr, QStringLiteral("M"));
    addPeriod(measure, 1);
    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(m.oldModel, m.newModel);
    QCOMPARE(bill.expression(c_sQuantityExpr), QStringLiteral("Q"));
    QVERIFY(bill.isNull(c_sDeclaredExpr));
    QVERIFY(bill.isNull(QStringLiteral("JL_DeclareQuantityIsZero")));
    QCOMPARE(measure.expression(c_sQuantityExpr), QStringLiteral("M"));
    QVERIFY(measure.isNull(c_sDeclaredExpr));
}

// Copying asks whether the old table had the field, clearing does not. The old table has only
// BQItemID and Quantity here, so the text Q is neither copied nor kept.
void TestDeclaredValues::fieldAbsentFromOldTableStillCleared()
{
    Models m;
    KDSTable bills = m.add(ptnFBFXBQItem, c_sBillFields, c_sBillPeriodFields, QStringLiteral("BQItemID:i Quantity:f"));
    KDSRecord bill = addRecord(bills, 1);
    bill.setExpression(c_sQuantityExpr, QStringLiteral("Q"));
    addPeriod(bill, 1);
    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(m.oldModel, m.newModel);
    QVERIFY(bill.isNull(c_sDeclaredExpr));
    QVERIFY(bill.isNull(c_sQuantityExpr));
}

// The period rows have no declared expression: clearing their QuantityExpr would lose the values
// of every period, so the column stays while the record's own expression goes.
void TestDeclaredValues::periodColumnWithoutDeclaredFieldKept()
{
    Models m;
    // The record has a declared expression but the period rows have none, so the two levels must
    // be decided separately: M moves to the declared field while P1 stays where it is.
    KDSTable measures = m.add(ptnCSXMMeasureItem, QStringLiteral("MeasureItemID:i QuantityExpr:f4 JL_DeclareQuantityExpr:f4"),
                              QStringLiteral("ID:i QuantityExpr:s"));
    KDSRecord measure = addRecord(measures, 1);
    measure.setExpression(c_sQuantityExpr, QStringLiteral("M"));
    KDSRecord period = addPeriod(measure, 1);
    period.setValue(c_sQuantityExpr, QStringLiteral("P1"));
    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(m.oldModel, m.newModel);
    QCOMPARE(measure.expression(c_sDeclaredExpr), QStringLiteral("M"));
    QVERIFY(measure.isNull(c_sQuantityExpr));
    QCOMPARE(period.asString(c_sQuantityExpr), QStringLiteral("P1"));
}

// Period rows of a BQItem table take the declared percentage and calculation style 3.
void TestDeclaredValues::billPeriodCalculationStyles()
{
    Models m;
    // The percentage runs from the declared field into JL_QuantityPercentExpr, so 25 must turn up
    // there. Both style fields are left unset before the run and must read 3 afterwards.
    KDSTable items = m.add(ptnBQItem, QStringLiteral("ID:i Quantity:f JL_DeclareQuantity:f"),
                           QStringLiteral("ID:i Quantity:f JL_DeclareQuantity:f JL_QuantityPercentExpr:f "
                                          "JL_DeclareQuantityPercent:f JL_DeclareQuantityCalcStyleID:i JL_QuantityCalcStyleIDExpr:i"));
    KDSRecord item = addRecord(items, 1);
    KDSRecord period = addPeriod(item, 1);
    period.setValue(QStringLiteral("JL_DeclareQuantityPercent"), 25.0);
    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(m.oldModel, m.newModel);
    QCOMPARE(period.asFloat(QStringLiteral("JL_QuantityPercentExpr")), 25.0);
    QCOMPARE(period.asInteger(QStringLiteral("JL_DeclareQuantityCalcStyleID")), 3);
    QCOMPARE(period.asInteger(QStringLiteral("JL_QuantityCalcStyleIDExpr")), 3);
}

// Runs the tests on a QCoreApplication, without a display. The moc file has to be included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDeclaredValues)
#include "tst_declaredvalues.moc"
