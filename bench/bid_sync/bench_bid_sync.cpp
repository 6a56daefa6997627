// What merging a job's resources into the bid's resource summary costs, per job resource: the
// whole-job run at 10^3, 10^4 and 10^5 job resources into a bid that already holds as many bid
// resources (nine in ten of the job's resources merge into one of them, the rest are new), and the
// per-resource run, one context per resource as the job's resource sinks run it, on the same data.
// The edit mode pushes single edits of the second unit's resources, as its resource sink does, into
// bids of 10^3, 10^4 and 10^5 bid resources: a rate that no bid resource has (a new bid resource) and
// back (the resource merges into its old one again, the new one goes), each edit in a first run of its
// context; then the edit to a new bid resource once more after a write of a bid resource's CostTypeNo
// (and its undoing), so that the merge has to look at every key to know the table is still in order
// (what every such edit cost before the table's change stamps told); beside it, what the candidate
// filter alone costs per edit. Then the same edits to a new bid resource and back in a bid whose
// resources hold CostTypeNo keys (their CostTypeID, in order): the new bid resource, without a key,
// moves to the front of the table and leaves it again from there. The first edit to a new bid
// resource after the whole-job merge is printed on its own as well (its candidate filter is the first
// lookup of the table: the index of Code, which the merge leaves the table, or builds then when the
// merge leaves none), and the mean of the edits after it; last, the first edit to a new bid resource
// in a bid loaded from the bytes of its file after the merge (a load keeps no index: that edit's
// lookup builds it).
// Prints its figures. Usage: bench_bid_sync [largest size] [whole|single|edit] [smallest size] (whole and
// single by default, from 10^3)

#include "KDSDatabase.h"
#include "KDSExprUtils.h"
#include "KDSRecordList.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModel.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "TKWSyncJobResToBid.h"
#include "TKWSyncJobResToBidContext.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

const int c_periods = 3;
const int c_perResourceSample = 1000;

struct Project
{
    KDSModel bid;
    KDSModel job;
    int bidNode = -1;
};

// A job of n resources. With newEvery 0 its codes are R0..R(n-1); otherwise every
// newEvery-th resource gets a code of its own, the others match the first job's resources.
KDSModel makeJob(int n, int newEvery)
{
    KDSModel job = tkwtest::jobModel();
    KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    tkwtest::addNestedTable(resources.schema(), QStringLiteral("JL_CalcPeriodDataDetail"),
                            QStringLiteral("ID:i JL_CurPeriodMarketRate:f Quantity:f"));
    job.beginPauseCommand();
    for (int i = 0; i < n; ++i) {
        KDSRecord r = resources.newRecord();
        const bool isNew = newEvery > 0 && i % newEvery == 0;
        r.setValue(QStringLiteral("Code"), isNew ? QStringLiteral("N%1").arg(i) : QStringLiteral("R%1").arg(i));
        r.setValue(QStringLiteral("CostTypeID"), 1 + i % 3);
        r.setValue(QStringLiteral("Description"), QStringLiteral("resource %1").arg(i));
        r.setValue(QStringLiteral("Spec"), QStringLiteral("spec %1").arg(i % 17));
        r.setValue(QStringLiteral("Unit"), QStringLiteral("t"));
        r.setValue(QStringLiteral("MarketRate"), 10.0 + i % 100);
        r.setValue(QStringLiteral("BudgetRate"), 9.0 + i % 100);
        r.setValue(QStringLiteral("Quantity"), 1.5 * (i % 40));
        r.setValue(QStringLiteral("IsRefered"), true);
        r.setValue(QStringLiteral("IsSysDeltaRes"), false);
        r.setValue(QStringLiteral("JL_BalanceStyle"), 1);
        KDSTable periods = r.findField(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
        for (int p = 0; p < c_periods; ++p) {
            KDSRecord period = periods.newRecord();
            period.setValue(QStringLiteral("JL_CurPeriodMarketRate"), 10.0 + p);
            period.setValue(QStringLiteral("Quantity"), 1.0 * p);
            periods.append(period);
        }
        resources.append(r);
    }
    job.endPauseCommand();
    return job;
}

// A bid whose resource summary already holds the n resources of another unit, and a job of n
// resources for a second unit, nine in ten of which merge into those.
Project makeProject(int n)
{
    Project p;
    p.bid = tkwtest::bidModel();
    const int root = tkwtest::addBidNode(p.bid, QStringLiteral("Project"), 0).id();
    const int group = tkwtest::addBidNode(p.bid, QStringLiteral("Building"), 1, root).id();
    const int other = tkwtest::addBidNode(p.bid, QStringLiteral("Unit 1"), 2, group).id();
    p.bidNode = tkwtest::addBidNode(p.bid, QStringLiteral("Unit 2"), 2, group).id();
    p.bid.beginPauseCommand();
    TKWSyncJobResToBid::syncAllJobResToBid(p.bid, makeJob(n, 0), other);
    p.bid.endPauseCommand();
    p.job = makeJob(n, 10);
    return p;
}

double wholeJob(const Project &project, int rounds)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        KDSModel bid = project.bid.clone();
        KDSModel job = project.job.clone();
        bid.beginPauseCommand();
        job.beginPauseCommand();
        QElapsedTimer timer;
        timer.start();
        TKWSyncJobResToBid::syncAllJobResToBid(bid, job, project.bidNode);
        times.push_back(static_cast<double>(timer.nsecsElapsed()));
        job.endPauseCommand();
        bid.endPauseCommand();
    }
    return *std::min_element(times.begin(), times.end());
}

// Time of the first `count` job resources, each merged by a context of its own.
double perResource(const Project &project, int count, int rounds)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        KDSModel bid = project.bid.clone();
        KDSModel job = project.job.clone();
        const KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
        bid.beginPauseCommand();
        job.beginPauseCommand();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            TKWSyncJobResToBidContext context(bid, project.bidNode, job, resources.record(i), true);
            context.syncCurrentJobRes();
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()));
        job.endPauseCommand();
        bid.endPauseCommand();
    }
    return *std::min_element(times.begin(), times.end());
}

struct EditTimes
{
    double inPlace = 0; // us per edit of a field outside the merge list: its detail row takes it
    double away = 0;   // us per edit that leaves its bid resource for a new one
    double back = 0;   // us per edit that merges it into its old bid resource again
    double awayAfterKeyWrite = 0; // us per edit to a new bid resource after an outside write of a key
    double filter = 0; // us of the candidate filter alone, per edit
    double firstAway = 0; // us of the first edit to a new bid resource: its candidate filter builds the Code index
};

EditTimes edits(const Project &project, int count, bool keyed)
{
    KDSModel bid = project.bid.clone();
    KDSModel job = project.job.clone();
    bid.beginPauseCommand();
    job.beginPauseCommand();
    TKWSyncJobResToBid::syncAllJobResToBid(bid, job, project.bidNode);
    const KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    KDSTable bidResources = bid.findTable(dbnBusinessDB, ptnResource);
    EditTimes times;
    if (keyed) {
        for (int i = 0; i < bidResources.recordCount(); ++i) {
            KDSRecord r = bidResources[i];
            r.setValue(QStringLiteral("CostTypeNo"), r.value(QStringLiteral("CostTypeID")));
        }
        bidResources.sort(QStringLiteral("CostTypeNo"));
        // a first edit to a new bid resource and back, so that the merge knows the order from here on
        KDSRecord resource = resources.record(0);
        const double rate = resource.asFloat(QStringLiteral("MarketRate"));
        for (int step = 0; step < 2; ++step) {
            resource.setValue(QStringLiteral("MarketRate"), step == 0 ? rate + 0.25 : rate);
            TKWSyncJobResToBidContext(bid, project.bidNode, job, resource, true).syncCurrentJobRes();
        }
        QElapsedTimer timer;
        for (int n = 0; n < count; ++n) {
            resource = resources.record((n * 9973) % resources.recordCount());
            const double own = resource.asFloat(QStringLiteral("MarketRate"));
            for (int step = 0; step < 2; ++step) {
                resource.setValue(QStringLiteral("MarketRate"), step == 0 ? own + 0.25 : own);
                timer.start();
                TKWSyncJobResToBidContext(bid, project.bidNode, job, resource, true).syncCurrentJobRes();
                (step == 0 ? times.away : times.back) += timer.nsecsElapsed() / 1e3;
            }
        }
        job.endPauseCommand();
        bid.endPauseCommand();
        times.away /= count;
        times.back /= count;
        return times;
    }
    QElapsedTimer timer;
    for (int n = 0; n < count; ++n) {
        KDSRecord resource = resources.record((n * 9973) % resources.recordCount());
        const double rate = resource.asFloat(QStringLiteral("MarketRate"));
        resource.setValue(QStringLiteral("Quantity"), 2.0 + n);
        timer.start();
        TKWSyncJobResToBidContext(bid, project.bidNode, job, resource, true).syncCurrentJobRes();
        times.inPlace += timer.nsecsElapsed() / 1e3;
        for (int step = 0; step < 2; ++step) {
            resource.setValue(QStringLiteral("MarketRate"), step == 0 ? rate + 0.25 : rate);
            timer.start();
            TKWSyncJobResToBidContext context(bid, project.bidNode, job, resource, true);
            context.syncCurrentJobRes();
            (step == 0 ? times.away : times.back) += timer.nsecsElapsed() / 1e3;
            if (n == 0 && step == 0)
                times.firstAway = times.away;
        }
        KDSRecord first = bidResources.record(0);
        const QVariant key = first.value(QStringLiteral("CostTypeNo"));
        first.setValue(QStringLiteral("CostTypeNo"), key.isNull() ? QVariant(1) : QVariant());
        first.setValue(QStringLiteral("CostTypeNo"), key);
        for (int step = 0; step < 2; ++step) {
            resource.setValue(QStringLiteral("MarketRate"), step == 0 ? rate + 0.25 : rate);
            timer.start();
            TKWSyncJobResToBidContext context(bid, project.bidNode, job, resource, true);
            context.syncCurrentJobRes();
            if (step == 0)
                times.awayAfterKeyWrite += timer.nsecsElapsed() / 1e3;
        }
        timer.start();
        const KDSRecordList found = bidResources.createRecordList(
            QStringLiteral("Code = ") + KDSExprUtils::quotedText(resource.asString(QStringLiteral("Code"))));
        times.filter += timer.nsecsElapsed() / 1e3;
        if (found.records().isEmpty())
            qFatal("the edited resource has no bid resource");
    }
    job.endPauseCommand();
    bid.endPauseCommand();
    times.inPlace /= count;
    times.away /= count;
    times.back /= count;
    times.awayAfterKeyWrite /= count;
    times.filter /= count;
    return times;
}

// us of the first edit to a new bid resource in a bid just loaded from its file's bytes.
double firstEditAfterLoad(const Project &project)
{
    KDSModel merged = project.bid.clone();
    KDSModel job = project.job.clone();
    merged.beginPauseCommand();
    job.beginPauseCommand();
    TKWSyncJobResToBid::syncAllJobResToBid(merged, job, project.bidNode);
    merged.endPauseCommand();
    KDSModel bid = KDSModelFile::fromBytes(KDSModelFile::toBytes(merged, KDSModelFile::Binary), QStringLiteral("bid"));
    bid.beginPauseCommand();
    const KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    KDSRecord resource = resources.record(resources.recordCount() / 2);
    resource.setValue(QStringLiteral("MarketRate"), resource.asFloat(QStringLiteral("MarketRate")) + 0.25);
    QElapsedTimer timer;
    timer.start();
    TKWSyncJobResToBidContext(bid, project.bidNode, job, resource, true).syncCurrentJobRes();
    const double us = timer.nsecsElapsed() / 1e3;
    job.endPauseCommand();
    bid.endPauseCommand();
    return us;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int smallest = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1000;
    const bool runWhole = mode != QLatin1String("single");
    const bool runSingle = mode != QLatin1String("whole");
    QTextStream out(stdout);
    if (mode == QLatin1String("edit")) {
        out << "bid resources | edit in place: us | edit to a new bid resource: us | edit back: us"
               " | the same after a key written: us | the candidate filter alone: us"
               " | keyed table, edit to a new bid resource (to the front): us | keyed table, edit back: us"
               " | first edit to a new bid resource: us | the edits to a new bid resource after it: us"
               " | first edit to a new bid resource after a load: us\n";
        for (int n = smallest; n <= largest; n *= 10) {
            const Project project = makeProject(n);
            const EditTimes times = edits(project, 200, false);
            const EditTimes keyed = edits(project, 200, true);
            const double afterLoad = firstEditAfterLoad(project);
            const int count = 200;
            out << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11\n")
                       .arg(QString::number(project.bid.findTable(dbnBusinessDB, ptnResource).recordCount()),
                            QString::number(times.inPlace, 'f', 1), QString::number(times.away, 'f', 1), QString::number(times.back, 'f', 1),
                            QString::number(times.awayAfterKeyWrite, 'f', 1), QString::number(times.filter, 'f', 1),
                            QString::number(keyed.away, 'f', 1), QString::number(keyed.back, 'f', 1))
                       .arg(QString::number(times.firstAway, 'f', 1),
                            QString::number((times.away * count - times.firstAway) / (count - 1), 'f', 1),
                            QString::number(afterLoad, 'f', 1));
            out.flush();
        }
        return 0;
    }
    out << "job resources | whole job: ms | per resource: us | per-resource mode (first " << c_perResourceSample
        << "): us per resource\n";
    for (int n = smallest; n <= largest; n *= 10) {
        const Project project = makeProject(n);
        const int rounds = n >= 100000 ? 3 : n >= 10000 ? 7 : 21;
        const double whole = runWhole ? wholeJob(project, rounds) : 0.0;
        const int sample = std::min(n, c_perResourceSample);
        const double single = runSingle ? perResource(project, sample, rounds) : 0.0;
        out << QStringLiteral("%1 | %2 | %3 | %4\n")
                   .arg(n, 13)
                   .arg(whole / 1e6, 16, 'f', 1)
                   .arg(whole / n / 1e3, 17, 'f', 2)
                   .arg(single / sample / 1e3, 10, 'f', 2);
        out.flush();
    }
    return 0;
}
