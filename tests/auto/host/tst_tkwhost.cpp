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

// Empty when the expected lines come in this order (other lines may come between them), else the
// first line missing or out of order, with the output.
QString firstMissingLine(const QString &out, const QStringList &expected)
{
    const QStringList lines = out.split(QLatin1Char('\n'));
    int at = 0;
    for (const QString &line : expected) {
        const int found = lines.indexOf(line, at);
        if (found < 0)
            return QStringLiteral("missing or out of order: \"%1\"\n%2").arg(line, out);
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
    void commandLine_data();
    void commandLine();
    void failures_data();
    void failures();
};

void tst_TKWHost::demoPrintsTheProject()
{
    const Run run = runHost({QStringLiteral("demo")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList expected = {
        QStringLiteral("Region: DemoRegion / Standard"),
        QStringLiteral("Region plug-in: the job option \"IsNeedSyncTKWJobToBid\" answers yes"),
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
    const QString missing = firstMissingLine(run.out, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(run.err.contains(QStringLiteral("100%  Opened 3 unit projects")), qPrintable(run.err));
}

// The resources of the two units inside the contract merge into one row of the bid's summary, those
// outside the contract stay apart; an edit in a unit recomputes the bill's percentages and its zero
// flag and reaches the bid's row at once; the undo puts the bills back and pushes nothing into the bid.
void tst_TKWHost::demoMergesResourcesAndEditsAUnit()
{
    const Run run = runHost({QStringLiteral("demo")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString labourer = QStringLiteral("00010101  Labourer (man-day), inside the contract: market 150.00, budget 120.00, contract 120.00");
    const QString subItemBefore = QStringLiteral("quantity 200.00 (16.67%), declared 200.00 (16.67%), declared zero: no");
    const QString measureBefore = QStringLiteral("quantity 180.00 (28.13%, actual 28.13%), declared 150.00 (23.44%), declared zero: no");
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
