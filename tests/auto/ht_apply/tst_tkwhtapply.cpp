/*
 * Runs the apply of a contract job to its measurement job and checks what it writes, reports and
 * leaves alone. A test builds a Fixture, edits the models, calls open() and then apply(), and
 * reads the result from both models, the recorded plug-in hooks, the progress calls and the user
 * action log. The log is shared by the whole process, so it is emptied before each test and data
 * row. The later tests stop a run at a chosen hook or at the save: a failure before the commit
 * must leave no trace, while one after it keeps the applied edits.
 */
#include "ApplyFixture.h"

#include "IPRXJobProjectService.h"
#include "ITKWHTJobProjectService.h"
#include "KDSException.h"
#include "KDSField.h"
#include "PRXException.h"
#include "PRXJobInfo.h"
#include "PRXNameConsts.h"
#include "PRXUserActionLogUtils.h"
#include "TKWHTJobService.h"
#include "TKWJobService.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <stdexcept>

using namespace applytest;

namespace {

// These two texts are the flag values as the log holds them, and the tests compare them literally.
const QString c_sYes = QStringLiteral("是");
const QString c_sNo = QStringLiteral("否");
const QString c_sHTState = QStringLiteral("JL_HTState");
const QString c_sInfo = QStringLiteral("JL_ModifiedInfo");
// The position of a key here is its position in the expected flag strings. "否否否是否否" means that
// only the fourth key, the quantity one, was set, and right(1) picks the last key, which tells
// whether norm items were added or deleted. Reordering the list invalidates the expected strings.
const QStringList c_flagKeys = {QStringLiteral("是否修改人材机市场价"), QStringLiteral("修改名称"),
                                QStringLiteral("修改清单项目特征"), QStringLiteral("修改工程量"),
                                QStringLiteral("是否新增清单组价"), QStringLiteral("原合同清单是否增删子目")};

// The six flags of the last logged run, as "是"/"否" in the order of c_flagKeys.
QString loggedFlags()
{
    // Looks at the newest entry only. A key missing from the entry adds no character, so the
    // string gets shorter and the comparison fails instead of passing as "否".
    const QList<PRXUserActionLogEntry> entries = PRXUserActionLogUtils::entries();
    if (entries.isEmpty())
        return QStringLiteral("<nothing logged>");
    QString flags;
    for (const QString &key : c_flagKeys)
        flags += entries.last().flags.value(key).toString();
    return flags;
}

// Changes a field the way a user edit leaves it: the value plus state 2, which makes the run
// compare the record and raise flags. The record is passed by value and the change still reaches
// the table, because a KDSRecord refers to its row.
void edit(KDSRecord record, const char *field, const QVariant &value)
{
    record.setValue(QLatin1String(field), value);
    record.setValue(c_sHTState, 2);
}

using Edit = std::function<void(Fixture &)>;

// Collects the ids in row order, so a comparison of two lists checks the sequence of the records
// as well as which ones exist. The list is cleared first and may therefore be reused.
int idsOf(const KDSTable &table, QList<int> *ids)
{
    ids->clear();
    for (int i = 0; i < table.recordCount(); ++i)
        *ids << table[i].id();
    return ids->size();
}

QList<int> ids(const KDSTable &table)
{
    QList<int> list;
    idsOf(table, &list);
    return list;
}

} // namespace

// Lets QTest store an Edit in a data column and QFETCH read it back. The macro specialises a Qt
// template and has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class tst_TKWHTApply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init() before each test function and again before each data row. Without it,
    // entries of an earlier row would break the checks for exactly one entry or for an empty log.
    void init() { PRXUserActionLogUtils::clear(); }

    void contractChanges_data();
    void contractChanges();
    void unchangedContractChangesNothingButContractFields();
    void recordsCreatedDeletedMovedById();
    void subItemsAddedOrDeleted_data();
    void subItemsAddedOrDeleted();
    void changedBillRebuildsEditUnitExpressions();
    void resourcePass_data();
    void resourcePass();
    void markAdjustMarketRate_data();
    void markAdjustMarketRate();
    void rollUp_data();
    void rollUp();
    void measureOtherAndSummary();
    void pluginTables();
    void runStepsProgressModeAndLog();
    void applyTwiceIsStable();
    void createdRecordsGetTheFullCopy();
    void failureLeavesBothJobsAsTheyWere_data();
    void failureLeavesBothJobsAsTheyWere();
    void failureAfterCommitMarksTargetChanged_data();
    void failureAfterCommitMarksTargetChanged();
    void refusals_data();
    void refusals();
    void withoutProgressForm();
    void undoRevertsTheWholeApply();
    void contractQuantitiesRestored();
};

// Each row gives one contract edit, the bill whose record is checked afterwards, the text expected
// in that bill's JL_ModifiedInfo and the six logged flags. The text and the flags are separate
// results: a row can have one without the other.
void tst_TKWHTApply::contractChanges_data()
{
    QTest::addColumn<Edit>("change");
    QTest::addColumn<int>("bill");
    QTest::addColumn<QString>("info");
    // in the order of c_flagKeys
    QTest::addColumn<QString>("flags");

    QTest::newRow("quantity") << Edit([](Fixture &f) { edit(f.contract(ptnFBFXBQItem, BillDig), "Quantity", 120.0); })
                              << int(BillDig) << QStringLiteral("【工程量】由\"100\"改为\"120\"；\n")
                              << QStringLiteral("否否否是否否");
    // A changed bill rate is reported in the text but has no flag; the first flag is about
    // resource prices and stays "否".
    QTest::newRow("rate") << Edit([](Fixture &f) { edit(f.contract(ptnFBFXBQItem, BillPour), "Rate", 210.0); })
                          << int(BillPour) << QStringLiteral("【综合单价】由\"200\"改为\"210\"；\n")
                          << QStringLiteral("否否否否否否");
    QTest::newRow("quantity and rate")
        << Edit([](Fixture &f) {
               // The rate is edited before the quantity, yet the expected text names the quantity
               // first: the order of the lines is fixed by the run, not by the order of the edits.
               edit(f.contract(ptnFBFXBQItem, BillPour), "Rate", 210.0);
               edit(f.contract(ptnFBFXBQItem, BillPour), "Quantity", 55.0);
           })
        << int(BillPour) << QStringLiteral("【工程量】由\"50\"改为\"55\"；\n【综合单价】由\"200\"改为\"210\"；\n")
        << QStringLiteral("否否否是否否");
    QTest::newRow("name") << Edit([](Fixture &f) { edit(f.contract(ptnFBFXBQItem, BillDig), "Description", QStringLiteral("Trench")); })
                          << int(BillDig) << QStringLiteral("【名称】由\"Excavation\"改为\"Trench\"；\n")
                          << QStringLiteral("否是否否否否");
    // A difference in letter case alone counts as no change, so text and flags stay empty. The new
    // spelling is copied all the same, since contractChanges() compares the descriptions exactly.
    QTest::newRow("name in another case")
        << Edit([](Fixture &f) { edit(f.contract(ptnFBFXBQItem, BillDig), "Description", QStringLiteral("EXCAVATION")); })
        << int(BillDig) << QString() << QStringLiteral("否否否否否否");
    // Like the rate, a changed unit appears in the text only.
    QTest::newRow("unit") << Edit([](Fixture &f) { edit(f.contract(ptnFBFXBQItem, BillRebar), "Unit", QStringLiteral("kg")); })
                          << int(BillRebar) << QStringLiteral("【单位】由\"t\"改为\"kg\"；\n")
                          << QStringLiteral("否否否否否否");
    QTest::newRow("spec rows and text")
        << Edit([](Fixture &f) {
               // The spec row is changed without touching its own state; state 2 on the bill is
               // what edit() sets. Row and text together give a single line in the report.
               f.contract(ptnFBFXBQSpec, 12).setValue(QStringLiteral("Value"), QStringLiteral("rock"));
               edit(f.contract(ptnFBFXBQItem, BillDig), "Spec", QStringLiteral("depth 3m"));
           })
        << int(BillDig) << QStringLiteral("项目特征有变动；\n") << QStringLiteral("否否是否否否");
    QTest::newRow("state 0: copied, not compared")
        << Edit([](Fixture &f) {
               // Written without edit(), which would set state 2. With state 0 both differences
               // still reach the text, but the quantity and name flags stay "否"; compare the rows
               // "quantity" and "name", where the same values raise them.
               KDSRecord bill = f.contract(ptnFBFXBQItem, BillDig);
               bill.setValue(QStringLiteral("Quantity"), 120.0);
               bill.setValue(QStringLiteral("Description"), QStringLiteral("Trench"));
               bill.setValue(c_sHTState, 0);
           })
        << int(BillDig) << QStringLiteral("【名称】由\"Excavation\"改为\"Trench\"；\n【工程量】由\"100\"改为\"120\"；\n")
        << QStringLiteral("否否否否否否");
    QTest::newRow("added bill")
        << Edit([](Fixture &f) {
               // The bill goes in at index 1, between existing ones, so the recNo() check in
               // contractChanges() also proves that a created bill lands at the contract's
               // position and not at the end. Its text has no line break after it, unlike the
               // texts for changes.
               KDSRecord bill = f.contractTable(ptnFBFXBQItem).newRecord();
               bill.setID(BillNew);
               bill.setValue(QStringLiteral("Description"), QStringLiteral("Formwork"));
               bill.setValue(QStringLiteral("Quantity"), 40.0);
               bill.setValue(QStringLiteral("Rate"), 30.0);
               bill.setValue(QStringLiteral("Amount"), 1200.0);
               bill.setValue(c_sHTState, 2);
               f.contractTable(ptnFBFXBQItem).insert(1, bill);
           })
        << int(BillNew) << QStringLiteral("新增清单；") << QStringLiteral("否否否否是否");
    // A norm item can raise the name flag on its own. The text of its bill stays empty because the
    // bill itself was not edited.
    QTest::newRow("norm item name only")
        << Edit([](Fixture &f) { edit(f.contract(ptnFBFXNormItem, NormPour), "Description", QStringLiteral("Pour and vibrate")); })
        << int(BillPour) << QString() << QStringLiteral("否是否否否否");
    // The same split for quantities: the flag is raised by the norm item while the bill reports
    // nothing.
    QTest::newRow("norm item quantity")
        << Edit([](Fixture &f) { edit(f.contract(ptnFBFXNormItem, NormPour), "Quantity", 60.0); })
        << int(BillPour) << QString() << QStringLiteral("否否否是否否");
    // No state is set on the resource, and the price flag is still expected. BillDig only serves
    // the checks common to all rows here.
    QTest::newRow("resource market price")
        << Edit([](Fixture &f) { f.contract(ptnResource, ResLabour).setValue(QStringLiteral("MarketRate"), 55.0); })
        << int(BillDig) << QString() << QStringLiteral("是否否否否否");
}

void tst_TKWHTApply::contractChanges()
{
    QFETCH(Edit, change);
    QFETCH(int, bill);
    QFETCH(QString, info);
    QFETCH(QString, flags);

    Fixture f;
    change(f);
    f.open();
    // Null for the row "added bill", where the measurement job has no such record yet. The later
    // checks on measured values depend on this.
    const KDSRecord before = f.target(ptnFBFXBQItem, bill);
    // Kept as text before the run, because the record refers to the live row and would show
    // whatever apply() writes into it.
    const QString measured = before.isNull() ? QString() : before.asString(QStringLiteral("Quantity"));
    const QString declared = before.isNull() ? QString() : before.asString(QStringLiteral("JL_DeclareQuantity"));
    f.apply();

    const KDSRecord s = f.contract(ptnFBFXBQItem, bill);
    const KDSRecord t = f.target(ptnFBFXBQItem, bill);
    // For an added bill this proves that the run created it; for the others it guards the reads
    // below.
    QVERIFY(!t.isNull());
    QCOMPARE(t.asString(c_sInfo), info);
    QCOMPARE(loggedFlags(), flags);
    // The contract's figures go into the JL_Contract fields, next to the measured Quantity, which
    // is checked further down. With the row "quantity", JL_ContractQuantity becomes 120 while
    // Quantity keeps its old text.
    QCOMPARE(t.asFloat(QStringLiteral("JL_ContractQuantity")), s.asFloat(QStringLiteral("Quantity")));
    QCOMPARE(t.asFloat(QStringLiteral("JL_ContractRate")), s.asFloat(QStringLiteral("Rate")));
    QCOMPARE(t.asFloat(QStringLiteral("JL_ContractAmount")), s.asFloat(QStringLiteral("Amount")));
    QCOMPARE(t.asString(QStringLiteral("Description")), s.asString(QStringLiteral("Description")));
    QCOMPARE(t.recNo(), s.recNo());
    if (!before.isNull()) {
        // what the measurement job measured and declared is its own
        QCOMPARE(t.asString(QStringLiteral("Quantity")), measured);
        QCOMPARE(t.asString(QStringLiteral("JL_DeclareQuantity")), declared);
        QVERIFY(!t.asString(QStringLiteral("JL_OriginalFieldValue")).isEmpty());
    }
    // The run finishes by putting the contract's records in state 1, whatever state they had
    // before, so the next run does not report the same edit again. Row 1 of the option table is
    // marked in the same way.
    QCOMPARE(f.contract(ptnFBFXBQItem, bill).asInteger(c_sHTState), 1);
    QCOMPARE(f.contract(ptnOption, 1).asInteger(c_sHTState), 1);
}

void tst_TKWHTApply::unchangedContractChangesNothingButContractFields()
{
    Fixture f;
    f.open();
    const QStringList before = dump(f.targetModel);
    f.apply();
    QCOMPARE(loggedFlags(), QStringLiteral("否否否否否否"));
    // the applied records are not copied again: only the measure, other and summary passes and the
    // resources write, and they write what the conversion left
    QCOMPARE(ids(f.targetTable(ptnFBFXBQItem)), ids(f.contractTable(ptnFBFXBQItem)));
    for (int id : {int(BillDig), int(BillPour), int(BillRebar)})
        QCOMPARE(f.target(ptnFBFXBQItem, id).asString(c_sInfo), QString());
    // 30 is what the measurement job measured; the contract's quantity for this bill is 100. A
    // copy into the wrong field would show up here.
    QCOMPARE(f.target(ptnFBFXBQItem, BillDig).asString(QStringLiteral("Quantity")), QStringLiteral("30"));
    QVERIFY(!before.isEmpty());
}

void tst_TKWHTApply::recordsCreatedDeletedMovedById()
{
    Fixture f;
    // the contract drops the rebar bill (and its norm item), puts the concrete bill first and
    // changes the order of the titles' parents
    f.contractTable(ptnFBFXBQItem).remove(f.contract(ptnFBFXBQItem, BillRebar));
    f.contractTable(ptnFBFXNormItem).remove(f.contract(ptnFBFXNormItem, NormRebar));
    // With the rebar bill gone the rows are Dig, Pour, and the move turns them into Pour, Dig. The
    // removals have to come first only for this index to be easy to follow; the run itself matches
    // records by id.
    f.contractTable(ptnFBFXBQItem).move(1, 0);
    f.open();
    f.apply();

    QCOMPARE(ids(f.targetTable(ptnFBFXBQItem)), (QList<int>{BillPour, BillDig}));
    // The norm items keep the contract table's own order, Dig before Pour, although their bills
    // have changed places.
    QCOMPARE(ids(f.targetTable(ptnFBFXNormItem)), (QList<int>{NormDig, NormPour}));
    // titles in the contract's display-tree order: a child right after its parent
    QCOMPARE(ids(f.targetTable(ptnFBFXBQItemTitle)), (QList<int>{TitleA, TitleA1, TitleB}));
    QCOMPARE(ids(f.targetTable(ptnFBFXBQSpec)), ids(f.contractTable(ptnFBFXBQSpec)));
    QCOMPARE(loggedFlags().right(1), c_sYes);  // a norm item was deleted
}

// The expected value is the last flag alone. Under an existing bill a new norm item counts as an
// added sub-item; under a bill created in the same run it does not, as that bill is already
// reported by the flag for new bills.
void tst_TKWHTApply::subItemsAddedOrDeleted_data()
{
    QTest::addColumn<bool>("underNewBill");
    QTest::addColumn<QString>("subItems");
    QTest::newRow("new norm item under an existing bill") << false << c_sYes;
    QTest::newRow("new norm item under a new bill") << true << c_sNo;
}

void tst_TKWHTApply::subItemsAddedOrDeleted()
{
    QFETCH(bool, underNewBill);
    QFETCH(QString, subItems);
    Fixture f;
    int billID = BillDig;
    if (underNewBill) {
        KDSRecord bill = f.contractTable(ptnFBFXBQItem).newRecord();
        bill.setID(BillNew);
        bill.setValue(QStringLiteral("Description"), QStringLiteral("Formwork"));
        f.contractTable(ptnFBFXBQItem).append(bill);
        billID = BillNew;
    }
    KDSRecord norm = f.contractTable(ptnFBFXNormItem).newRecord();
    norm.setID(NormNew);
    norm.setValue(QStringLiteral("BQItemID"), billID);
    norm.setValue(QStringLiteral("Description"), QStringLiteral("Haul"));
    norm.setValue(QStringLiteral("Quantity"), 7.0);
    // Inserted at index 1, which is the record number expected in the target after the run.
    f.contractTable(ptnFBFXNormItem).insert(1, norm);
    // This row is tied to its norm item through NormItemID and gets no id of its own here, so the
    // check below finds it by that field.
    KDSRecord make = f.contractTable(ptnFBFXMakeNormItem).newRecord();
    make.setValue(QStringLiteral("NormItemID"), int(NormNew));
    make.setValue(QStringLiteral("MakeResCode"), QStringLiteral("MK1"));
    f.contractTable(ptnFBFXMakeNormItem).append(make);
    f.open();
    f.apply();

    QCOMPARE(loggedFlags().right(1), subItems);
    const KDSRecord t = f.target(ptnFBFXNormItem, NormNew);
    QCOMPARE(t.recNo(), 1);
    QCOMPARE(t.asFloat(QStringLiteral("JL_ContractQuantity")), 7.0);
    QCOMPARE(f.targetTable(ptnFBFXMakeNormItem).locate(QStringLiteral("NormItemID"), int(NormNew))
                 .asString(QStringLiteral("MakeResCode")),
             QStringLiteral("MK1"));
    // the tag of a new bill does not outlive the run
    if (underNewBill)
        QCOMPARE(f.contract(ptnFBFXBQItem, BillNew).tag(), 0);
}

void tst_TKWHTApply::changedBillRebuildsEditUnitExpressions()
{
    // the edit-unit predicate is the platform's and answers no here: the norm item of a changed
    // bill in state 1 then keeps its expression, and the bill's id reaches the changed list only
    // through its quantity
    Fixture f;
    edit(f.contract(ptnFBFXBQItem, BillDig), "Quantity", 120.0);
    // The measurement job gets an expression that differs from the contract's "100", so a copied
    // or rebuilt expression could not pass unnoticed.
    f.target(ptnFBFXNormItem, NormDig).setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("30"));
    f.open();
    f.apply();
    QCOMPARE(f.target(ptnFBFXNormItem, NormDig).expression(QStringLiteral("QuantityExpr")), QStringLiteral("30"));
    QCOMPARE(f.target(ptnFBFXBQItem, BillDig).asFloat(QStringLiteral("JL_ContractQuantity")), 120.0);
}

// Expected values are those of the labour resource. In the tax row 54.5 equals the plain price of
// 50 raised by the ratio 0.09, that is 50 × 1.09.
void tst_TKWHTApply::resourcePass_data()
{
    QTest::addColumn<int>("taxMethod");   // -1: not a tax job, method 0
    QTest::addColumn<bool>("provisional");
    QTest::addColumn<double>("marketRate");       // _MarketRate of the labour after the run
    QTest::addColumn<double>("contractTaxRatio");
    QTest::addColumn<double>("vatFactor");
    QTest::addColumn<double>("psCostRatio");

    QTest::newRow("plain job") << -1 << false << 50.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("tax job") << 1 << false << 54.5 << 0.09 << 0.0 << 0.5;
    // The 0.0 in the market rate column means that the price stays at 50; resourcePass() replaces
    // it before comparing.
    QTest::newRow("VAT method 3") << 3 << false << 0.0 << 0.0 << 1.1 << 0.0;
    QTest::newRow("provisional") << -1 << true << 50.0 << 0.0 << 0.0 << 0.0;
}

void tst_TKWHTApply::resourcePass()
{
    QFETCH(int, taxMethod);
    QFETCH(bool, provisional);
    QFETCH(double, marketRate);
    QFETCH(double, contractTaxRatio);
    QFETCH(double, vatFactor);
    QFETCH(double, psCostRatio);

    Fixture f;
    KDSRecord added = f.contractTable(ptnResource).newRecord();
    added.setID(ResNew);
    added.setValue(QStringLiteral("Description"), QStringLiteral("Cement"));
    // The run must not carry this id over to the created record, while the labour resource, which
    // exists in both jobs, keeps its 77.
    added.setValue(QStringLiteral("BidResID"), 99);
    added.setValue(QStringLiteral("Quantity"), 8.0);
    f.contractTable(ptnResource).append(added);
    f.contractTable(ptnResource).remove(f.contract(ptnResource, ResSteel));
    // The contract side sets IsProvisionalExt, and the result is read from IsProvisional of the
    // measurement job.
    if (provisional)
        f.contract(ptnResource, ResLabour).setValue(QStringLiteral("IsProvisionalExt"), true);
    f.open();
    // The tax settings live in the job info of the contract job's service, so they are set on that
    // object between open() and apply(). The cast yields null for another implementation, hence
    // the check before use.
    auto *info = dynamic_cast<PRXJobInfo *>(f.contractJob->getJobProjectService()->getJobInfo());
    QVERIFY(info);
    // Only method 1 is run as a tax job. Method 3 therefore tests the VAT factor with the tax-job
    // setting off, and -1 becomes method 0.
    info->setIsTaxJob(taxMethod == 1);
    info->setJobTaxMethod(taxMethod < 0 ? 0 : taxMethod);
    f.apply();

    // The steel, dropped by the contract, is gone, and the new resource follows the labour.
    QCOMPARE(ids(f.targetTable(ptnResource)), (QList<int>{ResLabour, ResNew}));
    const KDSRecord created = f.target(ptnResource, ResNew);
    QVERIFY(created.isNull(QStringLiteral("BidResID")));
    QCOMPARE(created.asFloat(QStringLiteral("JL_ContractQuantity")), 8.0);
    const KDSRecord labour = f.target(ptnResource, ResLabour);
    QCOMPARE(labour.asInteger(QStringLiteral("BidResID")), 77);
    QCOMPARE(labour.asFloat(QStringLiteral("_MarketRate")), marketRate > 0 ? marketRate : 50.0);
    QCOMPARE(labour.asFloat(QStringLiteral("JL_ContractTaxRatio")), contractTaxRatio);
    QCOMPARE(labour.asFloat(QStringLiteral("JL_ContractVATResFactor")), vatFactor);
    QCOMPARE(labour.asFloat(QStringLiteral("JL_ContractPSCostRatio")), psCostRatio);
    // The same in all rows: neither the tax method nor the provisional mark alters the contract
    // amount.
    QCOMPARE(labour.asFloat(QStringLiteral("JL_ContractAmount")), 500.0);
    // measured quantities stay the measurement job's
    QCOMPARE(labour.asFloat(QStringLiteral("Quantity")), 3.0);
    QCOMPARE(labour.asBoolean(QStringLiteral("IsProvisional")), provisional);
    // One call for the updated labour and one for the created resource; the deleted steel gives
    // none.
    QVERIFY(f.hooks.calls.filter(QStringLiteral("afterSyncResource")).size() == 2);
}

// The first row meets every condition for the mark. Each of the others changes one input and must
// lose it, so a failing row names the condition that broke.
void tst_TKWHTApply::markAdjustMarketRate_data()
{
    QTest::addColumn<int>("costType");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("htType");
    QTest::addColumn<bool>("marked");
    QTest::newRow("labour, referred") << 1 << false << false << 0 << true;
    QTest::newRow("cost type 2") << 2 << false << false << 0 << false;
    QTest::newRow("percent resource") << 1 << true << false << 0 << false;
    QTest::newRow("plug-in skips") << 1 << false << true << 0 << false;
    QTest::newRow("outside the contract") << 1 << false << false << 2 << false;
}

void tst_TKWHTApply::markAdjustMarketRate()
{
    QFETCH(int, costType);
    QFETCH(bool, percent);
    QFETCH(bool, skip);
    QFETCH(int, htType);
    QFETCH(bool, marked);
    Fixture f;
    // The cost type and the percent setting are given on the contract's resource, whereas the
    // resulting mark is read from the measurement job's.
    KDSRecord labour = f.contract(ptnResource, ResLabour);
    labour.setValue(QStringLiteral("CostTypeID"), costType);
    labour.setValue(QStringLiteral("IsPercentRes"), percent);
    f.unit.setValue(pfnJL_HTType, htType);
    f.hooks.skipAdjustMarketRate = skip;
    f.open();
    f.apply();
    QCOMPARE(f.target(ptnResource, ResLabour).asBoolean(pfnJL_AdjustMarketRate), marked);
    QVERIFY(!f.target(ptnResource, ResSteel).asBoolean(pfnJL_AdjustMarketRate));
    // the log key tells a job inside the contract from one outside
    QCOMPARE(PRXUserActionLogUtils::entries().last().key,
             htType ? QStringLiteral("TKWHTJobWorkSpace|OnApplyTKW|HTWOnApplyTKW")
                    : QStringLiteral("TKWHTJobWorkSpace|OnApplyTKW|HTNOnApplyTKW"));
}

// The unit's amount is 31000 in each row; only the root's depends on the plug-in's answer about
// its children. The 31500 at the root is 500 more than the unit contributes.
void tst_TKWHTApply::rollUp_data()
{
    QTest::addColumn<bool>("sumChildren");
    QTest::addColumn<bool>("cycle");
    QTest::addColumn<double>("root");
    QTest::newRow("every child summed") << true << false << 31500.0;
    QTest::newRow("no child accepted") << false << false << 0.0;
    // a damaged bid whose root points back at the unit: the walk ends where it has been
    QTest::newRow("PID cycle") << true << true << 31500.0;
}

void tst_TKWHTApply::rollUp()
{
    QFETCH(bool, sumChildren);
    QFETCH(bool, cycle);
    QFETCH(double, root);
    Fixture f;
    f.hooks.sumContractAmount = sumChildren;
    // The unit hangs under the root, and this makes the root hang under the unit. A walk up the
    // parents that did not remember its nodes would never end.
    if (cycle)
        f.bid.findTable(dbnBusinessDB, ptnBidNode).findByID(RootNode).setValue(pfnPID, int(UnitNode));
    f.open();
    f.apply();
    QCOMPARE(f.unit.asFloat(pfnJL_ContractAmount), 31000.0);
    QCOMPARE(f.bid.findTable(dbnBusinessDB, ptnBidNode).findByID(RootNode).asFloat(pfnJL_ContractAmount), root);
    // The hook runs once per apply, not once per node, and the cycle does not repeat it.
    QCOMPARE(f.hooks.calls.count(QStringLiteral("afterSetContractAmount")), 1);
}

void tst_TKWHTApply::measureOtherAndSummary()
{
    Fixture f;
    // The measure bill is changed without setting a state: the measure pass copies the contract's
    // figures anyway, unlike the bill pass, which skips applied records.
    KDSRecord scaffold = f.contract(ptnCSXMMeasureItem, MeasureScaffold);
    scaffold.setValue(QStringLiteral("Rate"), 900.0);
    scaffold.setValue(QStringLiteral("Amount"), 900.0);
    KDSRecord added = f.contractTable(ptnCSXMMeasureItem).newRecord();
    added.setID(MeasureNew);
    added.setValue(QStringLiteral("Description"), QStringLiteral("Dewatering"));
    added.setValue(QStringLiteral("Amount"), 300.0);
    f.contractTable(ptnCSXMMeasureItem).insert(0, added);
    // A measured quantity of the measurement job's own, which has to survive while the contract
    // rate beside it changes.
    f.target(ptnCSXMMeasureItem, MeasureScaffold).setValue(QStringLiteral("Quantity"), 0.4);
    f.contract(ptnOtherItem, OtherItem).setValue(QStringLiteral("Amount"), 150.0);
    // A summary row that exists in the contract only. The run creates no counterpart but still
    // calls the hook with a null target record, which is why nullSummaryRows is 1 at the end; a
    // plug-in has to cope with that.
    KDSRecord summary = f.contractTable(ptnSummary).newRecord();
    summary.setID(SummaryContractOnly);
    f.contractTable(ptnSummary).append(summary);
    f.open();
    f.apply();

    // appended, never inserted; the measurement job's own measure bill stays
    QCOMPARE(ids(f.targetTable(ptnCSXMMeasureItem)), (QList<int>{MeasureScaffold, MeasureTargetOnly, MeasureNew}));
    const KDSRecord t = f.target(ptnCSXMMeasureItem, MeasureScaffold);
    QCOMPARE(t.asFloat(QStringLiteral("JL_ContractRate")), 900.0);
    QCOMPARE(t.asFloat(QStringLiteral("JL_ContractAmount")), 900.0);
    // Still 800 although the contract's rate is now 900: the original rate is not derived from the
    // edited Rate field.
    QCOMPARE(t.asFloat(QStringLiteral("JL_ContractOrgRate")), 800.0);
    QCOMPARE(t.asFloat(QStringLiteral("Quantity")), 0.4);
    QCOMPARE(f.target(ptnCSXMMeasureItem, MeasureNew).asFloat(QStringLiteral("JL_ContractAmount")), 300.0);
    // The contract's base quantity 2 is wrapped in a condition: with calculation style 3 on the
    // measure item the literal 2 is used, otherwise the JL_ContractBudgetBaseQuantity field, which
    // holds 2 as well.
    const KDSRecord detail = f.target(ptnCSXMLMMDetail, MeasureDetail);
    QCOMPARE(detail.expression(QStringLiteral("BudgetBaseQuantity")),
             QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3, 2, JL_ContractBudgetBaseQuantity)"));
    QCOMPARE(detail.asFloat(QStringLiteral("JL_ContractBudgetBaseQuantity")), 2.0);
    // an empty base expression leaves the market base alone
    QCOMPARE(detail.expression(QStringLiteral("MarketBaseQuantity")), QString());
    QCOMPARE(f.target(ptnOtherItem, OtherItem).asFloat(QStringLiteral("JL_ContractAmount")), 150.0);
    QCOMPARE(f.target(ptnSummary, SummaryTotal).asFloat(QStringLiteral("JL_ContractAmount")), 31900.0);
    QVERIFY(f.target(ptnSummary, SummaryContractOnly).isNull());
    QCOMPARE(f.hooks.nullSummaryRows, 1);
}

void tst_TKWHTApply::pluginTables()
{
    Fixture f;
    // One real table and one name that exists nowhere. The unknown name must not stop the run, and
    // the real table still gets its row.
    f.hooks.syncTableNames = QStringList{ptnFBFXConvInfo, QStringLiteral("No:SuchTable")};
    KDSRecord row = f.contractTable(ptnFBFXConvInfo).newRecord();
    row.setID(91);
    f.contractTable(ptnFBFXConvInfo).append(row);
    f.open();
    f.apply();
    QCOMPARE(ids(f.targetTable(ptnFBFXConvInfo)), (QList<int>{91}));
    const int names = f.hooks.calls.indexOf(QStringLiteral("getSyncTableNames"));
    QVERIFY(names >= 0);
    // value() returns an empty string past the end of the list, so a missing hook call fails the
    // comparison instead of reading out of range.
    QCOMPARE(f.hooks.calls.value(names + 1), QStringLiteral("afterSyncTables"));
}

void tst_TKWHTApply::runStepsProgressModeAndLog()
{
    Fixture f;
    f.open();
    // Any value other than the 55 used during the run would do. It shows that the earlier mode is
    // put back and not simply reset to 0.
    f.targetService->setJobServiceMode(7);
    f.apply();
    const QString text = QStringLiteral("应用修改到验工计价当前进度:");
    // The percentages are part of the expected result, order included. Adding or moving a step in
    // the run means changing this list.
    QCOMPARE(f.progress.calls, (QStringList{QStringLiteral("start 应用修改到验工计价"), text + QStringLiteral("10"),
                                            text + QStringLiteral("30"), text + QStringLiteral("40"),
                                            text + QStringLiteral("50"), text + QStringLiteral("60"),
                                            text + QStringLiteral("75"), text + QStringLiteral("90"),
                                            QStringLiteral("finish")}));
    // The plug-in noted the mode inside afterApplyToJob, because it is already restored when
    // apply() returns.
    QCOMPARE(f.hooks.modeInside, 55);
    QCOMPARE(f.targetService->getJobServiceMode(), 7);
    QVERIFY(f.targetService->getDataChanged());
    // the contract job is saved, the measurement job only marked changed
    QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("HT11.KDS"))));
    QCOMPARE(PRXUserActionLogUtils::entries().size(), 1);
    // Market rates are marked after afterApplyToJob, so the next recorded hook is the question
    // whether to skip that. The two failure tests rely on this boundary.
    const int last = f.hooks.calls.lastIndexOf(QStringLiteral("afterApplyToJob"));
    QCOMPARE(f.hooks.calls.value(last + 1), QStringLiteral("isSkipAdjustMarketRate"));
}

void tst_TKWHTApply::applyTwiceIsStable()
{
    Fixture f;
    KDSRecord bill = f.contractTable(ptnFBFXBQItem).newRecord();
    bill.setID(BillNew);
    bill.setValue(QStringLiteral("Description"), QStringLiteral("Formwork"));
    f.contractTable(ptnFBFXBQItem).append(bill);
    f.open();
    f.apply();
    // Taken after the first run as the base for the line count at the end.
    const QStringList once = dump(f.targetModel);
    // the contract edits the new bill again: a new norm item under it still counts as under a new bill
    // only in the run that created the bill
    KDSRecord norm = f.contractTable(ptnFBFXNormItem).newRecord();
    // The bill was created by the first run and counts as an existing one now, so this norm item
    // raises the sub-item flag in the second run.
    norm.setID(NormNew);
    norm.setValue(QStringLiteral("BQItemID"), int(BillNew));
    f.contractTable(ptnFBFXNormItem).append(norm);
    f.apply();
    QCOMPARE(loggedFlags().right(1), c_sYes);
    f.apply();
    // Still one row after three runs: repeating the apply must not add another.
    QCOMPARE(f.targetTable(ptnFBFXFormboardIndex).recordCount(), 1);
    QCOMPARE(f.targetTable(ptnFBFXBQItem).recordCount(), 4);
    // The text of the run that created the bill stays. Later runs find the bill in state 1 and do
    // not report it again.
    QCOMPARE(f.target(ptnFBFXBQItem, BillNew).asString(c_sInfo), QStringLiteral("新增清单；"));
    const QStringList thrice = dump(f.targetModel);
    QCOMPARE(thrice.size(), once.size() + 1);  // the one norm item
}

void tst_TKWHTApply::createdRecordsGetTheFullCopy()
{
    // records applied once (state 1) that the measurement job lost come back whole, not as shells
    Fixture f;
    // The records are removed from the measurement job alone. Their contract counterparts keep the
    // state "applied", so the run has to notice that they are missing and may not rely on the
    // state.
    f.targetTable(ptnFBFXBQItem).remove(f.target(ptnFBFXBQItem, BillPour));
    f.targetTable(ptnFBFXNormItem).remove(f.target(ptnFBFXNormItem, NormPour));
    f.targetTable(ptnFBFXBQItemTitle).remove(f.target(ptnFBFXBQItemTitle, TitleB));
    f.targetTable(ptnFBFXLMMDetail).remove(f.target(ptnFBFXLMMDetail, DetailPour));
    f.open();
    f.apply();
    const KDSRecord bill = f.target(ptnFBFXBQItem, BillPour);
    QCOMPARE(bill.asString(QStringLiteral("Description")), QStringLiteral("Concrete"));
    QCOMPARE(bill.asFloat(QStringLiteral("JL_ContractQuantity")), 50.0);
    // A bill that was lost and comes back is reported as new, even though the contract did not add
    // it.
    QCOMPARE(bill.asString(c_sInfo), QStringLiteral("新增清单；"));
    QCOMPARE(f.target(ptnFBFXNormItem, NormPour).asString(QStringLiteral("Description")), QStringLiteral("Pour"));
    QCOMPARE(f.target(ptnFBFXBQItemTitle, TitleB).asString(QStringLiteral("Description")), QStringLiteral("Part B"));
    QCOMPARE(f.target(ptnFBFXLMMDetail, DetailPour).asFloat(QStringLiteral("JL_ContractQuantity")), 5.0);
    QCOMPARE(f.target(ptnFBFXLMMDetail, DetailPour).asInteger(QStringLiteral("ResID")), int(ResSteel));
}

void tst_TKWHTApply::failureLeavesBothJobsAsTheyWere_data()
{
    QTest::addColumn<QString>("hook");
    // These hooks run before the changes are committed. isSkipAdjustMarketRate is left out on
    // purpose, as it comes after the commit and has its own test.
    for (const char *hook : {"afterSetContractAmount", "afterSyncResource", "afterSyncBQItem", "afterSyncNormItem",
                             "afterSyncLMMDetail", "afterSyncMeasureItem", "afterSyncSummary", "afterApplyToJob"})
        QTest::newRow(hook) << QString::fromLatin1(hook);
    QTest::newRow("afterSyncBQItem, not a platform exception") << QStringLiteral("afterSyncBQItem!");
}

void tst_TKWHTApply::failureLeavesBothJobsAsTheyWere()
{
    QFETCH(QString, hook);
    Fixture f;
    // One changed and one added bill, so that undoing the run has to restore values as well as
    // take away a created record.
    edit(f.contract(ptnFBFXBQItem, BillDig), "Quantity", 120.0);
    KDSRecord bill = f.contractTable(ptnFBFXBQItem).newRecord();
    bill.setID(BillNew);
    bill.setValue(QStringLiteral("Description"), QStringLiteral("Formwork"));
    f.contractTable(ptnFBFXBQItem).append(bill);
    f.open();
    // A mode different from the default, so that restoring it can be told from never having set
    // it.
    f.targetService->setJobServiceMode(3);
    // Taken after open(), so that the comparison covers the effects of apply() alone.
    const QStringList contractBefore = dump(f.contractModel);
    const QStringList targetBefore = dump(f.targetModel);
    f.hooks.throwAt = hook;
    try {
        f.apply();
        QFAIL("the apply succeeded");
    } catch (const KDSException &e) {
        // The message carries the name of the hook that threw, which shows that the injected
        // failure arrived here and not some other error.
        QVERIFY(e.getMessage().contains(hook));
    } catch (const std::runtime_error &e) {
        // passed on as it was thrown
        QVERIFY(hook.endsWith(QLatin1Char('!')));
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("injected failure"));
    }
    QCOMPARE(dump(f.contractModel), contractBefore);
    QCOMPARE(dump(f.targetModel), targetBefore);
    // Checked separately because the tag is not among the things dump() lists. A tag left behind
    // would make the next run treat the bill as newly created.
    QCOMPARE(f.contract(ptnFBFXBQItem, BillNew).tag(), 0);
    QCOMPARE(f.targetService->getJobServiceMode(), 3);
    QVERIFY(!f.targetService->getDataChanged());
    QVERIFY(!f.progress.open);
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("HT11.KDS"))));
    QVERIFY(PRXUserActionLogUtils::entries().isEmpty());
    // Nothing to undo may remain, or the user could step back into a run that never took effect.
    QVERIFY(!f.targetModel.hasCommand());

    // nothing of the failed run is skipped by the next one
    f.hooks.throwAt.clear();
    // Runs again on the same jobs. The states of the contract records were rolled back too, so the
    // edit and the new bill are both found and flagged, fourth and fifth key.
    f.apply();
    QCOMPARE(f.target(ptnFBFXBQItem, BillDig).asFloat(QStringLiteral("JL_ContractQuantity")), 120.0);
    QCOMPARE(f.target(ptnFBFXBQItem, BillNew).asString(c_sInfo), QStringLiteral("新增清单；"));
    QCOMPARE(loggedFlags(), QStringLiteral("否否否是是否"));
}

void tst_TKWHTApply::failureAfterCommitMarksTargetChanged_data()
{
    QTest::addColumn<bool>("failSave");
    QTest::newRow("marking market rates") << false;
    QTest::newRow("saving the contract job") << true;
}

// Once the changes are committed, an error no longer takes them back. The exception still reaches
// the caller, but the target has to be marked as changed, or the edits would be lost when it is
// closed.
void tst_TKWHTApply::failureAfterCommitMarksTargetChanged()
{
    QFETCH(bool, failSave);
    Fixture f;
    edit(f.contract(ptnFBFXBQItem, BillDig), "Quantity", 120.0);
    if (!failSave)
        f.hooks.throwAt = QStringLiteral("isSkipAdjustMarketRate");
    // The directory "missing" is not created, so saving the contract job fails when the file is
    // opened.
    f.open(failSave ? f.dir.filePath(QStringLiteral("missing/HT11.KDS")) : QString());
    f.targetService->setJobServiceMode(4);
    QVERIFY_EXCEPTION_THROWN(f.apply(), VNOException);
    // the applied edits stay, and the host is told to save them
    QCOMPARE(f.target(ptnFBFXBQItem, BillDig).asFloat(QStringLiteral("JL_ContractQuantity")), 120.0);
    QVERIFY(f.targetService->getDataChanged());
    QCOMPARE(f.targetService->getJobServiceMode(), 4);
    QVERIFY(!f.progress.open);
    // The log entry is written only by a run that gets through to the end, including the save.
    QVERIFY(PRXUserActionLogUtils::entries().isEmpty());
}

// Three conditions that have to be noticed before anything is written: no target, a contract
// without its cost index row, and a target that was never given a model.
void tst_TKWHTApply::refusals_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("no target") << 0;
    QTest::newRow("no cost index row 1") << 1;
    QTest::newRow("the target has no model") << 2;
}

void tst_TKWHTApply::refusals()
{
    QFETCH(int, what);
    Fixture f;
    if (what == 1)
        f.contractTable(ptnCostIndex).clear();
    f.open();
    // Declared outside the branch because the project service is handed a plain pointer to a part
    // of this job, which has to live until apply() has returned.
    std::unique_ptr<TKWJobService> empty;
    if (what == 0) {
        f.projectService->setTarget(nullptr);
    } else if (what == 2) {
        empty = std::make_unique<TKWJobService>(&f.facade, &f.context, nullptr, f.plugins.list(), KDSRecord());
        f.projectService->setTarget(empty->getJobProjectService());
    }
    const QStringList contractBefore = dump(f.contractModel);
    const QStringList targetBefore = dump(f.targetModel);
    try {
        f.apply();
        QFAIL("the apply ran");
    } catch (const PRXException &e) {
        QVERIFY(!e.getMessage().isEmpty());
    }
    QCOMPARE(dump(f.contractModel), contractBefore);
    QCOMPARE(dump(f.targetModel), targetBefore);
    // The refusal comes before the progress form is started and before the mode is switched, so
    // neither needs cleaning up.
    QVERIFY(f.progress.calls.isEmpty());
    QCOMPARE(f.targetService->getJobServiceMode(), 0);
}

void tst_TKWHTApply::withoutProgressForm()
{
    Fixture f;
    edit(f.contract(ptnFBFXBQItem, BillDig), "Quantity", 120.0);
    f.open();
    // The form is optional: with null the run does the same work and makes no progress calls.
    f.projectService->setProgressForm(nullptr);
    f.apply();
    QCOMPARE(f.target(ptnFBFXBQItem, BillDig).asFloat(QStringLiteral("JL_ContractQuantity")), 120.0);
    QVERIFY(f.progress.calls.isEmpty());
}

void tst_TKWHTApply::undoRevertsTheWholeApply()
{
    Fixture f;
    edit(f.contract(ptnFBFXBQItem, BillDig), "Quantity", 120.0);
    // The removed resource makes the undo bring back a deleted record, not just old values.
    f.contractTable(ptnResource).remove(f.contract(ptnResource, ResSteel));
    f.open();
    const QStringList before = dump(f.targetModel);
    f.apply();
    // Guards the comparison after the undo, which would also succeed if the apply had changed
    // nothing.
    QVERIFY(dump(f.targetModel) != before);
    // A single undo must take back every table the run wrote. That no command is left afterwards
    // proves that the run was grouped into one.
    QVERIFY(f.targetModel.undo());
    QCOMPARE(dump(f.targetModel), before);
    QVERIFY(!f.targetModel.hasCommand());
    // the contract job's own writes make no command there
    QVERIFY(!f.contractModel.hasCommand());
}

void tst_TKWHTApply::contractQuantitiesRestored()
{
    Fixture f;
    // A title without a quantity, as opposed to one with 0. The run has to keep this difference.
    f.contract(ptnFBFXBQItemTitle, TitleA1).setIsNull(QStringLiteral("Quantity"), true);
    f.open();
    f.apply();
    // The contract's own quantities are still in place after the run, as text and as expression:
    // 100 for this norm item and 50 for the concrete bill, not the measured figures.
    QCOMPARE(f.contract(ptnFBFXNormItem, NormDig).asString(QStringLiteral("QuantityDetail")), QStringLiteral("100"));
    QCOMPARE(f.contract(ptnFBFXNormItem, NormDig).expression(QStringLiteral("QuantityExpr")), QStringLiteral("100"));
    QCOMPARE(f.contract(ptnFBFXBQItem, BillPour).expression(QStringLiteral("QuantityExpr")), QStringLiteral("50"));
    QCOMPARE(f.contract(ptnFBFXBQItemTitle, TitleA).asFloat(QStringLiteral("Quantity")), 1.0);
    // Null stays null; writing back 0 would turn "no quantity" into a real value.
    QVERIFY(f.contract(ptnFBFXBQItemTitle, TitleA1).isNull(QStringLiteral("Quantity")));
}

// Runs with a QCoreApplication, so the tests need no display. The include below it is required
// because a class with Q_OBJECT is defined in a .cpp file and its generated code must be compiled
// with it.
QTEST_GUILESS_MAIN(tst_TKWHTApply)
#include "tst_tkwhtapply.moc"
