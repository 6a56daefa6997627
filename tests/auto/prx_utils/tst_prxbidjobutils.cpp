/*
 * Builds a bid model and a job model for each case, runs the period or contract amount helpers on
 * them and reads the results back from the same models. The period test is driven by a data table:
 * setup edits come first, then the job's pending command is fetched, then one helper runs, so that
 * hasCommand afterwards reports that helper's work alone. The amount test builds a small tree of
 * bid nodes and checks the totals from a unit up to the root.
 */
#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "TKWBidSyncUtils.h"
#include "TKWPeriodUtils.h"
#include "TestModels.h"

#include <QtTest>

using namespace tkwtest;

namespace {

const QString c_sCurPeriod = QStringLiteral("JL_CurPeriodID");

// Callers set values on the returned record and later read them through a new call, so the record
// has to refer to the model's own row, not to a detached copy. The option table must already hold
// a row, as row 0 is taken without checking.
KDSRecord optionOf(const KDSModel &model)
{
    return model.findTable(pdnBusinessDB, ptnJL_Option).record(0);
}

// Keeps the table's row order, so comparing with an expected list also checks where appended
// periods land.
QList<int> periodIDs(const KDSModel &model)
{
    QList<int> ids;
    const KDSTable periods = model.findTable(pdnBusinessDB, ptnJL_Period);
    for (int i = 0; i < periods.recordCount(); ++i)
        ids.append(periods.record(i).id());
    return ids;
}

} // namespace

// The platform's period alignment of a job opened from a bid, and the contract amounts of bid nodes.
class tst_PRXBidJobUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void periodDataFollowsTheBid_data();
    void periodDataFollowsTheBid();
    void periodWorkWithoutTablesChangesNothing();
    void contractAmounts();
};

void tst_PRXBidJobUtils::periodDataFollowsTheBid_data()
{
    QTest::addColumn<bool>("dataModel");
    QTest::addColumn<QList<int>>("jobPeriods");
    QTest::addColumn<int>("jobCurrent");
    QTest::addColumn<QList<int>>("expectedPeriods");
    QTest::addColumn<bool>("expectChange");
    const QList<int> all{1, 2, 3};
    QTest::newRow("data model: missing periods appended") << true << QList<int>{1} << 3 << all << true;
    QTest::newRow("data model: other current period") << true << all << 1 << all << true;
    QTest::newRow("data model: aligned, nothing to do") << true << all << 3 << all << false;
    // The date variant moves the current period from 1 to 3 but adds no row, so the period list
    // stays {1}.
    QTest::newRow("date: current period only") << false << QList<int>{1} << 1 << QList<int>{1} << true;
    QTest::newRow("date: aligned, nothing to do") << false << all << 3 << all << false;
}

void tst_PRXBidJobUtils::periodDataFollowsTheBid()
{
    QFETCH(bool, dataModel);
    QFETCH(QList<int>, jobPeriods);
    QFETCH(int, jobCurrent);
    QFETCH(QList<int>, expectedPeriods);
    QFETCH(bool, expectChange);
    KDSModel bid = bidModel();
    KDSModel job = jobModel();
    // The index is ten times the ID, so a mix-up of the two shows in the comparison at the end.
    for (int id : {1, 2, 3})
        addPeriod(bid, id * 10, id);
    for (int id : jobPeriods)
        addPeriod(job, id * 10, id);
    optionOf(bid).setValue(c_sCurPeriod, 3);
    optionOf(job).setValue(c_sCurPeriod, jobCurrent);
    // Must stay after the setup edits and before the helper runs; otherwise the aligned rows,
    // which expect no change, would find the setup's command.
    job.fetchCommand();

    if (dataModel)
        TKWPeriodUtils::setJobPeriodDataModel(bid, job);
    else
        TKWPeriodUtils::setJobPeriodDate(bid, job);
    QCOMPARE(optionOf(job).asInteger(c_sCurPeriod), 3);
    QCOMPARE(periodIDs(job), expectedPeriods);
    // an appended period carries the bid's values of the fields both have
    for (int id : expectedPeriods)
        QCOMPARE(job.findTable(pdnBusinessDB, ptnJL_Period).findByID(id).asInteger(QStringLiteral("Index")), id * 10);
    // the changes are ordinary edits of the job, for the caller to keep or drop
    QCOMPARE(job.hasCommand(), expectChange);
}

void tst_PRXBidJobUtils::periodWorkWithoutTablesChangesNothing()
{
    KDSModel bid = bidModel();
    KDSModel job = KDSModel::create();
    job.addDatabase(dbnBusinessDB);
    TKWPeriodUtils::setJobPeriodDataModel(bid, job);
    TKWPeriodUtils::setJobPeriodDate(bid, job);
    // An empty bid model only has to be survived here; the check below looks at the other job.
    TKWPeriodUtils::setJobPeriodDataModel(KDSModel(), jobModel());
    QVERIFY(!job.hasCommand());
}

// A unit takes its job's contract amount (CostIndex row 1); every node above it the sum of its
// children, up to the root.
void tst_PRXBidJobUtils::contractAmounts()
{
    KDSModel bid = bidModel();
    const KDSRecord root = addBidNode(bid, QStringLiteral("Project"), 0);
    const KDSRecord group = addBidNode(bid, QStringLiteral("Tower"), 1, root.id());
    KDSRecord unitA = addBidNode(bid, QStringLiteral("A"), 2, group.id());
    KDSRecord unitB = addBidNode(bid, QStringLiteral("B"), 2, group.id());
    KDSRecord outside = addBidNode(bid, QStringLiteral("Outside"), 2, root.id());
    unitB.setValue(pfnJL_ContractAmount, 50.0);
    outside.setValue(pfnJL_ContractAmount, 7.0);

    KDSModel job = jobModel();
    KDSTable costIndex = job.findTable(dbnBusinessDB, ptnCostIndex);
    KDSRecord amount = costIndex.newRecord();
    amount.setID(1);
    amount.setValue(QStringLiteral("Value"), 120.5);
    costIndex.append(amount);

    TKWBidSyncUtils::syncContractAmount(job, unitA);
    QCOMPARE(unitA.asFloat(pfnJL_ContractAmount), 120.5);
    // Needs the unit's new amount in place: the group becomes 120.5 + 50 = 170.5, then the root
    // 170.5 + 7 = 177.5.
    TKWBidSyncUtils::refreshSingleContractAmount(group, nullptr);
    QCOMPARE(group.asFloat(pfnJL_ContractAmount), 170.5);
    QCOMPARE(root.asFloat(pfnJL_ContractAmount), 177.5);

    // a job without its contract amount leaves the node alone
    TKWBidSyncUtils::syncContractAmount(jobModel(), unitB);
    QCOMPARE(unitB.asFloat(pfnJL_ContractAmount), 50.0);
    TKWBidSyncUtils::refreshSingleContractAmount(KDSRecord(), nullptr);
}

QTEST_GUILESS_MAIN(tst_PRXBidJobUtils)
#include "tst_prxbidjobutils.moc"
