// bench_transfer: converts generated pricing projects of N = 8, 32 and 64 units with the thread
// manager's ideal count at 1, 2, 4, 8 and all cores, each run in a fresh process (as a user meets it),
// and prints wall time, speed-up, efficiency, peak resident memory against the manager's estimate, and
// per file the time of each step (load, copy, the two phases, save) with the main thread's part (the
// unit's resources merged into the bid) and a plain load and save of the same file as the reference.
//
//     bench_transfer [bills-per-unit] [N ...]        (defaults: 40 bills per unit; 8 32 64)
//     bench_transfer --one FOLDER THREADS             one transfer of a project (the child of a run)
//     bench_transfer --timeline FOLDER THREADS        one transfer, and where the unit phase's time went
//     bench_transfer --make FOLDER N BILLS            writes a generated pricing project
//
// Last, a probe apart from the transfer tells what this machine's cores give to work on all of them at
// once (MachineScaling.h), and the efficiency that bounds for the transfer measured.
//
// The install root is the source tree's data/; the projects go to a temporary folder.

#include "FakeContextService.h"
#include "ITKWBidDataProvider.h"
#include "IPRXBidDataProvider.h"
#include "IPRXJobFileInfo.h"
#include "IPRXProgressForm.h"
#include "KDSDatabase.h"
#include "MachineScaling.h"
#include "KDSModel.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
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

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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

// The calling thread's time on a CPU and waiting in the run queue for one, in ms (the kernel's
// schedstat); zeros where the kernel does not keep it.
struct SchedStat
{
    double running = 0;
    double waiting = 0;
};

SchedStat schedStat()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return {};
    return {fields.at(0).toDouble() / 1e6, fields.at(1).toDouble() / 1e6};
}

// Notes when each stage of the transfer ends, from the progress it reports (on the main thread), and
// the main thread's scheduling figures at the start and at the end of the unit phase.
class StageClock : public IPRXProgressForm
{
public:
    explicit StageClock(const QElapsedTimer &timer) : m_timer(timer) {}
    void start(const QString &) override {}
    void finish() override {}
    void setProgress(const QString &text, int percent) override
    {
        if (text.startsWith(QStringLiteral("正在处理单位工程"))) {
            lastUnit = m_timer.nsecsElapsed() / 1e6;
            unitsEnd = schedStat();
        } else if (percent == 10 || percent == 20 || percent == 30 || percent == 95) {
            stages.append(m_timer.nsecsElapsed() / 1e6);
            if (percent == 30)
                unitsBegin = schedStat();
        }
    }
    QVector<double> stages;
    double lastUnit = 0;
    SchedStat unitsBegin;
    SchedStat unitsEnd;

private:
    const QElapsedTimer &m_timer;
};

// The timeline of one transfer: every flush of a save (through the model file's flush seam) on the
// thread that made it, and every event the main thread handles with what it was (a main-thread part
// asked for by a worker, a worker's end handled by the manager, anything else).
namespace timeline {

struct Span
{
    long thread;
    double begin;
    double end;
    char kind; // 'f' file flush, 'd' folder flush, 'm' main-thread part, 'e' end of a worker, 'o' other
};

std::mutex g_mutex;
std::vector<Span> g_spans;
std::atomic<bool> g_on{false};
const auto g_start = std::chrono::steady_clock::now();

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
}

long threadID()
{
    return long(::syscall(SYS_gettid));
}

void note(char kind, double begin, double end)
{
    if (!g_on)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_spans.push_back({threadID(), begin, end, kind});
}

int timedSync(int fd, bool folder)
{
    const double begin = nowMs();
    const int answer = folder ? ::fsync(fd) : ::fdatasync(fd);
    note(folder ? 'd' : 'f', begin, nowMs());
    return answer;
}

double cpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class Application : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!g_on || QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        const double begin = nowMs();
        const bool answer = QCoreApplication::notify(receiver, event);
        char kind = 'o';
        if (event->type() == QEvent::MetaCall && receiver == this)
            kind = 'm';
        else if (event->type() == QEvent::MetaCall && receiver->inherits("PRXTransitionThreadManager"))
            kind = 'e';
        note(kind, begin, nowMs());
        return answer;
    }
};

// Prints where the wall time of the unit phase [from, to] went, in total and per thread.
void report(QTextStream &out, double from, double to, int threads, double cpu)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const long mainThread = threadID();
    std::map<long, std::map<char, std::pair<int, double>>> perThread;
    std::map<char, std::pair<int, double>> total;
    std::vector<std::pair<double, int>> flushEdges;
    for (const Span &span : g_spans) {
        if (span.end < from || span.begin > to)
            continue;
        auto &mine = perThread[span.thread][span.kind];
        ++mine.first;
        mine.second += span.end - span.begin;
        ++total[span.kind].first;
        total[span.kind].second += span.end - span.begin;
        if (span.kind == 'f' || span.kind == 'd') {
            flushEdges.push_back({span.begin, 1});
            flushEdges.push_back({span.end, -1});
        }
    }
    std::sort(flushEdges.begin(), flushEdges.end());
    int atOnce = 0;
    int mostAtOnce = 0;
    for (const auto &edge : flushEdges)
        mostAtOnce = std::max(mostAtOnce, atOnce += edge.second);
    const double wall = to - from;
    const auto ms = [](double v) { return QString::number(v, 'f', 1); };
    out << "  timeline of the unit phase with ideal count " << threads << ": " << ms(wall) << " ms wall, "
        << ms(cpu) << " ms of CPU in the process (" << ms(100.0 * cpu / (wall * threads)) << " % of " << threads
        << " threads' wall)\n"
        << "    flushes: " << total['f'].first << " file flushes " << ms(total['f'].second) << " ms, "
        << total['d'].first << " folder flushes " << ms(total['d'].second) << " ms (summed over threads; at most "
        << mostAtOnce << " at once)\n"
        << "    main thread: " << total['m'].first << " main-thread parts " << ms(total['m'].second) << " ms, "
        << total['e'].first << " worker ends handled (next threads started) " << ms(total['e'].second) << " ms, "
        << total['o'].first << " other events " << ms(total['o'].second) << " ms; idle "
        << ms(wall - total['m'].second - total['e'].second - total['o'].second) << " ms\n";
    out << "    per worker thread (flush ms): ";
    for (const auto &entry : perThread) {
        if (entry.first == mainThread)
            continue;
        const auto &kinds = entry.second;
        const auto flush = [&kinds](char k) { auto it = kinds.find(k); return it == kinds.end() ? 0.0 : it->second.second; };
        out << ms(flush('f') + flush('d')) << ' ';
    }
    out << '\n';
}

} // namespace timeline

// The child: one transfer of the project in folder with that ideal count; prints
// "wall-ms peak-KiB files-bytes".
int runOne(const QString &folder, int threads, bool withTimeline)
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
    if (withTimeline) {
        KDSModelFile::setSyncCall(&timeline::timedSync);
        timeline::g_on = true;
    }
    const double cpuBefore = timeline::cpuMs();
    const double startMs = timeline::nowMs();
    timer.start();
    service.transferPRXToTKW(provider.get(), true);
    const qint64 wall = timer.elapsed();
    timeline::g_on = false;
    if (clock.stages.size() != 4)
        return 1;
    if (withTimeline) {
        QTextStream out(stdout);
        out << "  stages (ms from the start): checks " << clock.stages[0] << ", bid-level file " << clock.stages[1]
            << ", contract copies " << clock.stages[2] << ", last unit " << clock.lastUnit << ", bid saved "
            << clock.stages[3] << "; process CPU over the whole transfer " << timeline::cpuMs() - cpuBefore << " ms\n";
        timeline::report(out, startMs + clock.stages[2], startMs + clock.lastUnit, threads,
                         timeline::cpuMs() - cpuBefore);
        // Every worker waits for its main-thread part: time the main thread spends ready but without a
        // CPU (all cores converting) is added to each of those waits.
        out << "    main thread in the unit phase: " << QString::number(clock.unitsEnd.running - clock.unitsBegin.running, 'f', 1)
            << " ms on a CPU, " << QString::number(clock.unitsEnd.waiting - clock.unitsBegin.waiting, 'f', 1)
            << " ms ready and waiting for one\n";
        return 0;
    }
    // the serial stages: checks, bid-level file, contract copies, and after the units the bid's save
    QTextStream(stdout) << wall << ' ' << peakResidentKiB() << ' ' << clock.stages[0] << ' '
                        << clock.stages[1] - clock.stages[0] << ' ' << clock.stages[2] - clock.stages[1] << ' '
                        << clock.lastUnit - clock.stages[2] << ' ' << clock.stages[3] - clock.lastUnit << '\n';
    return 0;
}

// The frame's table copy alone, as TKWCopyPRXToVELD::transitionModel makes it for a unit (no skip list):
// so that the two phases can be timed apart from it.
void copyTables(const KDSModel &source, const KDSModel &templateModel)
{
    for (int d = 0; d < templateModel.databaseCount(); ++d) {
        const KDSDatabase target = templateModel.database(d);
        const KDSDatabase from = source.find(target.name());
        if (from.isNull())
            continue;
        for (int t = target.tableCount() - 1; t >= 0; --t) {
            KDSTable table = target.table(t);
            const KDSTable sourceTable = from.findTable(table.fullName());
            if (sourceTable.isNull())
                continue;
            if (table.kind() == 1) {
                if (table.recordCount() > 0 && sourceTable.recordCount() > 0)
                    table.record(0).assign(sourceTable.record(0));
                continue;
            }
            table.clear();
            table.appendFrom(sourceTable);
        }
    }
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
    double load = 0, templ = 0, frame = 0, main = 0, save = 0, plain = 0, tables = 0, phaseA = 0, phaseB = 0;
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

        // the same file once more with the frame's steps apart: the table copy, phase A, phase B
        KDSModel again = PRXShareKDSUtils::loadKDSModel(file, false, true, false, false);
        KDSModel parts = PRXShareKDSUtils::loadKDSModel(copy.getTemplateFile(again), true, false, false, false);
        parts.setLoadModelState(true);
        parts.setMode(1);
        t.restart();
        copyTables(again, parts);
        tables += t.nsecsElapsed() / 1e6;
        t.restart();
        copy.copyModelData(again, parts);
        phaseA += t.nsecsElapsed() / 1e6;
        parts.setMode(2);
        t.restart();
        copy.dealModelData(parts, again);
        phaseB += t.nsecsElapsed() / 1e6;
        parts.setLoadModelState(false);
    }
    const auto per = [files](double ms) { return QString::number(ms / files, 'f', 2); };
    out << "  per file (mean of " << files << "): load " << per(load) << " ms, template " << per(templ)
        << " ms, copy and phases " << per(frame) << " ms, main-thread part " << per(main) << " ms, save " << per(save)
        << " ms\n"
        << "  the frame apart (same files again): table copy " << per(tables) << " ms, phase A " << per(phaseA)
        << " ms, phase B " << per(phaseB) << " ms\n"
        << "  conversion of one file " << per(load + templ + frame + main + save) << " ms against a plain load and save of "
        << per(plain) << " ms: " << QString::number((load + templ + frame + main + save) / std::max(plain, 1e-9), 'f', 2) << "x\n";
    return main / files;
}

} // namespace

int main(int argc, char *argv[])
{
    timeline::Application app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    try {
        if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--one"))
            return runOne(arguments.at(2), arguments.at(3).toInt(), false);
        if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--timeline"))
            return runOne(arguments.at(2), arguments.at(3).toInt(), true);
        if (arguments.size() == 5 && arguments.at(1) == QStringLiteral("--make")) {
            makedata::writeGeneratedPricingProject(arguments.at(2) + QLatin1Char('/'), arguments.at(3).toInt(),
                                                   arguments.at(4).toInt(), true);
            return 0;
        }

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
            double unitsOneThread = 0;   // the unit phase with one thread
            double serialAllCores = 0;   // the steps before and after the units with all cores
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
                if (figures.size() >= 7 && threads == 1)
                    unitsOneThread = figures.at(5).toDouble();
                if (figures.size() >= 7 && threads == cores)
                    serialAllCores = figures.at(2).toDouble() + figures.at(3).toDouble() + figures.at(4).toDouble()
                                     + figures.at(6).trimmed().toDouble();
                if (figures.size() >= 7)
                    out << "      serial stages: checks " << figures.at(2).toDouble() << " ms, bid-level file " << figures.at(3).toDouble()
                        << " ms, contract copies " << figures.at(4).toDouble() << " ms; units " << figures.at(5).toDouble()
                        << " ms; bid saved " << figures.at(6).trimmed().toDouble() << " ms\n";
                QDir(run).removeRecursively();
            }
            {
                // where the wall time of the all-cores run goes, in a fresh process of its own
                const QString run = dir.path() + QStringLiteral("/timeline%1").arg(n);
                if (!copyFolder(project, run))
                    throw std::runtime_error("cannot copy the project");
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--timeline"), run, QString::number(cores)});
                child.waitForFinished(-1);
                out << QString::fromUtf8(child.readAllStandardOutput());
                QDir(run).removeRecursively();
            }
            const double mainPart = perFileSteps(out, project);
            out << "  main thread's serial share with all cores: " << n << " main-thread parts of "
                << QString::number(mainPart, 'f', 2) << " ms in " << wallAllCores << " ms ("
                << QString::number(100.0 * n * mainPart / std::max(wallAllCores, 1.0), 'f', 1) << " %)\n";
            if (unitsOneThread > 0 && serialAllCores > 0 && serial > 0) {
                // The most this machine allows the transfer: its steps before and after the units as they
                // took with all cores, and the units' one-thread time spread over the cores at the probe's
                // per-thread speed, in whole rounds of units.
                const int used = std::min(cores, n);
                const machine::Scaling scaling = machine::measure(used);
                const int rounds = (n + used - 1) / used;
                const double rounding = double(n) / double(used * rounds);
                const auto bound = [&](double perThread) {
                    const double wall = serialAllCores + unitsOneThread / (used * perThread * rounding);
                    return serial / (std::min(cores, n + 2) * wall);
                };
                out << "  this machine with " << used << " threads busy (a probe apart from the transfer): each runs a compute loop at "
                    << QString::number(scaling.compute, 'f', 2) << " of its speed alone, random reads and writes of a 2 MB buffer at "
                    << QString::number(scaling.memory, 'f', 2) << "; " << n << " units take " << rounds << " rounds of " << used
                    << " threads (" << QString::number(rounding, 'f', 2) << ")\n";
                out << "  bound: the steps around the units with all cores (" << QString::number(serialAllCores, 'f', 1)
                    << " ms) and the units' one-thread " << QString::number(unitsOneThread, 'f', 1)
                    << " ms spread at those speeds give an efficiency of at most " << QString::number(bound(scaling.memory), 'f', 2)
                    << " (memory-bound units) to " << QString::number(bound(scaling.compute), 'f', 2) << " (compute-bound), against "
                    << QString::number(serial / (std::min(cores, n + 2) * std::max(wallAllCores, 1.0)), 'f', 2) << " measured\n";
            }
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
