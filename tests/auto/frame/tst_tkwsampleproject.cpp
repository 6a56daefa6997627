/*
 * Reads a copy of the measurement sample through the facade's reader, once by bid file and once by
 * folder, and compares the provider and bid model that come back. A read of a file that does not
 * exist has to fail and reset its outputs. The last test goes around the facade and loads the
 * sample's own files, pinning down the node, period and row counts that the other checks build on.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXJobFileInfo.h"
#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "PlatformTrace.h"
#include "TKWBidDataProvider.h"
#include "SampleProject.h"
#include "TKWServiceFacade.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

KDSTable tableOf(const KDSModel &model, const QString &name)
{
    return model.findTable(dbnBusinessDB, name);
}

} // namespace

// The facade's bid project reader (the framework's read driver) on the measurement sample, and what
// the sample holds for the services that are tried on it.
class tst_TKWSampleProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readDriverReadsTheSample();
    void readDriverRefusesAMissingFile();
    void unitsHoldBillsNormItemsAndResourcesPerPeriod();
};

// QtTest calls this before each test function, so trace entries left by one test do not reach the
// next.
void tst_TKWSampleProject::init()
{
    PlatformTrace::clear();
}

void tst_TKWSampleProject::readDriverReadsTheSample()
{
    // Declared first and so destroyed last: the folder is removed only after the facade, readers
    // and providers are gone.
    QTemporaryDir folder;
    const QString bidFile = copyMeasurementSample(folder.path());
    QVERIFY(!bidFile.isEmpty());
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());

    // Both passes read the same copy, each with a new reader.
    for (bool fromPath : {false, true}) {
        PlatformTrace::clear();
        std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
        IPRXBidDataProvider *read = nullptr;
        // Starts as true so that the check for false below proves the read wrote it.
        bool isUpdated = true;
        QVERIFY(fromPath ? reader->readFromPath(folder.path(), read, QString(), isUpdated)
                         : reader->read(bidFile, read, QString(), isUpdated, false, false, false, true, false));
        // The read hands the provider out as a raw pointer, and the test deletes it. Being
        // declared after the reader, it goes before the reader at the end of the pass.
        std::unique_ptr<IPRXBidDataProvider> provider(read);
        QVERIFY(provider);
        QVERIFY(!isUpdated); // written by the program's version: nothing to upgrade
        // Compared as file locations, not as strings. In the folder pass only the folder was
        // given, so this also shows that the reader found the bid file in it.
        QCOMPARE(QFileInfo(provider->getBidFile()), QFileInfo(bidFile));
        QCOMPARE(provider->getJobCount(), 3);
        // a read from a file makes the product's provider, which knows every job's contract copy; a read
        // from a folder keeps the framework's own loading
        auto *product = dynamic_cast<TKWBidDataProvider *>(provider.get());
        QCOMPARE(product != nullptr, !fromPath);
        for (int i = 0; i < provider->getJobCount(); ++i) {
            IPRXJobFileInfo *info = provider->getJobFileInfos(i);
            QVERIFY2(QFile::exists(info->getPRXFile()), qPrintable(info->getPRXFile()));
            if (!product)
                continue;
            IPRXJobFileInfo *contract = product->findJobHTFileInfo(info->getJobID());
            QVERIFY(contract);
            QVERIFY2(QFile::exists(contract->getPRXFile()), qPrintable(contract->getPRXFile()));
        }
        // One root, one group and three units make 5 nodes; the three units are the 3 jobs counted
        // above.
        QCOMPARE(tableOf(reader->getBidModel(), ptnBidNode).recordCount(), 5);
        QCOMPARE(reader->getBidModel(), provider->getReadOnlyBidModel());
    }
}

void tst_TKWSampleProject::readDriverRefusesAMissingFile()
{
    QTemporaryDir folder;
    FakeContextService context;
    FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
    PRXBaseBidDataProvider stale;
    // Starts non-null so that a read which leaves it untouched fails the check below. It points to
    // a stack object, so it must not go into a unique_ptr.
    IPRXBidDataProvider *provider = &stale; // the read sets it to null
    bool isUpdated = true;
    QVERIFY(!reader->read(folder.filePath(QStringLiteral("none.KDS")), provider, QString(), isUpdated, false, false,
                          false, true, false));
    QVERIFY(!provider);
    QVERIFY(!isUpdated);
    QVERIFY(reader->getBidModel().isNull());
}

void tst_TKWSampleProject::unitsHoldBillsNormItemsAndResourcesPerPeriod()
{
    const QString sample = QStringLiteral(TKW_MEASUREMENT_SAMPLE);
    const KDSModel bid = PRXShareKDSUtils::loadKDSModel(sample + QStringLiteral("/DemoProject.KDS"), false, false, false, false);
    const KDSTable nodes = tableOf(bid, ptnBidNode);
    QList<int> inside;
    QList<int> outside;
    int groups = 0;
    for (int i = 0; i < nodes.recordCount(); ++i) {
        const KDSRecord node = nodes[i];
        if (node.asInteger(pfnNodeType) == 1)
            ++groups;
        // Units are split by pfnJL_HTType, 0 going inside and any other value outside. Their ids
        // are kept because the job files are named by them.
        if (node.asInteger(pfnNodeType) == 2)
            (node.asInteger(pfnJL_HTType) == 0 ? inside : outside).append(node.id());
    }
    QCOMPARE(nodes.record(0).asInteger(pfnNodeType), 0);
    QCOMPARE(groups, 1);
    QCOMPARE(inside.size(), 2);
    QCOMPARE(outside.size(), 1);
    const int periods = tableOf(bid, ptnJL_Period).recordCount();
    // With a single period, the per-period row counts below would prove little.
    QVERIFY(periods > 1);
    QVERIFY(tableOf(bid, ptnResource).recordCount() > 0);

    for (int id : inside + outside) {
        // The node id fills the file name: id 7 would give KDSFiles/Job7.KDS.
        const KDSModel job = PRXShareKDSUtils::loadKDSModel(sample + QStringLiteral("/KDSFiles/Job%1.KDS").arg(id), false, false, false, false);
        const KDSModel contract = PRXShareKDSUtils::loadKDSModel(sample + QStringLiteral("/KDSFiles/") + CPRXHTFileName.arg(id), false, false,
                                                                 false, false);
        QCOMPARE(tableOf(job, ptnJL_Period).recordCount(), periods);
        for (const QString &name : {ptnFBFXBQItem, ptnFBFXNormItem, ptnCSXMMeasureItem, ptnCSXMNormItem, ptnResource}) {
            const KDSTable rows = tableOf(job, name);
            // An empty table would pass the id loop below without checking anything.
            QVERIFY2(rows.recordCount() > 0, qPrintable(name));
            // the contract copy holds the same rows under the same ids
            const KDSTable copies = tableOf(contract, name);
            // Equal counts together with every id found rule out extra rows in the copy, as long
            // as ids are unique within a table.
            QCOMPARE(copies.recordCount(), rows.recordCount());
            for (int i = 0; i < rows.recordCount(); ++i)
                QVERIFY(!copies.findByID(rows[i].id()).isNull());
        }
        const KDSTable resources = tableOf(job, ptnResource);
        for (int i = 0; i < resources.recordCount(); ++i) {
            // The field holds a nested table with one row per period of the bid.
            QCOMPARE(resources[i].field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable().recordCount(), periods);
            QVERIFY(!resources[i].isNull(QStringLiteral("BidResID"))); // merged into the bid's summary
        }
    }
}

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_TKWSampleProject)
#include "tst_tkwsampleproject.moc"
