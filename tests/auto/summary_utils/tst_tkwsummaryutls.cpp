/*
 * Checks how the price-difference rows, their numbers, the gross-rate types and the other-item
 * macros of a job's summary are made, by running the static methods of TKWSummaryUtls on small
 * models built in memory. The helpers build a job, append summary rows and read them back by type,
 * field or position, so a test states its input and its expected table in a few lines. Records and
 * tables are handles on the model's data: a row kept from the set-up shows what a later call did
 * to it. Where a call must change nothing, or must undo its work on failure, the test clones the
 * model first and compares the two afterwards. Numbering is tested on hand-made rows and also
 * after addJCDataToSummary, whose provisional numbers it completes.
 */
#include "TKWSummaryUtls.h"

#include "KDSCustomMacroDefs.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSModelDiff.h"
#include "KDSPropTable.h"
#include "ModelFiles.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"
#include "TestModels.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace tkwtest;

namespace {

// The source of the import cases. By their expected lists, North and South have texts of their own
// in it, while other region names get the common ones.
const QString c_sDictFile = QStringLiteral(TKW_TEST_DATA_DIR "/summary_utils/GrossRateTypes.KDS");

// A summary row: gross-rate type, code, description, base amount, sequence number; the parent by id.
struct Row
{
    // The number by which the tests find a row again. The price-difference copy of a row has this
    // number plus 1000000, so 802 is copied as 1000802.
    int type;
    // An empty code is not stored at all, so that CostCode stays null as in a row that never had
    // one.
    const char *code;
    const char *description;
    // A formula over the codes of other rows, such as "GF1+GF2"; when empty, the row gets no
    // expression.
    const char *base;
    // Stored even when empty, unlike the code and the base amount.
    const char *sequenceNo;
};

// The table returned is a handle: rows appended through it belong to the model, and a later lookup
// finds them.
KDSTable summaryOf(const KDSModel &job)
{
    return job.findTable(dbnBusinessDB, ptnSummary);
}

// Appends one row and returns its record, which stays tied to the row: callers set further fields
// on it and use its id as the parent of later rows. A parent must therefore be added before its
// children, unless the parent is set afterwards as in numberingModel.
KDSRecord addRow(const KDSModel &job, const Row &row, int parentID = -1)
{
    KDSTable summary = summaryOf(job);
    KDSRecord record = summary.newRecord();
    record.setValue(QStringLiteral("GrossRateTypeID"), row.type);
    if (*row.code)
        record.setValue(QStringLiteral("CostCode"), QString::fromUtf8(row.code));
    record.setValue(QStringLiteral("Description"), QString::fromUtf8(row.description));
    // The base amount goes in as an expression, not as a value, and base() reads it back the same
    // way.
    if (*row.base)
        record.setExpression(QStringLiteral("BaseAmount"), QString::fromUtf8(row.base));
    record.setValue(QStringLiteral("SequenceNo"), QString::fromUtf8(row.sequenceNo));
    // A negative id leaves the parent field null, which parentOf() reports as -1 again.
    if (parentID >= 0)
        record.setValue(pfnPID, parentID);
    summary.append(record);
    return record;
}

// A job model with a gross-rate type dictionary; the tax method and CostRatiosWay in its Option.
KDSModel job(int taxMethod = 0)
{
    // jobModel() has no gross-rate type dictionary; importWithoutJobDictionaryOrFile relies on
    // that and calls it directly.
    KDSModel model = jobModel();
    addTable(model.getBusinessDB(), ptnGrossRateTypeDict,
             QStringLiteral("GrossRateTypeDictID:i Description:s Code:s RateFieldName:s AmountFieldName:s IsProtected:b UseType:i"));
    // The tax method decides between the plain and the VAT layout of the added rows and of their
    // numbers: the tests expect the latter for 1, 3 and 5.
    KDSPropTable(model.findTable(dbnBusinessDB, ptnOption)).setValue(QStringLiteral("TaxMethod"), taxMethod);
    return model;
}

// A summary with fees: a fee row whose items are a subtotal of two items and a plain item, an item
// without a parent, a tax row and the project total (without a code of its own).
struct FeeSummary
{
    KDSModel model;
    // Handles on the rows, in table order. Without a tax row, tax stays a null record and must not
    // be read.
    KDSRecord bills, fee, insurance, pension, medical, housing, loose, tax, total;
};

// The rows are appended in the order of the summary, with the total last, so that the added rows
// start right after the number 4.
FeeSummary feeSummary(int taxMethod = 0, bool withTax = true)
{
    FeeSummary s;
    s.model = job(taxMethod);
    s.bills = addRow(s.model, {100, "FBFXHJ", "分部分项工程", "FBFX", "1"});
    // The fee's formula names its two direct items, and the subtotal's formula names the two below
    // it. The copies must keep these two levels apart, or amounts would be counted twice.
    s.fee = addRow(s.model, {800, "GF", "规费", "GF1+GF2", "2"});
    s.fee.setValue(QStringLiteral("CostRatio"), 100.0);
    s.insurance = addRow(s.model, {801, "GF1", "社会保险费", "GF11+GF12", "2.1"}, s.fee.id());
    // The ratio and the output flag are set on this item alone among the fee's items, to show that
    // a copy takes them over.
    s.pension = addRow(s.model, {802, "GF11", "养老保险费", "RGF", "2.1.1"}, s.insurance.id());
    s.pension.setValue(QStringLiteral("CostRatio"), 3.5);
    s.pension.setValue(QStringLiteral("Output"), true);
    s.medical = addRow(s.model, {803, "GF12", "医疗保险费", "RGF", "2.1.2"}, s.insurance.id());
    // The number 3.2 does not fit the parent's 2 on purpose: the copy must get "-.2", made by
    // replacing the first part, whatever that part was.
    s.housing = addRow(s.model, {804, "GF2", "住房公积金", "RGF", "3.2"}, s.fee.id());
    // An item with neither code, formula, number nor parent: the copying has to cope with each of
    // these being absent.
    s.loose = addRow(s.model, {805, "", "工程排污费", "", ""});
    if (withTax) {
        s.tax = addRow(s.model, {900, "SJ", "税金", "FBFXHJ+GF", "3"});
        s.tax.setValue(QStringLiteral("CostRatio"), 9.0);
    }
    // The formula names SJ even when the tax row is left out. The empty code matters too: the
    // adjusted total can refer to this row only after it has been given one.
    s.total = addRow(s.model, {1, "", "工程造价", "FBFXHJ+GF+SJ", "4"});
    return s;
}

// Empty parts are kept, so two spaces in a row would give an additional, empty entry.
QStringList words(const QString &text)
{
    return text.split(QLatin1Char(' '));
}

// The literals hold Chinese text, hence the decoding as UTF-8.
QStringList words(const char *text)
{
    return words(QString::fromUtf8(text));
}

// Looks the row up with the tested class's own getSummaryRec; a type that no row has gives a null
// record, which the tests use to check that a row was not added.
KDSRecord rowOf(const KDSModel &model, int type)
{
    return TKWSummaryUtls::getSummaryRec(summaryOf(model), type);
}

// A null row gives a null string, which QString compares as equal to an empty one. The cases
// without a tax row can thus expect "" without a check of their own.
QString base(const KDSRecord &row)
{
    return row.isNull() ? QString() : row.expression(QStringLiteral("BaseAmount"));
}

QString text(const KDSRecord &row, const char *field)
{
    return row.asString(QString::fromLatin1(field));
}

// The counterpart of the parentID argument of addRow: -1 stands for a null parent field.
int parentOf(const KDSRecord &row)
{
    return row.isNull(pfnPID) ? -1 : row.asInteger(pfnPID);
}

// Table order is part of what is tested, since numbers are given in that order.
QList<int> typesInOrder(const KDSModel &model)
{
    QList<int> types;
    const KDSTable summary = summaryOf(model);
    for (int i = 0; i < summary.recordCount(); ++i)
        types << summary.record(i).asInteger(QStringLiteral("GrossRateTypeID"));
    return types;
}

QStringList numbersOf(const KDSModel &model)
{
    QStringList numbers;
    const KDSTable summary = summaryOf(model);
    for (int i = 0; i < summary.recordCount(); ++i)
        numbers << summary.record(i).asString(QStringLiteral("SequenceNo"));
    return numbers;
}

// Rows of a numbering case: "type;parent;number" with the parent given by its place in the list (-1
// for none, "self" for the row itself, "missing" for an id no row has).
KDSModel numberingModel(const QStringList &rows, int taxMethod)
{
    // Works in two passes, as a row may name a parent that stands further down. For example,
    // "100;2;early" as the first row becomes a child of the third, whose id is known only once all
    // rows are added.
    KDSModel model = job(taxMethod);
    QVector<KDSRecord> records;
    for (const QString &line : rows) {
        const QStringList parts = line.split(QLatin1Char(';'));
        records << addRow(model, {parts[0].toInt(), "", "", "", ""});
        // Each row needs both semicolons: "1000800;-1;" has an empty third part, while a row with
        // one semicolon would have none to read here.
        records.last().setValue(QStringLiteral("SequenceNo"), parts[2]);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QString parent = rows[i].split(QLatin1Char(';'))[1];
        // The two words are tested before the number, because toInt() gives 0 for a text that is
        // no number and would make the first row the parent.
        if (parent == QLatin1String("self"))
            records[i].setValue(pfnPID, records[i].id());
        else if (parent == QLatin1String("missing"))
            records[i].setValue(pfnPID, 999999);
        else if (parent.toInt() >= 0)
            records[i].setValue(pfnPID, records[parent.toInt()].id());
    }
    return model;
}

} // namespace

// QtTest runs the private slots one by one, and a slot with a partner ending in _data once for
// each of its rows. Each run builds its own model, so none depends on another.
class tst_TKWSummaryUtls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test and each data row. priceDifferenceRows compares the whole
    // list of translator calls, so entries left by an earlier test would make it fail.
    void init() { PlatformTrace::clear(); }

    void priceDifferenceRows();
    void priceDifferenceRowsOnceOnly_data();
    void priceDifferenceRowsOnceOnly();
    void feesAndTaxOptional_data();
    void feesAndTaxOptional();
    void projectTotalBecomesAdjustedTotal_data();
    void projectTotalBecomesAdjustedTotal();
    void emptySummaryOnlyEnsuresBalanceType();
    void failedAddLeavesModelAsItWas();
    void vatMethodRows();
    void vatMethod_data();
    void vatMethod();
    void feeCopyParentsComparedAsText();
    void sequenceNumbers_data();
    void sequenceNumbers();
    void copyNumbersTakeTheCounter();
    void damagedParentsNumberSoundRows();
    void childNumbersOfOneRow();
    void importGrossRateTypes_data();
    void importGrossRateTypes();
    void importWithoutJobDictionaryOrFile();
    void importInstalledDictionary();
    void replaceOtherItemBase_data();
    void replaceOtherItemBase();
    void otherItemMacros();
    void failedOtherItemMacrosPutSchemaBack();
    void addCustomMacroPosition_data();
    void addCustomMacroPosition();
};

void tst_TKWSummaryUtls::priceDifferenceRows()
{
    // Tax method 0: the rows are added without a total row of their own above them.
    FeeSummary s = feeSummary();
    // Nine rows exist so far, so the added ones begin at index 9.
    const int before = summaryOf(s.model).recordCount();
    TKWSummaryUtls::addJCDataToSummary(s.model, 0, true);

    // the added rows follow the existing ones, in the order they are added
    QCOMPARE(typesInOrder(s.model).mid(before),
             (QList<int>{1004010, 1000800, 1000801, 1000802, 1000803, 1000804, 1000805, 1000900, 1000001}));

    const KDSRecord balance = rowOf(s.model, 1004010);
    QCOMPARE(text(balance, "CostCode"), QStringLiteral("JDJC"));
    QCOMPARE(text(balance, "Description"), QStringLiteral("进度价差"));
    QCOMPARE(base(balance), QStringLiteral("JL_JDJCHJ"));
    QCOMPARE(text(balance, "BaseAmountRemark"), QStringLiteral("进度价差合计"));
    QCOMPARE(parentOf(balance), -1);

    // The copy of row 800. Its formula is that of the original with each code changed to the code
    // of the copy: GF1+GF2 becomes JCGF1+JCGF2.
    const KDSRecord fee = rowOf(s.model, 1000800);
    QCOMPARE(text(fee, "CostCode"), QStringLiteral("JCGF"));
    QCOMPARE(text(fee, "Description"), c_sJCLevyFeeAmount);
    QCOMPARE(fee.asFloat(QStringLiteral("CostRatio")), 100.0);
    // the subtotal sums its own copies, so they are not summed again here
    QCOMPARE(base(fee), QStringLiteral("JCGF1+JCGF2"));

    const KDSRecord insurance = rowOf(s.model, 1000801);
    QCOMPARE(text(insurance, "CostCode"), QStringLiteral("JCGF1"));
    QCOMPARE(text(insurance, "Description"), QString(c_sJC + QStringLiteral("社会保险费")));
    // A subtotal is recognised by its formula over other fee rows and keeps that form, whereas the
    // pension row below, based on RGF, gets the price-difference sum as its base instead.
    QCOMPARE(base(insurance), QStringLiteral("JCGF11+JCGF12"));
    QCOMPARE(parentOf(insurance), fee.id());
    // The dash stands for the fee row's number, which is not known yet; initSummarySequenceNo puts
    // it in later.
    QCOMPARE(text(insurance, "SequenceNo"), QStringLiteral("-.1"));

    const KDSRecord pension = rowOf(s.model, 1000802);
    QCOMPARE(parentOf(pension), insurance.id()); // the copy of its parent
    QCOMPARE(base(pension), QStringLiteral("JCHJ_JGFHSJ"));
    QCOMPARE(text(pension, "BaseAmountRemark"), QStringLiteral("价差合计(计规费和税金)"));
    QCOMPARE(pension.asFloat(QStringLiteral("CostRatio")), 3.5);
    QCOMPARE(pension.asBoolean(QStringLiteral("Output")), true);
    QCOMPARE(text(pension, "SequenceNo"), QStringLiteral("-.1.1"));
    QCOMPARE(text(rowOf(s.model, 1000804), "SequenceNo"), QStringLiteral("-.2")); // 3.2 becomes -.2

    // What the original lacks stays absent in the copy. Outside the VAT layout it also stays
    // without a parent; vatMethodRows shows the other outcome.
    const KDSRecord loose = rowOf(s.model, 1000805);
    QVERIFY(loose.isNull(QStringLiteral("CostCode")));
    QCOMPARE(parentOf(loose), -1);
    QVERIFY(base(loose).isEmpty());
    QVERIFY(text(loose, "SequenceNo").isEmpty());

    const KDSRecord tax = rowOf(s.model, 1000900);
    QCOMPARE(text(tax, "CostCode"), QStringLiteral("JCSJ"));
    QCOMPARE(text(tax, "Description"), QStringLiteral("价差税金"));
    // The tax is charged on the price difference and the copied fees, named by their codes; each
    // of the two codes needs its row.
    QCOMPARE(base(tax), QStringLiteral("JDJC+JCGF"));
    QCOMPARE(tax.asFloat(QStringLiteral("CostRatio")), 9.0);

    // The adjusted total is the old total plus the three added parts. Its formula needs a code for
    // the old total, which is why that row itself is changed and given GCZJ.
    const KDSRecord adjusted = rowOf(s.model, 1000001);
    QCOMPARE(text(s.total, "CostCode"), QStringLiteral("GCZJ")); // the total had no code
    QCOMPARE(text(adjusted, "CostCode"), QStringLiteral("JCGCZJ"));
    QCOMPARE(text(adjusted, "Description"), QStringLiteral("工程造价(调差后)"));
    QCOMPARE(base(adjusted), QStringLiteral("GCZJ+JDJC+JCGF+JCSJ"));
    QCOMPARE(rowOf(s.model, 1010000).isNull(), true); // not the VAT method

    // A set drops duplicates, so its size equals the number of added rows only if their GUIDs
    // differ. One single missing GUID would still pass that check, hence the second one for the
    // empty string.
    QSet<QString> guids;
    const KDSTable summary = summaryOf(s.model);
    for (int i = before; i < summary.recordCount(); ++i)
        guids.insert(summary.record(i).asString(QStringLiteral("GUID")));
    QCOMPARE(guids.size(), summary.recordCount() - before);
    QVERIFY(!guids.contains(QString()));

    // The balance type is new to the job, so the dictionary must gain an entry with the same id as
    // the summary row's type, or the row would refer to nothing.
    const KDSRecord type = s.model.findTable(dbnBusinessDB, ptnGrossRateTypeDict).findByID(1004010);
    QVERIFY(!type.isNull());
    QCOMPARE(text(type, "Code"), c_sJL_BalanceCode);
    QCOMPARE(text(type, "Description"), c_sJL_BalanceDesc);
    QCOMPARE(text(type, "RateFieldName"), QString(c_sJL_BalanceCode + QStringLiteral("Rate")));
    QCOMPARE(text(type, "AmountFieldName"), QString(c_sJL_BalanceCode + QStringLiteral("Amount")));
    QCOMPARE(type.asBoolean(QStringLiteral("IsProtected")), true);
    QCOMPARE(type.asInteger(QStringLiteral("UseType")), 3);
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXShareBaseAmountTranslator::")),
             QStringList{QStringLiteral("PRXShareBaseAmountTranslator::translateToRemark(Summary, -1)")});
}

// The cases cover the ways in which rows are added: a separate adjusted total, the old total
// turned into it, and the VAT total above the parts, with and without that change.
void tst_TKWSummaryUtls::priceDifferenceRowsOnceOnly_data()
{
    QTest::addColumn<int>("taxMethod");
    QTest::addColumn<int>("mode");
    QTest::newRow("plain") << 0 << 0;
    QTest::newRow("project total as adjusted total") << 0 << 3;
    QTest::newRow("VAT method") << 1 << 0;
    QTest::newRow("VAT method, mode 4") << 3 << 4;
}

void tst_TKWSummaryUtls::priceDifferenceRowsOnceOnly()
{
    QFETCH(int, taxMethod);
    QFETCH(int, mode);
    FeeSummary s = feeSummary(taxMethod);
    TKWSummaryUtls::addJCDataToSummary(s.model, mode, true);
    // The state after the first call is the reference. It must be a clone: another handle on the
    // same data would follow the second call and hide its changes.
    const KDSModel first = s.model.clone();
    TKWSummaryUtls::addJCDataToSummary(s.model, mode, true);
    QCOMPARE(KDSModelDiff::firstDifference(first, s.model), QString());
}

// A formula may name only rows that exist. Without fees, JCGF drops out of both formulas; without
// a tax row, JCSJ drops out of the adjusted total and there is no tax copy, so its base reads as
// empty.
void tst_TKWSummaryUtls::feesAndTaxOptional_data()
{
    QTest::addColumn<bool>("withFees");
    QTest::addColumn<bool>("withTax");
    QTest::addColumn<QString>("taxBase");
    QTest::addColumn<QString>("adjustedBase");
    QTest::newRow("without fees") << false << true << "JDJC" << "GCZJ+JDJC+JCSJ";
    QTest::newRow("without a tax row") << true << false << "" << "GCZJ+JDJC+JCGF";
    QTest::newRow("neither") << false << false << "" << "GCZJ+JDJC";
}

void tst_TKWSummaryUtls::feesAndTaxOptional()
{
    QFETCH(bool, withFees);
    QFETCH(bool, withTax);
    QFETCH(QString, taxBase);
    QFETCH(QString, adjustedBase);
    FeeSummary s = feeSummary(0, withTax);
    TKWSummaryUtls::addJCDataToSummary(s.model, 0, withFees);
    QCOMPARE(rowOf(s.model, 1000800).isNull(), !withFees);
    QCOMPARE(rowOf(s.model, 1000801).isNull(), !withFees); // no copies without the fee row
    QCOMPARE(rowOf(s.model, 1000900).isNull(), !withTax);
    QCOMPARE(base(rowOf(s.model, 1000900)), taxBase);
    QCOMPARE(base(rowOf(s.model, 1000001)), adjustedBase);
}

// Both modes must give the same result here; the tax method is 0.
void tst_TKWSummaryUtls::projectTotalBecomesAdjustedTotal_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("mode 3") << 3;
    QTest::newRow("mode 4") << 4;
}

void tst_TKWSummaryUtls::projectTotalBecomesAdjustedTotal()
{
    QFETCH(int, mode);
    FeeSummary s = feeSummary();
    // a place marker in a stored expression stays as it is
    s.total.setExpression(QStringLiteral("BaseAmount"), QStringLiteral("FBFXHJ+GF+SJ+%1"));
    // Counted before the call, because the total is changed in place and must not add to the
    // number of rows.
    const int before = summaryOf(s.model).recordCount();
    TKWSummaryUtls::addJCDataToSummary(s.model, mode, true);

    // The handle taken in the set-up still points to the row, so this shows that the row itself
    // changed its type from 1 to 1000001.
    QCOMPARE(s.total.asInteger(QStringLiteral("GrossRateTypeID")), 1000001);
    // The new codes are appended to the stored text. Passing that text through QString::arg() as a
    // pattern would replace its %1.
    QCOMPARE(base(s.total), QStringLiteral("FBFXHJ+GF+SJ+%1+JDJC+JCGF+JCSJ"));
    // Unlike in mode 0, no formula refers to the old total, and it is left without a code.
    QVERIFY(s.total.isNull(QStringLiteral("CostCode")));
    QCOMPARE(typesInOrder(s.model).count(1000001), 1); // no row added for it
    // One balance row, six fee copies (1000800 to 1000805) and one tax copy make eight; mode 0
    // adds a ninth for the adjusted total.
    QCOMPARE(summaryOf(s.model).recordCount(), before + 8);
    for (int type : {1004010, 1000800, 1000900})
        QCOMPARE(parentOf(rowOf(s.model, type)), s.total.id());
}

// With no rows there is nothing to copy and no total to adjust, yet the dictionary must have the
// balance type afterwards.
void tst_TKWSummaryUtls::emptySummaryOnlyEnsuresBalanceType()
{
    KDSModel model = job();
    TKWSummaryUtls::addJCDataToSummary(model, 0, true);
    QCOMPARE(summaryOf(model).recordCount(), 0);
    const KDSTable types = model.findTable(dbnBusinessDB, ptnGrossRateTypeDict);
    QCOMPARE(types.recordCount(), 1);
    QCOMPARE(types.record(0).id(), 1004010);

    // a type of that id is kept as it is
    types.record(0).setValue(QStringLiteral("Description"), QStringLiteral("own"));
    TKWSummaryUtls::addJCDataToSummary(model, 0, true);
    // The second call finds the type by its id and adds no other.
    QCOMPARE(types.recordCount(), 1);
    QCOMPARE(text(types.record(0), "Description"), QStringLiteral("own"));

    // a dictionary of fewer fields gets the type with the fields it has
    KDSModel older = jobModel();
    // This dictionary has no fields for the rate name, the amount name, the protection flag or the
    // use type; setting them regardless would fail.
    addTable(older.getBusinessDB(), ptnGrossRateTypeDict, QStringLiteral("GrossRateTypeDictID:i Description:s Code:s"));
    TKWSummaryUtls::addJCDataToSummary(older, 0, true);
    const KDSRecord type = older.findTable(dbnBusinessDB, ptnGrossRateTypeDict).findByID(1004010);
    QVERIFY(!type.isNull());
    QCOMPARE(text(type, "Code"), c_sJL_BalanceCode);
}

void tst_TKWSummaryUtls::failedAddLeavesModelAsItWas()
{
    // a summary of an older kind, without the remark field the balance row needs
    KDSModel model = job();
    // The table is replaced rather than altered, so the job keeps its dictionary, to which the
    // call adds before it fails.
    model.getBusinessDB().removeTable(ptnSummary);
    addTable(model.getBusinessDB(), ptnSummary, QStringLiteral("SummaryID:i PID:i GrossRateTypeID:i CostCode:s Description:s "
                                                               "BaseAmount:f4 SequenceNo:s GUID:s"));
    // At least one row is needed: with an empty summary the call adds no balance row and would not
    // reach the absent field.
    addRow(model, {1, "GCZJ", "工程造价", "A", "1"});
    // The comparison covers the whole model, the dictionary included, and not just the summary.
    const KDSModel before = model.clone();
    QVERIFY_EXCEPTION_THROWN(TKWSummaryUtls::addJCDataToSummary(model, 0, true), KDSException);
    QCOMPARE(KDSModelDiff::firstDifference(before, model), QString()); // the dictionary row is gone again
}

void tst_TKWSummaryUtls::vatMethodRows()
{
    // Tax method 1 without a CostRatiosWay field counts as the VAT method, as the vatMethod cases
    // show.
    FeeSummary s = feeSummary(1);
    TKWSummaryUtls::addJCDataToSummary(s.model, 0, true);

    const KDSRecord balance = rowOf(s.model, 1004010);
    const KDSRecord jcSum = rowOf(s.model, 1010000);
    QVERIFY(!jcSum.isNull());
    // The total comes right before the balance row. The VAT numbering starts at the total and
    // numbers the parts below it, so their order matters.
    QCOMPARE(jcSum.recNo(), balance.recNo() - 1);
    QCOMPARE(text(jcSum, "CostCode"), QStringLiteral("JCHJ"));
    QCOMPARE(text(jcSum, "Description"), QStringLiteral("价差取费合计"));
    QCOMPARE(base(jcSum), QStringLiteral("JDJC+JCGF+JCSJ"));
    QVERIFY(!text(jcSum, "GUID").isEmpty());
    for (int type : {1004010, 1000800, 1000900})
        QCOMPARE(parentOf(rowOf(s.model, type)), jcSum.id());
    // JCHJ already holds the balance, the fees and the tax; naming them here as well would count
    // them twice.
    QCOMPARE(base(rowOf(s.model, 1000001)), QStringLiteral("GCZJ+JCHJ"));
    // the copy of the item without a parent has no number: it goes under the fee row
    QCOMPARE(parentOf(rowOf(s.model, 1000805)), rowOf(s.model, 1000800).id());
    QCOMPARE(typesInOrder(s.model).count(1010000), 1);
}

// The odd methods 1, 3 and 5 are VAT methods. They count only if CostRatiosWay is absent or 1: a
// field that is there but not set gives false, and so does a job without an Option table.
void tst_TKWSummaryUtls::vatMethod_data()
{
    QTest::addColumn<int>("taxMethod");
    QTest::addColumn<QVariant>("costRatiosWay"); // invalid: the field is absent
    QTest::addColumn<bool>("hasOption");
    QTest::addColumn<bool>("expected");
    const QVariant absent;
    // A QVariant made from a type alone is valid but null, which keeps "the field exists without a
    // value" apart from the invalid "no such field".
    const QVariant null = QVariant(QVariant::Int);
    QTest::newRow("method 0") << 0 << absent << true << false;
    QTest::newRow("method 1") << 1 << absent << true << true;
    QTest::newRow("method 2") << 2 << absent << true << false;
    QTest::newRow("method 3") << 3 << absent << true << true;
    QTest::newRow("method 4") << 4 << absent << true << false;
    QTest::newRow("method 5") << 5 << absent << true << true;
    QTest::newRow("method 1, normal way") << 1 << QVariant(1) << true << true;
    QTest::newRow("method 1, other way") << 1 << QVariant(2) << true << false;
    QTest::newRow("method 1, way not set") << 1 << null << true << false;
    QTest::newRow("no Option") << 1 << absent << false << false;
}

void tst_TKWSummaryUtls::vatMethod()
{
    QFETCH(int, taxMethod);
    QFETCH(QVariant, costRatiosWay);
    QFETCH(bool, hasOption);
    QFETCH(bool, expected);
    KDSModel model = job(taxMethod);
    // isValid() decides whether the field is added, isNull() whether it gets a value.
    if (costRatiosWay.isValid()) {
        KDSTable option = model.findTable(dbnBusinessDB, ptnOption);
        option.schema().addField(QStringLiteral("CostRatiosWay"), dtInteger);
        if (!costRatiosWay.isNull())
            option.record(0).setValue(QStringLiteral("CostRatiosWay"), costRatiosWay);
    }
    if (!hasOption)
        model.getBusinessDB().removeTable(ptnOption);
    QCOMPARE(TKWSummaryUtls::isAVTMethodAndNormalWay(model), expected);
}

void tst_TKWSummaryUtls::feeCopyParentsComparedAsText()
{
    // copies numbered after a renumbering: "5.10" is no decimal 5.1, and quotes are only text
    KDSModel model = job(1);
    // The numbers are final ones starting with 5, not the provisional ones with a dash, so the
    // parent has to be found from whatever number the copies carry.
    const KDSRecord fee = addRow(model, {1000800, "JCGF", "", "", "5"});
    const KDSRecord first = addRow(model, {1000801, "JCA", "", "", "5.1"}, fee.id());
    const KDSRecord tenth = addRow(model, {1000802, "JCB", "", "", "5.10"}, fee.id());
    // The parent is the row whose number is left after cutting the last part: 5.10.1 gives 5.10.
    // Compared as decimals, 5.10 and 5.1 would be equal and the wrong row could be taken.
    const KDSRecord underTenth = addRow(model, {1000803, "JCC", "", "", "5.10.1"});
    const KDSRecord underFirst = addRow(model, {1000804, "JCD", "", "", "5.1.1"});
    // Cut at its last dot, this leaves "5.1') or (1=1". Used inside a quoted filter, that would
    // become a condition true for all rows instead of a number that none has.
    const KDSRecord quoted = addRow(model, {1000805, "JCE", "", "", "5.1') or (1=1.1"});
    // Cutting the last part leaves only "-", a first-level number, so the row belongs directly
    // under the fee row.
    const KDSRecord shallow = addRow(model, {1000806, "JCF", "", "", "-.7"});
    // Its number would fit below 5.10, but its type is that of the tax copy, so the parent must
    // stay unset.
    const KDSRecord outside = addRow(model, {1000900, "JCSJ", "", "", "5.10.2"});
    TKWSummaryUtls::dealJCGFPID(summaryOf(model));
    QCOMPARE(parentOf(underTenth), tenth.id());
    QCOMPARE(parentOf(underFirst), first.id());
    QCOMPARE(parentOf(quoted), -1); // no copy is numbered so
    QCOMPARE(parentOf(shallow), fee.id());
    QCOMPARE(parentOf(outside), -1); // not a copy
}

// Outside the VAT method a counter starts from the number before the balance row. After 2, the
// balance row gets 3 and the next row 4; "-.1" takes the current counter as 4.1 without advancing
// it, while a lone "-" advances it to 5. Numbers above the starting row are kept.
void tst_TKWSummaryUtls::sequenceNumbers_data()
{
    QTest::addColumn<int>("taxMethod");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("expected");
    // A row text ending in a semicolon has an empty number. Such rows are separated by single
    // spaces, which is why no field here can contain one.
    const auto list = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };

    // outside the VAT method, from the balance row on
    QTest::newRow("counter after the row before") << 0
        << list("100;-1;1 800;-1;2 1004010;-1;x 1000800;-1; 1000801;-1;-.1 1000802;-1;-.1.1 1000900;-1;- 1000001;-1;")
        << list("1 2 3 4 4.1 4.1.1 5 6");
    // Only the whole part of 3.7 counts, so the next number is 4.
    QTest::newRow("truncated decimal before") << 0 << list("100;-1;3.7 1004010;-1;") << list("3.7 4");
    // The plain method reads no Chinese number, so the counter is 0. Since "-.-" has the form of a
    // child's number, the counter does not advance, and both dashes are replaced by 0.
    QTest::newRow("no number before") << 0 << list("100;-1;(八) 1004010;-1;-.-") << list("(八) 0.0");
    // With no row before it, the balance row gets 1, and the row after it is renumbered too,
    // whatever its type.
    QTest::newRow("balance row first") << 0 << list("1004010;-1;9 100;-1;9") << list("1 2");
    // A number too large for the counter is treated as none, and counting starts at 1.
    QTest::newRow("huge number before") << 0 << list("100;-1;1e300 1004010;-1;") << list("1e300 1");
    // Without the row at which numbering starts, even a text such as "a" is left alone.
    QTest::newRow("no balance row") << 0 << list("100;-1;7 800;-1;a") << list("7 a");

    // the VAT method, from the price-difference total on; children numbered by depth
    QTest::newRow("Chinese in parentheses") << 1
        << list("100;-1;(七) 200;-1;(八) 1010000;-1; 1004010;2; 1000800;2; 1000801;4; 1000802;4; 1000803;5; "
                "1000900;2; 1000001;-1; 1000002;9;")
        << list("(七) (八) (九) 9.1 9.2 9.2.1 9.2.2 9.2.1.1 9.3 (十) 10.1");
    // Top-level rows continue in the style of the row before the total, with or without
    // parentheses, but the numbers of children use digits: below 九 comes 9.1, and the next
    // top-level row is 十.
    QTest::newRow("Chinese") << 1 << list("200;-1;八 1010000;-1; 1004010;1; 1000001;-1;") << list("八 九 9.1 十");
    // Passing from 19 to 20 changes both characters of the number, and the child shows that it was
    // read as 20.
    QTest::newRow("Chinese above ten") << 3 << list("200;-1;(十九) 1010000;-1; 1004010;1;") << list("(十九) (二十) 20.1");
    QTest::newRow("decimal") << 5 << list("200;-1;8 1010000;-1; 1004010;1; 1000800;1; 1000801;3; 1000001;-1;")
                             << list("8 9 9.1 9.2 9.2.1 10");
    // A zero is a valid number to continue from, giving 1.
    QTest::newRow("zero before") << 1 << list("200;-1;0 1010000;-1; 1004010;1;") << list("0 1 1.1");
    QTest::newRow("total first") << 1 << list("1010000;-1;x 1004010;0;x") << list("1 1.1");
    // In the VAT method the total row is the start. The balance row alone does not set off the
    // numbering, as it would in the plain method.
    QTest::newRow("no total row") << 1 << list("200;-1;8 1004010;-1;x") << list("8 x");
}

void tst_TKWSummaryUtls::sequenceNumbers()
{
    QFETCH(int, taxMethod);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    // Only the table is passed on below; the method that applies follows from the tax method
    // stored in the model's Option.
    KDSModel model = numberingModel(rows, taxMethod);
    TKWSummaryUtls::initSummarySequenceNo(summaryOf(model));
    QCOMPARE(numbersOf(model), expected);
}

void tst_TKWSummaryUtls::copyNumbersTakeTheCounter()
{
    FeeSummary s = feeSummary();
    TKWSummaryUtls::addJCDataToSummary(s.model, 0, true);
    // The rows must be added first, as this call turns their provisional numbers into final ones:
    // the fee copy becomes 6, so "-.1.1" becomes 6.1.1. The copy without a number is counted as a
    // row of its own and gets 7.
    TKWSummaryUtls::initSummarySequenceNo(summaryOf(s.model));
    // the total, numbered 4, is the row before the balance row
    QCOMPARE(numbersOf(s.model).mid(summaryOf(s.model).recordCount() - 9),
             words("5 6 6.1 6.1.1 6.1.2 6.2 7 8 9"));

    FeeSummary vat = feeSummary(1);
    TKWSummaryUtls::addJCDataToSummary(vat.model, 0, true);
    TKWSummaryUtls::initSummarySequenceNo(summaryOf(vat.model));
    const KDSRecord jcSum = rowOf(vat.model, 1010000);
    QCOMPARE(text(jcSum, "SequenceNo"), QStringLiteral("5"));
    QCOMPARE(text(rowOf(vat.model, 1004010), "SequenceNo"), QStringLiteral("5.1"));
    // Here the number follows the parents, not the stored dashes: the total is 5, the fee copy its
    // second child, the subtotal 5.2.1, and the pension row the first below that.
    QCOMPARE(text(rowOf(vat.model, 1000802), "SequenceNo"), QStringLiteral("5.2.1.1"));
    QCOMPARE(text(rowOf(vat.model, 1000001), "SequenceNo"), QStringLiteral("6"));
    QCOMPARE(rowOf(vat.model, 1004010).asBoolean(QStringLiteral("Output")), false);
    QVERIFY(rowOf(vat.model, 1000001).isNull(QStringLiteral("Output")));
}

void tst_TKWSummaryUtls::damagedParentsNumberSoundRows()
{
    // a missing parent, a self-parented row and a cycle of two among sound rows: the sound rows are
    // numbered as ever, the others keep their numbers, and the walk ends
    const QStringList rows = QString::fromLatin1(
        "200;-1;8 1010000;-1; 1004010;1; 1000800;-1;m 1000801;4;s 1000802;5;c 1000803;4;d 1000900;1; 1000001;-1;")
        .split(QLatin1Char(' '));
    KDSModel model = numberingModel(rows, 1);
    const KDSTable summary = summaryOf(model);
    // The list gives these rows sound parents first; the four changes below then damage them by
    // record index.
    summary.record(3).setValue(pfnPID, 999999);
    summary.record(4).setValue(pfnPID, summary.record(4).id());
    summary.record(5).setValue(pfnPID, summary.record(6).id());
    // Records 5 and 6 are now each other's parent, so no path from the total leads to them.
    summary.record(6).setValue(pfnPID, summary.record(5).id());
    TKWSummaryUtls::initSummarySeqNoAVTMeathod(summary);
    // The tax row gets 9.2, not 9.3: the unreachable fee row takes no number from the counter.
    QCOMPARE(numbersOf(model), QString::fromLatin1("8 9 9.1 m s c d 9.2 10").split(QLatin1Char(' ')));

    // the numbering of one row's children: a self-parented row is not its own child
    TKWSummaryUtls::initchildSummarySequenceNo(summary.record(4));
    // Record 6 is a child of record 5, whose number is "c", and becomes c.1. Going on from record
    // 6 leads back to record 5, which keeps its number, so the walk ends instead of circling.
    TKWSummaryUtls::initchildSummarySequenceNo(summary.record(5));
    QCOMPARE(numbersOf(model), QString::fromLatin1("8 9 9.1 m s c c.1 9.2 10").split(QLatin1Char(' ')));
}

void tst_TKWSummaryUtls::childNumbersOfOneRow()
{
    // children before the row are not its to number; grandchildren follow their parents
    const QStringList rows = QString::fromLatin1("100;2;early 200;-1;x 300;-1;7 400;2;x 500;3;x 600;2;x 700;5;x 800;1;x")
                                 .split(QLatin1Char(' '));
    KDSModel model = numberingModel(rows, 0);
    // Starting from the third row, numbered 7, its children become 7.1 and 7.2, each followed by
    // its own child. The first row is also its child but stands before it, and the last row has
    // another parent; both keep their text.
    TKWSummaryUtls::initchildSummarySequenceNo(summaryOf(model).record(2));
    QCOMPARE(numbersOf(model), QString::fromLatin1("early x 7 7.1 7.1.1 7.2 7.2.1 x").split(QLatin1Char(' ')));
    TKWSummaryUtls::initchildSummarySequenceNo(KDSRecord()); // no row, nothing to do
}

void tst_TKWSummaryUtls::importGrossRateTypes_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QStringList>("expected"); // id=description=code, in table order
    // The first two types are the job's own. An import replaces a type only where the chosen
    // source table has the same id, so 2001 keeps its text here but is overwritten for South. The
    // lists are split at spaces, so no text in them may contain one.
    const QString common = QStringLiteral("5=job-own=OWN 2001=job-safety=AQ 1004010=进度价差=JL_JDJC");
    QTest::newRow("North") << "North"
        << words(common + QStringLiteral(" 1004011=价差规费(北区)=JL_JCGF_N 3001=北区附加费=BQFJF"));
    QTest::newRow("South") << "South"
        << QStringLiteral("5=job-own=OWN 2001=安全文明施工费(南区)=AQWMF_S 1004010=进度价差=JL_JDJC 1004011=价差规费=JL_JCGF")
               .split(QLatin1Char(' '));
    QTest::newRow("no table of the region") << "West"
        << words(common + QStringLiteral(" 1004011=价差规费=JL_JCGF"));
    // The region is compared as plain text. Built into a quoted condition, this name would select
    // a region's table, while as text it matches none and the common table is used.
    QTest::newRow("quoted region") << "North') or ('1"
        << words(common + QStringLiteral(" 1004011=价差规费=JL_JCGF"));
}

void tst_TKWSummaryUtls::importGrossRateTypes()
{
    QFETCH(QString, region);
    QFETCH(QStringList, expected);
    KDSModel model = job();
    // Taken before the import and read after it, so the import has to fill the existing table
    // rather than put another in its place.
    KDSTable types = model.findTable(dbnBusinessDB, ptnGrossRateTypeDict);
    for (const auto &own : {std::make_tuple(5, "job-own", "OWN"), std::make_tuple(2001, "job-safety", "AQ")}) {
        KDSRecord type = types.newRecord();
        // The id is set before the record is appended; it is what the import compares.
        type.setID(std::get<0>(own));
        type.setValue(QStringLiteral("Description"), QString::fromUtf8(std::get<1>(own)));
        type.setValue(QStringLiteral("Code"), QString::fromUtf8(std::get<2>(own)));
        types.append(type);
    }
    TKWSummaryUtls::importGrossRateTypeDict(c_sDictFile, model, region);

    QStringList found;
    for (int i = 0; i < types.recordCount(); ++i) {
        const KDSRecord type = types.record(i);
        found << QString::number(type.id()) + QLatin1Char('=') + text(type, "Description") + QLatin1Char('=') + text(type, "Code");
    }
    QCOMPARE(found, expected);
    const KDSRecord balance = types.findByID(1004010);
    // The fields beyond the three in the list arrive too.
    QCOMPARE(text(balance, "RateFieldName"), QStringLiteral("JL_JDJCRate"));
    QCOMPARE(balance.asInteger(QStringLiteral("UseType")), 3);
    QCOMPARE(balance.asBoolean(QStringLiteral("IsProtected")), true);

    // a new record later gets an id of its own, above those imported
    KDSRecord later = types.newRecord();
    // Imported ids are set directly and not drawn from the table's own counter; unless the counter
    // is raised past them, this record could get an id already in use.
    types.append(later);
    QVERIFY(later.id() > 1004011);
}

void tst_TKWSummaryUtls::importWithoutJobDictionaryOrFile()
{
    KDSModel model = jobModel(); // no dictionary
    const KDSModel before = model.clone();
    // A job without a dictionary is left alone and nothing is thrown, although the file exists.
    TKWSummaryUtls::importGrossRateTypeDict(c_sDictFile, model, QStringLiteral("North"));
    QCOMPARE(KDSModelDiff::firstDifference(before, model), QString());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KDSModel withDictionary = job();
    const KDSModel unchanged = withDictionary.clone();
    // Here the job could take the types, but there is no file, and that is an error.
    QVERIFY_EXCEPTION_THROWN(TKWSummaryUtls::importGrossRateTypeDict(dir.filePath(QStringLiteral("none.KDS")),
                                                                     withDictionary, QStringLiteral("North")),
                             KDSException);
    QCOMPARE(KDSModelDiff::firstDifference(unchanged, withDictionary), QString());

    // a type whose value the job's field cannot take, after one that it can: nothing is imported
    KDSModel source = KDSModel::create();
    KDSTable sourceTypes = addTable(source.addDatabase(dbnBusinessDB), ptnGrossRateTypeDict, QStringLiteral("ID:i Code:s"));
    // Code is text in the source and a whole number in the job: "7" can be converted, the second
    // value cannot. The order matters, as the first type must have been taken before the failure
    // for the undoing to show.
    for (const char *code : {"7", "not a number"}) {
        KDSRecord type = sourceTypes.newRecord();
        type.setValue(QStringLiteral("Code"), QString::fromLatin1(code));
        sourceTypes.append(type);
    }
    const QString sourceFile = dir.filePath(QStringLiteral("mixed.KDS"));
    TKW_SAVE_MODEL(source, sourceFile);
    KDSModel numericCodes = jobModel();
    addTable(numericCodes.getBusinessDB(), ptnGrossRateTypeDict, QStringLiteral("ID:i Code:i"));
    const KDSModel beforeImport = numericCodes.clone();
    QVERIFY_EXCEPTION_THROWN(TKWSummaryUtls::importGrossRateTypeDict(sourceFile, numericCodes, QString()), KDSException);
    QCOMPARE(KDSModelDiff::firstDifference(beforeImport, numericCodes), QString());
}

void tst_TKWSummaryUtls::importInstalledDictionary()
{
    // the dictionary the conversion and the upgrade read from the install root, under its edition
    KDSModel model = job();
    TKWSummaryUtls::importGrossRateTypeDict(QStringLiteral(TKW_TEST_DATA_DIR "/../../data/Core/KDSFiles/") + c_sJLGJXX, model,
                                            QStringLiteral("Standard"));
    const KDSTable types = model.findTable(dbnBusinessDB, ptnGrossRateTypeDict);
    QCOMPARE(types.recordCount(), 2);
    QCOMPARE(text(types.findByID(1004010), "Code"), c_sJL_BalanceCode);
    // The bracketed name shows that the edition passed as region selected its own table, not the
    // common one.
    QCOMPARE(text(types.findByID(1004011), "Description"), QString(c_sJCLevyFeeAmount + QStringLiteral(" (Standard)")));
}

// A keyword anywhere in the base amount replaces the whole text: "ZGJCLHJ*0.5" loses its factor.
// With two keywords, the order in the replacement table decides, not the order in the text, so
// SPYXCQZ+计日工 becomes JL_JRG.
void tst_TKWSummaryUtls::replaceOtherItemBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("provisional materials") << "ZGJCLHJ*0.5" << "JL_ZGJCLHJ";
    QTest::newRow("day work") << "计日工合计" << "JL_JRG";
    QTest::newRow("general contracting") << "总承包服务费" << "JL_ZCBFWF";
    QTest::newRow("visa and claims") << "SPYXCQZ" << "JL_SPYXCQZ";
    QTest::newRow("table order wins") << "SPYXCQZ+计日工" << "JL_JRG";
    QTest::newRow("case-sensitive") << "zgjclhj" << "zgjclhj";
    QTest::newRow("other") << "ZLJE" << "ZLJE";
}

void tst_TKWSummaryUtls::replaceOtherItemBase()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    KDSModel model = job();
    // Only direct children of the row of type 1300 are lines to be changed; the second row below
    // has the same base amount but no parent.
    const KDSRecord others = addRow(model, {1300, "QTXM", "其他项目", "", "4"});
    KDSRecord line = addRow(model, {0, "", "line", "", ""}, others.id());
    line.setExpression(QStringLiteral("BaseAmount"), base);
    KDSRecord notALine = addRow(model, {0, "", "not a line", "", ""});
    notALine.setExpression(QStringLiteral("BaseAmount"), base);
    TKWSummaryUtls::replaceBaseAmountOfQTXM(summaryOf(model));
    // The fetched variable named base hides the helper function, so the function has to be called
    // through the global scope.
    QCOMPARE(::base(line), expected);
    QCOMPARE(::base(notALine), base);
}

void tst_TKWSummaryUtls::otherItemMacros()
{
    KDSModel model = job();
    KDSTable items = model.findTable(dbnBusinessDB, ptnOtherItem);
    struct Item { const char *description; const char *base; };
    QVector<int> ids;
    // The first and the fourth item share a base amount, to show which one a line gets, and the
    // last has none.
    for (const Item &i : {Item{"暂列金额", "ZLJE"}, Item{"专业工程暂估价", "ZGJ"}, Item{"计日工", "JRG"},
                          Item{"总承包服务费", "ZLJE"}, Item{"空", ""}}) {
        KDSRecord item = items.newRecord();
        item.setValue(QStringLiteral("Description"), QString::fromUtf8(i.description));
        if (*i.base)
            item.setExpression(QStringLiteral("BaseAmount"), QString::fromUtf8(i.base));
        items.append(item);
        ids << item.id();
    }
    // A handle on the summary's schema, taken before the call; the macros that the call adds show
    // up in it.
    KDSCustomMacroDefs macros = summaryOf(model).schema().customMacroDefs();
    macros.append().setCode(QStringLiteral("DL_X"));
    // This code is one the call will use for the second item, so it meets an existing macro with a
    // remark left to clear.
    KDSCustomMacroDef old = macros.append();
    old.setCode(QStringLiteral("JLQTXM2"));
    old.setRemark(QStringLiteral("old"));

    const KDSRecord others = addRow(model, {1300, "QTXM", "其他项目", "", "4"});
    const KDSRecord provisional = addRow(model, {0, "", "", "ZLJE", ""}, others.id());
    const KDSRecord estimate = addRow(model, {0, "", "", "ZGJ", ""}, others.id());
    const KDSRecord unknown = addRow(model, {0, "", "", "QT", ""}, others.id());
    const KDSRecord empty = addRow(model, {0, "", "", "", ""}, others.id());
    const KDSRecord outside = addRow(model, {0, "", "", "JRG", ""});
    // Set to another value beforehand, so that the 1 after the call is seen to come from the call.
    model.setMode(5);
    TKWSummaryUtls::resetBaseAmountOfQTXM(model);
    QCOMPARE(model.mode(), 1);

    QStringList codes;
    for (int i = 0; i < macros.count(); ++i)
        codes << macros.item(i).code();
    // the existing macro is overwritten where it stands
    QCOMPARE(codes, words("DL_X JLQTXM2 JLQTXM1 JLQTXM3 JLQTXM4 JLQTXM5"));
    // Macro n belongs to the nth item of the table, and its expression picks that item by id.
    // Items with an empty or a repeated base amount get a macro as well.
    for (int n = 1; n <= 5; ++n) {
        const KDSCustomMacroDef macro = macros.find(QStringLiteral("JLQTXM") + QString::number(n));
        QCOMPARE(macro.aliasCode(), QString());
        QCOMPARE(macro.description(), QString(QStringLiteral("验工") + text(items.record(n - 1), "Description")));
        QCOMPARE(macro.valueExpr(), QStringLiteral("OtherItem.Amount[(OtherItemID=%1)].Sum").arg(ids[n - 1]));
        QCOMPARE(macro.extData(), QStringLiteral("Catalog = 其他项目\r\n"));
        QCOMPARE(macro.remark(), QString());
    }

    // the later item of the same base amount has the line
    QCOMPARE(base(provisional), QStringLiteral("JLQTXM4"));
    QCOMPARE(text(provisional, "BaseAmountRemark"), QStringLiteral("验工总承包服务费"));
    QCOMPARE(base(estimate), QStringLiteral("JLQTXM2"));
    QCOMPARE(text(estimate, "BaseAmountRemark"), QStringLiteral("验工专业工程暂估价"));
    QCOMPARE(base(unknown), QStringLiteral("QT"));
    QCOMPARE(base(empty), QString()); // an empty base amount names no item
    QVERIFY(empty.isNull(QStringLiteral("BaseAmountRemark")));
    // The third item has this base amount, but the row is not below the row of type 1300.
    QCOMPARE(base(outside), QStringLiteral("JRG"));
}

void tst_TKWSummaryUtls::failedOtherItemMacrosPutSchemaBack()
{
    KDSModel model = job();
    model.getBusinessDB().removeTable(ptnSummary);
    // without the remark field that a matched line gets
    addTable(model.getBusinessDB(), ptnSummary, QStringLiteral("SummaryID:i PID:i GrossRateTypeID:i CostCode:s Description:s "
                                                               "BaseAmount:f4 SequenceNo:s"));
    KDSTable items = model.findTable(dbnBusinessDB, ptnOtherItem);
    // Two items, so that the call changes one existing macro and adds one new one before it fails;
    // both have to be put back.
    for (const char *base : {"A", "B"}) {
        KDSRecord item = items.newRecord();
        item.setExpression(QStringLiteral("BaseAmount"), QString::fromLatin1(base));
        items.append(item);
    }
    KDSCustomMacroDefs macros = summaryOf(model).schema().customMacroDefs();
    KDSCustomMacroDef old = macros.append();
    old.setCode(QStringLiteral("JLQTXM1"));
    old.setValueExpr(QStringLiteral("old"));
    const KDSRecord others = addRow(model, {1300, "QTXM", "", "", ""});
    // The first line matches the first item, and its remark has no field to go to: the failure
    // comes after the macros were written.
    addRow(model, {0, "", "", "A", ""}, others.id());
    addRow(model, {0, "", "", "B", ""}, others.id());

    const KDSModel before = model.clone();
    QVERIFY_EXCEPTION_THROWN(TKWSummaryUtls::resetBaseAmountOfQTXM(model), KDSException);
    QCOMPARE(KDSModelDiff::firstDifference(before, model), QString());
    // The handle taken before the call must still be good after the schema was put back, and the
    // added JLQTXM2 must be gone.
    QCOMPARE(macros.count(), 1);
    QCOMPARE(macros.item(0).valueExpr(), QStringLiteral("old"));
    QCOMPARE(model.mode(), 1);
}

// A new macro goes right after the preceding code, except when that code is the first: then it
// goes to the end, just as for a code that is empty or not found. A code that exists already is
// not moved.
void tst_TKWSummaryUtls::addCustomMacroPosition_data()
{
    QTest::addColumn<QString>("preceding");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("after a preceding code") << "B" << "N" << words("A B N C");
    QTest::newRow("preceding code first: at the end") << "A" << "N" << words("A B C N");
    QTest::newRow("no preceding code") << "" << "N" << words("A B C N");
    QTest::newRow("unknown preceding code") << "Z" << "N" << words("A B C N");
    QTest::newRow("existing code stays in place") << "C" << "A" << words("A B C");
}

void tst_TKWSummaryUtls::addCustomMacroPosition()
{
    QFETCH(QString, preceding);
    QFETCH(QString, code);
    QFETCH(QStringList, expected);
    // A schema on its own is enough, without any table or model.
    KDSTableSchema schema = KDSTableSchema::create();
    KDSCustomMacroDefs macros = schema.customMacroDefs();
    for (const char *existing : {"A", "B", "C"}) {
        KDSCustomMacroDef macro = macros.append();
        macro.setCode(QString::fromLatin1(existing));
        // The old remark lets the case of the existing code show that its macro is overwritten,
        // not merely kept.
        macro.setRemark(QStringLiteral("old"));
    }
    TKWSummaryUtls::addCustomMacro(schema, code, QStringLiteral("alias"), QStringLiteral("description"),
                                   QStringLiteral("Amount"), QStringLiteral("ext"), QStringLiteral("remark"), preceding);
    QStringList codes;
    for (int i = 0; i < macros.count(); ++i)
        codes << macros.item(i).code();
    QCOMPARE(codes, expected);
    const KDSCustomMacroDef macro = macros.find(code);
    QCOMPARE(macro.aliasCode(), QStringLiteral("alias"));
    QCOMPARE(macro.description(), QStringLiteral("description"));
    QCOMPARE(macro.valueExpr(), QStringLiteral("Amount"));
    QCOMPARE(macro.extData(), QStringLiteral("ext"));
    QCOMPARE(macro.remark(), QStringLiteral("remark"));
}

// Makes a main() with a QCoreApplication, so that the test runs without a display. The included
// moc file is needed because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(tst_TKWSummaryUtls)
#include "tst_tkwsummaryutls.moc"
