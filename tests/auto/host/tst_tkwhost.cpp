#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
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

} // namespace

class tst_TKWHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoPrintsTheProject();
    void demoKeepsTheWorkFolderItIsGiven();
    void commandLine_data();
    void commandLine();
    void failures_data();
    void failures();
};

void tst_TKWHost::demoPrintsTheProject()
{
    const Run run = runHost({QStringLiteral("demo")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    const QStringList expected = {
        QStringLiteral("Region: DemoRegion / Standard"),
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
        QStringLiteral("Demo finished"),
    };
    // the lines come in this order (other steps may print lines between them)
    int at = 0;
    for (const QString &line : expected) {
        const int found = lines.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: \"%1\"\n%2").arg(line, run.out)));
        at = found + 1;
    }
    QVERIFY2(run.err.contains(QStringLiteral("100%  Opened 3 unit projects")), qPrintable(run.err));
}

void tst_TKWHost::demoKeepsTheWorkFolderItIsGiven()
{
    QTemporaryDir folder;
    const QString work = folder.filePath(QStringLiteral("work"));
    const Run run = runHost({QStringLiteral("demo"), QStringLiteral("--work"), work});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(QStringLiteral("Work folder: ") + QDir(work).absolutePath()));
    for (const QString &file : {QStringLiteral("DemoProject.KDS"), QStringLiteral("KDSFiles/Job3.KDS"), QStringLiteral("KDSFiles/HT5.KDS")})
        QVERIFY2(QFile::exists(work + QLatin1Char('/') + file), qPrintable(file));
}

void tst_TKWHost::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("onStandardOutput");

    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("demo ") << true;
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("no command given") << false;
    QTest::newRow("unknown command") << QStringList{QStringLiteral("convert")} << 2 << QStringLiteral("unknown command \"convert\"") << false;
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
    QVERIFY2((onStandardOutput ? run.out : run.err).contains(said), qPrintable(run.out + run.err));
}

void tst_TKWHost::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("library without the entry points")
        << QStringList{QStringLiteral("--plugin"), QStringLiteral(TKW_ENGINE_FILE)}
        << QStringLiteral("does not export getYFMServiceFacade and initEngine");
    QTest::newRow("no library") << QStringList{QStringLiteral("--plugin"), QStringLiteral("/nonexistent/libnone.so")}
                                << QStringLiteral("cannot load the plug-in \"/nonexistent/libnone.so\"");
    QTest::newRow("no install root") << QStringList{QStringLiteral("--data"), QStringLiteral("/nonexistent")}
                                     << QStringLiteral("the install root \"/nonexistent\" does not exist");
    QTest::newRow("no such region") << QStringList{QStringLiteral("--region"), QStringLiteral("Atlantis")}
                                    << QStringLiteral("no region folder \"Atlantis\"");
    QTest::newRow("work folder in use") << QStringList{QStringLiteral("--work"), QStringLiteral(TKW_DATA_DIR)}
                                        << QStringLiteral("is not empty");
}

// Each failure ends the demo with exit code 1 and a message on the standard error.
void tst_TKWHost::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = runHost(QStringList{QStringLiteral("demo")} + arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("tkwhost: ")) || run.err.contains(QStringLiteral("\ntkwhost: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("Demo finished")));
}

QTEST_GUILESS_MAIN(tst_TKWHost)
#include "tst_tkwhost.moc"
