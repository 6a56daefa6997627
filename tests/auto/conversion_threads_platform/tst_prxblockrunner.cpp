#include "PRXBlockRunner.h"
#include "PRXException.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// Runs body on a std::thread while the main thread sits in a local event loop that, like the conversion
// managers' loops, takes no user input; the loop quits when body is done.
void runOnWorkerWhileMainWaits(const std::function<void()> &body)
{
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(1);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

enum class Thrown { Framework, Standard, Integer };

} // namespace

class tst_PRXBlockRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAtOnceOnTheMainThread();
    void runsOnTheMainThreadWhileTheCallerWaits();
    void carriesExceptionsBack_data();
    void carriesExceptionsBack();
    void servePendingRunsQueuedWork();
};

void tst_PRXBlockRunner::runsAtOnceOnTheMainThread()
{
    int calls = 0;
    PRXBlockRunner::start([&calls] { ++calls; });
    QCOMPARE(calls, 1);
    QVERIFY_EXCEPTION_THROWN(PRXBlockRunner::start([] { throw PRXException(QStringLiteral("x"), 1); }), PRXException);
}

void tst_PRXBlockRunner::runsOnTheMainThreadWhileTheCallerWaits()
{
    QThread *mainThread = QThread::currentThread();
    QThread *ranOn = nullptr;
    int value = 0;
    int seenAfterReturn = 0;
    runOnWorkerWhileMainWaits([&] {
        PRXBlockRunner::start([&] {
            ranOn = QThread::currentThread();
            value = 42;
        });
        // start returned only after the main thread ran the work, so its result is here.
        seenAfterReturn = value;
    });
    QCOMPARE(ranOn, mainThread);
    QCOMPARE(seenAfterReturn, 42);
}

void tst_PRXBlockRunner::carriesExceptionsBack_data()
{
    QTest::addColumn<int>("thrown");
    QTest::newRow("framework exception") << int(Thrown::Framework);
    QTest::newRow("standard exception") << int(Thrown::Standard);
    QTest::newRow("not an exception class") << int(Thrown::Integer);
}

// What the main thread throws comes out of start on the caller as the same type, and the main thread's
// event loop goes on.
void tst_PRXBlockRunner::carriesExceptionsBack()
{
    QFETCH(int, thrown);
    QString caught;
    runOnWorkerWhileMainWaits([&] {
        try {
            PRXBlockRunner::start([thrown] {
                switch (Thrown(thrown)) {
                case Thrown::Framework:
                    throw PRXException(QStringLiteral("转换失败"), 1006);
                case Thrown::Standard:
                    throw std::out_of_range("index");
                case Thrown::Integer:
                    throw 7;
                }
            });
            caught = QStringLiteral("nothing");
        } catch (const PRXException &e) {
            caught = QStringLiteral("PRXException %1 %2").arg(e.getMessage(), QString::number(e.getCode()));
        } catch (const std::out_of_range &e) {
            caught = QStringLiteral("out_of_range ") + QString::fromUtf8(e.what());
        } catch (int value) {
            caught = QStringLiteral("int %1").arg(value);
        }
    });
    const QStringList expected{QStringLiteral("PRXException 转换失败 1006"), QStringLiteral("out_of_range index"),
                               QStringLiteral("int 7")};
    QCOMPARE(caught, expected.at(thrown));
}

// The main thread joins a worker that needs it; servePending keeps the two from waiting on each other.
void tst_PRXBlockRunner::servePendingRunsQueuedWork()
{
    std::atomic<bool> done{false};
    int value = 0;
    std::thread worker([&] {
        PRXBlockRunner::start([&value] { value = 5; });
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 10000) {
        PRXBlockRunner::servePending();
        QThread::msleep(1);
    }
    worker.join();
    QCOMPARE(value, 5);
}

QTEST_GUILESS_MAIN(tst_PRXBlockRunner)
#include "tst_prxblockrunner.moc"
