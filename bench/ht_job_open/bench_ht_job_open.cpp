// What opening a contract job costs against loading its file with the engine alone: contract files of
// 10^3, 10^4 and 10^5 sub-item bills are read by the product's contract job reader and opened as
// contract jobs, as a host can do it by hand, and opened from an open bid through the bid project
// service's getHTJobService, as the host does (the measurement sample with the file as its first
// unit's contract file; the bid is opened before the clock starts); beside each, in the same run, the
// engine loads the same file. The figures of a first run come each from a fresh process (this program
// started again; the median of 5 such processes, the three taking turns, so that a busy machine does
// not decide the ratio), the warm ones are the best of 5 in this process.
// Usage: bench_ht_job_open DIR                       writes the files into DIR when missing, prints all
//        bench_ht_job_open DIR first-open|first-load|first-bidopen N
//                                                    one first run in this process (used by the above)

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidService.h"
#include "ITKWBidProjectService.h"
#include "ITKWHTJobProjectReader.h"
#include "ITKWHTJobService.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "TKWServiceFacade.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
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

// The unit of the measurement sample whose contract file the bench replaces.
const int c_nUnit = 3;

QString bidFolder(const QString &dir, int bills)
{
    return QDir(dir).absoluteFilePath(QStringLiteral("bid%1").arg(bills));
}

// The measurement sample in its own folder, the unit's contract file replaced by the bench's.
void makeBid(const QString &dir, int bills)
{
    const QString folder = bidFolder(dir, bills);
    const QDir sample(QStringLiteral(TKW_MEASUREMENT_SAMPLE));
    QDirIterator files(sample.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = folder + QLatin1Char('/') + sample.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(file, target))
            qFatal("the measurement sample cannot be copied");
    }
    const QString contract = folder + QStringLiteral("/KDSFiles/HT%1.KDS").arg(c_nUnit);
    QFile::remove(contract);
    if (!QFile::copy(contractFile(dir, bills), contract))
        qFatal("the contract file cannot be put into the bid");
}

// An open bid of the product, as the host has it before it opens a contract job.
struct OpenBid
{
    explicit OpenBid(const QString &folder)
        : context(QStringLiteral("DemoRegion"), QStringLiteral("Standard"))
        , facade(&context, plugins.list())
    {
        PRXInstallPathUtils::setInstallRoot(QStringLiteral(TKW_DATA_ROOT));
        const QString bidFile = folder + QStringLiteral("/DemoProject.KDS");
        std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
        IPRXBidDataProvider *provider = nullptr;
        bool isUpdated = false;
        if (!reader->read(bidFile, provider, QString(), isUpdated, false, false, false, true, false))
            qFatal("the bid cannot be read");
        bid.reset(facade.createBidService());
        if (!bid->open(provider, bidFile, QString(), false, reader->getBidModel(), true))
            qFatal("the bid cannot be opened");
        project = dynamic_cast<ITKWBidProjectService *>(bid->getBidProjectService());
        node = bid->getBidProjectService()->getProjModel().findTable(dbnBusinessDB, ptnBidNode).findByID(c_nUnit);
        if (!project || node.isNull())
            qFatal("the bid has no measurement bid project service or no unit %d", c_nUnit);
    }

    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade;
    std::unique_ptr<IPRXBidService> bid;
    ITKWBidProjectService *project = nullptr;
    KDSRecord node;
};

// The contract job opened from the bid, as the host does it.
void openFromBid(OpenBid &bid)
{
    std::unique_ptr<ITKWHTJobService> job(bid.project->getHTJobService(bid.node));
    if (!job || !job->getTKWHTJobProjectService())
        qFatal("the contract job does not open from the bid");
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
        double ms = 0;
        if (mode == QLatin1String("first-bidopen")) {
            OpenBid bid(bidFolder(dir, QString::fromLocal8Bit(argv[3]).toInt()));
            ms = measure([&] { openFromBid(bid); });
        } else {
            ms = mode == QLatin1String("first-open") ? measure([&] { open(file); }) : measure([&] { load(file); });
        }
        out << figure(ms) << '\n';
        return 0;
    }
    QDir().mkpath(dir);
    out << "bills | file MB | first load ms (median) | first open ms (median) | ratio | first getHTJobService ms (median)"
           " | ratio | warm load ms | warm open ms | ratio | warm getHTJobService ms | ratio\n";
    for (const int bills : c_sizes) {
        const QString file = contractFile(dir, bills);
        if (!QFileInfo::exists(file))
            make(file, bills);
        makeBid(dir, bills);
        QVector<double> loads;
        QVector<double> opens;
        QVector<double> bidOpens;
        for (int round = 0; round < 5; ++round) {
            loads.append(firstRun(dir, "first-load", bills));
            opens.append(firstRun(dir, "first-open", bills));
            bidOpens.append(firstRun(dir, "first-bidopen", bills));
        }
        const double firstLoad = median(loads);
        const double firstOpen = median(opens);
        const double firstBidOpen = median(bidOpens);
        const double warmLoad = best([&] { load(file); });
        const double warmOpen = best([&] { open(file); });
        OpenBid bid(bidFolder(dir, bills));
        const double warmBidOpen = best([&] { openFromBid(bid); });
        out << bills << " | " << QString::number(QFileInfo(file).size() / 1e6, 'f', 1) << " | " << figure(firstLoad)
            << " | " << figure(firstOpen) << " | " << QString::number(firstOpen / firstLoad, 'f', 2) << " | "
            << figure(firstBidOpen) << " | " << QString::number(firstBidOpen / firstLoad, 'f', 2) << " | "
            << figure(warmLoad) << " | " << figure(warmOpen) << " | " << QString::number(warmOpen / warmLoad, 'f', 2)
            << " | " << figure(warmBidOpen) << " | " << QString::number(warmBidOpen / warmLoad, 'f', 2) << '\n';
        out.flush();
    }
    return 0;
}
