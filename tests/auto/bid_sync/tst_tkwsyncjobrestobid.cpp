/*
 * Checks how the resources of job models are merged into the resource table of a bid model, and
 * how a job's option values are stored per period in the bid. Helpers build small in-memory bids
 * and jobs, the tests run a whole-job merge or a one-resource sync on them, and the outcome is
 * compared as text or field by field. A merge writes on both sides: the bid resource gets a detail
 * row with the unit's node and the job resource's id, and the job resource gets BidResID back. The
 * last test drives two bids through the same merges, edits, moves and undos, one merged into
 * repeatedly and one cloned before each merge, and expects them to be equal after each step.
 */
#include "TKWSyncJobResToBid.h"
#include "TKWSyncJobResToBidContext.h"

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSPropTable.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"

#include <QtTest>

namespace {

// Bid nodes: root 1, grouping 2 under it, units 11 and 12 under 2 (inside the contract) and unit 13 under 1
// (outside it). The bid resource table has the contract-type field unless asked not to.
KDSModel makeBid(bool withResHTType = true, int taxMethod = 0)
{
    KDSModel bid = KDSModel::create();
    KDSDatabase db = bid.addDatabase(dbnBusinessDB);

    KDSTableSchema option = KDSTableSchema::create();
    option.addField(QStringLiteral("TaxMethod"), dtInteger);
    // The default of 0 leaves the tax rate out of the comparison of resources; mergeFields()
    // passes 1 to bring it in.
    KDSPropTable(db.addTable(option, QString(), ptnOption, 1)).setValue(QStringLiteral("TaxMethod"), taxMethod);

    KDSTableSchema node = KDSTableSchema::create();
    node.addField(QStringLiteral("BidNodeID"), dtInteger);
    node.addField(QStringLiteral("PID"), dtInteger).setMasterTable(ptnBidNode);
    node.addField(QStringLiteral("NodeType"), dtInteger);
    node.addField(QStringLiteral("JL_HTType"), dtInteger);
    node.setPrimaryKey(QStringLiteral("BidNodeID"));
    KDSTable nodes = db.addTable(node, QString(), ptnBidNode);
    const struct { int id, pid, type, ht; } rows[] = {{1, 0, 0, 0}, {2, 1, 1, 0}, {12, 2, 2, 0}, {11, 2, 2, 0}, {13, 1, 2, 1}};
    for (const auto &r : rows) {
        KDSRecord rec = nodes.newRecord();
        rec.setID(r.id);
        // The root keeps a null PID instead of 0, since no node has the id 0.
        if (r.pid)
            rec.setValue(QStringLiteral("PID"), r.pid);
        rec.setValue(QStringLiteral("NodeType"), r.type);
        rec.setValue(QStringLiteral("JL_HTType"), r.ht);
        nodes.append(rec);
    }

    KDSTableSchema resource = KDSTableSchema::create();
    resource.addField(QStringLiteral("ResID"), dtInteger);
    for (const char *name : {"Code", "Description", "Spec", "Unit"})
        resource.addField(QLatin1String(name), dtString);
    for (const char *name : {"MarketRate", "MarketTaxRate", "SaveCostRatio"})
        resource.addField(QLatin1String(name), dtFloat);
    resource.addField(QStringLiteral("CostTypeNo"), dtInteger);
    resource.addField(QStringLiteral("IsDeltaRes"), dtBoolean);
    // Without this field the merge can't tell the contract types apart, and units 11 and 13 end up
    // in one bid resource; contractTypeKeepsJobsApart() tests both schemas.
    if (withResHTType)
        resource.addField(QStringLiteral("JL_ResHTType"), dtBoolean);
    // The detail rows live in a table nested in each bid resource, one row for each job resource
    // merged into it. ResID here is the id of the job's resource, not of the bid's.
    KDSTableSchema detail = resource.addField(pfnResourceDetail, dtTable, fkTable).nestedSchema();
    detail.addField(QStringLiteral("ID"), dtInteger);
    detail.addField(QStringLiteral("BidNodeID"), dtInteger);
    detail.addField(QStringLiteral("ResID"), dtInteger);
    detail.addField(QStringLiteral("Code"), dtString);
    detail.addField(QStringLiteral("MarketRate"), dtFloat);
    detail.addField(QStringLiteral("JL_BalanceStyle"), dtInteger);
    detail.addField(QStringLiteral("RowID"), dtInteger);
    detail.addField(QStringLiteral("JL_PeriodData"), dtString);
    detail.setPrimaryKey(QStringLiteral("ID"));
    resource.setPrimaryKey(QStringLiteral("ResID"));
    db.addTable(resource, QString(), ptnResource);

    KDSTableSchema period = KDSTableSchema::create();
    period.addField(QStringLiteral("JL_PeriodID"), dtInteger);
    period.addField(QStringLiteral("Index"), dtInteger);
    period.setPrimaryKey(QStringLiteral("JL_PeriodID"));
    KDSTable periods = db.addTable(period, QString(), ptnJL_Period);
    // Each period has the same number as id and as Index, so the job's option row with id 2
    // belongs to period 2 by either of them.
    for (int index : {1, 2}) {
        KDSRecord p = periods.newRecord();
        p.setID(index);
        p.setValue(QStringLiteral("Index"), index);
        periods.append(p);
    }

    // The snapshot table starts empty. It has three cost-set fields, while makeJob() offers an old
    // value for JC_CostSet_CL alone, so the tests can see what happens to a field without a
    // source.
    KDSTableSchema snapshot = KDSTableSchema::create();
    snapshot.addField(QStringLiteral("ID"), dtInteger);
    snapshot.addField(QStringLiteral("JL_PeriodID"), dtInteger);
    snapshot.addField(QStringLiteral("BidNodeID"), dtInteger);
    snapshot.addField(QStringLiteral("JL_LaborRiskScopeHigh"), dtFloat);
    for (const char *name : {"JC_CostSet_CL", "JC_CostSet_RG", "JC_CostSet_JX"})
        snapshot.addField(QLatin1String(name), dtInteger);
    snapshot.setPrimaryKey(QStringLiteral("ID"));
    db.addTable(snapshot, QString(), ptnJobOptionPeriod);
    return bid;
}

// The defaults are equal for all resources, so two of them with the same code merge unless a test
// changes something. The code has to stay the first member: the tests write {QStringLiteral("C1")}
// and leave the rest to the defaults.
struct JobResource
{
    QString code;
    QString description = QStringLiteral("钢筋");
    double marketRate = 4.5;
    double marketTaxRate = 5.0;
    bool referred = true;
    bool systemDelta = false;
};

// Builds a job with one resource row per entry, in list order, so a test can address
// jobResources(job)[i] by its place in the list. BidResID stays null until a merge fills it, and
// no ids are set here: the tests read them from the records.
KDSModel makeJob(const QList<JobResource> &resources)
{
    KDSModel job = KDSModel::create();
    KDSDatabase db = job.addDatabase(dbnBusinessDB);
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ResID"), dtInteger);
    for (const char *name : {"Code", "Description", "Spec", "Unit"})
        schema.addField(QLatin1String(name), dtString);
    for (const char *name : {"MarketRate", "MarketTaxRate", "SaveCostRatio"})
        schema.addField(QLatin1String(name), dtFloat);
    schema.addField(QStringLiteral("BidResID"), dtInteger);
    schema.addField(QStringLiteral("IsRefered"), dtBoolean);
    schema.addField(QStringLiteral("IsSysDeltaRes"), dtBoolean);
    schema.addField(QStringLiteral("IsDeltaRes"), dtBoolean);
    schema.addField(QStringLiteral("JL_BalanceStyle"), dtInteger);
    // The period table of each resource stays empty here; periodDataText() fills it for the one
    // resource it looks at.
    KDSTableSchema periods = schema.addField(QStringLiteral("JL_CalcPeriodDataDetail"), dtTable, fkTable).nestedSchema();
    periods.addField(QStringLiteral("F"), dtFloat);
    periods.addField(QStringLiteral("G"), dtFloat);
    schema.setPrimaryKey(QStringLiteral("ResID"));
    KDSTable table = db.addTable(schema, QString(), ptnResource);
    for (const JobResource &r : resources) {
        KDSRecord rec = table.newRecord();
        rec.setValue(QStringLiteral("Code"), r.code);
        rec.setValue(QStringLiteral("Description"), r.description);
        rec.setValue(QStringLiteral("Unit"), QStringLiteral("t"));
        rec.setValue(QStringLiteral("MarketRate"), r.marketRate);
        rec.setValue(QStringLiteral("MarketTaxRate"), r.marketTaxRate);
        rec.setValue(QStringLiteral("IsRefered"), r.referred);
        rec.setValue(QStringLiteral("IsSysDeltaRes"), r.systemDelta);
        // The same value for every resource; the first test looks for this 2 in the detail row to
        // see that the field is carried over.
        rec.setValue(QStringLiteral("JL_BalanceStyle"), 2);
        table.append(rec);
    }

    KDSTableSchema option = KDSTableSchema::create();
    option.addField(QStringLiteral("JL_LaborRiskScopeHigh"), dtFloat);
    KDSTableSchema optionPeriods = option.addField(QStringLiteral("JL_CalcPeriodDataDetail"), dtTable, fkTable).nestedSchema();
    optionPeriods.addField(QStringLiteral("ID"), dtInteger);
    optionPeriods.addField(QStringLiteral("JC_CostSet_CL"), dtInteger);
    optionPeriods.setPrimaryKey(QStringLiteral("ID"));
    // The last argument gives the table its one row at once: jlOption[0] is used below without any
    // append.
    KDSTable jlOption = db.addTable(option, QString(), ptnJL_Option, 1);
    KDSPropTable(jlOption).setValue(QStringLiteral("JL_LaborRiskScopeHigh"), 0.05);
    KDSTable optionRows = jlOption[0].field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    KDSRecord second = optionRows.newRecord();
    // There is a row for period 2 and none for period 1. A snapshot of period 2 therefore finds
    // the old value 7, and one of period 1 has nothing to copy.
    second.setID(2);
    second.setValue(QStringLiteral("JC_CostSet_CL"), 7);
    optionRows.append(second);
    return job;
}

KDSTable bidResources(const KDSModel &bid)
{
    return bid.findTable(dbnBusinessDB, ptnResource);
}

KDSTable jobResources(const KDSModel &job)
{
    return job.findTable(dbnBusinessDB, ptnResource);
}

// The table is a handle into the record, so changes made through it reach the bid.
// reverseMiddleRows() and clearTags() rely on this although they take the bid as const.
KDSTable detailsOf(const KDSRecord &bidResource)
{
    return bidResource.field(pfnResourceDetail).asTable();
}

// "code:node/node" per bid resource, the nodes of its detail rows in order, with "*" on the RowID-1 row
QStringList summary(const KDSModel &bid)
{
    QStringList result;
    const KDSTable resources = bidResources(bid);
    for (int i = 0; i < resources.recordCount(); ++i) {
        QStringList nodes;
        const KDSTable details = detailsOf(resources[i]);
        for (int d = 0; d < details.recordCount(); ++d)
            nodes << QString::number(details[d].asInteger(QStringLiteral("BidNodeID")))
                    + (details[d].asInteger(QStringLiteral("RowID")) == 1 ? QStringLiteral("*") : QString());
        result << resources[i].asString(QStringLiteral("Code")) + QLatin1Char(':') + nodes.join(QLatin1Char('/'));
    }
    return result;
}


// Every field of every bid resource and of its detail rows, ids and the rows' tags included, in table order.
QStringList dump(const KDSModel &bid, bool withTags = true)
{
    QStringList lines;
    const KDSTable resources = bidResources(bid);
    for (int i = 0; i < resources.recordCount(); ++i) {
        const KDSRecord resource = resources[i];
        QStringList fields{QString::number(resource.id())};
        for (int f = 0; f < resource.fieldCount(); ++f) {
            // The nested detail table has no useful text as a field; its rows get lines of their
            // own below, indented under their resource.
            if (resource.fields(f).fieldKind() != fkTable)
                fields << resource.fields(f).name() + QLatin1Char('=') + resource.fields(f).asString();
        }
        lines << fields.join(QLatin1Char(' '));
        const KDSTable details = detailsOf(resource);
        for (int d = 0; d < details.recordCount(); ++d) {
            const KDSRecord row = details[d];
            // Ids are part of the text, so two bids are equal here only if their rows were also
            // created and numbered alike.
            QStringList values{QStringLiteral("  ") + QString::number(row.id())};
            // Tags are scratch values on the rows. The caller leaves them out where two bids are
            // known to differ in nothing else, as after step w of the last test.
            if (withTags)
                values << QStringLiteral("@") + QString::number(row.tag());
            // A null is written as "null", so that a detail field that was cleared differs from
            // one that holds an empty text.
            for (int f = 0; f < row.fieldCount(); ++f)
                values << row.fields(f).name() + QLatin1Char('=')
                              + (row.fields(f).isNull() ? QStringLiteral("null") : row.fields(f).asString());
            lines << values.join(QLatin1Char(' '));
        }
    }
    return lines;
}

// Reverses the middle rows of the first detail table with rows of two nodes or more between its first
// and last row: a change that keeps both ends and every count.
void reverseMiddleRows(const KDSModel &bid)
{
    const KDSTable resources = bidResources(bid);
    for (int i = 0; i < resources.recordCount(); ++i) {
        KDSTable details = detailsOf(resources[i]);
        const int count = details.recordCount();
        QSet<int> nodes;
        for (int d = 1; d < count - 1; ++d)
            nodes.insert(details[d].asInteger(QStringLiteral("BidNodeID")));
        // With rows of a single node in the middle, reversing would leave the sequence of nodes as
        // it was and the step would test little.
        if (nodes.size() < 2)
            continue;
        // Each turn takes the last middle row to the next free place from the front. With a b c d
        // e it gives a d b c e, then a d c b e, and the last turn moves a row onto itself.
        for (int d = 1; d < count - 1; ++d)
            details.move(count - 2, d);
        return;
    }
    QFAIL("no detail table has rows of two nodes in its middle");
}

// Sets the tag of every detail row to 0, the state the last test wants in both bids before it
// compares them with tags.
void clearTags(const KDSModel &bid)
{
    const KDSTable resources = bidResources(bid);
    for (int i = 0; i < resources.recordCount(); ++i) {
        const KDSTable details = detailsOf(resources[i]);
        for (int d = 0; d < details.recordCount(); ++d)
            details[d].setTag(0);
    }
}

QStringList bidResIds(const QVector<KDSModel> &jobs)
{
    QStringList ids;
    for (const KDSModel &job : jobs) {
        const KDSTable resources = jobResources(job);
        for (int i = 0; i < resources.recordCount(); ++i)
            ids << resources[i].asString(QStringLiteral("BidResID"));
        // The mark closes each job's list, so an id that slips from the end of one job to the
        // start of the next still shows as a difference.
        ids << QStringLiteral("|");
    }
    return ids;
}

// Units 21 to 26 besides 11, 12 and 13: 21 to 24 and 26 under the grouping node, 25 outside the
// contract under the root; the table order differs from the id order.
const int c_units[] = {11, 12, 13, 24, 21, 26, 22, 25, 23};

void addUnits(KDSModel &bid)
{
    KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    for (int id : {24, 21, 26, 22, 25, 23}) {
        KDSRecord rec = nodes.newRecord();
        rec.setID(id);
        // Unit 25 differs from the others in both parent and contract type, like unit 13 of
        // makeBid(), which gives each contract type more than one unit to merge.
        rec.setValue(QStringLiteral("PID"), id == 25 ? 1 : 2);
        rec.setValue(QStringLiteral("NodeType"), 2);
        rec.setValue(QStringLiteral("JL_HTType"), id == 25 ? 1 : 0);
        nodes.append(rec);
    }
}

// A unit's job: codes shared between units, rates that split some of them apart, a few suffixed codes.
KDSModel generatedJob(int unit)
{
    QList<JobResource> resources;
    for (int k = 0; k < 40; ++k) {
        // The code numbers repeat after 30 steps, so k and k + 30 share one within the same job:
        // for unit 11, k = 0 gives C11 and k = 30 gives 221 % 30 = 11 again. A suffix comes at k =
        // 4, 13, 22 and 31, so for unit 11, k = 4 gives C9#2.
        JobResource r{QStringLiteral("C%1").arg((k * 7 + unit) % 30) + (k % 9 == 4 ? QStringLiteral("#2") : QString())};
        r.marketRate = (unit + k) % 3 == 0 ? 5.0 : 4.5;
        // Leaves a few resources out of the merge. For unit 11 these are k = 8 (88 % 17 = 3) and k
        // = 25 (275 % 17 = 3).
        r.referred = (unit * k) % 17 != 3;
        resources << r;
    }
    return makeJob(resources);
}

// What a user does to a job between two merges: resources leave, rates change, new ones come.
void editJob(KDSModel &job, int unit, int round)
{
    KDSTable resources = jobResources(job);
    // Runs from the end because a removal shifts the rows after it; going forward would skip rows
    // and change which index meets the tests below. Unit 21 in round 1 loses rows 6, 13, 20, 27
    // and 34. Row 34 also matches the rate test, but the removal comes first.
    for (int i = resources.recordCount() - 1; i >= 0; --i) {
        if ((i + unit + round) % 7 == 0)
            resources.remove(i);
        else if ((i + round) % 5 == 0)
            resources[i].setValue(QStringLiteral("MarketRate"), 4.0 + round);
    }
    KDSRecord added = resources.newRecord();
    // The code depends on the round and not on the unit, so the resources added to several jobs in
    // one round are equal and have to meet in one bid resource.
    added.setValue(QStringLiteral("Code"), QStringLiteral("N%1").arg(round));
    added.setValue(QStringLiteral("Description"), QStringLiteral("钢筋"));
    added.setValue(QStringLiteral("MarketRate"), 4.5);
    added.setValue(QStringLiteral("IsRefered"), true);
    resources.append(added);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot with the suffix
// _data first to get the rows for its partner. Each test builds its own models, so none depends on
// what another left behind.
class tst_TKWSyncJobResToBid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void equalResourcesOfTwoJobsShareOneBidResource();
    void mergeFields_data();
    void mergeFields();
    void contractTypeKeepsJobsApart_data();
    void contractTypeKeepsJobsApart();
    void resourcesNotMergedKeepNoBidResource();
    void resyncRemovesWhatTheJobNoLongerHas();
    void periodDataText();
    void perResourceUpdatesInPlace();
    void perResourceEditMovesTheDetail();
    void perResourceCodeIsNoFilterSyntax();
    void perResourceNewBidResourceInCostTypeOrder_data();
    void perResourceNewBidResourceInCostTypeOrder();
    void perResourceFindsBidResourcesMovedIntoPlace();
    void optionSnapshotsForEveryJob();
    void optionSnapshotsSkipWhatIsMissing();
    void repeatedMergesMatchAFullMerge_data();
    void repeatedMergesMatchAFullMerge();
};

void tst_TKWSyncJobResToBid::cleanup()
{
    // The hooks are one shared instance, and a test may replace one with a lambda. Qt Test calls
    // this after each test function and data row, also after a failed one, so a replaced hook
    // can't reach the next test.
    PlatformHooks::instance().reset();
}

void tst_TKWSyncJobResToBid::equalResourcesOfTwoJobsShareOneBidResource()
{
    KDSModel bid = makeBid();
    const KDSModel job12 = makeJob({{QStringLiteral("C1")}});
    const KDSModel job11 = makeJob({{QStringLiteral("C1")}});
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job12, 12);
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job11, 11);
    // one bid resource; its rows in bid-node order (11 before 12 under the same parent), the first flagged
    QCOMPARE(summary(bid), QStringList{QStringLiteral("C1:11*/12")});
    const KDSRecord bidResource = bidResources(bid)[0];
    // The jobs are const here and still carry the id the merge wrote into them: the const covers
    // the handle, not the records behind it.
    QCOMPARE(jobResources(job11)[0].asInteger(QStringLiteral("BidResID")), bidResource.id());
    QCOMPARE(jobResources(job12)[0].asInteger(QStringLiteral("BidResID")), bidResource.id());
    const KDSRecord row = detailsOf(bidResource)[0];
    QCOMPARE(row.asInteger(QStringLiteral("ResID")), jobResources(job11)[0].id());
    QCOMPARE(row.asInteger(QStringLiteral("JL_BalanceStyle")), 2);
    QCOMPARE(row.asFloat(QStringLiteral("MarketRate")), 4.5);
    // Both units have JL_HTType 0 on their nodes, and the bid resource is expected to hold that as
    // true.
    QVERIFY(bidResource.asBoolean(QStringLiteral("JL_ResHTType")));
}

void tst_TKWSyncJobResToBid::mergeFields_data()
{
    QTest::addColumn<int>("taxMethod");
    QTest::addColumn<QString>("secondCode");
    QTest::addColumn<QString>("secondDescription");
    QTest::addColumn<double>("secondTaxRate");
    QTest::addColumn<QStringList>("expected");

    const QString rebar = QStringLiteral("钢筋");
    QTest::newRow("equal") << 0 << QStringLiteral("C1") << rebar << 5.0 << QStringList{QStringLiteral("C1:11*/11")};
    // When the two resources stay apart, each has a bid resource of its own with a first row of
    // its own, hence two entries with a star and not one with two rows.
    QTest::newRow("description differs") << 0 << QStringLiteral("C1") << QStringLiteral("水泥") << 5.0
                                         << QStringList{QStringLiteral("C1:11*"), QStringLiteral("C1:11*")};
    QTest::newRow("suffix dropped by the root code") << 0 << QStringLiteral("C1#2") << rebar << 5.0
                                                     << QStringList{QStringLiteral("C1:11*/11")};
    QTest::newRow("tax rate ignored without tax method") << 0 << QStringLiteral("C1") << rebar << 9.0
                                                         << QStringList{QStringLiteral("C1:11*/11")};
    // The same two tax rates as in the row above, 5.0 and 9.0. The bid's TaxMethod alone decides
    // whether they keep the resources apart.
    QTest::newRow("tax rate compared with tax method 1") << 1 << QStringLiteral("C1") << rebar << 9.0
                                                         << QStringList{QStringLiteral("C1:11*"), QStringLiteral("C1:11*")};
}

void tst_TKWSyncJobResToBid::mergeFields()
{
    QFETCH(int, taxMethod);
    QFETCH(QString, secondCode);
    QFETCH(QString, secondDescription);
    QFETCH(double, secondTaxRate);
    QFETCH(QStringList, expected);
    KDSModel bid = makeBid(true, taxMethod);
    JobResource second{secondCode};
    second.description = secondDescription;
    second.marketTaxRate = secondTaxRate;
    // The first resource has the code C1#1, so even the row named "equal" merges by root code, C1
    // for both. The field a data row changes sits in the second resource.
    const KDSModel job = makeJob({{QStringLiteral("C1#1")}, second});
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job, 11);
    QCOMPARE(summary(bid), expected); // a new bid resource always gets the root code
}

void tst_TKWSyncJobResToBid::contractTypeKeepsJobsApart_data()
{
    QTest::addColumn<bool>("withResHTType");
    QTest::addColumn<QStringList>("expected");
    // Unit 11 has contract type 0 and unit 13 has 1. With the field to hold the type, equal
    // resources of the two still get separate bid resources.
    QTest::newRow("with the contract-type field") << true << QStringList{QStringLiteral("C1:11*"), QStringLiteral("C1:13*")};
    // sorted by parent first: unit 13 hangs under the root, 11 under the grouping node
    QTest::newRow("without it") << false << QStringList{QStringLiteral("C1:13*/11")};
}

void tst_TKWSyncJobResToBid::contractTypeKeepsJobsApart()
{
    QFETCH(bool, withResHTType);
    QFETCH(QStringList, expected);
    KDSModel bid = makeBid(withResHTType);
    // The jobs are temporaries and gone after their merge; the summary is read from the bid alone,
    // whose detail rows carry the node id and don't need the job.
    TKWSyncJobResToBid::syncAllJobResToBid(bid, makeJob({{QStringLiteral("C1")}}), 11);
    TKWSyncJobResToBid::syncAllJobResToBid(bid, makeJob({{QStringLiteral("C1")}}), 13);
    QCOMPARE(summary(bid), expected);
}

void tst_TKWSyncJobResToBid::resourcesNotMergedKeepNoBidResource()
{
    KDSModel bid = makeBid();
    JobResource unreferenced{QStringLiteral("U")};
    unreferenced.referred = false;
    JobResource delta{QStringLiteral("D")};
    delta.systemDelta = true;
    // One resource that merges and three that don't, each for a different reason: U is not
    // referred to, D is a system delta, and M is turned down by the hook set below.
    KDSModel job = makeJob({{QStringLiteral("C1")}, unreferenced, delta, {QStringLiteral("M")}});
    // The hook answers false for M and true for the others, so C1 passes it and the two resources
    // with flags are kept out by their flags.
    PlatformHooks::instance().isMixResLMMDetailUsed = [](const KDSRecord &r) { return r.asString(QStringLiteral("Code")) != QLatin1String("M"); };
    KDSTable resources = jobResources(job);
    for (int i = 0; i < resources.recordCount(); ++i)
        resources[i].setValue(QStringLiteral("BidResID"), 999); // stale ids are cleared first
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job, 11);
    QCOMPARE(summary(bid), QStringList{QStringLiteral("C1:11*")});
    // The first resource had a stale 999 as well and gets an id back; the other three must end up
    // null and not keep the 999.
    QVERIFY(!resources[0].isNull(QStringLiteral("BidResID")));
    for (int i = 1; i < 4; ++i)
        QVERIFY2(resources[i].isNull(QStringLiteral("BidResID")), qPrintable(resources[i].asString(QStringLiteral("Code"))));
}

void tst_TKWSyncJobResToBid::resyncRemovesWhatTheJobNoLongerHas()
{
    KDSModel bid = makeBid();
    KDSModel job11 = makeJob({{QStringLiteral("C1")}, {QStringLiteral("C2")}});
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job11, 11);
    TKWSyncJobResToBid::syncAllJobResToBid(bid, makeJob({{QStringLiteral("C1")}}), 12);
    QCOMPARE(summary(bid), (QStringList{QStringLiteral("C1:11*/12"), QStringLiteral("C2:11*")}));

    // This edits the job alone. The bid still shows C2 until the merge below takes out the rows of
    // unit 11 and puts in what the job has now.
    jobResources(job11).remove(1); // C2 leaves job 11, and with it its only bid resource
    jobResources(job11)[0].setValue(QStringLiteral("MarketRate"), 6.0); // C1 of job 11 no longer matches job 12's
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job11, 11);
    // The old C1 loses unit 11's row but lives on through unit 12's, which becomes its first and
    // gets the star. C1 with the rate 6.0 is new and goes to the end, and C2 has no row left, so
    // it is gone.
    QCOMPARE(summary(bid), (QStringList{QStringLiteral("C1:12*"), QStringLiteral("C1:11*")}));
}

void tst_TKWSyncJobResToBid::periodDataText()
{
    KDSModel bid = makeBid();
    KDSModel job = makeJob({{QStringLiteral("C1")}});
    KDSTable periods = jobResources(job)[0].field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    const double values[2][2] = {{1, 2}, {3, 4}};
    for (int i = 0; i < 2; ++i) {
        KDSRecord row = periods.newRecord();
        // The ids 7 and 8 are unlike the positions 0 and 1, so the expected text shows that rows
        // are named by their id. Each value is written as id,field;value| and the fields follow in
        // schema order, F before G.
        row.setID(7 + i);
        row.setValue(QStringLiteral("F"), values[i][0]);
        row.setValue(QStringLiteral("G"), values[i][1]);
        periods.append(row);
    }
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job, 11);
    QCOMPARE(detailsOf(bidResources(bid)[0])[0].asString(QStringLiteral("JL_PeriodData")), QStringLiteral("7,F;1|7,G;2|8,F;3|8,G;4|"));
}

void tst_TKWSyncJobResToBid::perResourceUpdatesInPlace()
{
    KDSModel bid = makeBid();
    KDSModel job = makeJob({{QStringLiteral("C1")}});
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job, 11);
    KDSRecord resource = jobResources(job)[0];
    const int bidResId = resource.asInteger(QStringLiteral("BidResID"));
    // With the TaxMethod 0 of makeBid() this rate takes no part in the comparison, so the resource
    // still fits its bid resource and should keep its id and its single detail row.
    resource.setValue(QStringLiteral("MarketTaxRate"), 6.5); // a field outside the merge list
    TKWSyncJobResToBidContext(bid, 11, job, resource, true).syncCurrentJobRes();
    QCOMPARE(bidResources(bid).recordCount(), 1);
    QCOMPARE(resource.asInteger(QStringLiteral("BidResID")), bidResId);
    QCOMPARE(detailsOf(bidResources(bid)[0]).recordCount(), 1);
}

void tst_TKWSyncJobResToBid::perResourceEditMovesTheDetail()
{
    KDSModel bid = makeBid();
    // Both resources are equal and share a bid resource, so after the first one leaves, the old
    // bid resource still has a row and must stay.
    KDSModel job = makeJob({{QStringLiteral("C1")}, {QStringLiteral("C1")}});
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job, 11);
    QCOMPARE(summary(bid), QStringList{QStringLiteral("C1:11*/11")});

    KDSRecord first = jobResources(job)[0];
    first.setValue(QStringLiteral("MarketRate"), 8.0);
    TKWSyncJobResToBidContext(bid, 11, job, first, true).syncCurrentJobRes();
    QCOMPARE(summary(bid), (QStringList{QStringLiteral("C1:11*"), QStringLiteral("C1:11*")}));
    // Both bid resources read "C1:11*" in the summary, which can't show which one is which. The id
    // kept here proves later that the second resource joined this one and not the other way round.
    const int movedTo = first.asInteger(QStringLiteral("BidResID"));

    KDSRecord second = jobResources(job)[1];
    second.setValue(QStringLiteral("MarketRate"), 8.0); // joins the first one; its old bid resource empties and goes
    TKWSyncJobResToBidContext(bid, 11, job, second, true).syncCurrentJobRes();
    QCOMPARE(summary(bid), QStringList{QStringLiteral("C1:11*/11")});
    QCOMPARE(second.asInteger(QStringLiteral("BidResID")), movedTo);
}

void tst_TKWSyncJobResToBid::perResourceCodeIsNoFilterSyntax()
{
    KDSModel bid = makeBid();
    // Pasted between quotes into a filter text, this code would read 'A' and '1'='1' and match the
    // resource A that unit 12 has put into the bid. It has to be compared as plain text instead.
    const QString hostile = QStringLiteral("A' and '1'='1");
    TKWSyncJobResToBid::syncAllJobResToBid(bid, makeJob({{QStringLiteral("A")}}), 12);
    KDSModel job = makeJob({{hostile}});
    TKWSyncJobResToBidContext(bid, 11, job, jobResources(job)[0], true).syncCurrentJobRes();
    // The second call has to find the bid resource made by the first. If the lookup missed it,
    // there would be a third bid resource, and if the old row stayed, two detail rows.
    TKWSyncJobResToBidContext(bid, 11, job, jobResources(job)[0], true).syncCurrentJobRes();
    QCOMPARE(bidResources(bid).recordCount(), 2);
    // The row count is taken from the bid resource named by BidResID, so a wrong id written to the
    // job would fail here too.
    QCOMPARE(detailsOf(bidResources(bid).findByID(jobResources(job)[0].asInteger(QStringLiteral("BidResID")))).recordCount(), 1);
}

void tst_TKWSyncJobResToBid::perResourceNewBidResourceInCostTypeOrder_data()
{
    // An invalid QVariant means that the field is left null. Null keys sort before the others, and
    // a new bid resource has no key, so it belongs behind the last one without a key.
    QTest::addColumn<QVariantList>("keys"); // CostTypeNo of the bid resources before the edits
    QTest::addColumn<QString>("between");   // what changes the bid resources between the two edits
    QTest::newRow("no keys") << QVariantList{QVariant(), QVariant(), QVariant()} << QString();
    // A has no key, B has 1 and C has 2. The new D goes between A and B, and E then goes behind D.
    QTest::newRow("keys in order") << QVariantList{QVariant(), 1, 2} << QString();
    QTest::newRow("equal keys") << QVariantList{1, 1, 1} << QString();
    // A has 2, B none and C 1, so putting D in its place is not enough: the whole table has to
    // come out as B, D, C, A.
    QTest::newRow("keys out of order") << QVariantList{2, QVariant(), 1} << QString();
    // The later rows put the table in order by the first edit and then disturb it, so a sync that
    // took the order for granted after the first time would place E wrongly.
    QTest::newRow("ordered, then a key written out of order") << QVariantList{QVariant(), 1, 2} << QStringLiteral("key");
    QTest::newRow("ordered, then a row moved") << QVariantList{QVariant(), 1, 2} << QStringLiteral("move");
    QTest::newRow("ordered, then a row appended out of order") << QVariantList{1, 2, 3} << QStringLiteral("append");
    QTest::newRow("ordered, then a key written with commands paused")
        << QVariantList{QVariant(), 1, 2} << QStringLiteral("paused");
    QTest::newRow("ordered, then a key written and undone") << QVariantList{QVariant(), 1, 2} << QStringLiteral("undo");
}

// Resources edited into bid resources of their own, one after another: the bid resources end in the
// order a stable sort by CostTypeNo gives, whatever order they were in and whatever changed them
// between the edits.
void tst_TKWSyncJobResToBid::perResourceNewBidResourceInCostTypeOrder()
{
    QFETCH(QVariantList, keys);
    QFETCH(QString, between);
    KDSModel bid = makeBid();
    TKWSyncJobResToBid::syncAllJobResToBid(bid, makeJob({{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}}), 12);
    KDSTable resources = bidResources(bid);
    for (int i = 0; i < keys.size(); ++i) {
        // Writes the valid keys only, so the null ones stay truly null and are not turned into 0,
        // which would sort differently.
        if (keys.at(i).isValid())
            resources[i].setValue(QStringLiteral("CostTypeNo"), keys.at(i));
    }
    // Cloned once the keys are set, so both models start with the same rows, ids and keys.
    KDSModel reference = bid.clone();
    const QString key = QStringLiteral("CostTypeNo");
    for (const QString &code : {QStringLiteral("D"), QStringLiteral("E")}) {
        for (KDSModel *model : {&bid, &reference}) {
            KDSModel job = makeJob({{code}});
            TKWSyncJobResToBidContext(*model, 11, job, jobResources(job)[0], true).syncCurrentJobRes();
        }
        // The reference gets the sort on top of the same edit. If the sync already left the right
        // order, the stable sort changes nothing and both dumps agree; if not, they differ.
        bidResources(reference).sort(key);
        QCOMPARE(dump(bid), dump(reference));
        // The disturbance comes once, after D. There is nothing to prepare after E, the last edit.
        if (code != QLatin1String("D"))
            break;
        for (KDSModel *model : {&bid, &reference}) {
            KDSTable table = bidResources(*model);
            if (between == QLatin1String("key")) {
                table[0].setValue(key, 99);
            } else if (between == QLatin1String("move")) {
                table.move(table.recordCount() - 1, 0);
            } else if (between == QLatin1String("append")) {
                // The key 0 at the very end is smaller than the 1, 2 and 3 before it. The next
                // edit must give D, E, Z, A, B, C, with Z moved in front of A.
                KDSRecord row = table.newRecord();
                row.setValue(QStringLiteral("Code"), QStringLiteral("Z"));
                row.setValue(key, 0);
                table.append(row);
            } else if (between == QLatin1String("paused")) {
                model->beginPauseCommand();
                // The last row at this point is C, as D has gone in front of B. With -5 it belongs
                // before B but still after the rows without a key.
                table[table.recordCount() - 1].setValue(key, -5);
                model->endPauseCommand();
            } else if (between == QLatin1String("undo")) {
                // Row 1 is D. After the undo it has no key again, so E must come right behind it
                // as if nothing had happened.
                table[1].setValue(key, 99);
                QVERIFY(model->undo());
            }
        }
    }
    // A, B and C from the merge, D and E from the edits, and Z in the one case that appends it.
    QCOMPARE(bidResources(bid).recordCount(), 5 + (between == QLatin1String("append") ? 1 : 0));
}

// New bid resources move into CostTypeNo order (before the keyed ones), and the code lookup of the next
// edits (an index: the bid holds enough resources for one) finds them where they went: an edit of
// another unit with the same resource joins them, and an edit that leaves one takes it out from where
// it stands.
void tst_TKWSyncJobResToBid::perResourceFindsBidResourcesMovedIntoPlace()
{
    KDSModel bid = makeBid();
    QList<JobResource> keyed;
    // D and E are left out of the list, as they are the codes that come in later as new bid
    // resources.
    for (const char *code : {"A", "B", "C", "F", "G", "H", "I", "J"})
        keyed.append({QLatin1String(code)});
    TKWSyncJobResToBid::syncAllJobResToBid(bid, makeJob(keyed), 12);
    KDSTable resources = bidResources(bid);
    // Every bid resource gets a key from 1 to 8, so the new ones, which have none, must move all
    // the way to the front and shift every position behind them.
    for (int i = 0; i < resources.recordCount(); ++i)
        resources[i].setValue(QStringLiteral("CostTypeNo"), i + 1);
    const QStringList rest{QStringLiteral("B:12*"), QStringLiteral("C:12*"), QStringLiteral("F:12*"), QStringLiteral("G:12*"),
                           QStringLiteral("H:12*"), QStringLiteral("I:12*"), QStringLiteral("J:12*")};
    // D and E are new to the bid, while A is there already but no longer at position 0 once they
    // have moved in. Finding it shows that the lookup followed the shift.
    KDSModel job11 = makeJob({{QStringLiteral("D")}, {QStringLiteral("E")}, {QStringLiteral("A")}});
    for (int i = 0; i < 3; ++i)
        TKWSyncJobResToBidContext(bid, 11, job11, jobResources(job11)[i], true).syncCurrentJobRes();
    QCOMPARE(summary(bid), QStringList({QStringLiteral("D:11*"), QStringLiteral("E:11*"), QStringLiteral("A:11*/12")}) + rest);
    // This is another job model for unit 12, and it has neither A nor B. The rows unit 12 has
    // there stay all the same: a sync of one resource leaves the other rows of the unit alone,
    // unlike a merge of the whole job.
    KDSModel job12 = makeJob({{QStringLiteral("E")}, {QStringLiteral("D")}});
    for (int i = 0; i < 2; ++i)
        TKWSyncJobResToBidContext(bid, 12, job12, jobResources(job12)[i], true).syncCurrentJobRes();
    QCOMPARE(summary(bid), QStringList({QStringLiteral("D:11*/12"), QStringLiteral("E:11*/12"), QStringLiteral("A:11*/12")}) + rest);
    // D of unit 11 leaves for a rate of its own: a new bid resource, moved after those without a key
    KDSRecord d = jobResources(job11)[0];
    d.setValue(QStringLiteral("MarketRate"), 8.0);
    TKWSyncJobResToBidContext(bid, 11, job11, d, true).syncCurrentJobRes();
    QCOMPARE(summary(bid), QStringList({QStringLiteral("D:12*"), QStringLiteral("E:11*/12"), QStringLiteral("D:11*"),
                                        QStringLiteral("A:11*/12")}) + rest);
    // and back: it joins unit 12's D again, and its own bid resource goes
    d.setValue(QStringLiteral("MarketRate"), 4.5);
    TKWSyncJobResToBidContext(bid, 11, job11, d, true).syncCurrentJobRes();
    QCOMPARE(summary(bid), QStringList({QStringLiteral("D:11*/12"), QStringLiteral("E:11*/12"), QStringLiteral("A:11*/12")}) + rest);
    // The summary can't tell an old D from a new one, so the id is compared with the bid resource
    // at the front to see that the job points there.
    QCOMPARE(d.asInteger(QStringLiteral("BidResID")), bidResources(bid)[0].id());
}

void tst_TKWSyncJobResToBid::optionSnapshotsForEveryJob()
{
    KDSModel bid = makeBid();
    const KDSModel job = makeJob({});
    TKWSyncJobResToBid::upgradeJobOptionPeriod(bid, job, 11);
    TKWSyncJobResToBid::upgradeJobOptionPeriod(bid, job, 12); // the next job of the same upgrade gets its rows too
    TKWSyncJobResToBid::upgradeJobOptionPeriod(bid, job, 11); // and a job that has them is left alone
    const KDSTable snapshots = bid.findTable(dbnBusinessDB, ptnJobOptionPeriod);
    // Two units times two periods. The repeated call for unit 11 must add nothing, or there would
    // be six.
    QCOMPARE(snapshots.recordCount(), 4);
    for (int i = 0; i < snapshots.recordCount(); ++i) {
        const KDSRecord row = snapshots[i];
        // This value comes from the job's single option row and not from its period rows, so it is
        // the same for both periods.
        QCOMPARE(row.asFloat(QStringLiteral("JL_LaborRiskScopeHigh")), 0.05);
        const int period = row.asInteger(QStringLiteral("JL_PeriodID"));
        // period 2 has an old value of its own; period 1 has none and is cleared
        QCOMPARE(row.isNull(QStringLiteral("JC_CostSet_CL")), period == 1);
        if (period == 2)
            QCOMPARE(row.asInteger(QStringLiteral("JC_CostSet_CL")), 7);
        // The period rows of the job's options have no JC_CostSet_RG field, so there is nothing to
        // copy for either period and the snapshot stays null.
        QVERIFY(row.isNull(QStringLiteral("JC_CostSet_RG")));
    }
}

void tst_TKWSyncJobResToBid::optionSnapshotsSkipWhatIsMissing()
{
    KDSModel bid = makeBid();
    // The models built here have one database, so index 0 is the business database. Without
    // periods there is nothing to make a snapshot for, and the table must stay empty.
    bid.database(0).removeTable(ptnJL_Period);
    TKWSyncJobResToBid::upgradeJobOptionPeriod(bid, makeJob({}), 11);
    QCOMPARE(bid.findTable(dbnBusinessDB, ptnJobOptionPeriod).recordCount(), 0);
    KDSModel noOption = makeJob({});
    noOption.database(0).removeTable(ptnJL_Option);
    // There is no value to compare afterwards; that the call returns without the option table is
    // the test.
    TKWSyncJobResToBid::upgradeJobOptionPeriod(makeBid(), noOption, 11); // nothing to copy, nothing done
}

void tst_TKWSyncJobResToBid::repeatedMergesMatchAFullMerge_data()
{
    QTest::addColumn<QString>("steps");
    // m: merge every unit, r: the same in reverse, e: edit every job, v: move unit 22 under the root,
    // p: push one edited resource of unit 21 as its resource sink does, u: edit and merge unit 21 as one
    // command and undo it, U: the same without the edit, w: as u, the tags the undo leaves kept and the
    // reference a copy without tags, o: reverse the middle rows of a detail table with commands paused,
    // s: move bid resources about with commands paused, the reference a copy made then (the merge left
    // the bid its code index, which follows the moves; the copy has none, its first lookup reads every row),
    // t: unit 22 becomes a group node (it leaves the bid-node order), a: a new unit node under the root
    // whose id sorts before the others (every unit after it moves one place)
    QTest::newRow("merged again") << QStringLiteral("mm");
    QTest::newRow("reversed and again") << QStringLiteral("mrm");
    QTest::newRow("jobs edited between merges") << QStringLiteral("memerem");
    QTest::newRow("a unit moves between merges") << QStringLiteral("mvmem");
    QTest::newRow("a resource pushed between merges") << QStringLiteral("mpmepm");
    QTest::newRow("a merge undone") << QStringLiteral("meum");
    QTest::newRow("a merge after a move undone") << QStringLiteral("mvum");
    QTest::newRow("a re-sort after a move undone") << QStringLiteral("mvUm");
    QTest::newRow("middle rows reordered, ends and counts kept") << QStringLiteral("mom");
    QTest::newRow("an undo reorders middle rows, ends and counts kept") << QStringLiteral("moUm");
    QTest::newRow("a merge undone, its removal tags left") << QStringLiteral("mewm");
    QTest::newRow("resources pushed after the summary is reordered") << QStringLiteral("mspepm");
    QTest::newRow("a unit leaves the node order between merges") << QStringLiteral("mtmem");
    QTest::newRow("a unit node added between merges") << QStringLiteral("mamvm");
}

// A merge on a bid that has been merged into before takes the indexed road; the same merge on a
// fresh copy of the bid reads every row. Both must leave the same bid, row for row.
void tst_TKWSyncJobResToBid::repeatedMergesMatchAFullMerge()
{
    QFETCH(QString, steps);
    KDSModel bid = makeBid();
    addUnits(bid);
    KDSModel reference = bid.clone();
    // Merges write BidResID into the jobs, so each bid needs jobs of its own; shared ones would
    // carry ids from one bid to the other.
    QVector<KDSModel> jobs;
    QVector<KDSModel> referenceJobs;
    for (int unit : c_units) {
        jobs << generatedJob(unit);
        referenceJobs << generatedJob(unit);
    }
    const int unitCount = int(jobs.size());
    auto mergeAll = [&](bool reversed) {
        for (int n = 0; n < unitCount; ++n) {
            const int i = reversed ? unitCount - 1 - n : n;
            TKWSyncJobResToBid::syncAllJobResToBid(bid, jobs[i], c_units[i]);
            // Cloned before each unit and not once per step, so the reference never has anything
            // kept from an earlier merge to use.
            reference = reference.clone(); // a model no merge has seen
            TKWSyncJobResToBid::syncAllJobResToBid(reference, referenceJobs[i], c_units[i]);
            // A failing QCOMPARE returns from the lambda alone, and the test goes on. The check
            // after the switch stops it there.
            QCOMPARE(dump(bid), dump(reference));
        }
    };
    for (int round = 0; round < steps.size(); ++round) {
        switch (steps.at(round).toLatin1()) {
        case 'm':
        case 'r':
            mergeAll(steps.at(round) == QLatin1Char('r'));
            break;
        case 'e':
            for (int i = 0; i < unitCount; ++i) {
                editJob(jobs[i], c_units[i], round);
                editJob(referenceJobs[i], c_units[i], round);
            }
            break;
        case 'v':
            // The rows are sorted by parent first, so unit 22 now comes before the units under
            // node 2. The detail rows already in the bid are in the old order until a merge sorts
            // them again.
            for (KDSModel *model : {&bid, &reference})
                model->findTable(dbnBusinessDB, ptnBidNode).findByID(22).setValue(QStringLiteral("PID"), 1);
            break;
        case 'u':
        case 'U':
        case 'w':
            // Groups all that the merge does to the bid into one command, so that a single undo
            // takes back the whole of it.
            bid.beginUpdate();
            if (steps.at(round) != QLatin1Char('U'))
                editJob(jobs[4], c_units[4], round);
            TKWSyncJobResToBid::syncAllJobResToBid(bid, jobs[4], c_units[4]);
            bid.endUpdate();
            QVERIFY(bid.undo());
            // an undo puts rows back with the scratch tags they had when they went, a saved copy has none:
            // clear them so that both bids start alike (the job keeps the ids the undone merge gave it)
            if (steps.at(round) != QLatin1Char('w'))
                clearTags(bid);
            reference = bid.clone();
            // For step w this is where the two bids come to differ: the bid keeps the tags the
            // undo brought back, the copy has zeros. The next merge is compared with tags, so old
            // tags must neither mislead it nor survive it.
            clearTags(reference);
            for (int i = 0; i < unitCount; ++i)
                referenceJobs[i] = jobs[i].clone();
            break;
        case 't':
            for (KDSModel *model : {&bid, &reference})
                model->findTable(dbnBusinessDB, ptnBidNode).findByID(22).setValue(QStringLiteral("NodeType"), 1);
            break;
        case 'a':
            for (KDSModel *model : {&bid, &reference}) {
                KDSTable nodes = model->findTable(dbnBusinessDB, ptnBidNode);
                KDSRecord rec = nodes.newRecord();
                // Node 3 has no job and c_units doesn't list it, so it adds no rows. It sorts
                // before 13 and 25 under the root, and what changes is the place of every unit
                // behind it.
                rec.setID(3);
                rec.setValue(QStringLiteral("PID"), 1);
                rec.setValue(QStringLiteral("NodeType"), 2);
                rec.setValue(QStringLiteral("JL_HTType"), 0);
                nodes.append(rec);
            }
            break;
        case 'o':
            for (KDSModel *model : {&bid, &reference}) {
                model->beginPauseCommand();
                reverseMiddleRows(*model);
                model->endPauseCommand();
            }
            break;
        case 's': {
            KDSTable resources = bidResources(bid);
            bid.beginPauseCommand();
            // fewer moves than make an index that nobody reads go
            for (int i = 0; i < 10; ++i)
                resources.move(resources.recordCount() - 1, (i * 7) % resources.recordCount());
            bid.endPauseCommand();
            // The moves are made in the bid alone, and the clone takes over the order they leave.
            // The jobs are cloned along with it so that their BidResID values fit the new
            // reference.
            reference = bid.clone();
            for (int i = 0; i < unitCount; ++i)
                referenceJobs[i] = jobs[i].clone();
            break;
        }
        case 'p':
            for (KDSModel *model : {&bid, &reference}) {
                // Picks the job that belongs to the model at hand. Index 4 is unit 21, the same
                // unit as the number passed to the sync below.
                KDSModel &job = model == &bid ? jobs[4] : referenceJobs[4];
                KDSRecord resource = jobResources(job)[1];
                // The round makes the rate new each time: in "mpmepm" the first push sets 10.0 and
                // the second 13.0, so each one leaves the bid resource it was in.
                resource.setValue(QStringLiteral("MarketRate"), 9.0 + round);
                TKWSyncJobResToBidContext(*model, 21, job, resource, true).syncCurrentJobRes();
            }
            break;
        }
        // Failures inside mergeAll() and reverseMiddleRows() end up here, since they leave just
        // those functions. The step and the whole string are added to the message, as the failed
        // comparison alone doesn't tell how far the test had come.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after step %1 of \"%2\"").arg(QString::number(round), steps)));
        // After step w the bids differ in their tags by design, so the tags are left out for that
        // step. For the other steps they count.
        QCOMPARE(dump(bid, steps.at(round) != QLatin1Char('w')), dump(reference, steps.at(round) != QLatin1Char('w')));
        // Equal bids are not enough: the jobs must also point to the same bid resources, or the
        // next sync of one resource would start from a different place.
        QCOMPARE(bidResIds(jobs), bidResIds(referenceJobs));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_TKWSyncJobResToBid)
#include "tst_tkwsyncjobrestobid.moc"
