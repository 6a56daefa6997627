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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString c_sPricing = QStringLiteral(TKW_DATA_DIR "/samples/pricing");

struct Run
{
    int exitCode = -1; // -1: the host did not end by itself (a crash, a signal, a hang)
    QString out;
    QString err;
};

Run runHost(const QStringList &arguments)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TKW_INSTALL_ROOT"));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(TKW_HOST_FILE), arguments);
    Run run;
    if (!host.waitForFinished(120000) || host.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = host.exitCode();
    run.out = QString::fromUtf8(host.readAllStandardOutput());
    run.err = QString::fromUtf8(host.readAllStandardError());
    return run;
}

QByteArray contentOf(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

/// The soft limit on the size of files written, for this process and the programs it starts.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_isSet = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_isSet = m_isSet && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_isSet)
            setrlimit(RLIMIT_FSIZE, &m_before);
    }
    bool isSet() const { return m_isSet; }

private:
    rlimit m_before = {};
    bool m_isSet = false;
};

struct Interruption
{
    bool started = false;
    int status = -1;
    QString out;
    QString err;
};

// Starts the host with its standard error on a full pipe, so that it waits at the first line of the
// conversion's progress (after its copy of the pricing project); once the copy has begun, sends it
// SIGINT, then reads what it writes until it ends.
Interruption interruptConvert(const QStringList &arguments, const QString &outFolder, const QString &outFile)
{
    Interruption result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (write(fds[1], block, sizeof block) > 0) {
    }
    while (write(fds[1], block, 1) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);

    const QByteArray outPath = QFile::encodeName(outFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // the test's runner may have left SIGINT ignored, which the host would keep
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<QByteArray> texts{QByteArrayLiteral(TKW_HOST_FILE)};
    for (const QString &argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    result.started = true;

    QElapsedTimer clock;
    clock.start();
    // the first entry of the copy: the host has its handler of SIGINT by then
    const auto copying = [&outFolder] { return QFileInfo(outFolder).isDir() && !QDir(outFolder).isEmpty(); };
    while (!copying() && clock.elapsed() < 60000)
        QTest::qSleep(1);
    kill(pid, copying() ? SIGINT : SIGKILL);
    QByteArray err;
    char buffer[4096];
    pollfd readable{fds[0], POLLIN, 0};
    while (clock.elapsed() < 120000 && poll(&readable, 1, 1000) >= 0) {
        if (!(readable.revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        err.append(buffer, int(n));
    }
    close(fds[0]);
    if (clock.elapsed() >= 120000)
        kill(pid, SIGKILL);
    waitpid(pid, &result.status, 0);
    // the pipe's filling of zero bytes comes first
    result.err = QString::fromUtf8(err.mid(err.lastIndexOf('\0') + 1));
    result.out = QString::fromUtf8(contentOf(outFile));
    return result;
}

} // namespace

class tst_HostUse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedConvertLeavesTheOutFolder_data();
    void failedConvertLeavesTheOutFolder();
    void convertUnderAFileSizeLimit();
    void convertWithoutTemplateConfiguration();
    void outFolderInsideThePricingProject_data();
    void outFolderInsideThePricingProject();
    void workFolderInsideTheSamples_data();
    void workFolderInsideTheSamples();
    void convertRefusesTheWorkOption();
    void convertWithItsResultsLost();
    void demoNamesThePricingSample();
    void progressOnATerminal();
    void interruptedConvert_data();
    void interruptedConvert();
};

void tst_HostUse::failedConvertLeavesTheOutFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("outFolder");
    QTest::addColumn<QString>("message");

    // an empty content removes the file; an out folder "empty/..." lies in a folder that exists empty
    QTest::newRow("job file missing, new folder")
        << QStringLiteral("KDSFiles/Job3.KDS") << QByteArray() << QStringLiteral("out")
        << QStringLiteral("tkwhost: 项目下有未新建单位工程，不能新建验工计价! (code -1)");
    QTest::newRow("job file missing, new folders") << QStringLiteral("KDSFiles/Job3.KDS") << QByteArray()
                                                   << QStringLiteral("new/below/out")
                                                   << QStringLiteral("不能新建验工计价!");
    QTest::newRow("job file missing, empty folder") << QStringLiteral("KDSFiles/Job3.KDS") << QByteArray()
                                                    << QStringLiteral("empty") << QStringLiteral("不能新建验工计价!");
    QTest::newRow("job file no model file") << QStringLiteral("KDSFiles/Job3.KDS") << QByteArray("not a model")
                                            << QStringLiteral("out")
                                            << QStringLiteral("KDSFiles/Job3.KDS\": it is no model file");
    QTest::newRow("editor file no model file, empty folder")
        << QStringLiteral("KDSFiles/BidEditor.KDS") << QByteArray("not a model") << QStringLiteral("empty")
        << QStringLiteral("KDSFiles/BidEditor.KDS\": it is no model file");
}

// A refused or failed conversion leaves no half-converted copy behind: a new out folder is gone
// again, an empty one empty; the pricing project is only read.
void tst_HostUse::failedConvertLeavesTheOutFolder()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, outFolder);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString pricing = folder.filePath(QStringLiteral("pricing"));
    QVERIFY(copyTree(c_sPricing, pricing));
    if (content.isEmpty()) {
        QVERIFY(QFile::remove(pricing + QLatin1Char('/') + file));
    } else {
        QFile broken(pricing + QLatin1Char('/') + file);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate) && broken.write(content) == content.size());
    }
    const QStringList pricingFiles = entriesBelow(pricing);
    const QByteArray bid = contentOf(pricing + QStringLiteral("/DemoPricing.KDS"));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("empty"))));
    const QStringList before = entriesBelow(folder.path());

    const Run run = runHost({QStringLiteral("convert"), pricing, folder.filePath(outFolder)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.out.contains(QStringLiteral("Converted")), qPrintable(run.out));
    QCOMPARE(entriesBelow(folder.path()), before);
    QCOMPARE(entriesBelow(pricing), pricingFiles);
    QCOMPARE(contentOf(pricing + QStringLiteral("/DemoPricing.KDS")), bid);
}

// A copy that outgrows the file size limit (ulimit -f) is a failed write with the system's reason, not
// the end of the process with a half-written file.
void tst_HostUse::convertUnderAFileSizeLimit()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("out"));
    Run run;
    {
        // the sample's job files are some 30 KB
        const FileSizeLimit limit(20000);
        QVERIFY(limit.isSet());
        run = runHost({QStringLiteral("convert"), c_sPricing, out});
    }
    QVERIFY2(run.exitCode == 1, qPrintable(QStringLiteral("exit code %1\n").arg(run.exitCode) + run.err));
    QVERIFY2(run.err.contains(QStringLiteral("File too large")), qPrintable(run.err));
    QVERIFY2(run.err.contains(out + QStringLiteral("/KDSFiles/")), qPrintable(run.err));
    QCOMPARE(entriesBelow(folder.path()), QStringList());
}

// An install root whose region configures no templates: the message says so and names the file it
// had to convert, not the region's folder as a model file that does not exist.
void tst_HostUse::convertWithoutTemplateConfiguration()
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    QVERIFY(copyTree(QStringLiteral(TKW_DATA_DIR), data));
    const QString region = data + QStringLiteral("/Region/DemoRegion/Standard/");
    QVERIFY(QFile::remove(region + QStringLiteral("Config/TemplateConfig.KDS")));
    const QString out = folder.filePath(QStringLiteral("out"));
    const Run run = runHost({QStringLiteral("convert"), QStringLiteral("--data"), data, data + QStringLiteral("/samples/pricing"), out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("the template configuration of the region \"%1\" names no template for \"%2\"")
                                  .arg(region, out + QStringLiteral("/DemoPricing.KDS"))),
             qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(out));
}

void tst_HostUse::outFolderInsideThePricingProject_data()
{
    QTest::addColumn<QString>("outFolder");
    QTest::addColumn<QString>("message");

    QTest::newRow("inside") << QStringLiteral("pricing/out") << QStringLiteral("lies inside the pricing project");
    QTest::newRow("deeper, new") << QStringLiteral("pricing/new/out") << QStringLiteral("lies inside the pricing project");
    QTest::newRow("through a link") << QStringLiteral("link/out") << QStringLiteral("lies inside the pricing project");
    QTest::newRow("the project") << QStringLiteral("link") << QStringLiteral("is the pricing project");
}

// The copy would read the project while it writes into it, copying its own output, and the pricing
// project, which is only read, would gain the folder.
void tst_HostUse::outFolderInsideThePricingProject()
{
    QFETCH(QString, outFolder);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString pricing = folder.filePath(QStringLiteral("pricing"));
    QVERIFY(copyTree(c_sPricing, pricing));
    QVERIFY(QFile::link(pricing, folder.filePath(QStringLiteral("link"))));
    const QStringList before = entriesBelow(folder.path());
    const Run run = runHost({QStringLiteral("convert"), pricing, folder.filePath(outFolder)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: the folder \"%1\" ").arg(folder.filePath(outFolder)) + message),
             qPrintable(run.err));
    QCOMPARE(entriesBelow(folder.path()), before);
}

void tst_HostUse::workFolderInsideTheSamples_data()
{
    QTest::addColumn<QString>("workFolder");

    QTest::newRow("in the measurement sample") << QStringLiteral("samples/measurement/work");
    QTest::newRow("in the pricing sample") << QStringLiteral("samples/pricing/work");
}

// The demo copies the measurement sample into its work folder and converts the pricing sample into
// it: inside a sample, the copy would take in itself and the install root's samples would change.
void tst_HostUse::workFolderInsideTheSamples()
{
    QFETCH(QString, workFolder);
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    QVERIFY(copyTree(QStringLiteral(TKW_DATA_DIR), data));
    const QStringList before = entriesBelow(data);
    const QString work = data + QLatin1Char('/') + workFolder;
    const Run run = runHost({QStringLiteral("demo"), QStringLiteral("--data"), data, QStringLiteral("--work"), work});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: the work folder \"%1\" lies inside the samples \"%2/samples\"").arg(work, data)),
             qPrintable(run.err));
    QCOMPARE(entriesBelow(data), before);
}

// --work belongs to demo: convert would leave it unused without a word and write elsewhere.
void tst_HostUse::convertRefusesTheWorkOption()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("out"));
    const Run run = runHost({QStringLiteral("convert"), c_sPricing, out, QStringLiteral("--work"), folder.filePath(QStringLiteral("work"))});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: --work is an option of demo")), qPrintable(run.err));
    QCOMPARE(entriesBelow(folder.path()), QStringList());
}

// As for the demo, results that cannot be written fail the command; the converted project stays.
void tst_HostUse::convertWithItsResultsLost()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("out"));
    QProcess host;
    host.setStandardOutputFile(QStringLiteral("/dev/full"));
    host.start(QStringLiteral(TKW_HOST_FILE), {QStringLiteral("convert"), c_sPricing, out});
    QVERIFY(host.waitForFinished(120000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QCOMPARE(host.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("tkwhost: cannot write the results to the standard output: No space left on device")),
             qPrintable(err));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/KDSFiles/HT2.KDS")));
}

// The demo's conversion works on a temporary copy of the pricing sample: a message names the sample's
// file, not a path under the measurement sample that never was.
void tst_HostUse::demoNamesThePricingSample()
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    QVERIFY(copyTree(QStringLiteral(TKW_DATA_DIR), data));
    QFile broken(data + QStringLiteral("/samples/pricing/KDSFiles/Job3.KDS"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate) && broken.write("not a model") == 11);
    broken.close();
    const Run run = runHost({QStringLiteral("demo"), QStringLiteral("--data"), data});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: convert the sample pricing project: Cannot read the model file \"%1\": it is no model file")
                                  .arg(broken.fileName())),
             qPrintable(run.err));
}

// The columns a text takes on a terminal: a Chinese character takes two.
int columnsOf(const QString &text)
{
    int columns = 0;
    for (const QChar c : text)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return columns;
}

// On a terminal the progress is redrawn in place: every drawing covers the columns of the one before,
// so that no end of a longer Chinese text is left on the screen.
void tst_HostUse::progressOnATerminal()
{
    QTemporaryDir folder;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const QByteArray terminal = ptsname(master);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminal.constData(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<QByteArray> texts{QByteArrayLiteral(TKW_HOST_FILE), QByteArrayLiteral("convert"), QFile::encodeName(c_sPricing),
                                  QFile::encodeName(folder.filePath(QStringLiteral("out")))};
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        close(master);
    QCOMPARE(spawned, 0);
    QByteArray shown;
    char buffer[4096];
    pollfd readable{master, POLLIN, 0};
    QElapsedTimer clock;
    clock.start();
    // the read fails (EIO) once the host has ended and the terminal has no writer left
    while (clock.elapsed() < 120000 && poll(&readable, 1, 1000) >= 0) {
        if (!(readable.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, int(n));
    }
    close(master);
    int status = -1;
    waitpid(pid, &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const QStringList lines = QString::fromUtf8(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    int drawings = 0;
    for (const QString &line : lines) {
        const QStringList drawn = line.split(QLatin1Char('\r'));
        for (int i = 2; i < drawn.size(); ++i) {
            ++drawings;
            // the padding of the one before is blank already
            QString before = drawn.at(i - 1);
            while (before.endsWith(QLatin1Char(' ')))
                before.chop(1);
            QVERIFY2(columnsOf(drawn.at(i)) >= columnsOf(before),
                     qPrintable(QStringLiteral("\"%1\" leaves the end of \"%2\"").arg(drawn.at(i), drawn.at(i - 1))));
        }
    }
    QVERIFY2(drawings > 5, shown.constData());
}

void tst_HostUse::interruptedConvert_data()
{
    QTest::addColumn<bool>("outFolderExists");

    QTest::newRow("new out folder") << false;
    QTest::newRow("empty out folder") << true;
}

// Ctrl-C while the conversion runs: the conversion is not reported as done, the out folder is left
// as it was, and the host ends with 130 and says so.
void tst_HostUse::interruptedConvert()
{
    QFETCH(bool, outFolderExists);
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("out"));
    const QString results = folder.filePath(QStringLiteral("results.txt"));
    if (outFolderExists)
        QVERIFY(QDir().mkpath(out));
    // the signal comes while the host copies, or waits to write the conversion's first progress line
    const Interruption run = interruptConvert({QStringLiteral("convert"), c_sPricing, out}, out, results);
    QVERIFY(run.started);
    QVERIFY2(WIFEXITED(run.status), qPrintable(QStringLiteral("status %1\n").arg(run.status) + run.err));
    QCOMPARE(WEXITSTATUS(run.status), 130);
    QVERIFY2(run.err.contains(QStringLiteral("tkwhost: interrupted; the folder \"%1\" is left as it was").arg(out)),
             qPrintable(run.err));
    QVERIFY2(!run.out.contains(QStringLiteral("Converted")), qPrintable(run.out));
    const QStringList left = outFolderExists ? QStringList{out, results} : QStringList{results};
    QCOMPARE(entriesBelow(folder.path()), left);
}

QTEST_GUILESS_MAIN(tst_HostUse)
#include "tst_hostuse.moc"
