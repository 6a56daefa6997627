// What opening a contract job costs against loading its file with the engine alone: contract files of
// 10^3, 10^4 and 10^5 sub-item bills are read by the product's contract job reader and opened as
// contract jobs, as the host does; beside each, in the same run, the engine loads the same file. The
// figures of a first run come each from a fresh process (this program started again; the median of 5
// such processes, load and open taking turns, so that a busy machine does not decide the ratio), the
// warm ones are the best of 5 in this process.
// Usage: bench_ht_job_open DIR                       writes the files into DIR when missing, prints all
//        bench_ht_job_open DIR first-open|first-load N   one first run in this process (used by the above)

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "ITKWHTJobProjectReader.h"
#include "ITKWHTJobService.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "TKWServiceFacade.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QVector>

#include <algorithm>
#include <functional>
#include <memory>

using tkwtest::FakeContextService;
using tkwtest::FakePluginList;

namespace {

const int c_sizes[] = {1000, 10000, 100000};

QString contractFile(const QString &dir, int bills)
{
    return QDir(dir).absoluteFilePath(QStringLiteral("HT%1.KDS").arg(bills));
}

void make(const QString &file, int bills)
{
    KDSModel job = tkwtest::jobModel();
    job.setVersion(c_sPRXProgramVersion);
    KDSTable table = job.findTable(dbnBusinessDB, ptnFBFXBQItem);
    job.beginPauseCommand();
    for (int i = 0; i < bills; ++i) {
        KDSRecord bill = table.newRecord();
        bill.setValue(QStringLiteral("Code"), QStringLiteral("0101%1").arg(i, 8, 10, QLatin1Char('0')));
        bill.setValue(QStringLiteral("Description"), QStringLiteral("contract bill %1").arg(i));
        bill.setValue(QStringLiteral("Quantity"), 10.0 + i % 500);
        bill.setValue(QStringLiteral("JL_ContractQuantity"), 10.0 + i % 500);
        table.append(bill);
    }
    job.endPauseCommand();
    job.saveToFile(file);
}

void load(const QString &file)
{
    if (KDSModel::loadFromFile(file).isNull())
        qFatal("the contract file cannot be loaded");
}

// The product's read and open, as the host does them.
void open(const QString &file)
{
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    std::unique_ptr<ITKWHTJobProjectReader> reader(facade.createJobHTProjectReader());
    QString password;
    if (!reader->read(file, password, false, false, true, false, KDSModel(), nullptr, false, false, false))
        qFatal("the contract file cannot be read");
    std::unique_ptr<ITKWHTJobService> job(facade.createHTJobService(KDSRecord()));
    if (!job->open(reader->getJobDataProvider(), reader->getJobModel(), file, password, false, false))
        qFatal("the contract job cannot be opened");
    if (!job->getTKWHTJobProjectService())
        qFatal("the contract job has no contract project service");
}

double measure(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

double best(const std::function<void()> &step)
{
    double fastest = 0;
    for (int round = 0; round < 5; ++round) {
        const double ms = measure(step);
        if (round == 0 || ms < fastest)
            fastest = ms;
    }
    return fastest;
}

// One first run in a fresh process of this program.
double firstRun(const QString &dir, const char *what, int bills)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {dir, QString::fromLatin1(what), QString::number(bills)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the first run of %s failed: %s", what, child.readAllStandardError().constData());
    bool ok = false;
    const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (!ok)
        qFatal("the first run of %s printed no figure", what);
    return ms;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString figure(double ms)
{
    return QString::number(ms, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        qFatal("usage: bench_ht_job_open DIR [first-open|first-load N]");
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QTextStream out(stdout);
    if (argc >= 4) {
        const QString mode = QString::fromLocal8Bit(argv[2]);
        const QString file = contractFile(dir, QString::fromLocal8Bit(argv[3]).toInt());
        const double ms = mode == QLatin1String("first-open") ? measure([&] { open(file); }) : measure([&] { load(file); });
        out << figure(ms) << '\n';
        return 0;
    }
    QDir().mkpath(dir);
    out << "bills | file MB | first load ms (median) | first open ms (median) | ratio | warm load ms | warm open ms | ratio\n";
    for (const int bills : c_sizes) {
        const QString file = contractFile(dir, bills);
        if (!QFileInfo::exists(file))
            make(file, bills);
        QVector<double> loads;
        QVector<double> opens;
        for (int round = 0; round < 5; ++round) {
            loads.append(firstRun(dir, "first-load", bills));
            opens.append(firstRun(dir, "first-open", bills));
        }
        const double firstLoad = median(loads);
        const double firstOpen = median(opens);
        const double warmLoad = best([&] { load(file); });
        const double warmOpen = best([&] { open(file); });
        out << bills << " | " << QString::number(QFileInfo(file).size() / 1e6, 'f', 1) << " | " << figure(firstLoad)
            << " | " << figure(firstOpen) << " | " << QString::number(firstOpen / firstLoad, 'f', 2) << " | "
            << figure(warmLoad) << " | " << figure(warmOpen) << " | " << QString::number(warmOpen / warmLoad, 'f', 2)
            << '\n';
        out.flush();
    }
    return 0;
}
