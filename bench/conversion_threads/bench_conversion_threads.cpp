// Runs synthetic conversions through PRXTransitionThreadManager and prints wall time, speed-up and
// efficiency per ideal thread count, the manager's own cost per conversion, and how long the main-thread
// parts hold the main thread.
//
//   bench_conversion_threads [work-milliseconds]   (default 40: the single-thread time of one conversion)

#include "IPRXTransitionProject.h"
#include "PRXBlockRunner.h"
#include "PRXSysUtils.h"
#include "PRXTransitionThreadManager.h"
#include "TKWGlobalConsts.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Work that both allocates and computes: fill a fresh buffer and mix it a few times.
std::atomic<quint64> g_sink{0};

// Each word and each mix step depends on the one before, so the time grows with the passes and
// cannot be shortened by reordering them. With passes at 0 the buffer is still filled.
void syntheticWork(size_t bytes, int passes)
{
    std::vector<quint32> buffer(bytes / sizeof(quint32));
    // The start value must not be zero: shifts and exclusive-ors of zero give zero, and the whole
    // buffer would stay zero.
    quint32 state = 2463534242u;
    for (quint32 &word : buffer) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        word = state;
    }
    quint64 mix = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < buffer.size(); ++i)
            mix = (mix ^ buffer[i]) * 0x100000001b3ull + quint64(pass);
    }
    // Added once per call, so threads meet on the atomic rarely; main reads the sum at the end,
    // which keeps the compiler from dropping the work.
    g_sink += mix;
}

// Sums shared by all conversions of one run. Take the mutex to add to them; main reads them
// without it, after the run has returned.
struct MainTiming
{
    std::mutex mutex;
    double heldMs = 0;      // inside main-thread parts
    double roundTripMs = 0; // worker's wait for its main-thread part, minus the part itself
    int parts = 0;
};

// The steps hand their times on through plain members without a lock, so they must run one after
// another: execute, mainThreadExecute, afterExecute. Zero bytes makes an empty conversion, which
// leaves the manager's own cost to measure.
class SyntheticProject : public IPRXTransitionProject
{
public:
    SyntheticProject(size_t bytes, int passes, MainTiming *timing)
        : m_bytes(bytes)
        , m_passes(passes)
        , m_timing(timing)
    {
    }

    void execute() override
    {
        if (m_bytes)
            syntheticWork(m_bytes, m_passes);
        // Taken last, so that the wait does not include the conversion's own work.
        m_requested = Clock::now();
    }
    quint32 getFileSize() const override { return 0; }
    void mainThreadExecute() override
    {
        // Taken before the lock, so time spent waiting for g_TKWConvertMutex counts as time the
        // main thread is held.
        const Clock::time_point start = Clock::now();
        {
            // As a unit's update of the bid model does.
            std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
            if (m_bytes)
                syntheticWork(64 * 1024, 1);
        }
        m_mainMs = msSince(start);
        m_mainStart = start;
    }
    void afterExecute() override
    {
        if (!m_timing)
            return;
        // Read before locking the sums, so contention on them is not counted. If 5 ms passed since
        // the request and the part took 2 ms, 3 ms go to roundTripMs.
        const double waited = std::chrono::duration<double, std::milli>(Clock::now() - m_requested).count();
        std::lock_guard<std::mutex> lock(m_timing->mutex);
        m_timing->heldMs += m_mainMs;
        m_timing->roundTripMs += waited - m_mainMs;
        ++m_timing->parts;
    }
    bool isBlockRunMainThread() const override { return true; }

private:
    size_t m_bytes;
    int m_passes;
    MainTiming *m_timing;
    Clock::time_point m_requested;
    Clock::time_point m_mainStart;
    double m_mainMs = 0;
};

double runConversions(int count, size_t bytes, int passes, MainTiming *timing)
{
    PRXTransitionThreadManager manager(nullptr, QStringLiteral("bench"));
    for (int i = 0; i < count; ++i)
        manager.addThread(new SyntheticProject(bytes, passes, timing));
    // The clock starts once every project is built and queued, so only startThreadList is
    // measured.
    const Clock::time_point start = Clock::now();
    manager.startThreadList();
    return msSince(start);
}

// Passes that make one conversion take about the given time on one thread.
int calibratePasses(size_t bytes, double targetMs)
{
    // Doubles the passes until the target is reached, then scales back: 8 passes in 44 ms for a
    // target of 40 ms give 7. The cap ends the loop even if the target is out of reach, and the
    // result is at least 1.
    int passes = 1;
    for (;;) {
        const Clock::time_point start = Clock::now();
        syntheticWork(bytes, passes);
        const double ms = msSince(start);
        if (ms >= targetMs || passes > 4096)
            return std::max(1, int(passes * targetMs / std::max(ms, 0.001)));
        passes *= 2;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double workMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 40.0;
    const size_t bytes = 8 * 1024 * 1024;
    const int passes = calibratePasses(bytes, workMs);
    const int cores = QThread::idealThreadCount();

    std::printf("synthetic conversion: %zu MiB buffer, %d passes, about %.0f ms on one thread; %d cores\n\n",
                bytes >> 20, passes, workMs, cores);
    std::printf("%6s %8s %12s %9s %11s\n", "N", "ideal", "wall ms", "speed-up", "efficiency");

    std::vector<int> counts{1, 2, 4, 8};
    // A core count outside the list goes last; 1 has to stay first, because its wall time is the
    // base of every speed-up.
    if (std::find(counts.begin(), counts.end(), cores) == counts.end())
        counts.push_back(cores);
    for (int n : {8, 32, 64}) {
        double single = 0;
        for (int ideal : counts) {
            PRXSysUtils::setIdealThreadCountOverride(ideal);
            runConversions(std::min(n, ideal), bytes, passes, nullptr); // warm the threads and the allocator
            const double wall = runConversions(n, bytes, passes, nullptr);
            if (ideal == 1)
                single = wall;
            // No more than n conversions can run at once, so efficiency divides by the smaller
            // number: a speed-up of 6.4 with 8 conversions on 16 threads is 0.80.
            const double speedUp = single / wall;
            std::printf("%6d %8d %12.1f %9.2f %11.2f\n", n, ideal, wall, speedUp, speedUp / std::min(ideal, n));
        }
    }

    std::printf("\nmanager overhead, 1000 empty conversions:\n");
    for (int ideal : {1, cores}) {
        PRXSysUtils::setIdealThreadCountOverride(ideal);
        const double wall = runConversions(1000, 0, 0, nullptr);
        std::printf("  ideal %2d: %8.1f ms, %.3f ms per conversion\n", ideal, wall, wall / 1000);
    }

    PRXSysUtils::setIdealThreadCountOverride(cores);
    MainTiming timing;
    const double wall = runConversions(64, bytes, passes, &timing);
    std::printf("\nmain-thread parts, N = 64, all cores (%.1f ms wall):\n", wall);
    std::printf("  held the main thread %.2f ms in all (%.3f ms per part)\n", timing.heldMs,
                timing.heldMs / std::max(timing.parts, 1));
    std::printf("  a worker waited %.3f ms per part on top of the part itself (queueing to the main thread)\n",
                timing.roundTripMs / std::max(timing.parts, 1));
    PRXSysUtils::clearIdealThreadCountOverride();
    return g_sink == 42 ? 1 : 0;
}
