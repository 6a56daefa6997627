// What reading and opening a bid costs against loading its files with the engine alone: a bid of 200
// units (job files of 10^3 resources each, the bid holding their merged resource summary) is read by
// the product's reader and opened by the bid service, as the host does. Beside it, in the same run: the
// engine loading the bid file alone, and the framework's reader, which loads every job file for its
// hook, with an open that reads the bid file again. Bytes read come from /proc/self/io.
// Usage: bench_bid_read DIR make [units]     writes the bid into DIR
//        bench_bid_read DIR warm             best of 5 of each, in one process
//        bench_bid_read DIR first-open|first-load|first-framework   one first run in this process

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidService.h"
#include "IPRXJobFileInfo.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseBidProjectReader.h"
#include "PRXNameConsts.h"
#include "TKWBidDataProvider.h"
#include "TKWServiceFacade.h"
#include "TKWSyncJobResToBid.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

using tkwtest::FakeContextService;
using tkwtest::FakePluginList;

namespace {

KDSModel makeJob(int unit, int n)
{
    KDSModel job = tkwtest::jobModel();
    KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    job.beginPauseCommand();
    for (int i = 0; i < n; ++i) {
        const int code = (i * 7 + unit * 13) % 1200;
        KDSRecord r = resources.newRecord();
        r.setValue(QStringLiteral("Code"), QStringLiteral("R%1").arg(code));
        r.setValue(QStringLiteral("Description"), QStringLiteral("resource %1").arg(code));
        r.setValue(QStringLiteral("Unit"), QStringLiteral("t"));
        r.setValue(QStringLiteral("MarketRate"), 10.0 + code % 100);
        r.setValue(QStringLiteral("Quantity"), 1.5 * (i % 40));
        r.setValue(QStringLiteral("IsRefered"), true);
        resources.append(r);
    }
    job.endPauseCommand();
    return job;
}

QString bidFile(const QString &dir)
{
    return QDir(dir).absoluteFilePath(QStringLiteral("Bid.KDS"));
}

void make(const QString &dir, int units)
{
    QDir().mkpath(dir + QStringLiteral("/KDSFiles"));
    KDSModel bid = tkwtest::bidModel();
    const int root = tkwtest::addBidNode(bid, QStringLiteral("Project"), 0).id();
    const int group = tkwtest::addBidNode(bid, QStringLiteral("Building"), 1, root).id();
    bid.beginPauseCommand();
    for (int u = 0; u < units; ++u) {
        const int node = tkwtest::addBidNode(bid, QStringLiteral("Unit %1").arg(u + 1), 2, group).id();
        const KDSModel job = makeJob(u, 1000);
        TKWSyncJobResToBid::syncAllJobResToBid(bid, job, node);
        job.saveToFile(dir + QStringLiteral("/KDSFiles/Job%1.KDS").arg(node));
    }
    bid.endPauseCommand();
    bid.saveToFile(bidFile(dir));
}

qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

struct Run
{
    double ms = 0;
    qint64 bytes = 0;
};

Run measure(const std::function<void()> &step)
{
    const qint64 before = bytesRead();
    QElapsedTimer timer;
    timer.start();
    step();
    Run run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.bytes = bytesRead() - before;
    return run;
}

// The product's read and open, as the host does them.
void readAndOpen(const QString &dir)
{
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
    IPRXBidDataProvider *provider = nullptr;
    bool updated = false;
    if (!reader->read(bidFile(dir), provider, QString(), updated, false, false, false, false, false))
        qFatal("the bid cannot be read");
    std::unique_ptr<IPRXBidService> service(facade.createBidService());
    if (!service->open(provider, bidFile(dir), QString(), false, reader->getBidModel(), true))
        qFatal("the bid cannot be opened");
}

// The framework's reader, which hands every job's model to its hook, and an open that reads the bid again.
void frameworkReadAndOpen(const QString &dir)
{
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    PRXBaseBidProjectReader reader(&context, plugins.list());
    IPRXBidDataProvider *provider = nullptr;
    bool updated = false;
    if (!reader.read(bidFile(dir), provider, QString(), updated, false, false, false, false, false))
        qFatal("the bid cannot be read");
    std::unique_ptr<IPRXBidService> service(facade.createBidService());
    if (!service->open(provider, bidFile(dir), QString(), false, KDSModel(), true))
        qFatal("the bid cannot be opened");
}

void loadBid(const QString &dir)
{
    if (KDSModel::loadFromFile(bidFile(dir)).isNull())
        qFatal("the bid cannot be loaded");
}

Run best(const std::function<void()> &step)
{
    Run fastest;
    for (int round = 0; round < 5; ++round) {
        const Run run = measure(step);
        if (round == 0 || run.ms < fastest.ms)
            fastest = run;
    }
    return fastest;
}

QString line(const QString &what, const Run &run, qint64 bidSize)
{
    return QStringLiteral("%1 | %2 | %3 | %4\n")
        .arg(what, QString::number(run.ms, 'f', 1), QString::number(run.bytes / 1e6, 'f', 1),
             QString::number(double(run.bytes) / bidSize, 'f', 2));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        qFatal("usage: bench_bid_read DIR make [units] | warm | first-open | first-load | first-framework");
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    QTextStream out(stdout);
    if (mode == QLatin1String("make")) {
        make(dir, argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 200);
        out << "wrote " << bidFile(dir) << '\n';
        return 0;
    }
    const qint64 bidSize = QFileInfo(bidFile(dir)).size();
    const auto open = [&dir] { readAndOpen(dir); };
    const auto load = [&dir] { loadBid(dir); };
    const auto framework = [&dir] { frameworkReadAndOpen(dir); };
    if (mode != QLatin1String("warm"))
        out << "first run in a fresh process: ";
    out << "what | ms | MB read | bid files' worth\n";
    if (mode == QLatin1String("warm")) {
        out << line(QStringLiteral("engine load of the bid file"), best(load), bidSize);
        out << line(QStringLiteral("product read and open"), best(open), bidSize);
        out << line(QStringLiteral("framework read (every job file) and open"), best(framework), bidSize);
    } else if (mode == QLatin1String("first-open")) {
        out << line(QStringLiteral("product read and open"), measure(open), bidSize);
    } else if (mode == QLatin1String("first-load")) {
        out << line(QStringLiteral("engine load of the bid file"), measure(load), bidSize);
    } else {
        out << line(QStringLiteral("framework read (every job file) and open"), measure(framework), bidSize);
    }
    return 0;
}
