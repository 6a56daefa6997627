/*
 * Checks the bid and job data providers against models built in memory and files in temporary
 * folders. projectModel builds one bid and reports its node ids, ModelBidProvider hands that bid
 * to the base class without a file, and initFileInfos turns the nodes into job and building lists.
 * A test that passes a model in calls initFileInfos before it reads filled lists, while
 * loadFromPath fills them by itself. Later tests put a bid provider and a job provider on one
 * folder, so that both work on the same config ini and must see each other's template hashes.
 */
#include "IPRXJobFileInfo.h"
#include "KDSException.h"
#include "ModelFiles.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXException.h"
#include "PRXIniFile.h"
#include "PRXIniFileUpdateLocker.h"
#include "PRXJobDataProvider.h"
#include "PRXNameConsts.h"
#include "TestModels.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tkwtest;

namespace {

// A provider on a bid model in memory; it records the jobs the base made through createJobFile.
class ModelBidProvider : public PRXBaseBidDataProvider
{
public:
    // Without a work path the provider has its model only, which is enough for tests on ids and
    // classifications. With one, the true passed on makes setWorkPath create the KDSFiles folder
    // as well.
    explicit ModelBidProvider(const KDSModel &model, const QString &workPath = QString())
    {
        setReadOnlyBidModel(model);
        if (!workPath.isEmpty())
            setWorkPath(workPath, true);
    }
    IPRXJobFileInfo *createJobFile(int jobID) override
    {
        // Logged before the base does its work, so the list keeps the order in which the base
        // asked for jobs. The object returned is the base's own.
        createdJobs << jobID;
        return PRXBaseBidDataProvider::createJobFile(jobID);
    }
    QList<int> createdJobs;
};

// A bid with a root, a grouping node, two units, a bill editor and a building.
KDSModel projectModel(QList<int> *ids)
{
    // Tests refer to nodes through the returned list and not through fixed numbers: 0 is the root,
    // 1 the group, 2 unit A, 3 unit B, 4 the bill editor and 5 the building. Keep this order when
    // adding nodes, or the indexes in the tests point to the wrong node.
    KDSModel model = bidModel();
    const int root = addBidNode(model, QStringLiteral("Project"), 0).id();
    const int group = addBidNode(model, QStringLiteral("Group"), 1, root).id();
    // The third argument is the node type. The nodes of type 2 become the jobs of this bid, so job
    // index 0 is unit A and job index 1 is unit B.
    KDSRecord unitA = addBidNode(model, QStringLiteral("A"), 2, group);
    KDSRecord unitB = addBidNode(model, QStringLiteral("B"), 2, group);
    const int editor = addBidNode(model, QStringLiteral("Bills"), 3, root).id();
    const int building = addBidNode(model, QStringLiteral("House"), 4, group).id();
    // Unit B gets no series id on purpose: the classification test needs one node with a value and
    // one without.
    unitA.setValue(QStringLiteral("NormDBSeriesID"), QStringLiteral("S-A"));
    // The bid's own classification sits in a row of the option table, apart from the nodes.
    KDSTable options = model.findTable(dbnBusinessDB, ptnBidOption);
    KDSRecord option = options.newRecord();
    option.setValue(QStringLiteral("BidClassificationID"), QStringLiteral("CLASS-1"));
    options.append(option);
    *ids = {root, group, unitA.id(), unitB.id(), editor, building};
    return model;
}

// A file that cannot be opened gives the same empty string as an empty file. A check that some
// text is not in the file therefore also passes while the file does not exist.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class tst_PRXDataProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileInfosFollowBidNodes();
    void jobFileInfoBounds_data();
    void jobFileInfoBounds();
    void classifications();
    void workPathAndFolders();
    void loadFromFileSetsPathsWithoutModel();
    void loadFromFileOfMissingFileAnswersFalse();
    void loadFromPathReadsTheBidFile();
    void templateHashesMeetInTheConfigIni();
    void hashWrittenUnderLockSurvivesLaterWrites();
    void providerWithoutFolderHasNoIni();
    void jobProviderFollowsItsFile();
};

void tst_PRXDataProviders::fileInfosFollowBidNodes()
{
    QTemporaryDir dir;
    QList<int> ids;
    ModelBidProvider provider(projectModel(&ids), dir.path());
    provider.initFileInfos();
    const QString folder = dir.path() + QStringLiteral("/KDSFiles/");
    // The root, the group, the bill editor and the building must not go through createJobFile.
    QCOMPARE(provider.createdJobs, (QList<int>{ids[2], ids[3]}));
    QCOMPARE(provider.getJobCount(), 2);
    // The file name is made from the node id, not from the job index or the node name: a unit with
    // id 3 would get Job3.KDS.
    QCOMPARE(provider.getJobFileInfos(0)->getPRXFile(), folder + QStringLiteral("Job%1.KDS").arg(ids[2]));
    QVERIFY(provider.getJobFileInfos(0)->getSourceFile().isEmpty());
    QCOMPARE(provider.getBidEditorFile(), folder + QStringLiteral("BidEditor.KDS"));
    QCOMPARE(provider.getBuildingEditorCount(), 1);
    QCOMPARE(provider.getBuildingEditorFileInfos(0)->getJobID(), ids[5]);
    QCOMPARE(provider.getBuildingEditorFileInfos(0)->getPRXFile(), folder + QStringLiteral("Building%1.KDS").arg(ids[5]));
    // One call takes a job id, the other a list index. Both must give the same object, since
    // pointers are compared here.
    QCOMPARE(provider.findJobFileInfo(ids[3]), provider.getJobFileInfos(1));
    // A search by id answers null when nothing fits, but an index outside a list throws. The HT
    // list is checked for both, and for this bid even its index 0 is refused. The building list
    // has one entry, so index 1 is the first one past its end.
    QVERIFY(!provider.findJobFileInfo(ids[0]));
    QVERIFY(!provider.findJobHTFileInfo(ids[2]));
    QVERIFY_EXCEPTION_THROWN(provider.getJobHTFileInfos(0), PRXException);
    QVERIFY_EXCEPTION_THROWN(provider.getBuildingEditorFileInfos(1), PRXException);
    QCOMPARE(provider.getFuncDataFile(), folder + QStringLiteral("FuncData.KDS"));

    // a second run rebuilds the lists instead of adding to them
    provider.initFileInfos();
    QCOMPARE(provider.getJobCount(), 2);
    QCOMPARE(provider.getBuildingEditorCount(), 1);

    // a job info made without the list stays out of it
    std::unique_ptr<IPRXJobFileInfo> loose(provider.createJobFileInfo(folder, 77));
    // The caller owns this info, hence the unique_ptr. Its path comes from the folder and the id
    // passed in, here 77.
    QCOMPARE(loose->getPRXFile(), folder + QStringLiteral("Job77.KDS"));
    QVERIFY(!provider.findJobFileInfo(77));
}

void tst_PRXDataProviders::jobFileInfoBounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    // The bid has two jobs, so 0 and 1 are the ends of the valid range and -1 and 2 lie one step
    // outside it.
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 1 << true;
    QTest::newRow("count") << 2 << false;
}

void tst_PRXDataProviders::jobFileInfoBounds()
{
    QFETCH(int, index);
    QFETCH(bool, valid);

    QList<int> ids;
    ModelBidProvider provider(projectModel(&ids));
    provider.initFileInfos();
    if (valid) {
        // The units follow the root and the group in the id list, so job index 1 has to be ids[3].
        QCOMPARE(provider.getJobFileInfos(index)->getJobID(), ids[2 + index]);
        return;
    }
    // Caught by hand because QVERIFY_EXCEPTION_THROWN checks the type alone, while callers can
    // also see the code and the message.
    try {
        provider.getJobFileInfos(index);
        QFAIL("an index outside the list must be refused");
    } catch (const PRXException &e) {
        QCOMPARE(e.getCode(), -1);
        QCOMPARE(e.getMessage(), SOutOfBound);
    }
}

void tst_PRXDataProviders::classifications()
{
    QList<int> ids;
    ModelBidProvider provider(projectModel(&ids));
    provider.initFileInfos();
    QCOMPARE(provider.getBidClassificationID(), QStringLiteral("CLASS-1"));
    QCOMPARE(provider.getClassificationID(), QStringLiteral("CLASS-1"));
    // Until it is set, the provider's classification equals the bid's. Setting it must change the
    // provider's value alone and leave the one read from the bid as it was.
    provider.setClassificationID(QStringLiteral("OTHER"));
    QCOMPARE(provider.getClassificationID(), QStringLiteral("OTHER"));
    QCOMPARE(provider.getBidClassificationID(), QStringLiteral("CLASS-1"));
    // The argument is a job index, not a node id. Index 0 is unit A with S-A, index 1 is unit B,
    // which has no series id and gives an empty string, and index 2 is past the list and throws.
    QCOMPARE(provider.getNodeClassificationID(0), QStringLiteral("S-A"));
    QCOMPARE(provider.getNodeClassificationID(1), QString());
    QVERIFY_EXCEPTION_THROWN(provider.getNodeClassificationID(2), PRXException);

    // The braces matter: with round brackets this line would declare a function. A null model is
    // accepted and gives an empty classification and no jobs.
    ModelBidProvider empty{KDSModel()};
    QCOMPARE(empty.getBidClassificationID(), QString());
    empty.initFileInfos();
    QCOMPARE(empty.getJobCount(), 0);
}

void tst_PRXDataProviders::workPathAndFolders()
{
    QTemporaryDir dir;
    PRXBaseBidDataProvider provider;
    // With no work path the derived paths stay empty. A bare file name here would point into the
    // current directory.
    QVERIFY(provider.getKDSFilesPath().isEmpty());
    QVERIFY(provider.getFuncDataFile().isEmpty());
    // The path has a backslash and no closing slash. setWorkPath must store it as new/project/,
    // because other paths are formed by adding names to it.
    const QString work = dir.filePath(QStringLiteral("new\\project"));
    provider.setWorkPath(work, false);
    QCOMPARE(provider.getWorkPath(), dir.filePath(QStringLiteral("new/project/")));
    QVERIFY(!QFileInfo::exists(provider.getKDSFilesPath()));
    // The same path again, now with true. The call must not return early because the path is
    // unchanged, and it has to create the parent folders too.
    provider.setWorkPath(work, true);
    QVERIFY(QFileInfo(provider.getKDSFilesPath()).isDir());
    provider.setPassWord(QStringLiteral("pw"));
    QCOMPARE(provider.getPassWord(), QStringLiteral("pw"));
    QVERIFY(!provider.getOnBidOpenEvent());
}

void tst_PRXDataProviders::loadFromFileSetsPathsWithoutModel()
{
    QTemporaryDir dir;
    const QString bidFile = dir.filePath(QStringLiteral("Bid.KDS"));
    // The bid file exists but holds no bytes. With false as the second argument loadFromFile must
    // not need a readable model, so it answers true and leaves the model null.
    QFile file(bidFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ModelBidProvider provider{KDSModel()};
    QVERIFY(provider.loadFromFile(bidFile, false));
    QCOMPARE(provider.getBidFile(), bidFile);
    QCOMPARE(provider.getWorkPath(), dir.path() + QLatin1Char('/'));
    QCOMPARE(provider.getKDSFilesPath(), dir.path() + QStringLiteral("/KDSFiles/"));
    QVERIFY(provider.getReadOnlyBidModel().isNull());
    QCOMPARE(provider.getJobCount(), 0);
}

void tst_PRXDataProviders::loadFromFileOfMissingFileAnswersFalse()
{
    QTemporaryDir dir;
    PRXBaseBidDataProvider provider;
    provider.setWorkPath(dir.path(), false);
    QVERIFY(!provider.loadFromFile(dir.filePath(QStringLiteral("Missing.KDS")), true));
    // The failed load must not empty the work path that was set before.
    QCOMPARE(provider.getWorkPath(), dir.path() + QLatin1Char('/'));
    // A folder with no bid file in it is answered with false as well, not with an exception.
    QVERIFY(!provider.loadFromPath(dir.path()));
}

void tst_PRXDataProviders::loadFromPathReadsTheBidFile()
{
    QTemporaryDir dir;
    QList<int> ids;
    // Two bid files lie in the folder. A.KDS holds the project with two units and B.KDS a bid
    // without them, so the job count below also tells which one was read.
    TKW_SAVE_MODEL(projectModel(&ids), dir.filePath(QStringLiteral("A.KDS")));
    TKW_SAVE_MODEL(bidModel(), dir.filePath(QStringLiteral("B.KDS")));
    PRXBaseBidDataProvider provider;
    QVERIFY(provider.loadFromPath(dir.path()));
    QCOMPARE(provider.getBidFile(), dir.filePath(QStringLiteral("A.KDS")));
    QCOMPARE(provider.getJobCount(), 2);
    QCOMPARE(provider.getBidClassificationID(), QStringLiteral("CLASS-1"));
}

void tst_PRXDataProviders::templateHashesMeetInTheConfigIni()
{
    QTemporaryDir dir;
    QList<int> ids;
    ModelBidProvider bid(projectModel(&ids), dir.path());
    bid.initFileInfos();
    bid.setBidTemplateHash(QStringLiteral("BIDHASH"));
    // The index is that of the job list, so 1 is unit B and the hash belongs in the section named
    // after ids[3].
    bid.setNodeTemplateHash(1, QStringLiteral("HASH-B"));
    QCOMPARE(bid.getBidTemplateHash(), QStringLiteral("BIDHASH"));

    // the job's own provider reads and writes the same entries
    PRXJobDataProvider job(bid.getJobFileInfos(1)->getPRXFile(), false, ids[3]);
    // Folder and section must both agree with the bid's. If either differed, the two providers
    // would use separate entries and the hash read below would be empty.
    QCOMPARE(job.getKDSFilesPath(), bid.getKDSFilesPath());
    QCOMPARE(job.getSection(), QStringLiteral("Job%1").arg(ids[3]));
    QCOMPARE(job.getTemplateHash(), QStringLiteral("HASH-B"));
    job.setTemplateHash(QStringLiteral("HASH-B2"));

    // Read back as plain text, since two providers could agree in memory while the file on disk
    // says something else.
    const QString ini = readFile(bid.getKDSFilesPath() + CConfigIniName);
    QVERIFY(ini.contains(QStringLiteral("[Bid]\nTemplateHash=BIDHASH")));
    QVERIFY(ini.contains(QStringLiteral("[Job%1]\nTemplateHash=HASH-B2").arg(ids[3])));
    // The bid's ini object was in use before the job wrote. It must answer the job's newer
    // HASH-B2, not the HASH-B that the bid had put there.
    QCOMPARE(bid.getBidConfigIni()->readString(QStringLiteral("Job%1").arg(ids[3]), QStringLiteral("TemplateHash"), QString()),
             QStringLiteral("HASH-B2"));
}

void tst_PRXDataProviders::hashWrittenUnderLockSurvivesLaterWrites()
{
    // As when a job joins a bid: its provider writes its hash while the bid holds the ini locked, and
    // the bid writes its own entries afterwards. Neither write may drop the other.
    QTemporaryDir dir;
    QList<int> ids;
    ModelBidProvider bid(projectModel(&ids), dir.path());
    bid.initFileInfos();
    const QString iniFile = bid.getKDSFilesPath() + CConfigIniName;
    {
        // The braces around this block set the life of the lock. The checks after it need the
        // locker's destructor to have run, as that is when the buffered entries reach the file.
        PRXIniFileUpdateLocker lock(bid.getBidConfigIni());
        QVERIFY(bid.getBidConfigIni()->isUpdating());
        PRXJobDataProvider job(bid.getJobFileInfos(0)->getPRXFile(), false, ids[2]);
        job.setTemplateHash(QStringLiteral("HASH-A"));
        QVERIFY(!readFile(iniFile).contains(QStringLiteral("HASH-A"))); // buffered until the lock goes
    }
    QVERIFY(readFile(iniFile).contains(QStringLiteral("HASH-A")));
    // If the bid wrote back the state it knew before the job's entry, HASH-A would vanish with
    // this call.
    bid.setBidTemplateHash(QStringLiteral("BIDHASH"));
    PRXIniFile fresh(iniFile);
    QCOMPARE(fresh.readString(QStringLiteral("Job%1").arg(ids[2]), QStringLiteral("TemplateHash"), QString()), QStringLiteral("HASH-A"));
    QCOMPARE(fresh.readString(QStringLiteral("Bid"), QStringLiteral("TemplateHash"), QString()), QStringLiteral("BIDHASH"));
}

void tst_PRXDataProviders::providerWithoutFolderHasNoIni()
{
    PRXBaseBidDataProvider bid;
    // Callers have to expect a null ini. Reading a hash then gives an empty string, but writing
    // one throws, so that a value is not lost unnoticed. The job provider, made with an empty file
    // path, keeps the same rule.
    QVERIFY(!bid.getBidConfigIni());
    QCOMPARE(bid.getBidTemplateHash(), QString());
    QVERIFY_EXCEPTION_THROWN(bid.setBidTemplateHash(QStringLiteral("x")), PRXException);
    PRXJobDataProvider job(QString(), false, 1);
    QCOMPARE(job.getTemplateHash(), QString());
    QVERIFY_EXCEPTION_THROWN(job.setTemplateHash(QStringLiteral("x")), PRXException);
}

void tst_PRXDataProviders::jobProviderFollowsItsFile()
{
    QTemporaryDir first;
    QTemporaryDir second;
    PRXJobDataProvider job(first.filePath(QStringLiteral("Job4.KDS")), true, 4);
    QVERIFY(job.isReadOnly());
    // The read-only flag given above does not make this call throw.
    job.setTemplateHash(QStringLiteral("OLD"));
    // A new file means a new folder and with it another config ini. OLD belongs to the first
    // folder, so a hash that still shows up after this call would be a stale one.
    job.setJobKDSFile(second.filePath(QStringLiteral("Job4.KDS")));
    QCOMPARE(job.getKDSFilesPath(), second.path() + QLatin1Char('/'));
    QCOMPARE(job.getTemplateHash(), QString());
    // The section follows the job id and not the file name: the file is still Job4.KDS while the
    // section becomes Job9.
    job.setJobID(9);
    QCOMPARE(job.getSection(), QStringLiteral("Job9"));
    job.setClassificationID(QStringLiteral("S1"));
    QCOMPARE(job.getClassificationID(), QStringLiteral("S1"));
    // No job file was ever written to either folder, so there is nothing to load and the call must
    // throw.
    QVERIFY_EXCEPTION_THROWN(job.loadModel(), KDSException);
}

// The guiless main is enough because no test opens a window. The moc file has to be included below
// it, as the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_PRXDataProviders)
#include "tst_prxdataproviders.moc"
