// The old measurement sample (data/samples/old-measurement) opened as the host opens a project:
// through the facade's bid project reader, which upgrades the bid and every job with the product's
// update services, and the facade's contract job reader, which upgrades a contract file.

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "ITKWHTJobProjectReader.h"
#include "KDSField.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "TKWServiceFacade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

const QString c_sData = QStringLiteral(TKW_TEST_DATA_DIR "/../../data/");
const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");

QString copyFolder(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = target + file.mid(source.size());
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(file, copy))
            return QString();
    }
    return target;
}

// every file of the folder with the hash of its bytes
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            state.insert(file.mid(folder.size()), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return state;
}

KDSRecord optionOf(const KDSModel &model, const QString &table)
{
    return model.findTable(dbnBusinessDB, table).record(0);
}

} // namespace

class tst_OldProjectUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void oldBidProjectOpensUpgraded();
    void secondOpenChangesNothing();
    void oldContractFileOpensUpgraded();
    void failedJobUpgradeLeavesEveryFile();
    void failedContractUpgradeLeavesItsFile();

private:
    QString copyOfOldSample();
    std::unique_ptr<IPRXBidDataProvider> readBid(const QString &folder, bool &updated);

    QTemporaryDir m_dir;
    FakeContextService m_context{QStringLiteral("DemoRegion"), QStringLiteral("Standard")};
    FakePluginList m_plugins;
    int m_copies = 0;
};

void tst_OldProjectUpgrade::initTestCase()
{
    QVERIFY(m_dir.isValid());
    PRXInstallPathUtils::setInstallRoot(c_sData);
}

void tst_OldProjectUpgrade::cleanupTestCase() { PRXInstallPathUtils::setInstallRoot(QString()); }

QString tst_OldProjectUpgrade::copyOfOldSample()
{
    return copyFolder(c_sData + QStringLiteral("samples/old-measurement"), m_dir.filePath(QString::number(++m_copies)));
}

std::unique_ptr<IPRXBidDataProvider> tst_OldProjectUpgrade::readBid(const QString &folder, bool &updated)
{
    TKWServiceFacade facade(&m_context, m_plugins.list());
    std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
    IPRXBidDataProvider *read = nullptr;
    updated = false;
    const bool ok = reader->read(folder + QStringLiteral("/OldProject.KDS"), read, QString(), updated, false, false,
                                 false, false, false);
    std::unique_ptr<IPRXBidDataProvider> provider(read);
    return ok ? std::move(provider) : nullptr;
}

void tst_OldProjectUpgrade::oldBidProjectOpensUpgraded()
{
    const QString folder = copyOfOldSample();
    QVERIFY(!folder.isEmpty());
    const KDSModel oldBid = KDSModelFile::load(folder + QStringLiteral("/OldProject.KDS"));
    bool updated = false;
    std::unique_ptr<IPRXBidDataProvider> provider = readBid(folder, updated);
    QVERIFY(provider);
    QVERIFY(updated);

    const KDSModel bid = KDSModelFile::load(folder + QStringLiteral("/OldProject.KDS"));
    QCOMPARE(bid.version(), c_sPRXProgramVersion);
    // the old bid had no BidIdentify: the upgrade gave it one
    QVERIFY(!oldBid.findTable(dbnBusinessDB, ptnJL_Option).schema().isNull());
    QVERIFY(!optionOf(bid, ptnJL_Option).asString(QStringLiteral("BidIdentify")).isEmpty());
    // the jobs' resources reached the bid's resource summary, and their option snapshots
    QVERIFY(bid.findTable(dbnBusinessDB, ptnResource).recordCount() > 0);
    QVERIFY(bid.findTable(dbnBusinessDB, ptnJobOptionPeriod).recordCount() > 0);

    // the cost index of each job (its cost id 1 and the adjusted ids of the data templates) merged
    // into its node: the job left in an earlier period into the cost list, every job into the
    // period rows, where the adjusted ids take the value of their base id
    const KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    const KDSTable oldNodes = oldBid.findTable(dbnBusinessDB, ptnBidNode);
    QCOMPARE(nodes.findByID(3).asString(QStringLiteral("CostList")), oldNodes.findByID(3).asString(QStringLiteral("CostList")));
    QCOMPARE(nodes.findByID(4).asString(QStringLiteral("CostList")),
             QStringLiteral("1=898000.00;1100001=898000.00;1101001=898000"));
    QCOMPARE(nodes.findByID(5).asString(QStringLiteral("CostList")), oldNodes.findByID(5).asString(QStringLiteral("CostList")));
    const KDSTable rows3 = nodes.findByID(3).field(c_sPeriods).asTable();
    QCOMPARE(rows3.recordCount(), 3);
    QCOMPARE(rows3.findByID(1).asString(QStringLiteral("JL_PeriodData")), QStringLiteral("1;34000|1100001;34000|1101001;34000"));
    const KDSTable rows5 = nodes.findByID(5).field(c_sPeriods).asTable();
    QCOMPARE(rows5.findByID(2).asString(QStringLiteral("JL_PeriodData")), QStringLiteral("1;24700|1100001;24700"));

    for (const int job : {3, 4, 5}) {
        const KDSModel model = KDSModelFile::load(folder + QStringLiteral("/KDSFiles/Job%1.KDS").arg(job));
        QCOMPARE(model.version(), c_sPRXProgramVersion);
        // each job predates the declared amounts: marked, so that a later upgrade leaves it alone
        QVERIFY(optionOf(model, ptnOption).asBoolean(QStringLiteral("IsBeforeSBAndSDProject")));
        // and what it had measured is now what it declared
        const KDSModel oldJob = KDSModelFile::load(c_sData + QStringLiteral("samples/old-measurement/KDSFiles/Job%1.KDS").arg(job));
        const KDSTable bills = model.findTable(dbnBusinessDB, ptnFBFXBQItem);
        const KDSTable oldBills = oldJob.findTable(dbnBusinessDB, ptnFBFXBQItem);
        QVERIFY(bills.recordCount() > 0);
        QCOMPARE(bills.recordCount(), oldBills.recordCount());
        for (int i = 0; i < bills.recordCount(); ++i)
            QCOMPARE(bills.record(i).asFloat(QStringLiteral("JL_DeclareQuantity")),
                     oldBills.findByID(bills.record(i).id()).asFloat(pfnQuantity));
    }
    // the job left in an earlier period keeps it
    QCOMPARE(optionOf(KDSModelFile::load(folder + QStringLiteral("/KDSFiles/Job4.KDS")), ptnJL_Option)
                 .asInteger(QStringLiteral("JL_CurPeriodID")),
             2);
}

void tst_OldProjectUpgrade::secondOpenChangesNothing()
{
    const QString folder = copyOfOldSample();
    bool updated = false;
    QVERIFY(readBid(folder, updated));
    QVERIFY(updated);
    const QMap<QString, QByteArray> first = folderState(folder);
    QVERIFY(readBid(folder, updated));
    QVERIFY(!updated);
    QCOMPARE(folderState(folder), first);
}

void tst_OldProjectUpgrade::oldContractFileOpensUpgraded()
{
    const QString folder = copyOfOldSample();
    bool updated = false;
    std::unique_ptr<IPRXBidDataProvider> provider = readBid(folder, updated);
    QVERIFY(provider);
    const QString file = folder + QStringLiteral("/KDSFiles/") + CPRXHTFileName.arg(3);
    QVERIFY(!KDSModelFile::load(file).findTable(dbnBusinessDB, ptnOption).schema().isNull());

    TKWServiceFacade facade(&m_context, m_plugins.list());
    std::unique_ptr<ITKWHTJobProjectReader> reader(facade.createJobHTProjectReader());
    reader->setHTJobID(3);
    QString password;
    QVERIFY(reader->read(file, password, false, false, true, false, KDSModel(), nullptr, false, false, false));
    const KDSModel saved = KDSModelFile::load(file);
    QCOMPARE(saved.version(), c_sPRXProgramVersion);
    // the contract template's field the old file lacked: every row applied
    QCOMPARE(optionOf(saved, ptnOption).asInteger(QStringLiteral("JL_HTState")), 1);
    QCOMPARE(optionOf(reader->getJobModel(), ptnOption).asInteger(QStringLiteral("JL_HTState")), 1);

    // opened again, it is current and stays as it is
    const QMap<QString, QByteArray> before = folderState(folder);
    std::unique_ptr<ITKWHTJobProjectReader> again(facade.createJobHTProjectReader());
    again->setHTJobID(3);
    QVERIFY(again->read(file, password, false, false, true, false, KDSModel(), nullptr, false, false, false));
    QCOMPARE(folderState(folder), before);
}

// A job file that cannot be upgraded (its template is gone) fails the whole read: the bid and every
// job file stay as they were, and the failure reaches the caller.
void tst_OldProjectUpgrade::failedJobUpgradeLeavesEveryFile()
{
    const QString folder = copyOfOldSample();
    const QString root = m_dir.filePath(QStringLiteral("root-without-outside-template"));
    QVERIFY(!copyFolder(c_sData, root + QLatin1Char('/')).isEmpty() || QDir(root).exists());
    QVERIFY(QFile::remove(root + QStringLiteral("/Region/DemoRegion/Standard/KDSFiles/Templates/TKWHTWJob.KDS")));
    PRXInstallPathUtils::setInstallRoot(root + QLatin1Char('/'));
    const QMap<QString, QByteArray> before = folderState(folder);
    bool updated = false;
    bool threw = false;
    try {
        readBid(folder, updated);
    } catch (const VNOException &e) {
        threw = true;
        QVERIFY(!e.getMessage().isEmpty());
    }
    PRXInstallPathUtils::setInstallRoot(c_sData);
    QVERIFY(threw);
    QCOMPARE(folderState(folder), before);
}

// The contract template gone: the contract file cannot be upgraded; the engine's refusal of the
// missing file reaches the caller as it is, naming the file, and the contract file and its
// configuration stay as they were.
void tst_OldProjectUpgrade::failedContractUpgradeLeavesItsFile()
{
    const QString folder = copyOfOldSample();
    const QString root = m_dir.filePath(QStringLiteral("root-without-contract-template"));
    QVERIFY(!copyFolder(c_sData, root + QLatin1Char('/')).isEmpty());
    QVERIFY(QFile::remove(root + QStringLiteral("/Region/DemoRegion/Standard/KDSFiles/Templates/TKWHTJob.KDS")));
    PRXInstallPathUtils::setInstallRoot(root + QLatin1Char('/'));
    const QMap<QString, QByteArray> before = folderState(folder);
    TKWServiceFacade facade(&m_context, m_plugins.list());
    std::unique_ptr<ITKWHTJobProjectReader> reader(facade.createJobHTProjectReader());
    reader->setHTJobID(3);
    QString password;
    QString message;
    try {
        reader->read(folder + QStringLiteral("/KDSFiles/") + CPRXHTFileName.arg(3), password, false, false, true, false,
                     KDSModel(), nullptr, false, false, false);
    } catch (const VNOException &e) {
        message = e.getMessage();
    }
    PRXInstallPathUtils::setInstallRoot(c_sData);
    QVERIFY2(message.contains(QLatin1String("TKWHTJob.KDS")), qPrintable(message));
    QCOMPARE(folderState(folder), before);
}

QTEST_GUILESS_MAIN(tst_OldProjectUpgrade)
#include "tst_oldprojectupgrade.moc"
