/*
 * Tests a set of independent utilities: install paths and version numbers, the ini file and its
 * update lock, key-value texts, cost item bytes, Chinese numerals, the user action log, the call
 * trace and name constants. Conversions are mostly checked against fixed expected values, and
 * where both directions exist, by a round trip. The install root, the log and the trace are
 * reached through static calls and outlive a single test, so the root is reset after each test and
 * the other two are cleared before they are filled. File tests work in temporary folders of their
 * own.
 */
#include "PRXCostItemArrayUtils.h"
#include "PRXException.h"
#include "PRXIniFile.h"
#include "PRXIniFileUpdateLocker.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXStrKeyStrValue.h"
#include "PRXStrUtils.h"
#include "PRXUserActionLogUtils.h"
#include "PlatformTrace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

// A file that can't be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_PRXUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void installPaths();
    void versionNumbers_data();
    void versionNumbers();
    void uniqueTempPaths();
    void iniReadsWhatItWrote();
    void iniBuffersWritesWhileLocked();
    void lockerReleasesOnException();
    void iniFromSeveralThreads();
    void keyValueTexts();
    void costItemBytes();
    void damagedCostItemBytes_data();
    void damagedCostItemBytes();
    void chineseNumerals_data();
    void chineseNumerals();
    void chineseNumeralsRefuseOtherTexts_data();
    void chineseNumeralsRefuseOtherTexts();
    void userActionLogKeepsEntries();
    void traceKeepsOrder();
    void nameConstants();
};

// Qt Test calls this after each test function and each data row, also when a comparison has ended
// the test early, so a root set by one test can't leak into the next.
void tst_PRXUtils::cleanup()
{
    PRXInstallPathUtils::setInstallRoot(QString());
}

void tst_PRXUtils::installPaths()
{
    // The root is given without a closing slash and comes back with one; the other paths are built
    // on that form.
    PRXInstallPathUtils::setInstallRoot(QStringLiteral("/opt/tkw"));
    QCOMPARE(PRXInstallPathUtils::installRoot(), QStringLiteral("/opt/tkw/"));
    QCOMPARE(PRXInstallPathUtils::getYFMRegionPath(QStringLiteral("GuangDong"), QStringLiteral("2018")),
             QStringLiteral("/opt/tkw/Region/GuangDong/2018/"));
    QCOMPARE(PRXInstallPathUtils::getYFMRegionKDSPath(QStringLiteral("GuangDong"), QStringLiteral("2018")),
             QStringLiteral("/opt/tkw/Region/GuangDong/2018/KDSFiles/"));
    // An empty version drops its folder level instead of leaving a double slash.
    QCOMPARE(PRXInstallPathUtils::getYFMRegionPath(QStringLiteral("GuangDong"), QString()),
             QStringLiteral("/opt/tkw/Region/GuangDong/"));
    QCOMPARE(PRXInstallPathUtils::getYFMCorePath(), QStringLiteral("/opt/tkw/Core/"));
    QCOMPARE(PRXInstallPathUtils::getYFMCoreKDSPath(), QStringLiteral("/opt/tkw/Core/KDSFiles/"));
    QCOMPARE(PRXInstallPathUtils::getYFMCoreKDFPath(), QStringLiteral("/opt/tkw/Core/KDFFiles/"));

    // With the explicit root emptied, the path is taken from the environment variable, and its
    // backslashes come out as forward slashes.
    PRXInstallPathUtils::setInstallRoot(QString());
    qputenv("TKW_INSTALL_ROOT", "C:\\tkw");
    QCOMPARE(PRXInstallPathUtils::getYFMCorePath(), QStringLiteral("C:/tkw/Core/"));
    qunsetenv("TKW_INSTALL_ROOT");
}

// Each part after the first fills four decimal digits: 5.2300.2.527 becomes 5|2300|0002|0527, that
// is 5230000020527. Absent parts count as zero, so 5.1603 ends in eight zeros. A part of 10000
// would need a fifth digit and spill into its neighbour, so it gives -1 like malformed text.
void tst_PRXUtils::versionNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::newRow("four parts") << QStringLiteral("5.2300.2.527") << Q_INT64_C(5230000020527);
    QTest::newRow("fewer parts") << QStringLiteral("5.1603") << Q_INT64_C(5160300000000);
    QTest::newRow("empty") << QString() << Q_INT64_C(-1);
    QTest::newRow("malformed") << QStringLiteral("5.x.1") << Q_INT64_C(-1);
    QTest::newRow("too many parts") << QStringLiteral("1.2.3.4.5") << Q_INT64_C(-1);
    QTest::newRow("part too large") << QStringLiteral("1.10000") << Q_INT64_C(-1);
}

void tst_PRXUtils::versionNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QCOMPARE(PRXInstallPathUtils::versionStrToInt64(text), number);
    // The fixed width makes number order follow version order: 5160300000000 is less than
    // 5230000020527. This check doesn't depend on the data row.
    QVERIFY(PRXInstallPathUtils::versionStrToInt64(QStringLiteral("5.1603.0.0"))
            < PRXInstallPathUtils::versionStrToInt64(QStringLiteral("5.2300.2.527")));
}

// The call creates the folder as well as naming it, so whoever asks for a path also has to remove
// it, as done at the end here.
void tst_PRXUtils::uniqueTempPaths()
{
    const QString a = PRXInstallPathUtils::getUniqueTempPath();
    const QString b = PRXInstallPathUtils::getUniqueTempPath();
    QVERIFY(a != b);
    QVERIFY(QDir(a).exists());
    QVERIFY(a.endsWith(QLatin1Char('/')));
    QDir(a).removeRecursively();
    QDir(b).removeRecursively();
}

void tst_PRXUtils::iniReadsWhatItWrote()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    {
        // The inner scope ends this object before the file is opened again, so the later reads can
        // only be served from disk.
        PRXIniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("Job1"), QStringLiteral("INPRXHash"), QStringLiteral("none")), QStringLiteral("none"));
        // The value holds the equals sign, semicolon and backslash, and the next one a line break;
        // each must come back as part of the value and not split the entry.
        ini.writeString(QStringLiteral("Job1"), QStringLiteral("INPRXHash"), QStringLiteral("ab=cd;\\x"));
        ini.writeString(QStringLiteral("Bid"), QStringLiteral("Name"), QStringLiteral("一号\n楼"));
        // Section and key names ignore case: "job1" adds to the existing "Job1" section, which is
        // why two sections are listed later, in order of creation and with their first spelling.
        ini.writeInteger(QStringLiteral("job1"), QStringLiteral("count"), 3);
    }
    // The same file, named with a backslash as separator, which has to be accepted on every
    // platform.
    PRXIniFile again(QStringLiteral("%1\\Config.ini").arg(dir.path()));
    QCOMPARE(again.readString(QStringLiteral("JOB1"), QStringLiteral("inprxhash"), QString()), QStringLiteral("ab=cd;\\x"));
    QCOMPARE(again.readString(QStringLiteral("Bid"), QStringLiteral("Name"), QString()), QStringLiteral("一号\n楼"));
    QCOMPARE(again.readInteger(QStringLiteral("Job1"), QStringLiteral("Count"), 0), 3);
    QVERIFY(again.valueExists(QStringLiteral("Job1"), QStringLiteral("count")));
    QCOMPARE(again.sections(), (QStringList{QStringLiteral("Job1"), QStringLiteral("Bid")}));
    again.eraseSection(QStringLiteral("job1"));
    // A fresh object reads the file while the first one is still alive, so an unlocked erase must
    // reach the disk at once.
    QVERIFY(!PRXIniFile(path).valueExists(QStringLiteral("Job1"), QStringLiteral("Count")));
}

void tst_PRXUtils::iniBuffersWritesWhileLocked()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    PRXIniFile ini(path);
    // Written before any lock is taken, so the file has known content to compare with during the
    // lock.
    ini.writeString(QStringLiteral("Bid"), QStringLiteral("Hash"), QStringLiteral("old"));
    const QByteArray before = readAll(path);
    {
        PRXIniFileUpdateLocker outer(&ini);
        {
            // Locks nest: the end of the inner one must not write the file or end the update,
            // which the checks after its scope show.
            PRXIniFileUpdateLocker inner(&ini);
            ini.writeString(QStringLiteral("Bid"), QStringLiteral("Hash"), QStringLiteral("new"));
        }
        QVERIFY(ini.isUpdating());
        // Reads during the lock see the buffered value, although the file still holds "old".
        QCOMPARE(ini.readString(QStringLiteral("Bid"), QStringLiteral("Hash"), QString()), QStringLiteral("new"));
        QCOMPARE(readAll(path), before); // nothing reaches the file while the lock is held
    }
    QVERIFY(!ini.isUpdating());
    // Releasing the outer lock writes the buffer; a second object finds "new" while the first is
    // still open.
    QCOMPARE(PRXIniFile(path).readString(QStringLiteral("Bid"), QStringLiteral("Hash"), QString()), QStringLiteral("new"));
    PRXIniFileUpdateLocker nothing(nullptr); // a null file locks nothing
}

void tst_PRXUtils::lockerReleasesOnException()
{
    QTemporaryDir dir;
    PRXIniFile ini(dir.filePath(QStringLiteral("Config.ini")));
    try {
        // Unwinding destroys the locker before the handler runs. Without that release the ini
        // would stay in update mode and later writes would never reach the file.
        PRXIniFileUpdateLocker locker(&ini);
        QVERIFY(ini.isUpdating());
        throw PRXException(QStringLiteral("failed"), -1);
    } catch (const PRXException &) {
    }
    QVERIFY(!ini.isUpdating());
}

void tst_PRXUtils::iniFromSeveralThreads()
{
    QTemporaryDir dir;
    PRXIniFile ini(dir.filePath(QStringLiteral("Config.ini")));
    // Held by this thread until the end, so the 200 writes below are buffered. Writers in other
    // threads must not wait for this lock to be released, or the joins would never return. Being
    // declared after the ini, the locker is destroyed before it.
    PRXIniFileUpdateLocker locker(&ini);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads run;
        // the ini is shared by reference and outlives them, as they're joined below.
        threads.emplace_back([&ini, t] {
            for (int i = 0; i < 50; ++i)
                ini.writeInteger(QStringLiteral("Job%1").arg(t), QStringLiteral("Key%1").arg(i), i);
        });
    }
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(ini.readInteger(QStringLiteral("Job3"), QStringLiteral("Key49"), -1), 49);
    QCOMPARE(ini.sections().size(), 4);
}

void tst_PRXUtils::keyValueTexts()
{
    // Empty pieces are skipped, a piece without an equals sign still becomes a key, and a repeated
    // key keeps its last value. That leaves Price, Name and Flag.
    const QHash<QString, QString> hash = PRXStrKeyStrValue::getFieldHash(QStringLiteral("Price=1.5;;Name=钢筋;Flag;Price=2"));
    QCOMPARE(hash.value(QStringLiteral("Price")), QStringLiteral("2"));
    QCOMPARE(hash.value(QStringLiteral("Name")), QStringLiteral("钢筋"));
    QVERIFY(hash.contains(QStringLiteral("Flag")));
    QCOMPARE(hash.size(), 3);

    // Keeps the pairs of the first text that the second doesn't hold with the same value: A=1 is
    // dropped, B stays with the first text's 2, not 5, and C stays as it is absent from the
    // second.
    const QHash<QString, QString> changed = PRXStrKeyStrValue::deleteSameHash(QStringLiteral("A=1;B=2;C=3"), QStringLiteral("A=1;B=5"));
    QCOMPARE(changed.keys().size(), 2);
    QCOMPARE(changed.value(QStringLiteral("B")), QStringLiteral("2"));
    QCOMPARE(changed.value(QStringLiteral("C")), QStringLiteral("3"));

    QHash<QString, QString> into = PRXStrKeyStrValue::getFieldHash(QStringLiteral("A=1"));
    PRXStrKeyStrValue::addHash(into, changed);
    // QHash has no defined order, so the text is stable only because toText puts the keys in
    // order.
    QCOMPARE(PRXStrKeyStrValue::toText(into), QStringLiteral("A=1;B=2;C=3"));
}

void tst_PRXUtils::costItemBytes()
{
    // Covers a fraction, a negative value, a large key and a value so small that rounding to a few
    // decimals would turn it into zero.
    const QList<KeyValueItem> items{{1, 0.25}, {7, -3.5}, {1004010, 1e-9}};
    const QList<KeyValueItem> back = PRXCostItemArrayUtils::bytesToCostItemArr(PRXCostItemArrayUtils::costItemArrToBytes(items));
    QCOMPARE(back.size(), 3);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(back.at(i).key, items.at(i).key);
        QCOMPARE(back.at(i).value, items.at(i).value);
    }
    // No bytes at all mean an empty list, whereas one or more bytes that don't form a whole array
    // are an error.
    QVERIFY(PRXCostItemArrayUtils::bytesToCostItemArr(QByteArray()).isEmpty());
}

void tst_PRXUtils::damagedCostItemBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = PRXCostItemArrayUtils::costItemArrToBytes({{1, 1.0}, {2, 2.0}});
    QTest::newRow("truncated") << good.left(good.size() - 1);
    QTest::newRow("trailing bytes") << good + QByteArray("x");
    // Read high byte first, this count is 2147483647 with no item behind it. It has to be checked
    // against the bytes present before room is reserved for that many items.
    QTest::newRow("huge count") << QByteArray("\x7f\xff\xff\xff", 4);
    QTest::newRow("negative count") << QByteArray("\xff\xff\xff\xff", 4);
    // The length is given explicitly because the text starts with a zero byte; without it the
    // array would be empty, which is valid input.
    QTest::newRow("too short for a count") << QByteArray("\x00\x01", 2);
}

void tst_PRXUtils::damagedCostItemBytes()
{
    QFETCH(QByteArray, bytes);
    // An exception of another type fails the test, so reading errors must surface as PRXException.
    QVERIFY_EXCEPTION_THROWN(PRXCostItemArrayUtils::bytesToCostItemArr(bytes), PRXException);
}

// Ten to nineteen start with 十 alone, but after a higher digit the one is written: 110 is 一百一十. A
// gap between digits takes a single 零, as in 105 and also 1001, where two places are empty.
void tst_PRXUtils::chineseNumerals_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("零");
    QTest::newRow("1") << 1 << QStringLiteral("一");
    QTest::newRow("8") << 8 << QStringLiteral("八");
    QTest::newRow("9") << 9 << QStringLiteral("九");
    QTest::newRow("10") << 10 << QStringLiteral("十");
    QTest::newRow("11") << 11 << QStringLiteral("十一");
    QTest::newRow("20") << 20 << QStringLiteral("二十");
    QTest::newRow("99") << 99 << QStringLiteral("九十九");
    QTest::newRow("100") << 100 << QStringLiteral("一百");
    QTest::newRow("105") << 105 << QStringLiteral("一百零五");
    QTest::newRow("110") << 110 << QStringLiteral("一百一十");
    QTest::newRow("1001") << 1001 << QStringLiteral("一千零一");
    QTest::newRow("10010") << 10010 << QStringLiteral("一万零一十");
}

void tst_PRXUtils::chineseNumerals()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    // Each row is checked in both directions, so the accepted spelling is exactly the one
    // produced.
    QCOMPARE(PRXStrUtils::toChineseNumber(number), text);
    QCOMPARE(PRXStrUtils::asChineseNumber(text), number);
}

// Refusal is -1 because 0 is a real result, that of 零. Even 一十, readable as ten, is refused since
// ten is written 十.
void tst_PRXUtils::chineseNumeralsRefuseOtherTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("latin") << QStringLiteral("12");
    QTest::newRow("non-canonical") << QStringLiteral("一十");
    QTest::newRow("other characters") << QStringLiteral("(九)");
}

void tst_PRXUtils::chineseNumeralsRefuseOtherTexts()
{
    QFETCH(QString, text);
    QCOMPARE(PRXStrUtils::asChineseNumber(text), -1);
    // Numbers outside the supported range give an empty text; 100000 is already too large. These
    // two checks are the same for each row.
    QCOMPARE(PRXStrUtils::toChineseNumber(-1), QString());
    QCOMPARE(PRXStrUtils::toChineseNumber(100000), QString());
}

void tst_PRXUtils::userActionLogKeepsEntries()
{
    PRXUserActionLogUtils::clear();
    QJsonObject flags{{QStringLiteral("是否同步"), true}};
    for (int i = 0; i < 120; ++i)
        PRXUserActionLogUtils::dologAction(QTime(8, 0), QTime(8, 1), QStringLiteral("Key%1").arg(i), flags);
    const QList<PRXUserActionLogEntry> entries = PRXUserActionLogUtils::entries();
    // Of the 120 entries added 100 remain, and the newest is still last, so older entries make
    // room.
    QCOMPARE(entries.size(), 100);
    QCOMPARE(entries.last().key, QStringLiteral("Key119"));
    QCOMPARE(entries.last().flags.value(QStringLiteral("是否同步")).toBool(), true);
}

void tst_PRXUtils::traceKeepsOrder()
{
    PlatformTrace::clear();
    PlatformTrace::record(QStringLiteral("TKWHTModelEditUtils::dealBQTitleQuantity(job)"));
    PlatformTrace::record(QStringLiteral("PRXImportHQVUtils::clearProjHQVData(job, false)"));
    PlatformTrace::record(QStringLiteral("TKWHTModelEditUtils::lockBQItemRate(3)"));
    QCOMPARE(PlatformTrace::entries().size(), 3);
    // The filter matches the start of an entry and keeps the recording order, leaving out the call
    // in between.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::")),
             (QStringList{QStringLiteral("TKWHTModelEditUtils::dealBQTitleQuantity(job)"),
                          QStringLiteral("TKWHTModelEditUtils::lockBQItemRate(3)")}));
    PlatformTrace::clear();
    QVERIFY(PlatformTrace::entries().isEmpty());

    // a long-running host keeps only the latest calls, still in order
    const int total = PlatformTrace::c_nMaxEntries * 5 / 2 + 7;
    // The total is more than twice the limit, so old calls have to be dropped well after the first
    // overflow too. With a limit of 1000, for example, 2507 calls are recorded and 1507 to 2506
    // remain.
    for (int i = 0; i < total; ++i)
        PlatformTrace::record(QString::number(i));
    const QStringList kept = PlatformTrace::entries();
    QCOMPARE(kept.size(), PlatformTrace::c_nMaxEntries);
    QCOMPARE(kept.first(), QString::number(total - PlatformTrace::c_nMaxEntries));
    QCOMPARE(kept.last(), QString::number(total - 1));
    PlatformTrace::clear();
}

void tst_PRXUtils::nameConstants()
{
    // the texts other parts of the system and stored files rely on
    QCOMPARE(dbnBusinessDB, pdnBusinessDB);
    QCOMPARE(ptnQTXMExtraExpenseDict, QStringLiteral("QTXM:ExtraExpenseDict"));
    // The qualified table name is the plain one behind its prefix, so code that joins the two and
    // code that uses the constant reach the same table.
    QCOMPARE(QStringLiteral("FBFX:") + ptnNormItem, ptnFBFXNormItem);
    QCOMPARE(pfnJL_Period, QStringLiteral("Period"));
    // The constant carries a placeholder for the number; without one, arg would leave the text
    // unchanged.
    QCOMPARE(CPRXHTFileName.arg(7), QStringLiteral("HT7.KDS"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_PRXUtils)
#include "tst_prxutils.moc"
