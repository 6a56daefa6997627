/*
 * Checks that the framework's exceptions keep their message and code, also when copied, and that
 * one thrown inside the library can be caught here as PRXException or as a base class of it. A
 * memory override of zero bytes, which is refused, serves as the source of the throw.
 */
#include "PRXException.h"
#include "PRXSysUtils.h"

#include <QtTest>

#include <cstring>

class tst_PRXException : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void carriesMessageAndCode();
    void caughtAsItsBasesAcrossLibraries();
};

void tst_PRXException::carriesMessageAndCode()
{
    const PRXException original(QStringLiteral("工程文件数据升级失败!\r\n%1"), 1006);
    const PRXException copy(original);
    QCOMPARE(copy.getMessage(), original.getMessage());
    QCOMPARE(copy.getCode(), 1006);
    // what() is the standard library's own text, never the message.
    QVERIFY(std::strstr(original.what(), "工程") == nullptr);
    const WHVNException plain(QStringLiteral("m"), 3);
    QCOMPARE(plain.getCode(), 3);
}

// Thrown inside the framework library, caught here through each of its bases.
void tst_PRXException::caughtAsItsBasesAcrossLibraries()
{
    int caught = 0;
    try {
        PRXSysUtils::setPhysicalMemoryOverride(0, 0);
    } catch (const WHVNException &e) {
        caught = e.getCode();
    }
    // caught starts at 0, so a call that throws nothing fails here just like one with a wrong
    // code.
    QCOMPARE(caught, -1);
    QVERIFY_EXCEPTION_THROWN(PRXSysUtils::setPhysicalMemoryOverride(0, 0), VNOException);
    QVERIFY_EXCEPTION_THROWN(PRXSysUtils::setPhysicalMemoryOverride(0, 0), std::exception);
    QVERIFY_EXCEPTION_THROWN(PRXSysUtils::setPhysicalMemoryOverride(0, 0), PRXException);
}

QTEST_GUILESS_MAIN(tst_PRXException)
#include "tst_prxexception.moc"
