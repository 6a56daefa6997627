// Speed of the upgrade of an old bid project: 4, 16 and 64 jobs of a few thousand bills each (the
// old measurement sample's first unit, its bills repeated), opened through the product's bid project
// reader, which upgrades the bid and every job with the product's update services and saves them;
// against a plain open of the same project once upgraded (the reader's read of the current project
// and a load of every job file). Printed per job: the goal is a per-job time at 64 jobs within 1.5x
// of that at 4.
//
// What a user meets is a first run in a fresh process: every figure is the median of three runs,
// each in a process of its own (the program runs itself with --fresh), timing the work only.
//
// bench_bid_upgrade <data folder> [bills per job]   (default 2000)

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXIniFile.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "TKWServiceFacade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int c_nUnitID = 3; // the sample's first unit inside the contract
constexpr int c_nRuns = 3;

KDSTable table(const KDSModel &model, const QString &name) { return model.findTable(dbnBusinessDB, name); }

// The old project of the size in the folder: the sample's bid with its unit repeated, and each job
// the sample's first job with its sub-item bills repeated up to the bill count.
void writeOldProject(const QString &data, const QString &folder, int jobs, int bills)
{
    const QString sample = data + QStringLiteral("samples/old-measurement/");
    QDir().mkpath(folder + QStringLiteral("KDSFiles"));
    KDSModel bid = KDSModelFile::load(sample + QStringLiteral("OldProject.KDS"));
    KDSTable nodes = table(bid, ptnBidNode);
    const KDSRecord unit = nodes.findByID(c_nUnitID);
    // the other units go; the copies of the first take ids after every id the bid has
    for (int i = nodes.recordCount() - 1; i >= 0; --i) {
        if (nodes.record(i).asInteger(pfnNodeType) == 2)
            nodes.remove(i);
    }
    KDSModel job = KDSModelFile::load(sample + QStringLiteral("KDSFiles/Job%1.KDS").arg(c_nUnitID));
    KDSTable billTable = table(job, ptnFBFXBQItem);
    const int sampleBills = billTable.recordCount();
    for (int b = sampleBills; b < bills; ++b) {
        KDSRecord copy = billTable.newRecord();
        copy.assign(billTable.record(b % sampleBills));
        copy.setID(job.nextRecordID());
        billTable.append(copy);
    }
    PRXIniFile config(folder + QStringLiteral("KDSFiles/") + CConfigIniName);
    config.writeString(QStringLiteral("Bid"), QStringLiteral("TemplateHash"), QStringLiteral("OLD"));
    for (int j = 0; j < jobs; ++j) {
        KDSRecord node = nodes.newRecord();
        node.assign(unit);
        node.setID(1000 + j);
        node.setValue(QStringLiteral("NodeName"), QStringLiteral("Unit %1").arg(j + 1));
        nodes.append(node);
        job.saveToFile(folder + QStringLiteral("KDSFiles/Job%1.KDS").arg(1000 + j));
        config.writeString(QStringLiteral("Job%1").arg(1000 + j), QStringLiteral("TemplateHash"), QStringLiteral("OLD"));
    }
    bid.reserveRecordID(1000 + jobs);
    bid.saveToFile(folder + QStringLiteral("OldProject.KDS"));
}

bool readProject(const QString &folder, bool &updated)
{
    tkwtest::FakeContextService context(QStringLiteral("DemoRegion"), QStringLiteral("Standard"));
    tkwtest::FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
    IPRXBidDataProvider *provider = nullptr;
    const bool read = reader->read(folder + QStringLiteral("OldProject.KDS"), provider, QString(), updated, false, false,
                                   false, false, false);
    delete provider;
    return read;
}

// One figure in this process: "upgrade" reads the old project, "open" the upgraded one and every job.
int fresh(const QString &data, const QString &mode, int jobs, int bills)
{
    PRXInstallPathUtils::setInstallRoot(data);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeOldProject(data, folder, jobs, bills);
    bool updated = false;
    if (mode == QLatin1String("open") && (!readProject(folder, updated) || !updated))
        return 1;
    QElapsedTimer timer;
    timer.start();
    if (!readProject(folder, updated) || updated != (mode == QLatin1String("upgrade")))
        return 1;
    if (mode == QLatin1String("open")) {
        for (int j = 0; j < jobs; ++j)
            KDSModelFile::load(folder + QStringLiteral("KDSFiles/Job%1.KDS").arg(1000 + j));
    }
    std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed() / 1000));
    return 0;
}

double medianMs(const QString &data, const QString &mode, int jobs, int bills)
{
    std::vector<double> runs;
    for (int r = 0; r < c_nRuns; ++r) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--fresh"), data, mode, QString::number(jobs), QString::number(bills)});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return -1.0;
        runs.push_back(QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble() / 1000.0);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--fresh"))
        return fresh(args.at(2), args.at(3), args.at(4).toInt(), args.at(5).toInt());
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_bid_upgrade <data folder> [bills per job]\n");
        return 2;
    }
    const QString data = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
    const int bills = args.size() > 2 ? args.at(2).toInt() : 2000;
    QTextStream out(stdout);
    out << "Bid project upgrade, " << bills << " bills per job, median of " << c_nRuns << " fresh processes\n";
    out << "jobs  upgrade ms  per job ms  plain open ms  per job ms  ratio\n";
    double perJobAt4 = 0.0;
    for (int jobs : {4, 16, 64}) {
        const double upgrade = medianMs(data, QStringLiteral("upgrade"), jobs, bills);
        const double open = medianMs(data, QStringLiteral("open"), jobs, bills);
        if (upgrade < 0 || open < 0) {
            std::fprintf(stderr, "a run failed at %d jobs\n", jobs);
            return 1;
        }
        if (jobs == 4)
            perJobAt4 = upgrade / jobs;
        out << QString::number(jobs).rightJustified(4) << QString::number(upgrade, 'f', 1).rightJustified(12)
            << QString::number(upgrade / jobs, 'f', 1).rightJustified(12) << QString::number(open, 'f', 1).rightJustified(15)
            << QString::number(open / jobs, 'f', 1).rightJustified(12)
            << QString::number(upgrade / jobs / perJobAt4, 'f', 2).rightJustified(7) << '\n';
        out.flush();
    }
    return 0;
}
