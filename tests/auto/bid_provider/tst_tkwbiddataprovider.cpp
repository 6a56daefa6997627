/*
 * Exercises the bid data provider and the project reader that hands it out, on small bid models
 * saved into temporary folders. The provider cases fill the job lists by hand through
 * createJobFile, or let loadFromFile derive them from the units of a bid on disk. The reader cases
 * sit one layer higher and check which provider comes back, what password and plug-in it carries,
 * and how a missing or damaged file shows. Several calls are repeated through framework
 * references, so a method that merely hid its base version would be noticed. The expected unit IDs
 * come from BidOnDisk, which records them while it builds the bid.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXJobFileInfo.h"
#include "IPRXUpdateProgressPlugin.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSModelFile.h"
#include "KDSRecordList.h"
#include "PRXDebugLogUtils.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"
#include "TKWBidDataProvider.h"
#include "TKWBidProjectReader.h"
#include "TestModels.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// Adds nothing to the interface; the cases only compare its address.
class OpenProgress : public IPRXUpdateProgressPlugin
{
};

// A file that can't be opened gives an empty array, just as an empty file does, so a caller can't
// tell the two apart.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bid of a root, a group, two units, a bid editor and a building node, and as many imported nodes
// (NodeSource 2) as asked, written as JSON text so that a rewrite of the file shows in its bytes.
struct BidOnDisk
{
    // Saving comes last so that the file holds all the nodes, and the unit IDs are noted as the
    // nodes are made.
    explicit BidOnDisk(int importedNodes = 0)
        : model(bidModel())
    {
        root = addBidNode(model, QStringLiteral("Project"), 0);
        const int group = addBidNode(model, QStringLiteral("Building"), 1, root.id()).id();
        unitA = addBidNode(model, QStringLiteral("Unit A"), 2, group).id();
        // The imported nodes lie next to each other between the two units. A deletion loop that
        // moves on by one after each removal would take the first and third of three and leave the
        // second. They have node type 2 like the units, so a survivor could also turn up among the
        // job IDs.
        for (int i = 0; i < importedNodes; ++i)
            addBidNode(model, QStringLiteral("Imported %1").arg(i), 2, group).setValue(QStringLiteral("NodeSource"), 2);
        unitB = addBidNode(model, QStringLiteral("Unit B"), 2, group).id();
        addBidNode(model, QStringLiteral("Bid editor"), 3, root.id());
        addBidNode(model, QStringLiteral("Building editor"), 4, group);
        file = dir.filePath(QStringLiteral("Bid.KDS"));
        KDSModelFile::save(model, file, KDSModelFile::Json);
    }

    // Removes its folder on destruction, so the bid file exists only as long as the fixture does.
    QTemporaryDir dir;
    KDSModel model;
    KDSRecord root;
    int unitA = -1;
    int unitB = -1;
    QString file;
};

// Counts with getJobCount but reads the contract-file infos, so both lists must be equally long;
// with a shorter contract list getJobHTFileInfos would throw.
QList<int> contractJobIDs(TKWBidDataProvider &provider)
{
    QList<int> ids;
    for (int i = 0; i < provider.getJobCount(); ++i)
        ids << provider.getJobHTFileInfos(i)->getJobID();
    return ids;
}

} // namespace

class tst_TKWBidDataProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot with the _data suffix first and then runs the slot of the same name
    // for the rows it made.
    void contractInfoByIndex_data();
    void contractInfoByIndex();
    void contractInfoByJobID();
    void createJobFileMakesBothInfos();
    void initFileInfosDropsImportedNodes_data();
    void initFileInfosDropsImportedNodes();
    void initFileInfosRebuildsContractInfos();
    void constructedFromSource();
    void readerLoads_data();
    void readerLoads();
    void readerFailedLoadPassesOn();
    void readHandsOutProductProvider();
};

void tst_TKWBidDataProvider::contractInfoByIndex_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedJobID"); // -1: refused

    // Jobs are made with the IDs 10, 11 and 12, so index 2 of three gives 12 and index 3 is the
    // first one past the end.
    QTest::newRow("first") << 3 << 0 << 10;
    QTest::newRow("last made") << 3 << 2 << 12;
    QTest::newRow("below the list") << 3 << -1 << -1;
    QTest::newRow("at the count") << 3 << 3 << -1;
    QTest::newRow("empty list") << 0 << 0 << -1;
}

void tst_TKWBidDataProvider::contractInfoByIndex()
{
    QFETCH(int, jobs);
    QFETCH(int, index);
    QFETCH(int, expectedJobID);

    TKWBidDataProvider provider;
    for (int i = 0; i < jobs; ++i)
        provider.createJobFile(10 + i);
    // Job IDs start at 10 here, which leaves -1 free to mark a refused index.
    if (expectedJobID >= 0) {
        QCOMPARE(provider.getJobHTFileInfos(index)->getJobID(), expectedJobID);
        return;
    }
    // Caught by hand because the message and the code are compared too, while
    // QVERIFY_EXCEPTION_THROWN checks only the type.
    try {
        provider.getJobHTFileInfos(index);
        QFAIL("an index outside the list was answered");
    } catch (const PRXException &e) {
        QCOMPARE(e.getMessage(), SOutOfBound);
        QCOMPARE(e.getCode(), -1);
    }
    // also when reached as the framework's provider
    PRXBaseBidDataProvider &base = provider;
    QVERIFY_EXCEPTION_THROWN(base.getJobHTFileInfos(index), PRXException);
}

void tst_TKWBidDataProvider::contractInfoByJobID()
{
    TKWBidDataProvider provider;
    // ID 7 is used for the first and the third job, so a search from the back would find the wrong
    // info.
    provider.createJobFile(7);
    provider.createJobFile(8);
    provider.createJobFile(7);
    QCOMPARE(provider.findJobHTFileInfo(7), provider.getJobHTFileInfos(0)); // the first one made
    QCOMPARE(provider.findJobHTFileInfo(8), provider.getJobHTFileInfos(1));
    QVERIFY(!provider.findJobHTFileInfo(9));

    // a contract-file info made alone is the caller's and joins no list; no separator is added
    std::unique_ptr<IPRXJobFileInfo> alone(provider.createJobHTFileInfo(QStringLiteral("/p/folder"), 9));
    QCOMPARE(alone->getJobID(), 9);
    // The first comparison builds the name from the constant and the second spells it out, so a
    // change to the constant can't pass by altering both sides.
    QCOMPARE(alone->getPRXFile(), QStringLiteral("/p/folder") + CPRXHTFileName.arg(9));
    QCOMPARE(alone->getPRXFile(), QStringLiteral("/p/folderHT9.KDS"));
    QVERIFY(alone->getSourceFile().isEmpty());
    // Asked again because the lookup above ran before an info for job 9 existed.
    QVERIFY(!provider.findJobHTFileInfo(9));
    PRXBaseBidDataProvider &base = provider;
    QCOMPARE(base.findJobHTFileInfo(8), provider.getJobHTFileInfos(1));
}

void tst_TKWBidDataProvider::createJobFileMakesBothInfos()
{
    QTemporaryDir dir;
    TKWBidDataProvider provider;
    provider.setWorkPath(dir.path(), true);
    // The log is one shared instance that other cases also write to through createJobFile. Without
    // this the count of 1 below would depend on what ran before.
    PRXDebugLogUtils::getInstance()->clear();

    // Called through the framework's interface, so the product's version must be a real override;
    // the function name in the log entry shows which one ran.
    IPRXBidDataProvider &asFramework = provider;
    IPRXJobFileInfo *job = asFramework.createJobFile(7);
    QCOMPARE(provider.getJobCount(), 1);
    QCOMPARE(provider.getJobFileInfos(0), job);
    QCOMPARE(job->getPRXFile(), provider.getKDSFilesPath() + QStringLiteral("Job7.KDS"));
    QCOMPARE(provider.getJobHTFileInfos(0)->getPRXFile(), provider.getKDSFilesPath() + QStringLiteral("HT7.KDS"));

    const QList<PRXDebugLogUtils::Entry> log = PRXDebugLogUtils::getInstance()->entries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().message, QStringLiteral("7"));
    QCOMPARE(log.first().function, QStringLiteral("TKWBidDataProvider::createJobFile"));
}

void tst_TKWBidDataProvider::initFileInfosDropsImportedNodes_data()
{
    QTest::addColumn<int>("imported");
    QTest::newRow("none: the file is not written") << 0;
    QTest::newRow("three: all go, the file is written") << 3;
}

void tst_TKWBidDataProvider::initFileInfosDropsImportedNodes()
{
    QFETCH(int, imported);
    BidOnDisk bid(imported);
    // Read after the fixture's save and before the load, because loading is what may rewrite the
    // file.
    const QByteArray before = fileBytes(bid.file);

    TKWBidDataProvider provider;
    QVERIFY(provider.loadFromFile(bid.file, true));

    const QString imports = QStringLiteral("NodeSource = 2");
    QCOMPARE(provider.getReadOnlyBidModel().findTable(dbnBusinessDB, ptnBidNode).createRecordList(imports).count(), 0);
    // Just the two units become jobs, in the order of the node table; the group, the bid editor
    // and the building node do not.
    QCOMPARE(contractJobIDs(provider), (QList<int>{bid.unitA, bid.unitB}));
    if (imported == 0) {
        QCOMPARE(fileBytes(bid.file), before);
        return;
    }
    QVERIFY(fileBytes(bid.file) != before);
    // Read into a fresh model so that the counts come from the file and not from what the provider
    // holds in memory.
    const KDSModel onDisk = KDSModel::loadFromFile(bid.file);
    const KDSTable nodes = onDisk.findTable(dbnBusinessDB, ptnBidNode);
    QCOMPARE(nodes.createRecordList(imports).count(), 0);
    // The fixture's own model was saved but not touched by the load, so it still counts the
    // imported nodes. Of the nine nodes the fixture adds in this row, six should be left.
    QCOMPARE(nodes.recordCount(), bid.model.findTable(dbnBusinessDB, ptnBidNode).recordCount() - imported);
    QCOMPARE(provider.getReadOnlyBidModel().mode(), 2); // each deletion ran in mode 1, then 2
}

void tst_TKWBidDataProvider::initFileInfosRebuildsContractInfos()
{
    BidOnDisk bid;
    TKWBidDataProvider provider;
    QVERIFY(provider.loadFromFile(bid.file, true));
    QCOMPARE(provider.getJobCount(), 2);
    QCOMPARE(contractJobIDs(provider), (QList<int>{bid.unitA, bid.unitB}));
    QCOMPARE(provider.findJobHTFileInfo(bid.unitB)->getPRXFile(),
             provider.getKDSFilesPath() + CPRXHTFileName.arg(bid.unitB));
    QVERIFY(!provider.getBidEditorFile().isEmpty());
    // The fixture's single type 4 node accounts for the count of 1, and neither it nor the type 3
    // node is among the two jobs.
    QCOMPARE(provider.getBuildingEditorCount(), 1);

    // a second run replaces the infos, reached as the framework's operation
    provider.createJobFile(99);
    PRXBaseBidDataProvider &base = provider;
    // The rebuild has to start from empty lists: if it appended, job 99 would stay and both units
    // would be listed twice.
    base.initFileInfos();
    QCOMPARE(contractJobIDs(provider), (QList<int>{bid.unitA, bid.unitB}));
    QVERIFY(!provider.findJobHTFileInfo(99));
}

void tst_TKWBidDataProvider::constructedFromSource()
{
    QTemporaryDir dir;
    // Passed on by address, so it is declared before both providers and outlives them.
    OpenProgress progress;
    TKWBidDataProvider source;
    source.setPassWord(QStringLiteral("secret"));
    source.setOnBidOpenEvent(&progress);
    // QTemporaryDir makes only the parent folder, so the folder check on the copy can't pass
    // unless the project folders were really made.
    source.setWorkPath(dir.filePath(QStringLiteral("project")), false);

    TKWBidDataProvider copy(&source);
    QCOMPARE(copy.getPassWord(), QStringLiteral("secret"));
    QCOMPARE(copy.getOnBidOpenEvent(), &progress);
    QCOMPARE(copy.getWorkPath(), source.getWorkPath());
    QVERIFY(QDir(copy.getKDSFilesPath()).exists()); // the folders are made
    QCOMPARE(copy.getJobCount(), 0);
}

void tst_TKWBidDataProvider::readerLoads_data()
{
    QTest::addColumn<bool>("fromPath");
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << false << true;
    QTest::newRow("missing file") << false << false;
    QTest::newRow("folder") << true << true;
    QTest::newRow("folder without bid") << true << false;
}

void tst_TKWBidDataProvider::readerLoads()
{
    QFETCH(bool, fromPath);
    QFETCH(bool, exists);

    BidOnDisk bid;
    // An existing folder with no bid in it, so the missing rows fail for want of the file and not
    // of the folder.
    QTemporaryDir empty;
    FakeContextService context;
    FakePluginList plugins;
    OpenProgress progress;
    TKWBidProjectReader reader(&context, plugins.list());
    ITKWBidProjectReader &product = reader;

    // Both load calls leave ownership to the caller. Holding the result at once gets it deleted
    // even when a failed check below returns early.
    std::unique_ptr<IPRXBidDataProvider> loaded(
        fromPath ? product.loadBidDataProviderFromPath(exists ? bid.dir.path() : empty.path(), &progress)
                 : reader.loadBidDataProvider(exists ? bid.file : empty.filePath(QStringLiteral("none.KDS")), &progress,
                                              QStringLiteral("pw")));
    // A missing bid gives null without an exception, whereas a damaged one throws, as
    // readerFailedLoadPassesOn shows.
    QCOMPARE(bool(loaded), exists);
    if (!exists)
        return; // nothing is left behind (the sanitizer build checks)
    auto *provider = dynamic_cast<TKWBidDataProvider *>(loaded.get());
    QVERIFY(provider);
    QCOMPARE(provider->getBidFile(), QFileInfo(bid.file).absoluteFilePath());
    QCOMPARE(contractJobIDs(*provider), (QList<int>{bid.unitA, bid.unitB}));
    // a load from a path takes neither password nor plug-in
    QCOMPARE(provider->getPassWord(), fromPath ? QString() : QStringLiteral("pw"));
    QCOMPARE(provider->getOnBidOpenEvent(), fromPath ? nullptr : &progress);
}

void tst_TKWBidDataProvider::readerFailedLoadPassesOn()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Bid.KDS"));
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("no model in here");
    // Closing flushes the buffered text to disk; before that the reader could meet an empty file.
    broken.close();

    FakeContextService context;
    FakePluginList plugins;
    TKWBidProjectReader reader(&context, plugins.list());
    // The file exists but holds no model, so the null result for a missing bid doesn't apply and
    // the load error has to reach the caller.
    QVERIFY_EXCEPTION_THROWN(reader.loadBidDataProvider(file, nullptr, QString()), KDSException);
    QVERIFY_EXCEPTION_THROWN(reader.loadBidDataProviderFromPath(dir.path(), nullptr), KDSException);
}

void tst_TKWBidDataProvider::readHandsOutProductProvider()
{
    BidOnDisk bid;
    // a job file of its own for one unit: the framework would bring its model into the bid node
    QDir().mkpath(bid.dir.filePath(QStringLiteral("KDSFiles")));
    jobModel().saveToFile(bid.dir.filePath(QStringLiteral("KDSFiles/Job%1.KDS").arg(bid.unitA)));
    // and a damaged one: the product's read needs no job model, so it opens no job file
    QFile damaged(bid.dir.filePath(QStringLiteral("KDSFiles/Job%1.KDS").arg(bid.unitB)));
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("not a model") > 0);
    damaged.close();

    FakeContextService context;
    FakePluginList plugins;
    TKWBidProjectReader reader(&context, plugins.list());
    // Reading goes through the copy, which must therefore have taken over the context and the
    // plug-in list.
    TKWBidProjectReader copy(reader);
    // Cleared right before the read so that the empty trace at the end speaks for this read alone.
    PlatformTrace::clear();
    IPRXBidDataProvider *read = nullptr;
    // Starts as true, so the false checked afterwards must have been written by read.
    bool updated = true;
    QVERIFY(copy.read(bid.file, read, QStringLiteral("pw"), updated, true, true, false, true, true));
    // The provider handed out through the reference argument belongs to the caller, so it is taken
    // over before a later check can return early.
    std::unique_ptr<IPRXBidDataProvider> owned(read);
    QVERIFY(!updated);
    auto *provider = dynamic_cast<ITKWBidDataProvider *>(read);
    QVERIFY(provider);
    QCOMPARE(read->getPassWord(), QStringLiteral("pw"));
    QVERIFY(provider->findJobHTFileInfo(bid.unitA));
    // No recorded sync means that neither job file was brought into the bid, the readable one
    // included.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXBaseBidProjectReader::syncPRXModelToBid")), QStringList());
}

// Runs on a QCoreApplication, so the cases need no display.
QTEST_GUILESS_MAIN(tst_TKWBidDataProvider)
#include "tst_tkwbiddataprovider.moc"
