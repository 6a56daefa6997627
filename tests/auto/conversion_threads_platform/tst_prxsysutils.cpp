/*
 * Tests the system figures the framework reports: physical memory, ideal thread count, resident
 * size and GUID text. Memory and thread count can be overridden through static calls, so a test
 * that sets an override also clears it; otherwise later tests would read the false figure. The
 * real memory total is compared with /proc/meminfo, which ties that test to Linux.
 */
#include "PRXException.h"
#include "PRXSysUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

class tst_PRXSysUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void physicalMemoryOfTheMachine();
    void physicalMemoryOverride();
    void badMemoryOverrideIsRefused_data();
    void badMemoryOverrideIsRefused();
    void idealThreadCountOverride();
    void workingSetSize();
    void guidText();
};

void tst_PRXSysUtils::physicalMemoryOfTheMachine()
{
    quint64 total = 0;
    quint64 available = 0;
    PRXSysUtils::queryPhysicalMemory(total, available);
    // The floor of 256 MiB also catches a total left in kB: 16 GiB would then read as 16777216,
    // far below 268435456.
    QVERIFY(total > quint64(256) * 1024 * 1024);
    QVERIFY(available > 0);
    QVERIFY(available <= total);

    // The figure is the kernel's MemTotal, in bytes.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    QVERIFY(meminfo.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromLatin1(meminfo.readAll());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB")).match(text);
    QVERIFY(match.hasMatch());
    QCOMPARE(total, match.captured(1).toULongLong() * 1024);
}

void tst_PRXSysUtils::physicalMemoryOverride()
{
    PRXSysUtils::setPhysicalMemoryOverride(1000, 150);
    quint64 total = 0;
    quint64 available = 0;
    PRXSysUtils::queryPhysicalMemory(total, available);
    QCOMPARE(total, quint64(1000));
    QCOMPARE(available, quint64(150));

    PRXSysUtils::clearPhysicalMemoryOverride();
    PRXSysUtils::queryPhysicalMemory(total, available);
    // A total above 1000 shows that the override is gone and the machine's own figure is back.
    QVERIFY(total > 1000);
}

void tst_PRXSysUtils::badMemoryOverrideIsRefused_data()
{
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("available");
    QTest::newRow("no memory at all") << quint64(0) << quint64(0);
    QTest::newRow("more available than there is") << quint64(100) << quint64(101);
}

void tst_PRXSysUtils::badMemoryOverrideIsRefused()
{
    QFETCH(quint64, total);
    QFETCH(quint64, available);
    QVERIFY_EXCEPTION_THROWN(PRXSysUtils::setPhysicalMemoryOverride(total, available), PRXException);
    // A refused override must leave no trace: in the second data row a stored total of 100 would
    // fail the check below.
    quint64 realTotal = 0;
    quint64 realAvailable = 0;
    PRXSysUtils::queryPhysicalMemory(realTotal, realAvailable);
    QVERIFY(realTotal > 1000);
}

void tst_PRXSysUtils::idealThreadCountOverride()
{
    QCOMPARE(PRXSysUtils::idealThreadCount(), QThread::idealThreadCount());
    PRXSysUtils::setIdealThreadCountOverride(-1);
    // Minus one comes back unchanged, so the override is not limited to positive counts.
    QCOMPARE(PRXSysUtils::idealThreadCount(), -1);
    PRXSysUtils::clearIdealThreadCountOverride();
    QCOMPARE(PRXSysUtils::idealThreadCount(), QThread::idealThreadCount());
}

void tst_PRXSysUtils::workingSetSize()
{
    const quint64 before = PRXSysUtils::getMemoryWorkingSetSize();
    QVERIFY(before > 0);
    // Touch 64 MiB; the resident size grows by about that much.
    QByteArray block(64 * 1024 * 1024, 'x');
    // Only half of the block, 32 MiB, is demanded, which leaves room for pages the process gives
    // back in the meantime.
    QVERIFY(PRXSysUtils::getMemoryWorkingSetSize() >= before + quint64(block.size()) / 2);
}

void tst_PRXSysUtils::guidText()
{
    const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = PRXSysUtils::getGUIDString();
        QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
        seen.insert(guid);
    }
    // The set drops duplicates, so 100 entries mean 100 different GUIDs.
    QCOMPARE(seen.size(), 100);
}

QTEST_GUILESS_MAIN(tst_PRXSysUtils)
#include "tst_prxsysutils.moc"
