/*
 * Starts the program named by TKW_HOST_FILE with the argument demo, once per data row, and checks
 * what it writes to the standard error. A row pairs a QT_LOGGING_RULES value with the beginnings
 * of the lines that value must produce. The check runs both ways: each beginning has to be found,
 * and a logged line from a category the row doesn't list fails the test.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

// What the demo writes to the standard error besides its progress bar: by default nothing of the
// libraries' diagnostics, and each library's debug lines when QT_LOGGING_RULES switches them on.
class tst_TKWHostLogging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categories_data();
    void categories();
};

void tst_TKWHostLogging::categories_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("shown");

    // The null rules leave the variable unset, and the empty list makes any category line a
    // failure.
    QTest::newRow("default") << QString() << QStringList();
    // The wildcard covers both kds and kds.file, so this row expects a line from each.
    QTest::newRow("engine") << QStringLiteral("kds*.debug=true")
                            << QStringList{QStringLiteral("kds: engine KDS 1.0 started"), QStringLiteral("kds.file: read ")};
    QTest::newRow("model files only") << QStringLiteral("kds.file.debug=true") << QStringList{QStringLiteral("kds.file: read ")};
    QTest::newRow("framework debug log") << QStringLiteral("prx.log.debug=true")
                                         << QStringList{QStringLiteral("prx.log: TKWBidDataProvider::createJobFile 3")};
    QTest::newRow("plug-in") << QStringLiteral("tkw.debug=true")
                             << QStringList{QStringLiteral("tkw: engine started"), QStringLiteral("tkw: service facade for 1 region plug-ins")};
}

void tst_TKWHostLogging::categories()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, shown);

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TKW_INSTALL_ROOT"));
    // A value inherited from the calling shell would otherwise reach the child and change what it
    // logs.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(TKW_HOST_FILE), {QStringLiteral("demo")});
    // Also false when the process could not be started, not only after the two minutes.
    QVERIFY(host.waitForFinished(120000));
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(err));

    // Picks out lines such as "kds.file: read ..."; other output is ignored here and only appears
    // in failure messages.
    const QRegularExpression category(QStringLiteral("^(kds|prx|tkw)[a-z.]*: "));
    QStringList logged;
    for (const QString &line : err.split(QLatin1Char('\n'))) {
        if (category.match(line).hasMatch())
            logged.append(line);
    }
    for (const QString &start : shown) {
        const bool found = std::any_of(logged.cbegin(), logged.cend(), [&](const QString &line) { return line.startsWith(start); });
        QVERIFY2(found, qPrintable(QStringLiteral("no line \"%1...\" in:\n%2").arg(start, err)));
    }
    // nothing but what the rules switched on
    for (const QString &line : logged) {
        // Compares up to and including the colon: "kds.file: read " is cut to "kds.file:", which
        // accepts other kds.file lines but not one starting with "kds: ".
        const bool expected = std::any_of(shown.cbegin(), shown.cend(), [&](const QString &start) {
            return line.startsWith(start.left(start.indexOf(QLatin1Char(':')) + 1));
        });
        QVERIFY2(expected, qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(tst_TKWHostLogging)
#include "tst_tkwhostlogging.moc"
