#include "ConversionFixture.h"
#include "ITKWBidDataProvider.h"
#include "PRXException.h"
#include "TKWNewTKWService.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace tkwtest;

namespace {

/// The soft limit on the size of files written, with SIGXFSZ ignored meanwhile, so that a write past
/// it fails with EFBIG instead of ending the test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        m_isSet = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_isSet = m_isSet && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_isSet)
            setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    bool isSet() const { return m_isSet; }

private:
    rlimit m_before = {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_isSet = false;
};

} // namespace

class tst_ConversionUse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contractCopyPastTheFileSizeLimit();
    void missingJobFileIsNamed();
};

// The sample's job files are some 30 KB, the converted bid some 11 KB: the first contract copy is what
// the limit stops. The failure names the file and the system's reason, and leaves no partial copy.
void tst_ConversionUse::contractCopyPastTheFileSizeLimit()
{
    PricingFixture fixture;
    QVERIFY(fixture.isValid());
    TKWNewTKWService service(nullptr, &fixture.context(), nullptr);
    std::unique_ptr<ITKWBidDataProvider> provider(fixture.readProvider(service));
    QVERIFY(provider);
    const QByteArray job = PricingFixture::snapshot(fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job2.KDS"));
    QString message;
    {
        const FileSizeLimit limit(20000);
        QVERIFY(limit.isSet());
        try {
            service.transferPRXToTKW(provider.get(), true);
        } catch (const PRXException &e) {
            message = e.getMessage();
        }
    }
    QVERIFY2(message.contains(QStringLiteral("HT2.KDS")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("File too large")), qPrintable(message));
    const QMap<QString, QByteArray> after = PricingFixture::snapshot(fixture.projectFolder());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(!it.key().startsWith(QStringLiteral("KDSFiles/HT")), qPrintable(it.key()));
    QCOMPARE(after.value(QStringLiteral("KDSFiles/Job2.KDS")), job);
}

// The refusal of a project with a missing job file is the product's own text, which names no file; the
// warning beside it does.
void tst_ConversionUse::missingJobFileIsNamed()
{
    PricingFixture fixture;
    QVERIFY(fixture.isValid());
    TKWNewTKWService service(nullptr, &fixture.context(), nullptr);
    std::unique_ptr<ITKWBidDataProvider> provider(fixture.readProvider(service));
    QVERIFY(provider);
    QVERIFY(QFile::remove(fixture.jobFile(3)));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("the job file \"%1\" of a unit project does not exist").arg(fixture.jobFile(3))));
    try {
        service.transferPRXToTKW(provider.get(), true);
        QFAIL("a missing job file was not refused");
    } catch (const PRXException &e) {
        QCOMPARE(e.getMessage(), QStringLiteral("项目下有未新建单位工程，不能新建验工计价!"));
    }
}

QTEST_GUILESS_MAIN(tst_ConversionUse)
#include "tst_conversionuse.moc"
