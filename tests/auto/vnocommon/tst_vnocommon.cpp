/*
 * Checks the shared helpers for exceptions, number and text conversion, file names, ini values and
 * lists against fixed expected results. The conversions and file names are table driven: QtTest
 * runs a slot ending in _data first, then calls its partner once per row, so column names and
 * types must agree within a pair. The other tests build their own input, and no test relies on
 * what another one left behind. The ini base class is reached through an in-memory subclass that
 * supplies the string storage.
 */
#include "VNOCustomIniFile.h"
#include "VNOException.h"
#include "VNOFileUtils.h"
#include "VNOList.h"
#include "VNOStrUtils.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// An ini file kept in memory: enough to exercise the base's typed reads and update counter.
class MemoryIniFile : public VNOCustomIniFile
{
public:
    QString fileName() const override { return QStringLiteral("memory.ini"); }
    QString readString(const QString &section, const QString &key, const QString &defaultValue) override
    {
        // Section and key share one flat hash, so Job1 and Count are kept as "Job1/Count". The
        // three overrides must join them the same way, or a written value would not be found
        // again.
        return m_values.value(section + QLatin1Char('/') + key, defaultValue);
    }
    void writeString(const QString &section, const QString &key, const QString &value) override
    {
        m_values.insert(section + QLatin1Char('/') + key, value);
    }
    bool valueExists(const QString &section, const QString &key) override
    {
        return m_values.contains(section + QLatin1Char('/') + key);
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace

class tst_VNOCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exceptionKeepsMessageOutOfWhat();
    void exceptionCopyKeepsMessageAndCode();
    void numberConversions_data();
    void numberConversions();
    void floatToStr_data();
    void floatToStr();
    void sameValueTolerance();
    void fileNames_data();
    void fileNames();
    void fileExistsAcceptsBackslashAndRefusesFolders();
    void iniTypedValuesAndUpdateCounter();
    void listKeepsOrder();
};

void tst_VNOCommon::exceptionKeepsMessageOutOfWhat()
{
    const QString message = QStringLiteral("工程文件数据升级失败!");
    try {
        throw VNOException(message, 1006);
    } catch (const std::exception &e) {
        // what() is the standard library's text; the message is only reachable through getMessage()
        QVERIFY(!QString::fromUtf8(e.what()).contains(message));
        // The pointer form of dynamic_cast gives null for another type, so a wrong exception fails
        // the next check instead of throwing std::bad_cast.
        const auto *vno = dynamic_cast<const VNOException *>(&e);
        QVERIFY(vno);
        QCOMPARE(vno->getMessage(), message);
        QCOMPARE(vno->getCode(), 1006);
    }
}

void tst_VNOCommon::exceptionCopyKeepsMessageAndCode()
{
    const VNOException original(QStringLiteral("text"), -1);
    const VNOException copy = original; // NOLINT(performance-unnecessary-copy-initialization)
    QCOMPARE(copy.getMessage(), QStringLiteral("text"));
    QCOMPARE(copy.getCode(), -1);
    QString fetched = original.getMessage();
    fetched.append(QLatin1Char('!'));
    QCOMPARE(original.getMessage(), QStringLiteral("text")); // getMessage hands out a copy
    QCOMPARE(VNOException().getCode(), 0);
}

void tst_VNOCommon::numberConversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asInt");
    // Fallback of -1, which tells refused text from a real zero: "12ab" gives 0 in asInt but -1
    // here.
    QTest::addColumn<int>("asIntDefMinusOne");
    QTest::addColumn<double>("asFloat");

    QTest::newRow("integer") << QStringLiteral("42") << 42 << 42 << 42.0;
    QTest::newRow("padded") << QStringLiteral(" 7 ") << 7 << 7 << 7.0;
    QTest::newRow("negative") << QStringLiteral("-3") << -3 << -3 << -3.0;
    QTest::newRow("empty") << QString() << 0 << -1 << 0.0;
    QTest::newRow("malformed") << QStringLiteral("12ab") << 0 << -1 << 0.0;
    // A fraction is refused as an integer, not truncated: "2.5" gives 0 and not 2.
    QTest::newRow("decimal") << QStringLiteral("2.5") << 0 << -1 << 2.5;
    QTest::newRow("leading dot") << QStringLiteral(".5") << 0 << -1 << 0.5;
    // 99999999999 is above the 32-bit limit of 2147483647, so the integer columns expect the
    // fallback rather than a wrapped value. A double still holds it exactly.
    QTest::newRow("overflow") << QStringLiteral("99999999999") << 0 << -1 << 99999999999.0;
    QTest::newRow("not finite") << QStringLiteral("inf") << 0 << -1 << 0.0;
}

void tst_VNOCommon::numberConversions()
{
    QFETCH(QString, text);
    QFETCH(int, asInt);
    QFETCH(int, asIntDefMinusOne);
    QFETCH(double, asFloat);
    QCOMPARE(strToInt(text), asInt);
    QCOMPARE(strToIntDef(text, -1), asIntDefMinusOne);
    QCOMPARE(strToFloat(text), asFloat);
}

void tst_VNOCommon::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integral") << 25.0 << QStringLiteral("25");
    QTest::newRow("fraction") << 120.5 << QStringLiteral("120.5");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // -0.0 compares equal to 0.0, so only the text can show that the sign is dropped.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    // Fifteen significant digits are expected. The text is about 3e-16 below the real third, well
    // inside the 1e-12 allowed for the round trip.
    QTest::newRow("third") << 1.0 / 3.0 << QStringLiteral("0.333333333333333");
    QTest::newRow("negative") << -0.2 << QStringLiteral("-0.2");
}

void tst_VNOCommon::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The leading :: is required: inside this class the plain name finds the test slot, which
    // hides the free function.
    QCOMPARE(::floatToStr(value), text);
    QVERIFY(sameValue(strToFloat(::floatToStr(value)), value, 1e-12));
}

void tst_VNOCommon::sameValueTolerance()
{
    QVERIFY(sameValue(1.0, 1.0 + 1e-13, 1e-12));
    QVERIFY(!sameValue(1.0, 1.0 + 1e-11, 1e-12));
    // No tolerance is passed, so these two checks bracket the built-in one near zero: 1e-7 counts
    // as equal, 1e-5 does not.
    QVERIFY(sameFloat(0.0f, 1e-7f));
    QVERIFY(!sameFloat(0.0f, 1e-5f));
}

void tst_VNOCommon::fileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("templName");

    QTest::newRow("backslashes") << QStringLiteral("Bid\\JL_BidCost.KDS") << QStringLiteral(".KDS")
                                 << QStringLiteral("JL_BidCost.KDS") << QStringLiteral("Bid/") << QStringLiteral("JL_BidCost");
    // Only the last dot starts the extension, so "a.b.KDF" splits into "a.b" and ".KDF". The
    // folder comes back with forward slashes and keeps its trailing one.
    QTest::newRow("mixed") << QStringLiteral("/root/KDSFiles\\Bid/a.b.KDF") << QStringLiteral(".KDF")
                           << QStringLiteral("a.b.KDF") << QStringLiteral("/root/KDSFiles/Bid/") << QStringLiteral("a.b");
    QTest::newRow("no extension") << QStringLiteral("dir/name") << QString() << QStringLiteral("name")
                                  << QStringLiteral("dir/") << QStringLiteral("name");
    // Without a folder the path part is empty, not "./". QString compares null and empty as equal,
    // so either result passes.
    QTest::newRow("bare") << QStringLiteral("Job1.KDS") << QStringLiteral(".KDS") << QStringLiteral("Job1.KDS")
                          << QString() << QStringLiteral("Job1");
}

void tst_VNOCommon::fileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, ext);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, templName);
    QCOMPARE(extractFileExt(path), ext);
    QCOMPARE(extractFileName(path), name);
    QCOMPARE(extractFilePath(path), folder);
    QCOMPARE(extractFileTemplName(path), templName);
}

void tst_VNOCommon::fileExistsAcceptsBackslashAndRefusesFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Bid")));
    QFile file(dir.filePath(QStringLiteral("Bid/JL_BidCost.KDS")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // On Unix a backslash is an ordinary file name character, so this path is found there only if
    // the helper converts it first.
    QVERIFY(fileExists(dir.path() + QStringLiteral("\\Bid\\JL_BidCost.KDS")));
    QVERIFY(!fileExists(dir.path() + QStringLiteral("\\Bid\\")));
    QVERIFY(!fileExists(dir.path() + QStringLiteral("/Bid")));
    QVERIFY(!fileExists(QString()));
    QVERIFY(directoryExists(dir.path() + QStringLiteral("\\Bid")));
    QCOMPARE(includeTrailingPathDelimiter(QStringLiteral("a\\b")), QStringLiteral("a/b/"));
    QCOMPARE(includeTrailingPathDelimiter(QStringLiteral("a/b/")), QStringLiteral("a/b/"));
}

void tst_VNOCommon::iniTypedValuesAndUpdateCounter()
{
    MemoryIniFile ini;
    ini.writeInteger(QStringLiteral("Job1"), QStringLiteral("Count"), 12);
    ini.writeBool(QStringLiteral("Job1"), QStringLiteral("On"), true);
    ini.writeString(QStringLiteral("Job1"), QStringLiteral("Text"), QStringLiteral("true"));
    QCOMPARE(ini.readInteger(QStringLiteral("Job1"), QStringLiteral("Count"), -1), 12);
    QCOMPARE(ini.readInteger(QStringLiteral("Job1"), QStringLiteral("Missing"), -1), -1);
    QVERIFY(ini.readBool(QStringLiteral("Job1"), QStringLiteral("On"), false));
    // The value was written as plain text, so readBool must accept the word "true" whatever form
    // writeBool stores.
    QVERIFY(ini.readBool(QStringLiteral("Job1"), QStringLiteral("Text"), false));
    QVERIFY(!ini.readBool(QStringLiteral("Job1"), QStringLiteral("Missing"), false));

    QVERIFY(!ini.isUpdating());
    ini.beginUpdate();
    ini.beginUpdate();
    // Updates nest: two begins and one end leave one open, so the lock still holds until the
    // second end.
    ini.endUpdate();
    QVERIFY(ini.isUpdating());
    ini.endUpdate();
    QVERIFY(!ini.isUpdating());
    ini.endUpdate(); // unbalanced: must not hide the next lock
    // If the extra end had taken the counter to -1, this begin would only bring it back to 0 and
    // the update would look closed.
    ini.beginUpdate();
    QVERIFY(ini.isUpdating());
}

void tst_VNOCommon::listKeepsOrder()
{
    VNOList<int> list{3, 1, 2};
    list.append(0);
    // The values are deliberately unsorted, so a list that reordered them would fail. The
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(list, (QList<int>{3, 1, 2, 0}));
}

QTEST_GUILESS_MAIN(tst_VNOCommon)
#include "tst_vnocommon.moc"
