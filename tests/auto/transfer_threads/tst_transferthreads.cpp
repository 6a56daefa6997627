#include "ConversionFixture.h"
#include "ITKWBidDataProvider.h"
#include "KDSDatabase.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PRXSysUtils.h"
#include "PlatformTrace.h"
#include "TKWNewTKWService.h"
#include "TableDump.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// The ideal thread count for one test, whatever the machine.
struct IdealCount
{
    explicit IdealCount(int count) { PRXSysUtils::setIdealThreadCountOverride(count); }
    ~IdealCount() { PRXSysUtils::clearIdealThreadCountOverride(); }
    IdealCount(const IdealCount &) = delete;
    IdealCount &operator=(const IdealCount &) = delete;
};

struct Conversion
{
    PricingFixture fixture;
    std::unique_ptr<TKWNewTKWService> service;
    std::unique_ptr<ITKWBidDataProvider> provider;

    Conversion() { service = std::make_unique<TKWNewTKWService>(nullptr, &fixture.context(), nullptr); }
    bool read()
    {
        provider.reset(fixture.readProvider(*service));
        return provider != nullptr;
    }
    void transfer() { service->transferPRXToTKW(provider.get(), true); }
};

const int c_units[] = {2, 3, 4};

} // namespace

class tst_TransferThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { PlatformTrace::clear(); }
    void contractCopiesOnThreads_data();
    void contractCopiesOnThreads();
    void firstFailureInJobOrder_data();
    void firstFailureInJobOrder();
};

void tst_TransferThreads::contractCopiesOnThreads_data()
{
    QTest::addColumn<int>("ideal");
    QTest::addColumn<bool>("linkFile");
    for (int ideal : {-1, 1, 2, 3, 8}) {
        QTest::addRow("ideal count %d, plain copies", ideal) << ideal << false;
        QTest::addRow("ideal count %d, with the link file", ideal) << ideal << true;
    }
}

// However many threads make the contract copies, each is the pricing job it was made of (or that job
// prepared, with the link file), and the units convert as they do one after the other.
void tst_TransferThreads::contractCopiesOnThreads()
{
    QFETCH(int, ideal);
    QFETCH(bool, linkFile);
    const IdealCount count(ideal);
    Conversion conversion;
    PricingFixture &fixture = conversion.fixture;
    QVERIFY(fixture.isValid());
    if (linkFile) {
        QVERIFY(QDir().mkpath(fixture.projectFolder() + QStringLiteral("KDSFiles/HQVQtys")));
        QVERIFY(QFile::copy(fixture.jobFile(2), fixture.projectFolder() + QStringLiteral("KDSFiles/HQVQtys/HQVBid.KDS")));
    }
    const QMap<QString, QByteArray> pricing = PricingFixture::snapshot(fixture.projectFolder());
    QVERIFY(conversion.read());
    conversion.transfer();

    const QMap<QString, QByteArray> after = PricingFixture::snapshot(fixture.projectFolder());
    // the bid, three units and two editors are prepared by the conversion itself
    const int prepared = PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::preDealContractData")).size() - 6;
    QCOMPARE(prepared, linkFile ? 3 : 0);
    for (int unit : c_units) {
        const QString job = QStringLiteral("KDSFiles/Job%1.KDS").arg(unit);
        const QString contract = QStringLiteral("KDSFiles/HT%1.KDS").arg(unit);
        if (linkFile) {
            const QString pricingJob = QString::fromUtf8(TKW_DATA_ROOT "/samples/pricing/") + job;
            QCOMPARE(tkwtest::billQuantities(KDSModel::loadFromFile(fixture.contractFile(unit))),
                     tkwtest::billQuantities(KDSModel::loadFromFile(pricingJob)));
        } else {
            QCOMPARE(after.value(contract), pricing.value(job));
        }
        QVERIFY(after.value(job) != pricing.value(job));
    }
    // no temporary file of a copy or a save is left behind
    for (const QString &name : after.keys())
        QVERIFY2(!name.contains(QStringLiteral(".kdssave.")) && !name.contains(QStringLiteral("qt_temp")), qPrintable(name));
}

void tst_TransferThreads::firstFailureInJobOrder_data()
{
    QTest::addColumn<int>("ideal");
    QTest::addColumn<QList<int>>("blocked");
    QTest::addColumn<int>("reported");
    for (int ideal : {1, 2, 3, 8}) {
        QTest::addRow("ideal count %d, the first unit's copy", ideal) << ideal << QList<int>{2} << 2;
        QTest::addRow("ideal count %d, the last unit's copy", ideal) << ideal << QList<int>{4} << 4;
        QTest::addRow("ideal count %d, the last two units' copies", ideal) << ideal << QList<int>{3, 4} << 3;
        QTest::addRow("ideal count %d, every copy", ideal) << ideal << QList<int>{2, 3, 4} << 2;
    }
}

// A copy that cannot be made fails the transfer before any unit converts, with the message of the first
// failing copy in job order (the one a copy after the other meets first), on every run.
void tst_TransferThreads::firstFailureInJobOrder()
{
    QFETCH(int, ideal);
    QFETCH(QList<int>, blocked);
    QFETCH(int, reported);
    const IdealCount count(ideal);
    for (int run = 0; run < 10; ++run) {
        Conversion conversion;
        QVERIFY(conversion.fixture.isValid());
        QVERIFY(conversion.read());
        // a folder where the contract file should go
        for (int unit : qAsConst(blocked))
            QVERIFY(QDir().mkpath(conversion.fixture.contractFile(unit)));
        const QMap<QString, QByteArray> before = PricingFixture::snapshot(conversion.fixture.projectFolder());
        try {
            conversion.transfer();
            QFAIL("a contract file that cannot be made was reported as success");
        } catch (const PRXException &e) {
            const QString expected = QStringLiteral("HT%1.KDS").arg(reported);
            QVERIFY2(e.getMessage().contains(expected), qPrintable(e.getMessage()));
        }
        const QMap<QString, QByteArray> after = PricingFixture::snapshot(conversion.fixture.projectFolder());
        for (int unit : c_units) {
            const QString job = QStringLiteral("KDSFiles/Job%1.KDS").arg(unit);
            QCOMPARE(after.value(job), before.value(job));
            // every copy before the first failing one was made
            if (unit < reported)
                QCOMPARE(after.value(QStringLiteral("KDSFiles/HT%1.KDS").arg(unit)), before.value(job));
        }
    }
}

QTEST_GUILESS_MAIN(tst_TransferThreads)
#include "tst_transferthreads.moc"
