/*
 * Exercises the model utilities on small models built in memory: two helpers supply a bid with
 * nested detail tables or a period table with no rows, and the other tests build their own. Tables
 * and records are handles onto shared data, so a test can change a row through one handle and read
 * the result through another. A slot ending in _data fills a table of named rows, and the slot
 * without that ending runs once per row. Hooks and the call trace live outside the tests, so
 * cleanup() has to empty them between runs.
 */
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSPropTable.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBidResUtils.h"
#include "PRXInitSyncFields.h"
#include "PRXMeasureItemUtils.h"
#include "PRXNameConsts.h"
#include "PRXNormItemUtils.h"
#include "PRXResourceUtils.h"
#include "PRXShareBQItemUtils.h"
#include "PRXShareKDSUtils.h"
#include "PRXShareTriggerUtils.h"
#include "KDSAfterUpdateFieldImpl.h"
#include "PRXSyncResFieldsIdx.h"
#include "TKWHTModelEditUtils.h"
#include "TKWPeriodUtils.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"

#include <QtTest>

namespace {

// A bid with two resources; each has detail rows of bid nodes 1 and 2.
KDSModel bidWithResources()
{
    // The model is returned by value, yet the callers see the rows appended here, because copies
    // of the handle refer to the same data.
    KDSModel bid = KDSModel::create();
    KDSDatabase db = bid.addDatabase(dbnBusinessDB);
    // The order of the fields matters to mergeIndexes(): ResID is 0, Code is 1 and MarketRate is 2
    // here, while in the detail schema below ID is 0, BidNodeID is 1 and MarketRate is 2.
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ResID"), dtInteger);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.addField(QStringLiteral("MarketRate"), dtFloat);
    // nestedSchema() gives a handle into the field just added, so the fields added to it below
    // become columns of each resource's detail table.
    KDSTableSchema detail = schema.addField(pfnResourceDetail, dtTable, fkTable).nestedSchema();
    detail.addField(QStringLiteral("ID"), dtInteger);
    detail.addField(QStringLiteral("BidNodeID"), dtInteger);
    detail.addField(QStringLiteral("MarketRate"), dtFloat);
    detail.setPrimaryKey(QStringLiteral("ID"));
    schema.setPrimaryKey(QStringLiteral("ResID"));
    KDSTable resources = db.addTable(schema, QString(), ptnResource);
    for (const QString &code : {QStringLiteral("A"), QStringLiteral("B")}) {
        KDSRecord resource = resources.newRecord();
        resource.setValue(QStringLiteral("Code"), code);
        // The handle stays valid after the append: the detail rows added through it below turn up
        // in the bid's own table.
        resources.append(resource);
        KDSTable details = resource.field(pfnResourceDetail).asTable();
        // Node 1 is appended first, so detail row 0 belongs to node 1 and row 1 to node 2; the tag
        // test picks its row by that position.
        for (int node : {1, 2}) {
            KDSRecord row = details.newRecord();
            row.setValue(QStringLiteral("BidNodeID"), node);
            details.append(row);
        }
    }
    return bid;
}

KDSTable resourcesOf(const KDSModel &bid)
{
    // Looks the table up again on each call, which gives a new handle on the same rows, so changes
    // made through an earlier handle are visible.
    return bid.findTable(dbnBusinessDB, ptnResource);
}

// Gives an empty table with the two columns that identify a row, JL_PeriodID and BidNodeID. The
// model handle goes out of scope on return, so the table has to keep its own data alive.
KDSTable jobOptionPeriods()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("JL_PeriodID"), dtInteger);
    schema.addField(QStringLiteral("BidNodeID"), dtInteger);
    schema.setPrimaryKey(QStringLiteral("ID"));
    return model.addDatabase(dbnBusinessDB).addTable(schema, QString(), ptnJobOptionPeriod);
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, apart from cleanup() and the
// _data slots, which it calls around the test they serve. The tests share no members.
class tst_PRXModelUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void rootCodes_data();
    void rootCodes();
    void tagAndRemoveOneJobsDetails();
    void untouchedRowsAndEmptiedResourcesGo();
    void sameFieldValues_data();
    void sameFieldValues();
    void mergeIndexes();
    void jobOptionPeriodRows();
    void oldPeriodData();
    void currentPeriod();
    void setTableData();
    void assignIgnoringKeepsTheTargetsIdentity();
    void predicatesAnswerDefaultsAndHooks();
    void newExpressions_data();
    void newExpressions();
    void contractUtilitiesRecordTheirCalls();
    void triggersAttachWhereTheFieldExists();
};

// Qt Test calls this after each test function and each data row, also when one has failed. Without
// it, a hook set in one test would still answer in the next, and the trace comparison would find
// foreign entries.
void tst_PRXModelUtils::cleanup()
{
    PlatformHooks::instance().reset();
    PlatformTrace::clear();
}

void tst_PRXModelUtils::rootCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("root");
    QTest::newRow("plain") << QStringLiteral("C0101") << QStringLiteral("C0101");
    QTest::newRow("suffix") << QStringLiteral("C0101#2") << QStringLiteral("C0101");
    // The cut is at the first '#': cutting at the last one would leave "C0101#2".
    QTest::newRow("two suffixes") << QStringLiteral("C0101#2#3") << QStringLiteral("C0101");
    // Spaces go on both sides once the suffix is off: " C01 #1" becomes " C01 " and then "C01".
    QTest::newRow("padded") << QStringLiteral(" C01 #1") << QStringLiteral("C01");
    QTest::newRow("empty") << QString() << QString();
}

void tst_PRXModelUtils::rootCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, root);
    QCOMPARE(PRXResourceUtils::getRootCode(code), root);
}

// Follows the tag protocol: initJobResTag() marks the node's detail rows, the run in between
// changes the tag of the rows it keeps, and delJobResFromBid() removes the rows whose mark is
// unchanged.
void tst_PRXModelUtils::tagAndRemoveOneJobsDetails()
{
    KDSModel bid = bidWithResources();
    PRXBidResUtils::initJobResTag(bid, 1);
    KDSTable resources = resourcesOf(bid);
    // the run keeps node 1's row of resource B: it gives it another tag
    resources[1].field(pfnResourceDetail).asTable()[0].setTag(0);
    // resource A loses its node-1 row, and B keeps both
    QList<KDSTable> called;
    // The callback receives the detail table of a resource that lost a row. B lost none, so one
    // call is expected, with A's table.
    PRXBidResUtils::delJobResFromBid(bid, 1, false, [&called](KDSTable table) { called << table; });
    QCOMPARE(resources.recordCount(), 2);
    const KDSTable detailsA = resources[0].field(pfnResourceDetail).asTable();
    QCOMPARE(detailsA.recordCount(), 1);
    // A started with rows for nodes 1 and 2, so the survivor must be node 2's, which shows that
    // rows of other nodes are left alone.
    QCOMPARE(detailsA[0].asInteger(QStringLiteral("BidNodeID")), 2);
    QCOMPARE(resources[1].field(pfnResourceDetail).asTable().recordCount(), 2);
    QCOMPARE(called.size(), 1);
    // Compares handles and not contents: the callback must get the table that belongs to the bid.
    QCOMPARE(called.first(), detailsA);
}

void tst_PRXModelUtils::untouchedRowsAndEmptiedResourcesGo()
{
    KDSModel bid = bidWithResources();
    // Both nodes are tagged before either is deleted, so the second delete below depends on node
    // 2's marks outliving the tagging of node 1.
    PRXBidResUtils::initJobResTag(bid, 2);
    PRXBidResUtils::initJobResTag(bid, 1);
    // nothing kept: every row of both nodes goes, and the resources with them
    int calls = 0;
    PRXBidResUtils::delJobResFromBid(bid, 1, false, [&calls](KDSTable) { ++calls; });
    // Both resources lose their node 1 row and keep the one of node 2, which makes one call for A
    // and one for B.
    QCOMPARE(calls, 2);
    // A null callback is accepted. This delete takes the last detail row of both resources, and a
    // resource left without details is removed too, so the count falls from 2 to 0.
    PRXBidResUtils::delJobResFromBid(bid, 2, false, nullptr);
    QCOMPARE(resourcesOf(bid).recordCount(), 0);
}

// An invalid QVariant stands for a null field. Null equals the neutral value of the field's type,
// 0.0 or empty text, but differs from a real value such as 1.0.
void tst_PRXModelUtils::sameFieldValues_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("both null") << QVariant() << QVariant() << true;
    QTest::newRow("one null") << QVariant(1.0) << QVariant() << false;
    QTest::newRow("null number and zero") << QVariant(0.0) << QVariant() << true;
    QTest::newRow("null text and empty text") << QVariant(QStringLiteral("")) << QVariant() << true;
    // Numbers are compared with a tolerance that lies between these two rows: a gap of 1e-13 still
    // counts as equal, one of 1e-9 does not.
    QTest::newRow("equal numbers") << QVariant(2.5) << QVariant(2.5 + 1e-13) << true;
    QTest::newRow("different numbers") << QVariant(2.5) << QVariant(2.5 + 1e-9) << false;
    QTest::newRow("equal texts") << QVariant(QStringLiteral("m3")) << QVariant(QStringLiteral("m3")) << true;
    // Text is compared with regard to case, so "m3" and "M3" are different units.
    QTest::newRow("different texts") << QVariant(QStringLiteral("m3")) << QVariant(QStringLiteral("M3")) << false;
}

void tst_PRXModelUtils::sameFieldValues()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    KDSModel bid = bidWithResources();
    KDSTable resources = resourcesOf(bid);
    // An invalid QVariant has no type of its own, so the other side decides which field is used.
    // When both are null, the number field is taken.
    const bool text = a.type() == QVariant::String || b.type() == QVariant::String;
    const QString field = text ? QStringLiteral("Code") : QStringLiteral("MarketRate");
    // The two values go into the same field of two different resources, so the comparison works on
    // real fields and on the null state they report.
    resources[0].setValue(field, a);
    resources[1].setValue(field, b);
    QCOMPARE(PRXBidResUtils::sameFieldValue(resources[0].field(field), resources[1].field(field)), same);
}

void tst_PRXModelUtils::mergeIndexes()
{
    KDSModel bid = bidWithResources();
    const KDSTableSchema bidSchema = resourcesOf(bid).schema();
    // The job schema has the two fields in the opposite order to the bid schema, so an index taken
    // from the wrong schema would show up in the lists below.
    KDSTableSchema jobSchema = KDSTableSchema::create();
    jobSchema.addField(QStringLiteral("MarketRate"), dtFloat);
    jobSchema.addField(QStringLiteral("Code"), dtString);
    PRXInitSyncFields schemas;
    schemas.initFields(bidSchema, jobSchema, bidSchema.findFieldSchema(pfnResourceDetail).nestedSchema());
    // Three schemas were handed over; asking for index 3 gives a null schema instead of failing.
    QVERIFY(schemas.schema(3).isNull());
    PRXSyncResFieldsIdx index;
    index.bidIdx << 99; // a stale index set is replaced, not extended
    // Each list gets one entry per requested name, in the order of the names, with -1 where the
    // schema lacks the field. Code is 1 in the bid, 1 in the job and -1 in the details; MarketRate
    // is 2, 0 and 2; Spec is -1 throughout.
    PRXBidResUtils::initFieldIndex(schemas, {QStringLiteral("Code"), QStringLiteral("MarketRate"), QStringLiteral("Spec")}, index);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE(index.bidIdx, (QList<int>{1, 2, -1}));
    QCOMPARE(index.jobIdx, (QList<int>{1, 0, -1}));
    QCOMPARE(index.detailIdx, (QList<int>{-1, 2, -1}));

    QStringList fields{QStringLiteral("Code")};
    // With no hook set the list comes back as it was.
    PRXBidResUtils::dealRegionMergeResFields(bid, bidSchema, fields);
    QCOMPARE(fields, QStringList{QStringLiteral("Code")});
    // The hook gets the list by reference and appends to it, so a region's extra fields follow the
    // ones already there.
    PlatformHooks::instance().dealRegionMergeResFields = [](const KDSModel &, const KDSTableSchema &, QStringList &list) {
        list << QStringLiteral("Remark");
    };
    PRXBidResUtils::dealRegionMergeResFields(bid, bidSchema, fields);
    QCOMPARE(fields, (QStringList{QStringLiteral("Code"), QStringLiteral("Remark")}));
}

void tst_PRXModelUtils::jobOptionPeriodRows()
{
    KDSTable table = jobOptionPeriods();
    // The last argument says whether a row may be created. With false, a search that finds nothing
    // gives a null record and adds nothing.
    QVERIFY(TKWPeriodUtils::getJobOptionPeriodRecord(table, 1, 7, false).isNull());
    const KDSRecord made = TKWPeriodUtils::getJobOptionPeriodRecord(table, 1, 7, true);
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(made.asInteger(QStringLiteral("JL_PeriodID")), 1);
    QCOMPARE(made.asInteger(QStringLiteral("BidNodeID")), 7);
    // Asking again with the same period and node returns the existing row, even though creating is
    // allowed; otherwise repeated calls would pile up duplicates.
    QCOMPARE(TKWPeriodUtils::getJobOptionPeriodRecord(table, 1, 7, true), made);
    // Period and node must both match: period 2 with node 7 and period 1 with node 8 each share
    // one value with the stored row and still find nothing.
    QVERIFY(TKWPeriodUtils::getJobOptionPeriodRecord(table, 2, 7, false).isNull());
    QVERIFY(TKWPeriodUtils::getJobOptionPeriodRecord(table, 1, 8, false).isNull());
    QCOMPARE(table.recordCount(), 1);
    // Without a table there is nowhere to create the row, so the result is null even when creating
    // is allowed.
    QVERIFY(TKWPeriodUtils::getJobOptionPeriodRecord(KDSTable(), 1, 7, true).isNull());
}

// The option row holds a nested table with one row per period, and the lookup uses that row's id
// as the period id. The function returns true only when it has found a value to put into the last
// argument.
void tst_PRXModelUtils::oldPeriodData()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    KDSTableSchema periods = schema.addField(QStringLiteral("JL_CalcPeriodDataDetail"), dtTable, fkTable).nestedSchema();
    periods.addField(QStringLiteral("ID"), dtInteger);
    periods.addField(QStringLiteral("JC_CostSet_CL"), dtInteger);
    periods.setPrimaryKey(QStringLiteral("ID"));
    KDSTable option = model.addDatabase(dbnBusinessDB).addTable(schema, QString(), ptnJL_Option, 1);
    KDSRecord row = option.newRecord();
    option.append(row);
    KDSTable details = row.field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    KDSRecord second = details.newRecord();
    second.setID(2);
    second.setValue(QStringLiteral("JC_CostSet_CL"), 5);
    details.append(second);

    QVariant value;
    QVERIFY(TKWPeriodUtils::getOldPeriodRecordData(row, QStringLiteral("JC_CostSet_CL"), 2, value));
    QCOMPARE(value.toInt(), 5);
    // Three ways to have no data follow: no row with id 3, no field of that name, and a field that
    // is there but null. The content of value after a false result is not tested.
    QVERIFY(!TKWPeriodUtils::getOldPeriodRecordData(row, QStringLiteral("JC_CostSet_CL"), 3, value));
    QVERIFY(!TKWPeriodUtils::getOldPeriodRecordData(row, QStringLiteral("Missing"), 2, value));
    // This handle still refers to the row appended above, so clearing the field here changes what
    // the lookup finds.
    second.setIsNull(QStringLiteral("JC_CostSet_CL"), true);
    QVERIFY(!TKWPeriodUtils::getOldPeriodRecordData(row, QStringLiteral("JC_CostSet_CL"), 2, value));
}

void tst_PRXModelUtils::currentPeriod()
{
    KDSModel model = KDSModel::create();
    // -1 means that no period is current. It is the answer without an option table and, further
    // down, with a table that has no value yet.
    QCOMPARE(TKWPeriodUtils::getCurPeriodID(model), -1);
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("JL_CurPeriodID"), dtInteger);
    KDSTable option = model.addDatabase(dbnBusinessDB).addTable(schema, QString(), ptnJL_Option, 1);
    QCOMPARE(TKWPeriodUtils::getCurPeriodID(model), -1);
    // The test adds no row to the option table itself; KDSPropTable writes the value and
    // getCurPeriodID() then reads it.
    KDSPropTable(option).setValue(QStringLiteral("JL_CurPeriodID"), 3);
    QCOMPARE(TKWPeriodUtils::getCurPeriodID(model), 3);
}

void tst_PRXModelUtils::setTableData()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("JL_InputAmount"), dtFloat);
    KDSTable other = model.addDatabase(dbnBusinessDB).addTable(schema, QString(), ptnOtherItem);
    for (int i = 0; i < 3; ++i) {
        KDSRecord row = other.newRecord();
        // The rows start at 0, 10 and 20, so the last two show that the write reaches past the
        // first row.
        row.setValue(QStringLiteral("JL_InputAmount"), 10.0 * i);
        other.append(row);
    }
    // The unknown field name in the list must not stop the known one from being set.
    TKWPeriodUtils::setTableDataSQl(model, ptnOtherItem, {QStringLiteral("JL_InputAmount"), QStringLiteral("Missing")}, 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(other[i].asFloat(QStringLiteral("JL_InputAmount")), 0.0);
    TKWPeriodUtils::setTableDataSQl(model, QStringLiteral("NoSuchTable"), {QStringLiteral("X")}, 0); // nothing to do
}

// Both tables key their rows by "ID": copying one row over another must not give the target the
// source's id, which would clash with its neighbours (a record in no table does take it over).
void tst_PRXModelUtils::assignIgnoringKeepsTheTargetsIdentity()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("Rate"), dtFloat);
    schema.addField(QStringLiteral("Note"), dtString);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable rows = model.addDatabase(dbnBusinessDB).addTable(schema, QString(), QStringLiteral("Rows"));
    // The table numbers its new rows itself, so these two get the ids 1 and 2.
    for (int i = 0; i < 2; ++i)
        rows.append(rows.newRecord());
    // This record is never appended. Its id 1 equals that of rows[0], so copying the id into
    // rows[1] would put the same key into the table twice.
    KDSRecord source = rows.newRecord();
    source.setID(1);
    source.setValue(QStringLiteral("Rate"), 2.5);
    source.setValue(QStringLiteral("Note"), QStringLiteral("kept"));

    // The ignore list says "note" while the field is "Note": names are matched without regard to
    // case, so the rate is copied and the note stays null.
    PRXShareKDSUtils::assignRecordIgnore(source, rows[1], {QStringLiteral("note")}, true, false, true);
    QCOMPARE(rows[1].id(), 2);
    QCOMPARE(rows[1].asFloat(QStringLiteral("Rate")), 2.5);
    QVERIFY(rows[1].isNull(QStringLiteral("Note")));
    // The lookup by id must still lead to this row, so the key has to be intact in the table's
    // index as well as in the field.
    QCOMPARE(rows.findByID(2), rows[1]);

    // A record in no table has no neighbours to clash with, so here the source's id 2 is taken
    // over.
    KDSRecord detached = rows.newRecord();
    PRXShareKDSUtils::assignRecordIgnore(rows[1], detached, {QString()}, true, false, true);
    QCOMPARE(detached.id(), 2);
}

void tst_PRXModelUtils::predicatesAnswerDefaultsAndHooks()
{
    KDSModel model = bidWithResources();
    const KDSRecord resource = resourcesOf(model)[0];
    // With no hook set these are the built-in answers: details are used, the bill is quantifiable,
    // the resource is no percentage, and the schema yields no correlations.
    QVERIFY(PRXResourceUtils::isMixResLMMDetailUsed(resource));
    QVERIFY(PRXMeasureItemUtils::isQuantifiableBill(resource)); // no such field: quantifiable
    QVERIFY(!PRXResourceUtils::isPercentResource(resource));
    QVERIFY(PRXResourceUtils::collectCorrelations(resourcesOf(model).schema()).isEmpty());

    // This hook says no for resource A alone, so the differing answers for A and B below show that
    // the record in question is passed to it.
    PlatformHooks::instance().isMixResLMMDetailUsed = [](const KDSRecord &r) { return r.asString(QStringLiteral("Code")) != QLatin1String("A"); };
    PlatformHooks::instance().isQuantifiableBill = [](const KDSRecord &) { return false; };
    QVERIFY(!PRXResourceUtils::isMixResLMMDetailUsed(resource));
    QVERIFY(PRXResourceUtils::isMixResLMMDetailUsed(resourcesOf(model)[1]));
    QVERIFY(!PRXMeasureItemUtils::isQuantifiableBill(resource));
    // Removes both hooks in the middle of the test to show that the built-in answer returns.
    PlatformHooks::instance().reset();
    QVERIFY(PRXMeasureItemUtils::isQuantifiableBill(resource));
}

// The result tells whether the expression contains the bill quantity, whatever the case of its
// letters. If so, the rebuilt text has QDL in capitals and no spaces.
void tst_PRXModelUtils::newExpressions_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bill quantity") << QStringLiteral("qdl * 2") << true << QStringLiteral("QDL*2");
    // The result is true although the text does not change, so it must not be read as "something
    // was rewritten".
    QTest::newRow("already canonical") << QStringLiteral("QDL") << true << QStringLiteral("QDL");
    QTest::newRow("no bill quantity") << QStringLiteral("10*2") << false << QStringLiteral("untouched");
}

void tst_PRXModelUtils::newExpressions()
{
    QFETCH(QString, old);
    QFETCH(bool, rebuilt);
    QFETCH(QString, expected);
    // A marker that no expression produces: when the function returns false, the output must still
    // hold it.
    QString result = QStringLiteral("untouched");
    QCOMPARE(PRXNormItemUtils::newExpression(old, result), rebuilt);
    QCOMPARE(result, expected);
}

void tst_PRXModelUtils::contractUtilitiesRecordTheirCalls()
{
    KDSModel job = KDSModel::create();
    // The version appears in the trace entries as the name of the model, so the expected texts
    // below depend on it.
    job.setVersion(QStringLiteral("5.2300.2.527"));
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BQItemID"), dtInteger);
    // The master table is named by prefix and table name joined with a colon, matching the two
    // names given to addTable() for the titles below.
    schema.addField(QStringLiteral("TitleID"), dtInteger).setMasterTable(QStringLiteral("FBFX:BQItemTitle"));
    schema.addField(QStringLiteral("BQRateLocked"), dtBoolean);
    schema.addField(QStringLiteral("Rate"), dtFloat);
    schema.setPrimaryKey(QStringLiteral("BQItemID"));
    KDSDatabase db = job.addDatabase(dbnBusinessDB);
    KDSTable bills = db.addTable(schema, QStringLiteral("FBFX"), QStringLiteral("BQItem"));
    KDSTableSchema titleSchema = KDSTableSchema::create();
    titleSchema.addField(QStringLiteral("BQRateLocked"), dtBoolean);
    KDSTable titles = db.addTable(titleSchema, QStringLiteral("FBFX"), QStringLiteral("BQItemTitle"));
    KDSRecord title = titles.newRecord();
    titles.append(title);
    KDSRecord bill = bills.newRecord();
    // This link is what sysTitleItemBQRateLocked() follows from the bill to its title.
    bill.setValue(QStringLiteral("TitleID"), title.id());
    bills.append(bill);

    TKWHTModelEditUtils::preDealContractData(job);
    TKWHTModelEditUtils::lockBQItemRateAndSetLockedBQRate(bill, 12.5);
    TKWHTModelEditUtils::dealFBFXAZFTLMMBaseQuantity(job, KDSModel());
    // Has to come after the bill is locked: it carries the bill's lock over to the title that
    // TitleID points to.
    PRXShareBQItemUtils::sysTitleItemBQRateLocked(bill, QStringLiteral("TitleID"));
    // The trace must hold these four calls in this order and nothing else. A null model is written
    // as "null".
    QCOMPARE(PlatformTrace::entries(),
             (QStringList{QStringLiteral("TKWHTModelEditUtils::preDealContractData(model 5.2300.2.527)"),
                          QStringLiteral("TKWHTModelEditUtils::lockBQItemRateAndSetLockedBQRate(%1, 12.5)").arg(bill.id()),
                          QStringLiteral("TKWHTModelEditUtils::dealFBFXAZFTLMMBaseQuantity(model 5.2300.2.527, null)"),
                          QStringLiteral("PRXShareBQItemUtils::sysTitleItemBQRateLocked(%1, TitleID)").arg(bill.id())}));
    QVERIFY(bill.asBoolean(QStringLiteral("BQRateLocked")));
    QCOMPARE(bill.asFloat(QStringLiteral("Rate")), 12.5);
    QVERIFY(title.asBoolean(QStringLiteral("BQRateLocked")));
    // A plus counts even with a space before its number; a multiplication alone does not.
    QVERIFY(TKWHTModelEditUtils::IsPlusOrMinusNumberInExpr(QStringLiteral("QDL+ 2")));
    QVERIFY(!TKWHTModelEditUtils::IsPlusOrMinusNumberInExpr(QStringLiteral("QDL*2")));
}

namespace {

// Ignores which field changed and counts the notifications, which is enough to tell an attached
// trigger from a detached one.
class CountingSink : public KDSAfterUpdateFieldImpl
{
public:
    void afterUpdateField(KDSField) override { ++calls; }
    int calls = 0;
};

} // namespace

void tst_PRXModelUtils::triggersAttachWhereTheFieldExists()
{
    KDSModel bid = bidWithResources();
    CountingSink sink;
    // The event calls the sink through this address, so the sink has to exist for as long as the
    // trigger is attached.
    const KDSAfterUpdateFieldEvent event(&sink);
    // The last argument labels the trigger; the same text is used later to find and detach it.
    PRXShareTriggerUtils::attachAfterFieldUpdate(bid, dbnBusinessDB, ptnResource, QStringLiteral("Code"), event, QStringLiteral("mine"));
    // An unknown field, an unknown table and a null model are passed over without an error, so
    // callers need not check for them first.
    PRXShareTriggerUtils::attachAfterFieldUpdate(bid, dbnBusinessDB, ptnResource, QStringLiteral("NoSuchField"), event, QStringLiteral("x"));
    PRXShareTriggerUtils::attachAfterFieldUpdate(bid, dbnBusinessDB, QStringLiteral("NoSuchTable"), QStringLiteral("Code"), event, QStringLiteral("x"));
    PRXShareTriggerUtils::attachAfterFieldUpdate(KDSModel(), dbnBusinessDB, ptnResource, QStringLiteral("Code"), event, QStringLiteral("x"));
    QCOMPARE(bid.fieldTriggerDescriptions(dbnBusinessDB, ptnResource, QStringLiteral("Code")), QStringList{QStringLiteral("mine")});
    // The write goes through a newly fetched handle and still fires once, so the trigger belongs
    // to the table and not to one handle.
    resourcesOf(bid)[0].setValue(QStringLiteral("Code"), QStringLiteral("Z"));
    QCOMPARE(sink.calls, 1);
    PRXShareTriggerUtils::detachAfterFieldUpdate(bid, dbnBusinessDB, ptnResource, QStringLiteral("Code"), QStringLiteral("mine"));
    // The value does change again, from "Z" to "Y", so a count that stays at 1 proves the detach.
    resourcesOf(bid)[0].setValue(QStringLiteral("Code"), QStringLiteral("Y"));
    QCOMPARE(sink.calls, 1);
    QVERIFY(bid.fieldTriggerDescriptions(dbnBusinessDB, ptnResource, QStringLiteral("Code")).isEmpty());
}

// Creates a main() with a core application and no GUI, so the test can run without a display.
QTEST_GUILESS_MAIN(tst_PRXModelUtils)
#include "tst_prxmodelutils.moc"
