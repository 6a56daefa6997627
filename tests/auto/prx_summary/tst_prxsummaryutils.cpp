// The framework calls the summary utilities make: the project tax method, the base-amount
// translator and the GUID texts of new rows.

#include "KDSDatabase.h"
#include "KDSPropTable.h"
#include "PRXJobInfoUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareBaseAmountTranslator.h"
#include "PRXSysUtils.h"
#include "PlatformTrace.h"
#include "TestModels.h"

#include <QSet>
#include <QtTest>

class tst_PRXSummaryUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projTaxMethod_data();
    void projTaxMethod();
    void translatorIsTraced();
    void guidTexts();
};

// The first column is both the row name and the switch the test reads. Only the row that stores a
// value expects it back; the other four lack the value, the field, the record or the table, and
// each expects 0.
void tst_PRXSummaryUtils::projTaxMethod_data()
{
    QTest::addColumn<QString>("option"); // "set", "null", "no field", "no record", "no table"
    QTest::addColumn<int>("expected");
    QTest::newRow("set") << "set" << 3;
    QTest::newRow("null") << "null" << 0;
    QTest::newRow("no field") << "no field" << 0;
    QTest::newRow("no record") << "no record" << 0;
    QTest::newRow("no table") << "no table" << 0;
}

void tst_PRXSummaryUtils::projTaxMethod()
{
    QFETCH(QString, option);
    QFETCH(int, expected);
    KDSModel job = tkwtest::jobModel();
    KDSDatabase db = job.getBusinessDB();
    // The "null" row matches no branch and runs on the model just as jobModel() builds it.
    if (option == QLatin1String("set")) {
        KDSPropTable(job.findTable(dbnBusinessDB, ptnOption)).setValue(QStringLiteral("TaxMethod"), 3);
    } else if (option == QLatin1String("no field")) {
        // The old table goes first, so that the one added under the same name is the only match;
        // its schema has no TaxMethod field.
        db.removeTable(ptnOption);
        tkwtest::addTable(db, ptnOption, QStringLiteral("ID:i JobName:s"), 1);
    } else if (option == QLatin1String("no record")) {
        job.findTable(dbnBusinessDB, ptnOption).clear();
    } else if (option == QLatin1String("no table")) {
        db.removeTable(ptnOption);
    }
    QCOMPARE(PRXJobInfoUtils::getProjTaxMethod(job), expected);
    QCOMPARE(PRXJobInfoUtils::getProjTaxMethod(KDSModel()), 0);
}

void tst_PRXSummaryUtils::translatorIsTraced()
{
    // The trace is static and outlives a single test, so calls traced earlier must be dropped
    // before the exact list is compared.
    PlatformTrace::clear();
    const KDSModel job = tkwtest::jobModel();
    PRXShareBaseAmountTranslator::translateToRemark(job.findTable(dbnBusinessDB, ptnSummary), -1);
    PRXShareBaseAmountTranslator::translateToRemark(job.findTable(dbnBusinessDB, ptnSummary), 1000000);
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXShareBaseAmountTranslator::")),
             (QStringList{QStringLiteral("PRXShareBaseAmountTranslator::translateToRemark(Summary, -1)"),
                          QStringLiteral("PRXShareBaseAmountTranslator::translateToRemark(Summary, 1000000)")}));
}

void tst_PRXSummaryUtils::guidTexts()
{
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = PRXSysUtils::getGUIDString();
        // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
        QCOMPARE(guid.size(), 38);
        QVERIFY(guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')));
        QCOMPARE(guid, guid.toUpper());
        seen.insert(guid);
    }
    // The set drops duplicates, so 100 entries mean that no text came twice.
    QCOMPARE(seen.size(), 100);
}

QTEST_GUILESS_MAIN(tst_PRXSummaryUtils)
#include "tst_prxsummaryutils.moc"
