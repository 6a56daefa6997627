/*
 * Runs the host program as a separate process and judges it from outside, by its exit code, its
 * two output streams and the files it leaves. The tests call runHost(), which waits for the
 * process to end; interruption() calls interruptHost() instead, which holds the host at a write
 * and sends it a signal. Launch carries the settings in, and Run or Interruption carries the
 * outcome back. Expected output is matched in order by firstMissingLine(), which lets other lines
 * come between. A test that has to damage or lay out files works on a copy in its own temporary
 * folder, because TKW_DATA_DIR is common to all the tests.
 */
#include "HostFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a finished host left behind. The initial values stay when the host did not start, crashed
// or ran out of time, so an exit code of -1 with empty texts means that there was no normal end.
struct Run
{
    int exitCode = -1;
    // Also empty when Launch sends the standard output to a file.
    QString out;
    QString err;
};

/// How the host is started: which program, with which temporary folder, and where its standard
/// output goes (empty: read by the test).
struct Launch
{
    QString program = QStringLiteral(TKW_HOST_FILE);
    // Passed to the host as TMPDIR; when empty, the host inherits the test's own setting. Tests
    // that give a folder list it after the run to see that nothing was left in it.
    QString temporaryFolder;
    QString standardOutputFile;
};

// The environment for both ways of starting the host, so that runHost() and interruptHost() run it
// under the same conditions.
QProcessEnvironment hostEnvironment(const Launch &launch)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value set on the machine that runs the tests must not reach the host, or it could decide
    // which data is used in place of the arguments and the folder layout under test.
    environment.remove(QStringLiteral("TKW_INSTALL_ROOT"));
    if (!launch.temporaryFolder.isEmpty())
        environment.insert(QStringLiteral("TMPDIR"), launch.temporaryFolder);
    return environment;
}

// Starts the host, waits for its end and collects its output. It reports no error of its own:
// callers compare exitCode, and -1 matches none of the codes they expect.
Run runHost(const QStringList &arguments, const Launch &launch = Launch())
{
    QProcess host;
    host.setProcessEnvironment(hostEnvironment(launch));
    // With a file set, QProcess does not capture this stream, and run.out stays empty.
    if (!launch.standardOutputFile.isEmpty())
        host.setStandardOutputFile(launch.standardOutputFile);
    host.start(launch.program, arguments);
    Run run;
    // Two minutes at most. A program that cannot be started also ends up here, and a host still
    // running is killed when the QProcess is destroyed on return. The exit code is read after this
    // check because it means nothing after a crash.
    if (!host.waitForFinished(120000) || host.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = host.exitCode();
    run.out = QString::fromUtf8(host.readAllStandardOutput());
    run.err = QString::fromUtf8(host.readAllStandardError());
    return run;
}

// Sets one set of permissions on the files and another on the folders, the given folder included.
// Sorting by path length is enough to put contents before their folder, since a path below a
// folder is longer than the folder's own. The same order also serves to give write permission
// back: changing a mode needs ownership and a path that can be entered, not a writable parent.
void setPermissionsBelow(const QString &folder, QFileDevice::Permissions files, QFileDevice::Permissions folders)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The paths are gathered before anything is changed, so that the walk does not run through
    // folders whose permissions are changing.
    QStringList found;
    while (it.hasNext())
        found.append(it.next());
    // deepest first, so that a folder is made read-only after what is in it
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &path : qAsConst(found))
        QFile::setPermissions(path, QFileInfo(path).isDir() ? folders : files);
    // The iterator does not list the starting folder itself, so it is done separately, and last.
    QFile::setPermissions(folder, folders);
}

// What interruptHost() saw. While started is false, the pipe or the process could not be made and
// the other members say nothing.
struct Interruption
{
    bool started = false;
    // The raw value from waitpid(), which needs WIFEXITED and WEXITSTATUS to be read; it is not an
    // exit code.
    int status = -1;
    QString err;
};

// Starts the host with its standard output on a full pipe, so that it waits at its first write of
// results; once the folder exists (the host makes its work folder before it writes anything), sends
// it the signal and then lets it write on.
Interruption interruptHost(const QStringList &arguments, const Launch &launch, const QString &folder, int signalNumber)
{
    // The order matters throughout: fill the pipe, start the host, wait for the folder, send the
    // signal, and drain the pipe last. Draining earlier would let the host run to its end before
    // the signal came.
    Interruption result;
    QTemporaryDir logs;
    const QByteArray errFile = QFile::encodeName(logs.filePath(QStringLiteral("err.txt")));
    int fds[2];
    // With O_CLOEXEC neither descriptor survives into the host by itself. The copy that dup2 puts
    // on its standard output does not have the flag, so that is the one end the host keeps.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    // While the pipe is being filled, a write that finds no room has to fail; a blocking one would
    // hang the test, as nobody is reading yet.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    // Whole blocks first, for speed. A pipe of 65536 bytes, the usual size on Linux, takes 16 of
    // them.
    while (write(fds[1], block, sizeof block) > 0) {
    }
    // A block is refused when less than its full size is free, so single bytes fill whatever room
    // is left. Otherwise a short first write by the host could still go through.
    while (write(fds[1], block, 1) > 0) {
    }
    // Blocking again before the host starts. The flag belongs to the open pipe and is shared with
    // the host's copy, so leaving it set would make the host's write fail at once when it should
    // wait.
    fcntl(fds[1], F_SETFL, 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Standard error goes to a file, which needs no reader. With a second pipe the test would have
    // to drain both, or the host could get stuck on its messages.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // the test's runner may have left the signals ignored, which the host would keep
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    // An empty mask, because a signal blocked in the test's process would stay blocked in the host
    // and never be delivered.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // posix_spawn ignores the two sets above unless these flags name them.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // These byte arrays own the texts that argv points into, so they must live until the spawn.
    // The pointers are taken in a second loop, when the list has its final size and nothing moves
    // any more.
    std::vector<QByteArray> texts{QFile::encodeName(launch.program)};
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    // The argument list has to end with a null pointer, and so does the environment below.
    argv.push_back(nullptr);
    // Built in the same two steps as the arguments. The environment is passed in full, since
    // posix_spawn adds nothing from the test's own.
    std::vector<QByteArray> variables;
    for (const QString &variable : hostEnvironment(launch).toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // The first argument is used as a path, with no search in PATH. An error comes back as the
    // return value and not in errno.
    const int spawned = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The host now has its own copy of the write end. If the test kept this one open, the reading
    // loop below would never see the end of the stream.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    result.started = true;

    QElapsedTimer clock;
    clock.start();
    // A given work folder is awaited by name. Without one the host chooses the name itself, so any
    // entry in its temporary folder counts; that folder must therefore be set in launch and be
    // empty at the start.
    const auto folderIsThere = [&folder, &launch] {
        return folder.isEmpty() ? !QDir(launch.temporaryFolder).isEmpty() : QFileInfo(folder).isDir();
    };
    // Looks every 10 ms for up to a minute. Once the folder is there the host is either still
    // before its first results or held at the full pipe, so it cannot finish in the meantime.
    while (!folderIsThere() && clock.elapsed() < 60000)
        QTest::qSleep(10);
    // If the folder never came, the host is killed outright. WIFEXITED is then false, and the test
    // fails on that without waiting for a clean end.
    kill(pid, folderIsThere() ? signalNumber : SIGKILL);
    char buffer[4096];
    // Draining makes room, so the held write completes and the host can go on to its end. The wait
    // wakes up after a second at the latest to look at the clock again; a read of 0 bytes means
    // that the host has closed its standard output.
    pollfd readable{fds[0], POLLIN, 0};
    while (clock.elapsed() < 120000 && poll(&readable, 1, 1000) >= 0) {
        if ((readable.revents & (POLLIN | POLLHUP)) && read(fds[0], buffer, sizeof buffer) <= 0)
            break;
    }
    close(fds[0]);
    // The clock has been running since the start, so the whole affair has two minutes. A host
    // still alive by then is killed, as the waitpid() below has no time limit.
    if (clock.elapsed() >= 120000)
        kill(pid, SIGKILL);
    // Collects the process in every case, the killed one included, so that no dead child is left
    // to the test runner.
    waitpid(pid, &result.status, 0);
    // Read after the host has ended, when its messages are complete; the folder with the file goes
    // away when this function returns.
    QFile err(QFile::decodeName(errFile));
    if (err.open(QIODevice::ReadOnly))
        result.err = QString::fromUtf8(err.readAll());
    return result;
}

// Empty when the expected lines come in this order (other lines may come between them), else the
// first line missing or out of order, with the output.
QString firstMissingLine(const QString &out, const QStringList &expected)
{
    // Lines are compared whole, leading spaces included, so the depth of an entry in a printed
    // tree is checked as well.
    const QStringList lines = out.split(QLatin1Char('\n'));
    int at = 0;
    for (const QString &line : expected) {
        const int found = lines.indexOf(line, at);
        if (found < 0)
            return QStringLiteral("missing or out of order: \"%1\"\n%2").arg(line, out);
        // The search goes on after the line just found, so a line expected twice has to occur
        // twice. demoMergesResourcesAndEditsAUnit() depends on this: the indented labourer row
        // comes once after the edit and once after the undo.
        at = found + 1;
    }
    return QString();
}

} // namespace

class tst_TKWHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoPrintsTheProject();
    void demoMergesResourcesAndEditsAUnit();
    void demoKeepsTheWorkFolderItIsGiven();
    void convertPrintsTheConvertedProject();
    void failedConvertLeavesThePricingProject();
    void commandLine_data();
    void commandLine();
    void failures_data();
    void failures();
    void brokenSample_data();
    void brokenSample();
    void failedWriteOfTheResults();
    void copiesOfReadOnlySamplesAreWritable();
    void interruption_data();
    void interruption();
    void findsPluginAndDataWhereInstalled_data();
    void findsPluginAndDataWhereInstalled();
};

// Checks the demo's report from the region down to the closing line. The amounts add up through
// the tree: 332,420.00 and 898,000.00 make 1,230,420.00 for Tower A, and the 87,450.00 of the
// landscaping brings the project to 1,317,870.00.
void tst_TKWHost::demoPrintsTheProject()
{
    const Run run = runHost({QStringLiteral("demo")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList expected = {
        QStringLiteral("Region: DemoRegion / Standard"),
        QStringLiteral("Region plug-in: the job option \"IsNeedSyncTKWJobToBid\" answers yes"),
        QStringLiteral("Converted bid tree:"),
        QStringLiteral("  Main structure: 3 sub-item bills, 2 measure bills, 5 norm items, 5 resources"),
        QStringLiteral("Read DemoProject.KDS: 3 unit projects"),
        QStringLiteral("Opened the bid"),
        QStringLiteral("Bid tree:"),
        QStringLiteral("  Riverside Office Building  (project, contract amount 1,317,870.00)"),
        QStringLiteral("    Tower A  (group, contract amount 1,230,420.00)"),
        QStringLiteral("      Earthworks and foundations  (unit inside the contract, contract amount 332,420.00)"),
        QStringLiteral("      Main structure  (unit inside the contract, contract amount 898,000.00)"),
        QStringLiteral("    Landscaping (variation works)  (unit outside the contract, contract amount 87,450.00)"),
        QStringLiteral("Unit projects:"),
        QStringLiteral("  Earthworks and foundations: 3 sub-item bills, 2 measure bills, 5 norm items, 5 resources"),
        QStringLiteral("  Main structure: 3 sub-item bills, 2 measure bills, 5 norm items, 5 resources"),
        QStringLiteral("  Landscaping (variation works): 2 sub-item bills, 1 measure bill, 3 norm items, 4 resources"),
        QStringLiteral("Contract job of Earthworks and foundations (HT3.KDS, command log multiCommandHTLog.log):"),
        QStringLiteral("  sub-item bill 010101003001 Excavate foundation trench: contract job 1,200.00, measurement job's contract quantity 1,200.00"),
        QStringLiteral("  measure bill 011701001001 Scaffolding to foundation works: contract job 1.00, measurement job's contract quantity 1.00"),
        QStringLiteral("  every bill of the contract job agrees with the measurement job's contract quantity"),
        QStringLiteral("Demo finished"),
    };
    const QString missing = firstMissingLine(run.out, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // Progress goes to the standard error, apart from the results, so it is looked for there.
    QVERIFY2(run.err.contains(QStringLiteral("100%  Opened 3 unit projects")), qPrintable(run.err));
}

// The resources of the two units inside the contract merge into one row of the bid's summary, those
// outside the contract stay apart; an edit in a unit recomputes the bill's percentages and its zero
// flag and reaches the bid's row at once; the undo puts the bills back and pushes nothing into the bid.
void tst_TKWHost::demoMergesResourcesAndEditsAUnit()
{
    const Run run = runHost({QStringLiteral("demo")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The row's own prices stay the same throughout the demo; the edit shows in the line below it,
    // which gives the rate of each unit. That is why this one text can serve before the edit,
    // after it and after the undo.
    const QString labourer = QStringLiteral("00010101  Labourer (man-day), inside the contract: market 150.00, budget 120.00, contract 120.00");
    // Percentages are shares of the contract quantity: 200 of 1,200 is 16.67%. For the measure
    // bill, 180 of 640 is 28.125%, printed as 28.13%, and 150 of 640 is 23.44%. These two texts
    // return after the undo, which shows that both bills are back as they were.
    const QString subItemBefore = QStringLiteral("quantity 200.00 (16.67%), declared 200.00 (16.67%), declared zero: no");
    const QString measureBefore = QStringLiteral("quantity 180.00 (28.13%, actual 28.13%), declared 150.00 (23.44%), declared zero: no");
    // The 14 resources are the 5, 5 and 4 that demoPrintsTheProject() sees in the three units. The
    // edits set the declared quantity to 0, the measure bill to 320, half of its 640 and so
    // 50.00%, and the rate to 165.90, which is 158.00 raised by 5%.
    const QStringList expected = {
        QStringLiteral("Resource summary: 14 unit resources merged into 11 rows (each unit with its market rate of the current period):"),
        QStringLiteral("  ") + labourer,
        QStringLiteral("      from Earthworks and foundations at 158.00, Main structure at 158.00"),
        QStringLiteral("  80210501  Ready-mixed concrete C30 (m3), inside the contract: market 480.00, budget 450.00, contract 450.00"),
        QStringLiteral("      from Earthworks and foundations at 492.00, Main structure at 492.00"),
        QStringLiteral("  00010101  Labourer (man-day), outside the contract: market 150.00, budget 120.00, contract 120.00"),
        QStringLiteral("      from Landscaping (variation works) at 158.00"),
        QStringLiteral("Live edit in Earthworks and foundations:"),
        QStringLiteral("  sub-item bill 010101003001 Excavate foundation trench, contract quantity 1,200.00: declared quantity set to 0"),
        QStringLiteral("    before: ") + subItemBefore,
        QStringLiteral("    after:  quantity 200.00 (16.67%), declared 0.00 (0.00%), declared zero: yes"),
        QStringLiteral("  measure bill 011702001001 Formwork to foundations, contract quantity 640.00: quantity set to 320.00"),
        QStringLiteral("    before: ") + measureBefore,
        // the measure bill's percentage is compared with the actual percentage but written into the other
        QStringLiteral("    after:  quantity 320.00 (50.00%, actual 28.13%), declared 150.00 (23.44%), declared zero: no"),
        QStringLiteral("  resource 00010101 Labourer: market rate of the current period 158.00 -> 165.90; its row of the bid's resource summary:"),
        QStringLiteral("    ") + labourer,
        QStringLiteral("        from Earthworks and foundations at 165.90, Main structure at 158.00"),
        QStringLiteral("  undo of the 3 edits:"),
        QStringLiteral("    sub-item bill: ") + subItemBefore + QStringLiteral("  (as before the edit)"),
        QStringLiteral("    measure bill:  ") + measureBefore + QStringLiteral("  (as before the edit)"),
        QStringLiteral("    resource: market rate of the current period 158.00; the bid's row, which the undo does not push into:"),
        QStringLiteral("    ") + labourer,
        QStringLiteral("        from Earthworks and foundations at 165.90, Main structure at 158.00"),
        QStringLiteral("Demo finished"),
    };
    const QString missing = firstMissingLine(run.out, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

// A work folder named by the user is reported and outlives the run, which is why its files are
// looked for after the host has ended.
void tst_TKWHost::demoKeepsTheWorkFolderItIsGiven()
{
    QTemporaryDir folder;
    // Named but not created: the host has to make it.
    const QString work = folder.filePath(QStringLiteral("work"));
    const Run run = runHost({QStringLiteral("demo"), QStringLiteral("--work"), work});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("Work folder: ") + QDir(work).absolutePath()));
    for (const QString &file : {QStringLiteral("DemoProject.KDS"), QStringLiteral("KDSFiles/Job3.KDS"), QStringLiteral("KDSFiles/HT5.KDS")})
        QVERIFY2(QFile::exists(work + QLatin1Char('/') + file), qPrintable(file));
}

// Checks the converted project as printed, the progress messages, the files written, and that the
// pricing folder has the same entries as before.
void tst_TKWHost::convertPrintsTheConvertedProject()
{
    QTemporaryDir folder;
    const QString converted = folder.filePath(QStringLiteral("converted"));
    const QString pricing = QStringLiteral(TKW_DATA_DIR "/samples/pricing");
    // Taken before the run for the comparison at the end. It holds paths only, so it shows files
    // added or removed; failedConvertLeavesThePricingProject() compares a file's contents.
    const QStringList pricingFiles = entriesBelow(pricing);
    const Run run = runHost({QStringLiteral("convert"), pricing, converted});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList expected = {
        QStringLiteral("Converted the pricing project %1 into %2: 3 unit projects").arg(QDir(pricing).absolutePath(), converted),
        QStringLiteral("Converted bid tree:"),
        QStringLiteral("  Riverside Office Building (tender)"),
        QStringLiteral("    Earthworks and foundations  (unit, amount 332,420.00)"),
        QStringLiteral("    Main structure  (unit, amount 898,000.00)"),
        QStringLiteral("    Landscaping (variation works)  (unit, amount 87,450.00)"),
        QStringLiteral("    Bills of the tender"),
        QStringLiteral("    Tower A building"),
        QStringLiteral("Converted unit projects:"),
        QStringLiteral("  Earthworks and foundations: 3 sub-item bills, 2 measure bills, 5 norm items, 5 resources"),
        QStringLiteral("  Main structure: 3 sub-item bills, 2 measure bills, 5 norm items, 5 resources"),
        QStringLiteral("  Landscaping (variation works): 2 sub-item bills, 1 measure bill, 3 norm items, 4 resources"),
        QStringLiteral("Resource summary of the converted bid: 9 resources"),
    };
    const QString missing = firstMissingLine(run.out, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The percentage is padded to the same width, hence the two blanks before 8% and the one
    // before 90%. A few steps are picked out, and others may come between them.
    for (const QString &progress : {QStringLiteral("  8%  正在检查项目工程数据(6/6)"), QStringLiteral(" 90%  正在处理单位工程(5/5)"),
                                    QStringLiteral(" 95%  正在生成验工计价")})
        QVERIFY2(run.err.contains(progress), qPrintable(run.err));
    // Three unit projects are converted, and three of these files are expected.
    for (const QString &file : {QStringLiteral("KDSFiles/HT2.KDS"), QStringLiteral("KDSFiles/HT3.KDS"), QStringLiteral("KDSFiles/HT4.KDS")})
        QVERIFY2(QFile::exists(converted + QLatin1Char('/') + file), qPrintable(file));
    QCOMPARE(entriesBelow(pricing), pricingFiles);
}

// A refused conversion exits with 1 and the plug-in's message; the pricing project is only read.
void tst_TKWHost::failedConvertLeavesThePricingProject()
{
    QTemporaryDir folder;
    const QString pricing = folder.filePath(QStringLiteral("pricing"));
    QVERIFY(copyTree(QStringLiteral(TKW_DATA_DIR "/samples/pricing"), pricing));
    // One unit's job file goes missing, which makes the plug-in refuse the project. This is done
    // in a copy, as the sample itself serves other tests.
    QVERIFY(QFile::remove(pricing + QStringLiteral("/KDSFiles/Job3.KDS")));
    QFile bid(pricing + QStringLiteral("/DemoPricing.KDS"));
    QVERIFY(bid.open(QIODevice::ReadOnly));
    // Kept whole, so that even a change that leaves the size as it was would show in the
    // comparison after the run.
    const QByteArray before = bid.readAll();
    bid.close();
    const Run run = runHost({QStringLiteral("convert"), pricing, folder.filePath(QStringLiteral("converted"))});
    QCOMPARE(run.exitCode, 1);
    // The -1 here is the code that came with the plug-in's message. It is separate from the exit
    // code of the process, which is 1.
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: 项目下有未新建单位工程，不能新建验工计价! (code -1)")), qPrintable(run.err));
    QVERIFY(bid.open(QIODevice::ReadOnly));
    QCOMPARE(bid.readAll(), before);
    QVERIFY(!QFile::exists(pricing + QStringLiteral("/KDSFiles/HT2.KDS")));
}

// A command line that the host cannot use gives 2, which scripts can tell from the 1 of a command
// that failed while running. What the user asked for, help or version, goes to the standard
// output, and complaints go to the standard error.
void tst_TKWHost::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("onStandardOutput");

    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("demo ") << true;
    // The line break is part of the text, so a version with something added at its end would not
    // match.
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << QStringLiteral("tkwhost " TKW_VERSION "\n") << true;
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("no command given") << false;
    QTest::newRow("unknown command") << QStringList{QStringLiteral("upgrade")} << 2 << QStringLiteral("unknown command \"upgrade\"") << false;
    QTest::newRow("convert without folders") << QStringList{QStringLiteral("convert")} << 2
                                             << QStringLiteral("convert needs the pricing project's folder") << false;
    QTest::newRow("convert with one folder") << QStringList{QStringLiteral("convert"), QStringLiteral("pricing")} << 2
                                             << QStringLiteral("convert needs the pricing project's folder") << false;
    // A second word is not dropped: both are quoted together as one unknown command.
    QTest::newRow("two commands") << QStringList{QStringLiteral("demo"), QStringLiteral("demo")} << 2
                                  << QStringLiteral("unknown command \"demo demo\"") << false;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("demo"), QStringLiteral("--fast")} << 2
                                    << QStringLiteral("Unknown option 'fast'") << false;
}

void tst_TKWHost::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, onStandardOutput);
    const Run run = runHost(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // A failure prints both streams, so a text that came out on the wrong one can be seen at once.
    QVERIFY2((onStandardOutput ? run.out : run.err).contains(said), qPrintable(run.out + run.err));
}

// The arguments are added after the demo command by failures(). The rows cover the plug-in, the
// data and the work folder, the three things a user can point at the wrong place.
void tst_TKWHost::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // This library can be loaded but has none of the expected functions, so it gets past the
    // loading that stops the next row.
    QTest::newRow("library without the entry points")
        << QStringList{QStringLiteral("--plugin"), QStringLiteral(TKW_ENGINE_FILE)}
        << QStringLiteral("does not export getYFMServiceFacade and initEngine");
    QTest::newRow("no library") << QStringList{QStringLiteral("--plugin"), QStringLiteral("/nonexistent/libnone.so")}
                                << QStringLiteral("cannot load the plug-in \"/nonexistent/libnone.so\"");
    QTest::newRow("no install root") << QStringList{QStringLiteral("--data"), QStringLiteral("/nonexistent")}
                                     << QStringLiteral("the install root \"/nonexistent\" does not exist");
    QTest::newRow("no such region") << QStringList{QStringLiteral("--region"), QStringLiteral("Atlantis")}
                                    << QStringLiteral("no region folder \"Atlantis\"");
    // The data folder stands in for a folder already in use. The host has to refuse it before
    // writing, or the run would change the data of the other tests.
    QTest::newRow("work folder in use") << QStringList{QStringLiteral("--work"), QStringLiteral(TKW_DATA_DIR)}
                                        << QStringLiteral("is not empty");
    // Folders cannot be made below /proc, not even by root, so the row gives the same result
    // whoever runs the tests.
    QTest::newRow("work folder that cannot be made")
        << QStringList{QStringLiteral("--work"), QStringLiteral("/proc/tkwhost-work")}
        << QStringLiteral("cannot make the folder \"/proc/tkwhost-work\": No such file or directory");
    // The host's own executable is a file that is sure to exist. The message has to name the file
    // that blocks the path as well as the folder that was asked for.
    QTest::newRow("work folder below a file")
        << QStringList{QStringLiteral("--work"), QStringLiteral(TKW_HOST_FILE "/work")}
        << QStringLiteral("cannot make the folder \"" TKW_HOST_FILE "/work\": \"" TKW_HOST_FILE "\": a file is in the way");
    QTest::newRow("work folder is a file") << QStringList{QStringLiteral("--work"), QStringLiteral(TKW_HOST_FILE)}
                                           << QStringLiteral("cannot make the folder \"" TKW_HOST_FILE "\": a file is in the way");
}

// Each failure ends the demo with exit code 1 and a message on the standard error.
void tst_TKWHost::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = runHost(QStringList{QStringLiteral("demo")} + arguments);
    QCOMPARE(run.exitCode, 1);
    // Progress may have been printed before the failure, so the message is accepted at the very
    // start or at the start of a later line, but not in the middle of one.
    QVERIFY2(run.err.startsWith(QStringLiteral("tkwhost: ")) || run.err.contains(QStringLiteral("\ntkwhost: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("Demo finished")));
}

// The word <sample> in a message stands for the sample folder, whose path is not known until
// brokenSample() has made its copy.
void tst_TKWHost::brokenSample_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // an empty content removes the file
    QTest::newRow("job file missing")
        << QStringLiteral("KDSFiles/Job3.KDS") << QByteArray()
        << QStringLiteral("open every unit project: the unit \"Earthworks and foundations\" cannot be opened: "
                          "<sample>/KDSFiles/Job3.KDS: No such file or directory");
    // The file is there but cannot be read as a model. The message must differ from that of a
    // missing file and still give the full path.
    QTest::newRow("job file no model file")
        << QStringLiteral("KDSFiles/Job3.KDS") << QByteArray("not a model")
        << QStringLiteral("\"<sample>/KDSFiles/Job3.KDS\": it is no model file");
    // The missing contract file does not keep the units from being opened; the demo fails at the
    // later step that opens the first unit's contract job.
    QTest::newRow("contract file missing")
        << QStringLiteral("KDSFiles/HT3.KDS") << QByteArray()
        << QStringLiteral("open the first unit's contract job: <sample>/KDSFiles/HT3.KDS: the contract file does not exist");
    QTest::newRow("contract file no model file")
        << QStringLiteral("KDSFiles/HT3.KDS") << QByteArray("not a model")
        << QStringLiteral("\"<sample>/KDSFiles/HT3.KDS\": it is no model file");
    // An empty file name removes the whole sample folder.
    QTest::newRow("no sample project") << QString() << QByteArray()
                                       << QStringLiteral("the sample project \"<sample>\" does not exist");
}

// A broken sample fails the demo with the sample's file and what is wrong with it; the temporary
// copy the host read is gone by then, so no message names it.
void tst_TKWHost::brokenSample()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString sample = data + QStringLiteral("/samples/measurement");
    QVERIFY(copyTree(QStringLiteral(TKW_DATA_DIR), data));
    const QString broken = sample + QLatin1Char('/') + file;
    // The file name has to be tested before the content, because the row for the missing sample
    // leaves both empty and would otherwise be taken for the removal of a single file.
    if (file.isEmpty()) {
        QVERIFY(QDir(sample).removeRecursively());
    } else if (content.isEmpty()) {
        QVERIFY(QFile::remove(broken));
    } else {
        QFile out(broken);
        // A short write counts as a failure. The file is closed at the end of this block, so its
        // content is on disk before the host starts.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size());
    }
    Launch launch;
    // A folder beside the data copy, so that what is found in it afterwards can only have come
    // from the run.
    launch.temporaryFolder = folder.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(launch.temporaryFolder));

    const Run run = runHost({QStringLiteral("demo"), QStringLiteral("--data"), data}, launch);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message.replace(QStringLiteral("<sample>"), sample)), qPrintable(run.err));
    // Neither stream may name the temporary folder: a user could do nothing with the path of a
    // copy that no longer exists.
    QVERIFY2(!run.err.contains(launch.temporaryFolder) && !run.out.contains(launch.temporaryFolder), qPrintable(run.out + run.err));
    // The temporary folder is cleared after a failed run too, not just after a successful one.
    QCOMPARE(entriesBelow(launch.temporaryFolder), QStringList());
}

// A full disk under the results is a failure with the system's reason, not a success.
void tst_TKWHost::failedWriteOfTheResults()
{
    QTemporaryDir folder;
    Launch launch;
    launch.temporaryFolder = folder.path();
    // Linux refuses each write to this device with "no space left", which gives a full disk
    // without filling one.
    launch.standardOutputFile = QStringLiteral("/dev/full");
    const Run run = runHost({QStringLiteral("demo")}, launch);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: cannot write the results to the standard output: No space left on device")),
             qPrintable(run.err));
    QCOMPARE(entriesBelow(launch.temporaryFolder), QStringList());
}

// An installed tree's samples may be read-only; the user edits the copies. (Run as root, a copy that
// keeps the original's permissions is writable anyway: the fault shows for other users.)
void tst_TKWHost::copiesOfReadOnlySamplesAreWritable()
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString work = folder.filePath(QStringLiteral("work"));
    QVERIFY(copyTree(QStringLiteral(TKW_DATA_DIR), data));
    const QString samples = data + QStringLiteral("/samples");
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Without the execute permission a folder can be listed but nothing in it can be opened, so
    // the folders need it for the host to read the samples.
    const QFileDevice::Permissions enterable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    setPermissionsBelow(samples, readable, readable | enterable);
    const Run run = runHost({QStringLiteral("demo"), QStringLiteral("--data"), data, QStringLiteral("--work"), work});
    // Given back before the first check, because a failing QVERIFY returns at once and the
    // temporary folder could not then be removed.
    setPermissionsBelow(samples, readable | QFileDevice::WriteOwner, readable | enterable | QFileDevice::WriteOwner);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    const QStringList copies = entriesBelow(work);
    // Guards the loop below, which would pass without checking anything if the work folder were
    // empty.
    QVERIFY(copies.contains(work + QStringLiteral("/KDSFiles/Job3.KDS")));
    for (const QString &copy : copies)
        QVERIFY2(QFileInfo(copy).permissions() & QFileDevice::WriteOwner, qPrintable(copy));
}

void tst_TKWHost::interruption_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("givenWorkFolder");
    QTest::addColumn<int>("exitCode");

    // A shell reports a program ended by a signal as 128 plus the signal's number: SIGINT is 2,
    // which gives 130, and SIGTERM is 15, which gives 143.
    QTest::newRow("Ctrl-C") << int(SIGINT) << false << 130;
    QTest::newRow("termination request") << int(SIGTERM) << false << 128 + SIGTERM;
    QTest::newRow("Ctrl-C with --work") << int(SIGINT) << true << 130;
}

// Stopped by the user, the host removes its temporary work folder and ends as a shell expects; a
// work folder the user gave stays.
void tst_TKWHost::interruption()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, givenWorkFolder);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    Launch launch;
    launch.temporaryFolder = folder.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(launch.temporaryFolder));
    // Left empty when no folder is given, which tells interruptHost() to watch the temporary
    // folder.
    const QString work = givenWorkFolder ? folder.filePath(QStringLiteral("work")) : QString();
    QStringList arguments{QStringLiteral("demo")};
    if (givenWorkFolder)
        arguments << QStringLiteral("--work") << work;

    const Interruption run = interruptHost(arguments, launch, work, signalNumber);
    QVERIFY(run.started);
    // The host has to end by itself, after cleaning up. A process that the signal killed directly,
    // or that interruptHost() had to kill, fails here, and the raw status is printed.
    QVERIFY2(WIFEXITED(run.status), qPrintable(QStringLiteral("status %1\n").arg(run.status) + run.err));
    QCOMPARE(WEXITSTATUS(run.status), exitCode);
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: interrupted")), qPrintable(run.err));
    // Holds for the row with --work as well: the work folder given there lies outside the
    // temporary one.
    QCOMPARE(entriesBelow(launch.temporaryFolder), QStringList());
    if (givenWorkFolder)
        QVERIFY(QFileInfo(work).isDir());
}

// The paths are relative to the made-up installation. In the last row the plug-in is in both
// places, and the one beside the host has to win.
void tst_TKWHost::findsPluginAndDataWhereInstalled_data()
{
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<bool>("installedData");
    QTest::addColumn<QString>("pluginFound");

    const QString name = QFileInfo(QStringLiteral(TKW_PLUGIN_FILE)).fileName();
    QTest::newRow("build tree") << QStringList{QStringLiteral("bin/") + name} << false << QStringLiteral("bin/") + name;
    QTest::newRow("installed") << QStringList{QStringLiteral("lib/") + name} << true << QStringLiteral("lib/") + name;
    QTest::newRow("build tree before installed") << QStringList{QStringLiteral("bin/") + name, QStringLiteral("lib/") + name}
                                                 << true << QStringLiteral("bin/") + name;
}

// Without --plugin and --data the host looks relative to where it is: the plug-in beside it, else in
// ../lib; the data in ../share/TKWService/data, else the source tree's.
void tst_TKWHost::findsPluginAndDataWhereInstalled()
{
    QFETCH(QStringList, plugins);
    QFETCH(bool, installedData);
    QFETCH(QString, pluginFound);
    QTemporaryDir prefix;
    // The host is copied because it searches from its own location; run from the build tree, it
    // would find the plug-in there. QFile::copy keeps the permissions, so the copy can be
    // executed.
    const QString program = prefix.filePath(QStringLiteral("bin/tkwhost"));
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))) && QFile::copy(QStringLiteral(TKW_HOST_FILE), program));
    for (const QString &plugin : qAsConst(plugins)) {
        QVERIFY(QDir().mkpath(QFileInfo(prefix.filePath(plugin)).path()));
        QVERIFY(QFile::copy(QStringLiteral(TKW_PLUGIN_FILE), prefix.filePath(plugin)));
    }
    // The install root that the host should report. Without installed data it is the path fixed
    // when the tests were built, and nothing is copied.
    const QString data = installedData ? prefix.filePath(QStringLiteral("share/TKWService/data")) : QStringLiteral(TKW_DATA_DIR);
    if (installedData)
        QVERIFY(copyTree(QStringLiteral(TKW_DATA_DIR), data));

    Launch launch;
    launch.program = program;
    const Run run = runHost({QStringLiteral("demo")}, launch);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Reaching the last line shows that the plug-in and data found were usable, beyond being named
    // in the output.
    const QString missing = firstMissingLine(run.out, {QStringLiteral("Plug-in: ") + prefix.filePath(pluginFound),
                                                       QStringLiteral("Install root: ") + data, QStringLiteral("Demo finished")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

QTEST_GUILESS_MAIN(tst_TKWHost)
#include "tst_tkwhost.moc"
