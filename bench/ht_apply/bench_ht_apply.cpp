// What applying a contract job to its measurement job costs per bill: pairs of jobs of 10^3, 10^4 and
// 10^5 sub-item bills (each with a spec row, a norm item and a labour/material/machine detail, the
// titles in a tree, 100 resources), where one bill in ten changed its contract quantity. Beside each
// apply, in the same run, the engine saves the contract model alone (the apply saves the contract job,
// so that is a floor it cannot go under). A first run comes from a fresh process (this program
// started again), the warm figure is the best of 3 further applies in that process, each after one
// bill in ten changed again.
// Usage: bench_ht_apply DIR          prints every size, each from a fresh process
//        bench_ht_apply DIR N        one size in this process (used by the above)

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXJobProjectService.h"
#include "ITKWHTJobProjectService.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseServiceFacade.h"
#include "PRXNameConsts.h"
#include "TKWHTJobService.h"
#include "TKWJobService.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

const int c_sizes[] = {1000, 10000, 100000};

KDSRecord add(KDSTable table, int id)
{
    KDSRecord r = table.newRecord();
    r.setID(id);
    table.append(r);
    return r;
}

// The contract job and its measurement job as a conversion leaves them: same ids, applied.
void build(int bills, KDSModel &contract, KDSModel &target)
{
    KDSModel c = tkwtest::jobModel();
    c.beginPauseCommand();
    auto table = [&c](const QString &name) { return c.findTable(dbnBusinessDB, name); };
    add(table(ptnCostIndex), 1).setValue(QStringLiteral("Value"), 1.0e6);
    for (int i = 1; i <= 100; ++i) {
        KDSRecord r = add(table(ptnResource), i);
        r.setValue(QStringLiteral("Code"), QStringLiteral("R%1").arg(i));
        r.setValue(QStringLiteral("CostTypeID"), 1 + i % 3);
        r.setValue(QStringLiteral("MarketRate"), 10.0 + i);
        r.setValue(QStringLiteral("JL_ContractRate"), 10.0 + i);
        r.setValue(QStringLiteral("IsRefered"), true);
    }
    const int titles = std::max(1, bills / 100);
    for (int i = 1; i <= titles; ++i) {
        KDSRecord r = add(table(ptnFBFXBQItemTitle), i);
        r.setValue(QStringLiteral("Description"), QStringLiteral("part %1").arg(i));
        if (i > 10)
            r.setValue(QStringLiteral("PID"), 1 + i % 10);
        r.setValue(QStringLiteral("JL_HTState"), 1);
    }
    const int billBase = 1000000, normBase = 2000000, detailBase = 3000000, specBase = 4000000;
    for (int i = 0; i < bills; ++i) {
        KDSRecord bill = add(table(ptnFBFXBQItem), billBase + i);
        bill.setValue(QStringLiteral("BQItemTitleID"), 1 + i % titles);
        bill.setValue(QStringLiteral("Code"), QStringLiteral("0101%1").arg(i, 8, 10, QLatin1Char('0')));
        bill.setValue(QStringLiteral("Description"), QStringLiteral("contract bill %1").arg(i));
        bill.setValue(QStringLiteral("Unit"), QStringLiteral("m3"));
        bill.setValue(QStringLiteral("Quantity"), 10.0 + i % 500);
        bill.setValue(QStringLiteral("Rate"), 20.0);
        bill.setValue(QStringLiteral("Amount"), (10.0 + i % 500) * 20.0);
        bill.setExpression(QStringLiteral("QuantityExpr"), QString::number(10 + i % 500));
        bill.setValue(QStringLiteral("JL_HTState"), 1);
        KDSRecord spec = add(table(ptnFBFXBQSpec), specBase + i);
        spec.setValue(QStringLiteral("BQItemID"), billBase + i);
        spec.setValue(QStringLiteral("Description"), QStringLiteral("depth"));
        spec.setValue(QStringLiteral("Value"), QStringLiteral("%1m").arg(1 + i % 3));
        KDSRecord norm = add(table(ptnFBFXNormItem), normBase + i);
        norm.setValue(QStringLiteral("BQItemID"), billBase + i);
        norm.setValue(QStringLiteral("Description"), QStringLiteral("norm %1").arg(i));
        norm.setValue(QStringLiteral("Quantity"), 10.0 + i % 500);
        norm.setExpression(QStringLiteral("QuantityExpr"), QString::number(10 + i % 500));
        norm.setValue(QStringLiteral("JL_HTState"), 1);
        KDSRecord detail = add(table(ptnFBFXLMMDetail), detailBase + i);
        detail.setValue(QStringLiteral("NormItemID"), normBase + i);
        detail.setValue(QStringLiteral("ResID"), 1 + i % 100);
        detail.setValue(QStringLiteral("Quantity"), 1.0);
        detail.setValue(QStringLiteral("JL_HTState"), 1);
    }
    table(ptnOption)[0].setValue(QStringLiteral("JL_HTState"), 1);
    c.endPauseCommand();

    KDSModel t = c.clone();
    t.beginPauseCommand();
    KDSTable targetBills = t.findTable(dbnBusinessDB, ptnFBFXBQItem);
    for (int i = 0; i < targetBills.recordCount(); ++i) {
        KDSRecord bill = targetBills[i];
        bill.setValue(QStringLiteral("JL_ContractQuantity"), bill.value(QStringLiteral("Quantity")));
        bill.setValue(QStringLiteral("JL_OriginalFieldValue"),
                      QStringLiteral("Description=%1|Spec=1.depth:%2\r\n|Unit=m3|Quantity=%3|Rate=20")
                          .arg(bill.asString(QStringLiteral("Description")), QStringLiteral("%1m").arg(1 + i % 3),
                               bill.asString(QStringLiteral("Quantity"))));
        bill.setValue(QStringLiteral("Quantity"), 1.0);
    }
    t.endPauseCommand();
    contract = c;
    target = t;
}

// One bill in ten changes its contract quantity and waits for the next apply.
void changeOneInTen(KDSModel contract, int round)
{
    KDSTable bills = contract.findTable(dbnBusinessDB, ptnFBFXBQItem);
    for (int i = round % 10; i < bills.recordCount(); i += 10) {
        KDSRecord bill = bills[i];
        bill.setValue(QStringLiteral("Quantity"), bill.asFloat(QStringLiteral("Quantity")) + 1);
        bill.setValue(QStringLiteral("JL_HTState"), 2);
    }
    contract.fetchCommand();
}

void runOne(const QString &dir, int bills, QTextStream &out)
{
    tkwtest::FakeContextService context;
    tkwtest::FakePluginList plugins;
    PRXBaseServiceFacade facade(&context, plugins.list());
    KDSModel bid = tkwtest::bidModel();
    tkwtest::addBidNode(bid, QStringLiteral("Project"), 0, -1, 0, 1);
    const KDSRecord unit = tkwtest::addBidNode(bid, QStringLiteral("Unit"), 2, 1, 0, 11);
    KDSModel contract, target;
    build(bills, contract, target);
    const QString file = QDir(dir).absoluteFilePath(QStringLiteral("HT%1.KDS").arg(bills));

    TKWJobService measurement(&facade, &context, nullptr, plugins.list(), unit);
    measurement.open(nullptr, target, QString(), QString(), false, false);
    TKWHTJobService job(&facade, &context, nullptr, plugins.list(), unit);
    job.open(nullptr, contract, file, QString(), false, false);
    ITKWHTJobProjectService *service = job.getTKWHTJobProjectService();
    service->setTarget(measurement.getJobProjectService());

    QElapsedTimer timer;
    changeOneInTen(contract, 0);
    timer.start();
    service->applyHTsyncJS();
    const double first = timer.nsecsElapsed() / 1e6;
    double warm = 1e300;
    for (int round = 1; round <= 3; ++round) {
        changeOneInTen(contract, round);
        target.fetchCommand();
        timer.start();
        service->applyHTsyncJS();
        warm = std::min(warm, timer.nsecsElapsed() / 1e6);
    }
    double save = 1e300;
    for (int round = 0; round < 3; ++round) {
        timer.start();
        contract.saveToFile(file);
        save = std::min(save, timer.nsecsElapsed() / 1e6);
    }
    out << QStringLiteral("%1 bills: apply first %2 ms (%3 us/bill), warm %4 ms (%5 us/bill); engine save of the "
                          "contract alone %6 ms (%7 us/bill)\n")
               .arg(QString::number(bills), QString::number(first, 'f', 1), QString::number(first * 1000 / bills, 'f', 2),
                    QString::number(warm, 'f', 1), QString::number(warm * 1000 / bills, 'f', 2),
                    QString::number(save, 'f', 1), QString::number(save * 1000 / bills, 'f', 2));
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        out << "usage: bench_ht_apply DIR [N]\n";
        return 2;
    }
    const QString dir = args.at(1);
    QDir().mkpath(dir);
    if (args.size() > 2) {
        runOne(dir, args.at(2).toInt(), out);
        return 0;
    }
    for (int bills : c_sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {dir, QString::number(bills)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
