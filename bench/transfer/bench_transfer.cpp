// bench_transfer: converts generated pricing projects of N = 8, 32 and 64 units with the thread
// manager's ideal count at 1, 2, 4, 8 and all cores, each run in a fresh process (as a user meets it),
// and prints wall time, speed-up, efficiency, peak resident memory against the manager's estimate, and
// per file the time of each step (load, copy, the two phases, save) with the main thread's part (the
// unit's resources merged into the bid) and a plain load and save of the same file as the reference.
//
//     bench_transfer [bills-per-unit] [N ...]        (defaults: 40 bills per unit; 8 32 64)
//
// The install root is the source tree's data/; the projects go to a temporary folder.

#include "FakeContextService.h"
#include "ITKWBidDataProvider.h"
#include "IPRXBidDataProvider.h"
#include "IPRXJobFileInfo.h"
#include "IPRXProgressForm.h"
#include "KDSModel.h"
#include "PRXBidProjectReader.h"
#include "PRXInstallPathUtils.h"
#include "PRXKDSUtils.h"
#include "PRXShareKDSUtils.h"
#include "PRXSysUtils.h"
#include "PricingProject.h"
#include "TKWCopyPRXToVELD.h"
#include "TKWNewTKWService.h"
#include "TKWNewWizardConfig.h"
#include "VNOException.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <memory>

namespace {

const QString c_sDataRoot = QStringLiteral(TKW_DATA_ROOT);

quint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toULongLong();
    }
    return 0;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// The thread manager's memory estimate of one file (docs/conversion-threads.md).
quint64 estimateOf(quint64 size)
{
    return quint64(double(size / 102400) * 3.5 * double(size));
}

struct Context
{
    tkwtest::FakeContextService context{QStringLiteral("DemoRegion"), QStringLiteral("Standard")};
    Context() { context.installNormDB(1, QStringLiteral("示例定额库")); }
};

std::unique_ptr<ITKWBidDataProvider> readProvider(TKWNewTKWService &service, IPRXContextService *context,
                                                  const QString &bidFile)
{
    PRXBidProjectReader reader(context, nullptr);
    IPRXBidDataProvider *pricing = nullptr;
    bool isUpdated = false;
    if (!reader.read(bidFile, pricing, QString(), isUpdated, false, false, false, true, false))
        return nullptr;
    std::unique_ptr<IPRXBidDataProvider> owned(pricing);
    return std::unique_ptr<ITKWBidDataProvider>(service.createTKWBidDataProvider(owned.get()));
}

// Notes when each stage of the transfer ends, from the progress it reports.
class StageClock : public IPRXProgressForm
{
public:
    explicit StageClock(const QElapsedTimer &timer) : m_timer(timer) {}
    void start(const QString &) override {}
    void finish() override {}
    void setProgress(const QString &text, int percent) override
    {
        if (text.startsWith(QStringLiteral("正在处理单位工程")))
            lastUnit = m_timer.nsecsElapsed() / 1e6;
        else if (percent == 10 || percent == 20 || percent == 30 || percent == 95)
            stages.append(m_timer.nsecsElapsed() / 1e6);
    }
    QVector<double> stages;
    double lastUnit = 0;

private:
    const QElapsedTimer &m_timer;
};

// The child: one transfer of the project in folder with that ideal count; prints
// "wall-ms peak-KiB files-bytes".
int runOne(const QString &folder, int threads)
{
    PRXInstallPathUtils::setInstallRoot(c_sDataRoot);
    PRXSysUtils::setIdealThreadCountOverride(threads);
    Context context;
    TKWNewTKWService service(nullptr, &context.context, nullptr);
    std::unique_ptr<ITKWBidDataProvider> provider = readProvider(service, &context.context, folder + QStringLiteral("/Pricing.KDS"));
    if (!provider)
        return 1;
    QElapsedTimer timer;
    StageClock clock(timer);
    service.setNewTKWProgressForm(&clock);
    timer.start();
    service.transferPRXToTKW(provider.get(), true);
    const qint64 wall = timer.elapsed();
    if (clock.stages.size() != 4)
        return 1;
    // the serial stages: checks, bid-level file, contract copies, and after the units the bid's save
    QTextStream(stdout) << wall << ' ' << peakResidentKiB() << ' ' << clock.stages[0] << ' '
                        << clock.stages[1] - clock.stages[0] << ' ' << clock.stages[2] - clock.stages[1] << ' '
                        << clock.lastUnit - clock.stages[2] << ' ' << clock.stages[3] - clock.lastUnit << '\n';
    return 0;
}

// One file, step by step, in this process: load, template, copy frame (with the two phases), the
// main-thread part and the save; and the reference, a plain load and save of the same file.
double perFileSteps(QTextStream &out, const QString &folder)
{
    PRXInstallPathUtils::setInstallRoot(c_sDataRoot);
    Context context;
    TKWNewTKWService service(nullptr, &context.context, nullptr);
    std::unique_ptr<ITKWBidDataProvider> provider = readProvider(service, &context.context, folder + QStringLiteral("/Pricing.KDS"));
    const QString region = PRXInstallPathUtils::getYFMRegionPath(QStringLiteral("DemoRegion"), QStringLiteral("Standard"));
    service.setBidModel(PRXShareKDSUtils::loadKDSModel(folder + QStringLiteral("/Pricing.KDS"), false, false, false, false));

    const int files = std::min(8, provider->getJobCount());
    double load = 0, templ = 0, frame = 0, main = 0, save = 0, plain = 0;
    for (int i = 0; i < files; ++i) {
        const QString file = provider->getJobFileInfos(i)->getPRXFile();
        QElapsedTimer t;
        // the reference first, on a copy, so that the conversion reads the same bytes afterwards
        t.start();
        KDSModel reference = PRXShareKDSUtils::loadKDSModel(file, false, true, false, false);
        PRXKDSUtils::saveModelToFile(reference, file + QStringLiteral(".plain"), false, nullptr);
        plain += t.nsecsElapsed() / 1e6;
        reference = KDSModel();
        QFile::remove(file + QStringLiteral(".plain"));

        TKWCopyPRXToVELD copy(&service, region, service.getNewWizardConfig(), provider.get(), false, i, QString());
        t.restart();
        KDSModel source = PRXShareKDSUtils::loadKDSModel(file, false, true, false, false);
        load += t.nsecsElapsed() / 1e6;
        t.restart();
        KDSModel templateModel = PRXShareKDSUtils::loadKDSModel(copy.getTemplateFile(source), true, false, false, false);
        templ += t.nsecsElapsed() / 1e6;
        t.restart();
        copy.transitionModel(source, templateModel);
        frame += t.nsecsElapsed() / 1e6;
        t.restart();
        copy.initJobDataToBid(templateModel);
        main += t.nsecsElapsed() / 1e6;
        t.restart();
        PRXKDSUtils::saveModelToFile(templateModel, file + QStringLiteral(".converted"), false, nullptr);
        save += t.nsecsElapsed() / 1e6;
        QFile::remove(file + QStringLiteral(".converted"));
    }
    const auto per = [files](double ms) { return QString::number(ms / files, 'f', 2); };
    out << "  per file (mean of " << files << "): load " << per(load) << " ms, template " << per(templ)
        << " ms, copy and phases " << per(frame) << " ms (the phases' bodies are not filled yet), main-thread part "
        << per(main) << " ms, save " << per(save) << " ms\n"
        << "  conversion of one file " << per(load + templ + frame + main + save) << " ms against a plain load and save of "
        << per(plain) << " ms: " << QString::number((load + templ + frame + main + save) / std::max(plain, 1e-9), 'f', 2) << "x\n";
    return main / files;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    try {
        if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--one"))
            return runOne(arguments.at(2), arguments.at(3).toInt());

        QTextStream out(stdout);
        const int bills = arguments.size() > 1 ? arguments.at(1).toInt() : 40;
        QList<int> sizes;
        for (int i = 2; i < arguments.size(); ++i)
            sizes.append(arguments.at(i).toInt());
        if (sizes.isEmpty())
            sizes = {8, 32, 64};
        const int cores = QThread::idealThreadCount();
        QList<int> counts{1, 2, 4, 8};
        if (!counts.contains(cores))
            counts.append(cores);
        QTemporaryDir dir;
        quint64 total = 0, available = 0;
        PRXSysUtils::queryPhysicalMemory(total, available);
        out << "bench_transfer: " << bills << " sub-item bills per unit, " << cores << " cores, "
            << total / (1024 * 1024) << " MiB of memory (" << available / (1024 * 1024) << " MiB free); each run in a fresh process\n";

        for (int n : qAsConst(sizes)) {
            const QString project = dir.path() + QStringLiteral("/project%1").arg(n);
            makedata::writeGeneratedPricingProject(project + QLatin1Char('/'), n, bills, true);
            quint64 bytes = 0, largest = 0;
            QDirIterator it(project, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const quint64 size = quint64(QFileInfo(it.next()).size());
                bytes += size;
                largest = std::max(largest, size);
            }
            out << "N = " << n << " units (" << QString::number(bytes / 1048576.0, 'f', 1) << " MB, files up to "
                << largest / 1024 << " KB; estimate per file " << estimateOf(largest) / 1048576 << " MB):\n";
            double serial = 0;
            double wallAllCores = 0;
            for (int threads : qAsConst(counts)) {
                const QString run = dir.path() + QStringLiteral("/run%1-%2").arg(n).arg(threads);
                if (!copyFolder(project, run))
                    throw std::runtime_error("cannot copy the project");
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), run, QString::number(threads)});
                child.waitForFinished(-1);
                const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
                if (child.exitCode() != 0 || figures.size() < 2) {
                    out << "  ideal count " << threads << ": failed: " << QString::fromUtf8(child.readAllStandardError()) << '\n';
                    continue;
                }
                const double wall = figures.at(0).toDouble();
                if (threads == 1)
                    serial = wall;
                wallAllCores = wall;
                const int used = std::min(threads, n + 2);
                const double speedUp = serial / std::max(wall, 1.0);
                out << "  ideal count " << threads << ": " << wall << " ms, speed-up " << QString::number(speedUp, 'f', 2)
                    << ", efficiency " << QString::number(speedUp / used, 'f', 2) << ", peak resident "
                    << figures.at(1).trimmed().toULongLong() / 1024 << " MB (estimate of the files at once "
                    << estimateOf(largest) * quint64(used) / 1048576 << " MB)\n";
                if (figures.size() >= 7)
                    out << "      serial stages: checks " << figures.at(2).toDouble() << " ms, bid-level file " << figures.at(3).toDouble()
                        << " ms, contract copies " << figures.at(4).toDouble() << " ms; units " << figures.at(5).toDouble()
                        << " ms; bid saved " << figures.at(6).trimmed().toDouble() << " ms\n";
                QDir(run).removeRecursively();
            }
            const double mainPart = perFileSteps(out, project);
            out << "  main thread's serial share with all cores: " << n << " main-thread parts of "
                << QString::number(mainPart, 'f', 2) << " ms in " << wallAllCores << " ms ("
                << QString::number(100.0 * n * mainPart / std::max(wallAllCores, 1.0), 'f', 1) << " %)\n";
            out.flush();
        }
    } catch (const VNOException &e) {
        QTextStream(stderr) << "bench_transfer: " << e.getMessage() << '\n';
        return 1;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "bench_transfer: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
