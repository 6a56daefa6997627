#include "ConversionFixture.h"
#include "FakeBidProjectRegionPlugin.h"
#include "FakePluginList.h"
#include "FolderCopy.h"
#include "IPRXAfterServiceOpenModelPlugin.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidService.h"
#include "IPRXJobDataProvider.h"
#include "IPRXJobFileInfo.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobProjectServicePlugin.h"
#include "ITKWBidDataProvider.h"
#include "ITKWBidService.h"
#include "ITKWHTJobProjectService.h"
#include "ITKWHTJobService.h"
#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXAfterServiceOpenModelPlugin.h"
#include "PRXBaseJobProjectService.h"
#include "PRXBidInfo.h"
#include "PRXJobDataProvider.h"
#include "PRXDebugLogUtils.h"
#include "PRXException.h"
#include "PRXMultiCommandLog.h"
#include "PRXNameConsts.h"
#include "TKWBidProjectService.h"
#include "TKWServiceFacade.h"
#include "VNOException.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace tkwtest;

namespace {

const QString c_sNodeName = QStringLiteral("NodeName");
const QString c_sNodeType = QStringLiteral("NodeType");
const QString c_sOpenFileFailed = QStringLiteral("打开文件失败,请检查文件合法性.");

// A region plug-in whose hook after a pricing job joined the bid, or before it is converted, fails.
class FailingBidRegionPlugin : public FakeBidProjectRegionPlugin
{
public:
    void doBeforeConvertPRXJob(KDSModel pricingModel, KDSModel bidModel, bool flag, IPRXJobService *jobService) override
    {
        FakeBidProjectRegionPlugin::doBeforeConvertPRXJob(pricingModel, bidModel, flag, jobService);
        if (failBeforeConvert)
            throw PRXException(QStringLiteral("refused before the conversion"), 7);
    }
    void doAfterAddPRXJobToBid(KDSModel jobModel, KDSRecord bidNode, KDSModel pricingModel, KDSRecord record) override
    {
        FakeBidProjectRegionPlugin::doAfterAddPRXJobToBid(jobModel, bidNode, pricingModel, record);
        if (failAfterAdd)
            throw PRXException(QStringLiteral("refused after the addition"), 8);
    }
    bool failBeforeConvert = false;
    bool failAfterAdd = false;
};

// The measurement sample opened in a product bid service, beside the install root and the pricing
// sample of the conversion fixture (region "DemoRegion", edition "Standard").
struct SampleBid
{
    SampleBid()
    {
        valid = pricing.isValid()
            && copyFolder(QStringLiteral(TKW_DATA_ROOT "/samples/measurement"), folder());
        plugins.regionFacade().addPlugin(&region);
        facade = std::make_unique<TKWServiceFacade>(&pricing.context(), plugins.list());
    }

    QString folder() const { return pricing.root() + QStringLiteral("/measurement"); }
    QString bidFile() const { return folder() + QStringLiteral("/DemoProject.KDS"); }
    QString kdsFile(const QString &name) const { return folder() + QStringLiteral("/KDSFiles/") + name; }

    TKWBidProjectService &open()
    {
        std::unique_ptr<IPRXBidProjectReader> reader(facade->createBidProjectReader());
        IPRXBidDataProvider *provider = nullptr;
        bool isUpdated = false;
        if (!reader->read(bidFile(), provider, QString(), isUpdated, false, false, false, true, false))
            throw std::runtime_error("the sample bid cannot be read");
        bid.reset(facade->createBidService());
        if (!bid->open(provider, bidFile(), QString(), false, reader->getBidModel(), true))
            throw std::runtime_error("the sample bid cannot be opened");
        project = dynamic_cast<TKWBidProjectService *>(bid->getBidProjectService());
        if (!project)
            throw std::runtime_error("the bid project service is not the product's");
        return *project;
    }

    KDSTable nodes() const { return project->getProjModel().findTable(dbnBusinessDB, ptnBidNode); }
    KDSRecord node(int id) const { return nodes().findByID(id); }
    QList<int> unitIDs() const
    {
        QList<int> ids;
        for (int i = 0; i < nodes().recordCount(); ++i) {
            if (nodes().record(i).asInteger(c_sNodeType) == 2)
                ids.append(nodes().record(i).id());
        }
        return ids;
    }
    // What a failure must leave as it was: every node with its name, parent and contract amount, and
    // the open jobs.
    QStringList bidState() const
    {
        QStringList state;
        for (int i = 0; i < nodes().recordCount(); ++i) {
            const KDSRecord n = nodes().record(i);
            state << QStringLiteral("%1 %2 %3 %4")
                         .arg(QString::number(n.id()), n.asString(c_sNodeName), n.asString(pfnPID),
                              QString::number(n.asFloat(pfnJL_ContractAmount), 'f', 2));
        }
        for (int id : project->getOpenJobIDs())
            state << QStringLiteral("open %1").arg(id);
        return state;
    }

    bool valid = false;
    PricingFixture pricing;
    FakePluginList plugins;
    FailingBidRegionPlugin region;
    std::unique_ptr<TKWServiceFacade> facade;
    std::unique_ptr<IPRXBidService> bid;
    TKWBidProjectService *project = nullptr;
};

int afterOpenPlugins(IPRXJobService *job)
{
    return job->getJobProjectService()->getServicePlugin()->getAfterServiceOpenModelPluginContainer()->count();
}

int markPoints(IPRXJobService *job)
{
    auto *log = dynamic_cast<PRXMultiCommandLog *>(job->getJobProjectService()->getCommandLog());
    return log ? log->markPointCount() : -1;
}

bool logged(const QString &message, const QString &function)
{
    const QList<PRXDebugLogUtils::Entry> entries = PRXDebugLogUtils::getInstance()->entries();
    for (const PRXDebugLogUtils::Entry &entry : entries) {
        if (entry.message == message && entry.function == function)
            return true;
    }
    return false;
}

int rows(const KDSModel &model, const QString &table)
{
    const KDSTable t = model.findTable(dbnBusinessDB, table);
    return t.isNull() ? -1 : t.recordCount();
}

// A job's provider that cannot keep a template hash.
class HashlessProvider : public PRXJobDataProvider
{
public:
    using PRXJobDataProvider::PRXJobDataProvider;
    void setTemplateHash(const QString &) override { throw PRXException(QStringLiteral("no place for the hash"), 9); }
};

} // namespace

// The operations of the bid project service that bring jobs into an open bid and open them, on the
// measurement sample project and the pricing sample.
class tst_TKWBidJobOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contractJobOfEachUnit_data();
    void contractJobOfEachUnit();
    void contractJobRefusals_data();
    void contractJobRefusals();
    void cloneIsATemporaryCopy();
    void openBidFileFailures_data();
    void openBidFileFailures();
    void buildingNode();
    void alonePricingJob();
    void alonePricingJobFailures_data();
    void alonePricingJobFailures();
    void pricingJobAddedAsUnit();
    void pricingJobNotAdded_data();
    void pricingJobNotAdded();
    void addedJobGivenBackWhenItsHashFails();
    void afterOpenJobPeriods_data();
    void afterOpenJobPeriods();
    void afterOpenJobEditors_data();
    void afterOpenJobEditors();
    void deleteJobItemDataRemovesTheContractFile_data();
    void deleteJobItemDataRemovesTheContractFile();
};

void tst_TKWBidJobOps::contractJobOfEachUnit_data()
{
    QTest::addColumn<int>("unit");
    for (int unit : {3, 4, 5})
        QTest::newRow(qPrintable(QStringLiteral("unit %1").arg(unit))) << unit;
}

// Each unit's contract file opens as a contract job named after its node, linked to the bid, with the
// contract quantities of the unit's measurement job; the link plug-in does not stay in the job.
void tst_TKWBidJobOps::contractJobOfEachUnit()
{
    QFETCH(int, unit);
    SampleBid sample;
    QVERIFY(sample.valid);
    TKWBidProjectService &project = sample.open();
    QVERIFY(sample.unitIDs().contains(unit));
    const KDSRecord node = sample.node(unit);
    IPRXJobService *measurement = project.openJob(node);
    QVERIFY(measurement);

    std::unique_ptr<ITKWHTJobService> job(project.getHTJobService(node));
    QVERIFY(job);
    QVERIFY(job->getTKWHTJobProjectService());
    QCOMPARE(QFileInfo(project.getJobFilePath()), QFileInfo(sample.kdsFile(QStringLiteral("HT%1.KDS").arg(unit))));
    IPRXJobProjectService *projectService = job->getJobProjectService();
    QCOMPARE(projectService->getID(), unit);
    QCOMPARE(projectService->getBidProjectService(), static_cast<IPRXBidProjectService *>(&project));
    const KDSModel contract = projectService->getProjModel();
    QCOMPARE(contract.findTable(pdnBusinessDB, ptnOption).record(0).asString(QStringLiteral("JobName")),
             node.asString(c_sNodeName));

    const KDSModel measured = measurement->getJobProjectService()->getProjModel();
    int compared = 0;
    for (const QString &table : {ptnFBFXBQItem, ptnCSXMMeasureItem}) {
        const KDSTable bills = contract.findTable(dbnBusinessDB, table);
        for (int i = 0; i < bills.recordCount(); ++i) {
            const KDSRecord bill = bills.record(i);
            const KDSRecord measuredBill = measured.findTable(dbnBusinessDB, table).findByID(bill.id());
            QVERIFY2(!measuredBill.isNull(), qPrintable(bill.asString(QStringLiteral("Code"))));
            QCOMPARE(bill.asFloat(pfnQuantity), measuredBill.asFloat(QStringLiteral("JL_ContractQuantity")));
            ++compared;
        }
    }
    QVERIFY(compared > 0);

    // the plug-in that linked the job is gone from it: opening the model again reaches nothing destroyed
    for (int i = 0; i < afterOpenPlugins(job.get()); ++i) {
        auto *container = projectService->getServicePlugin()->getAfterServiceOpenModelPluginContainer();
        QVERIFY(!dynamic_cast<PRXAfterServiceOpenModelPlugin *>(container->at(i)));
    }
    QVERIFY(job->open(nullptr, contract, project.getJobFilePath(), QString(), false, false));
    // the bid's own job is untouched, and each call reads the file anew
    QCOMPARE(project.findJobService(unit), measurement);
    std::unique_ptr<ITKWHTJobService> again(project.getHTJobService(node));
    QVERIFY(again.get() != job.get());
}

void tst_TKWBidJobOps::contractJobRefusals_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("null node") << QStringLiteral("null");
    QTest::newRow("node without a contract file info") << QStringLiteral("root");
    QTest::newRow("contract file missing") << QStringLiteral("missing");
    QTest::newRow("contract file not a model") << QStringLiteral("garbage");
}

// A contract job that cannot open throws, leaves the bid as it was and nothing allocated (ASan).
void tst_TKWBidJobOps::contractJobRefusals()
{
    QFETCH(QString, damage);
    SampleBid sample;
    QVERIFY(sample.valid);
    const QString contractFile = sample.kdsFile(QStringLiteral("HT3.KDS"));
    if (damage == QLatin1String("missing"))
        QVERIFY(QFile::remove(contractFile));
    if (damage == QLatin1String("garbage")) {
        QFile file(contractFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a model file");
    }
    TKWBidProjectService &project = sample.open();
    KDSRecord node = sample.node(3);
    if (damage == QLatin1String("null"))
        node = KDSRecord();
    if (damage == QLatin1String("root"))
        node = sample.nodes().record(0);
    const QStringList before = sample.bidState();
    bool thrown = false;
    try {
        std::unique_ptr<ITKWHTJobService> job(project.getHTJobService(node));
    } catch (const std::exception &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(sample.bidState(), before);
}

// The clone is a bid service of its own on a copy in a new temporary folder; the user's project is only
// read, also when the clone is edited and saved.
void tst_TKWBidJobOps::cloneIsATemporaryCopy()
{
    SampleBid sample;
    QVERIFY(sample.valid);
    TKWBidProjectService &project = sample.open();
    const QMap<QString, QByteArray> before = PricingFixture::snapshot(sample.folder());
    QString folder = QStringLiteral("untouched");
    std::unique_ptr<ITKWBidService> clone(project.cloneBidService(folder));
    QVERIFY(clone);
    QVERIFY(folder.endsWith(QLatin1Char('/')));
    QVERIFY(!folder.startsWith(sample.folder()));
    QVERIFY(QFile::exists(folder + QStringLiteral("BidClone.KDS")));

    auto *cloneProject = dynamic_cast<TKWBidProjectService *>(clone->getTKWBidProjectService());
    QVERIFY(cloneProject);
    QVERIFY(cloneProject != &project);
    QCOMPARE(QFileInfo(cloneProject->getBidDataProvider()->getBidFile()), QFileInfo(folder + QStringLiteral("BidClone.KDS")));
    KDSTable nodes = cloneProject->getProjModel().findTable(dbnBusinessDB, ptnBidNode);
    QCOMPARE(nodes.recordCount(), sample.nodes().recordCount());
    // a unit of the clone opens from the clone's folder
    IPRXJobService *unit = cloneProject->openJob(nodes.findByID(3));
    QVERIFY(unit);
    QVERIFY(dynamic_cast<PRXBaseJobProjectService *>(unit->getJobProjectService())->getFileName().startsWith(folder));
    nodes.findByID(3).setValue(c_sNodeName, QStringLiteral("Renamed in the clone"));
    QVERIFY(unit->getJobProjectService()->save(false, false));
    cloneProject->getProjModel().saveToFile(folder + QStringLiteral("BidClone.KDS"));

    QCOMPARE(PricingFixture::snapshot(sample.folder()), before);
    QVERIFY(sample.node(3).asString(c_sNodeName) != QStringLiteral("Renamed in the clone"));
    clone.reset();
    QVERIFY(QDir(folder).removeRecursively());
}

void tst_TKWBidJobOps::openBidFileFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a model") << QByteArrayLiteral("not a model file");
    QTest::newRow("truncated model") << QByteArrayLiteral("{\"databases\": [");
}

// Every failure of opening a bid file reaches the caller as the one VNOException, with nothing left.
void tst_TKWBidJobOps::openBidFileFailures()
{
    QFETCH(QByteArray, content);
    SampleBid sample;
    QVERIFY(sample.valid);
    TKWBidProjectService &project = sample.open();
    const QString file = sample.pricing.root() + QStringLiteral("/clone/BidClone.KDS");
    if (!content.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    try {
        std::unique_ptr<ITKWBidService> clone(project.openBidFileAsBidService(file));
        QFAIL("a bid file that does not open gave a bid service");
    } catch (const VNOException &e) {
        QCOMPARE(e.getMessage(), c_sOpenFileFailed);
        QCOMPARE(e.getCode(), -1);
    }
}

// A building node: type 1 under its parent, behind the parent's subtree, named in its PrjInfo.
void tst_TKWBidJobOps::buildingNode()
{
    SampleBid sample;
    QVERIFY(sample.valid);
    TKWBidProjectService &project = sample.open();
    const KDSRecord parent = sample.node(sample.node(3).asInteger(pfnPID));
    QVERIFY(!parent.isNull());
    const int before = sample.nodes().recordCount();
    const int expectedPos = project.getInsertPos(parent.id(), KDSTable());
    QString name = sample.node(3).asString(c_sNodeName); // a sibling's name: made unique
    const KDSRecord building = project.addBuildingNode(name, parent, 12);
    QCOMPARE(sample.nodes().recordCount(), before + 1);
    QCOMPARE(building.asInteger(c_sNodeType), 1);
    QCOMPARE(building.asInteger(pfnPID), parent.id());
    QCOMPARE(building.recNo(), expectedPos);
    QCOMPARE(building.asString(c_sNodeName), name + QStringLiteral("(1)"));
    if (building.hasField(pfnQuantity))
        QCOMPARE(building.asInteger(pfnQuantity), 12);
    const KDSTable info = building.findField(ptnPrjInfo).asTable();
    const KDSRecord nameRow = info.locate(QStringLiteral("Code"), CBidNameID);
    QVERIFY(!nameRow.isNull());
    QCOMPARE(nameRow.asString(QStringLiteral("Content")), building.asString(c_sNodeName));
}

// A single pricing job converts into a job outside every bid: opened, linked for the open only, the
// pricing model handed back, the pricing file only read.
void tst_TKWBidJobOps::alonePricingJob()
{
    SampleBid sample;
    QVERIFY(sample.valid);
    TKWBidProjectService &project = sample.open();
    QString file = sample.pricing.jobFile(2);
    const QMap<QString, QByteArray> before = PricingFixture::snapshot(sample.pricing.projectFolder());
    const QStringList bidBefore = sample.bidState();
    KDSModel pricing;
    std::unique_ptr<IPRXJobService> job(project.createAloneJobServiceFromPRX(file, pricing, true, nullptr, true));
    QVERIFY(job);
    QVERIFY(!pricing.isNull());
    QCOMPARE(rows(pricing, ptnFBFXBQItem), rows(KDSModel::loadFromFile(file), ptnFBFXBQItem));
    const KDSModel converted = job->getJobProjectService()->getProjModel();
    QCOMPARE(rows(converted, ptnFBFXBQItem), rows(pricing, ptnFBFXBQItem));
    QCOMPARE(rows(converted, ptnJL_Option), 1);
    QCOMPARE(job->getJobProjectService()->getBidProjectService(), static_cast<IPRXBidProjectService *>(&project));
    QCOMPARE(afterOpenPlugins(job.get()), 0);
    QCOMPARE(sample.region.calls, QStringList({QStringLiteral("doBeforeConvertPRXJob(1)"), QStringLiteral("doAfterConvertPRXJob")}));
    QCOMPARE(PricingFixture::snapshot(sample.pricing.projectFolder()), before);
    QCOMPARE(sample.bidState(), bidBefore);

    QString missing = sample.pricing.jobFile(99);
    KDSModel untouched;
    QVERIFY(!project.createAloneJobServiceFromPRX(missing, untouched, true, nullptr, true));
    QVERIFY(untouched.isNull());
}

void tst_TKWBidJobOps::alonePricingJobFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("pricing file not a model") << QStringLiteral("garbage") << QStringLiteral("try catch");
    QTest::newRow("region plug-in throws before the conversion") << QStringLiteral("plugin") << QStringLiteral("try catch import");
}

// A failure passes on with its log line and leaves nothing: no job, no new-project service, no
// conversion object (ASan), the pricing file and the bid as they were.
void tst_TKWBidJobOps::alonePricingJobFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, logLine);
    SampleBid sample;
    QVERIFY(sample.valid);
    QString file = sample.pricing.jobFile(2);
    if (failure == QLatin1String("garbage")) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("not a model file");
    }
    sample.region.failBeforeConvert = failure == QLatin1String("plugin");
    TKWBidProjectService &project = sample.open();
    const QMap<QString, QByteArray> before = PricingFixture::snapshot(sample.pricing.root());
    const QStringList bidBefore = sample.bidState();
    PRXDebugLogUtils::getInstance()->clear();
    KDSModel pricing;
    QVERIFY_EXCEPTION_THROWN(project.createAloneJobServiceFromPRX(file, pricing, false, nullptr, true), std::exception);
    const QString function = logLine == QLatin1String("try catch") ? QStringLiteral("TKWBidProjectService::getPRXJobData")
                                                                   : QStringLiteral("TKWBidProjectService::createAloneJobServiceFromPRX");
    QVERIFY(logged(logLine, function));
    QCOMPARE(PricingFixture::snapshot(sample.pricing.root()), before);
    QCOMPARE(sample.bidState(), bidBefore);
}

// A pricing job joins the bid as a unit under the parent: the bid keeps the job, the pricing model is
// the unit's contract file, the contract amounts follow, the job carries its template hash, its mode is
// back, and the pricing file is only read.
void tst_TKWBidJobOps::pricingJobAddedAsUnit()
{
    SampleBid sample;
    QVERIFY(sample.valid);
    TKWBidProjectService &project = sample.open();
    const int parentID = sample.node(3).asInteger(pfnPID);
    const QString pricingFile = sample.pricing.jobFile(2);
    const QByteArray pricingBytes = PricingFixture::snapshot(sample.pricing.projectFolder()).value(QStringLiteral("KDSFiles/Job2.KDS"));
    QVERIFY(!pricingBytes.isEmpty());
    const int before = sample.nodes().recordCount();

    QString file = pricingFile;
    const KDSRecord record = project.addBuildingJobFromPRX(file, parentID, false, 5, nullptr);
    QVERIFY(!record.isNull());
    QCOMPARE(sample.nodes().recordCount(), before + 1);
    QCOMPARE(record.asInteger(c_sNodeType), 2);
    QCOMPARE(record.asInteger(pfnPID), parentID);
    IPRXJobService *job = project.findJobService(record.id());
    QVERIFY(job);
    IPRXJobProjectService *projectService = job->getJobProjectService();
    QCOMPARE(projectService->getJobServiceMode(), 0);
    QCOMPARE(projectService->getBidNodeRecord(), record);
    QCOMPARE(afterOpenPlugins(job), 0);
    QVERIFY(sample.region.calls.contains(QStringLiteral("doQueryCanAddPRXJobService(1,5)")));
    QVERIFY(sample.region.calls.contains(QStringLiteral("doAfterAddPRXJobToBid(%1)").arg(record.id())));
    // the job's file is the bid's, not the pricing file
    const QString jobFile = dynamic_cast<PRXBaseJobProjectService *>(projectService)->getFileName();
    QVERIFY2(jobFile.startsWith(sample.folder()), qPrintable(jobFile));

    auto *provider = dynamic_cast<ITKWBidDataProvider *>(project.getBidDataProvider());
    const QString contractFile = provider->findJobHTFileInfo(record.id())->getPRXFile();
    QCOMPARE(rows(KDSModel::loadFromFile(contractFile), ptnFBFXBQItem), rows(KDSModel::loadFromFile(pricingFile), ptnFBFXBQItem));
    QCOMPARE(projectService->getJobProvider()->getTemplateHash(), project.getTemplateHashOfJob(job));

    const KDSTable costIndex = projectService->getProjModel().findTable(dbnBusinessDB, ptnCostIndex);
    if (!costIndex.isNull() && !costIndex.findByID(1).isNull())
        QCOMPARE(record.asFloat(pfnJL_ContractAmount), costIndex.findByID(1).asFloat(QStringLiteral("Value")));
    double children = 0;
    for (int i = 0; i < sample.nodes().recordCount(); ++i) {
        if (sample.nodes().record(i).asInteger(pfnPID) == parentID)
            children += sample.nodes().record(i).asFloat(pfnJL_ContractAmount);
    }
    QCOMPARE(sample.node(parentID).asFloat(pfnJL_ContractAmount), children);
    QCOMPARE(PricingFixture::snapshot(sample.pricing.projectFolder()).value(QStringLiteral("KDSFiles/Job2.KDS")), pricingBytes);

    // a save of the new unit goes to the bid's folder
    QVERIFY(projectService->save(false, false));
    QVERIFY(QFile::exists(jobFile));
    QCOMPARE(PricingFixture::snapshot(sample.pricing.projectFolder()).value(QStringLiteral("KDSFiles/Job2.KDS")), pricingBytes);
}

void tst_TKWBidJobOps::pricingJobNotAdded_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("throws");
    QTest::newRow("refused for its model") << QStringLiteral("job") << false;
    QTest::newRow("refused for its job service") << QStringLiteral("service") << false;
    QTest::newRow("plug-in fails after the addition") << QStringLiteral("after") << true;
    QTest::newRow("contract file cannot be written") << QStringLiteral("save") << true;
}

// A refused or failed addition leaves the bid, its open jobs and every file as they were, and no job
// service behind (ASan).
void tst_TKWBidJobOps::pricingJobNotAdded()
{
    QFETCH(QString, how);
    QFETCH(bool, throws);
    SampleBid sample;
    QVERIFY(sample.valid);
    if (how == QLatin1String("job"))
        sample.region.canAddJob = [](bool &allow) { allow = false; };
    if (how == QLatin1String("service"))
        sample.region.canAddJobService = [](bool &allow) { allow = false; };
    sample.region.failAfterAdd = how == QLatin1String("after");
    TKWBidProjectService &project = sample.open();
    const int parentID = sample.node(3).asInteger(pfnPID);
    if (how == QLatin1String("save")) {
        // a twin of the sample tells the id the engine gives the new unit; a folder where its
        // contract file would go lets nothing be saved there
        SampleBid twin;
        QVERIFY(twin.valid);
        QString twinFile = twin.pricing.jobFile(2);
        const int id = twin.open().addBuildingJobFromPRX(twinFile, parentID, false, 0, nullptr).id();
        QVERIFY(QDir().mkpath(sample.kdsFile(QStringLiteral("HT%1.KDS").arg(id))));
    }
    const QMap<QString, QByteArray> files = PricingFixture::snapshot(sample.pricing.root());
    const QStringList before = sample.bidState();
    QString file = sample.pricing.jobFile(2);
    if (throws) {
        QVERIFY_EXCEPTION_THROWN(project.addBuildingJobFromPRX(file, parentID, false, 0, nullptr), std::exception);
    } else {
        QVERIFY(project.addBuildingJobFromPRX(file, parentID, false, 0, nullptr).isNull());
    }
    QCOMPARE(sample.bidState(), before);
    QCOMPARE(PricingFixture::snapshot(sample.pricing.root()), files);
}

// When the product's work after the base's addition fails, the bid neither keeps the job nor its node:
// the job is the caller's again, whole, and the exception passes on.
void tst_TKWBidJobOps::addedJobGivenBackWhenItsHashFails()
{
    SampleBid sample;
    QVERIFY(sample.valid);
    TKWBidProjectService &project = sample.open();
    const QString source = sample.kdsFile(QStringLiteral("Job4.KDS"));
    std::unique_ptr<IPRXJobService> job(project.newJobServiceObj());
    QVERIFY(job->open(new HashlessProvider(source, false, -1), KDSModel::loadFromFile(source), source, QString(), false, false));
    const QStringList before = sample.bidState();
    const int parentID = sample.node(3).asInteger(pfnPID);
    try {
        project.addJobServiceToBid(job.get(), parentID, -1, false, -1, false, -1, 0, true, false, true);
        QFAIL("an addition whose template hash fails went through");
    } catch (const PRXException &e) {
        QCOMPARE(e.getCode(), 9);
    }
    QCOMPARE(sample.bidState(), before);
    QVERIFY(!job->getJobProjectService()->getProjModel().isNull());
    job->close();
}

void tst_TKWBidJobOps::afterOpenJobPeriods_data()
{
    QTest::addColumn<QString>("jobChange");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<bool>("expectAligned");
    QTest::addColumn<bool>("expectPending");
    QTest::addColumn<int>("expectMarkPoints");
    // the current period follows the bid; the change is the program's and is not left to undo
    QTest::newRow("other current period") << QStringLiteral("current") << false << true << false << 0;
    // a missing period is added; the periods differed, so a mark point keeps the change apart
    QTest::newRow("one period fewer") << QStringLiteral("period") << false << true << true << 1;
    QTest::newRow("bid tagged 1114") << QStringLiteral("period") << true << false << false << 0;
    QTest::newRow("already aligned") << QString() << false << true << false << 0;
}

// The work after a unit opened: its periods follow the bid's, undoable or not as the periods were.
void tst_TKWBidJobOps::afterOpenJobPeriods()
{
    QFETCH(QString, jobChange);
    QFETCH(bool, tagged);
    QFETCH(bool, expectAligned);
    QFETCH(bool, expectPending);
    QFETCH(int, expectMarkPoints);
    SampleBid sample;
    QVERIFY(sample.valid);
    const QString jobFile = sample.kdsFile(QStringLiteral("Job3.KDS"));
    KDSModel stored = KDSModel::loadFromFile(jobFile);
    KDSTable periods = stored.findTable(pdnBusinessDB, ptnJL_Period);
    QVERIFY(periods.recordCount() > 1);
    if (jobChange == QLatin1String("period"))
        periods.remove(periods.recordCount() - 1);
    if (jobChange == QLatin1String("current"))
        stored.findTable(pdnBusinessDB, ptnJL_Option).record(0).setValue(QStringLiteral("JL_CurPeriodID"), 1);
    stored.saveToFile(jobFile);

    TKWBidProjectService &project = sample.open();
    if (tagged)
        project.getProjModel().setTag(1114);
    const KDSModel bid = project.getProjModel();
    IPRXJobService *job = project.openJob(sample.node(3));
    QVERIFY(job);
    const KDSModel model = job->getJobProjectService()->getProjModel();
    const bool aligned = rows(model, ptnJL_Period) == rows(bid, ptnJL_Period)
        && model.findTable(pdnBusinessDB, ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID"))
               == bid.findTable(pdnBusinessDB, ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID"));
    QCOMPARE(aligned, expectAligned);
    QCOMPARE(model.hasCommand(), expectPending);
    QCOMPARE(markPoints(job), expectMarkPoints);
    // a second openJob of the open job does the work only once
    QCOMPARE(project.openJob(sample.node(3)), job);
    QCOMPARE(markPoints(job), expectMarkPoints);
}

void tst_TKWBidJobOps::afterOpenJobEditors_data()
{
    QTest::addColumn<bool>("editorModes");
    QTest::addColumn<bool>("sibling");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<bool>("expectBidEditor");
    QTest::addColumn<bool>("expectBuildingEditor");
    QTest::newRow("both modes, building beside the unit") << true << true << false << true << true;
    QTest::newRow("both modes, building elsewhere") << true << false << false << true << false;
    QTest::newRow("no editor mode") << false << true << false << false << false;
    QTest::newRow("bid tagged 1114") << true << true << true << false << false;
}

// A unit opened from a bid in editor mode brings up the bid editor and the building editor of the
// building beside it (node type 4, same parent), each with the bid's current period and nothing of
// that left to undo.
void tst_TKWBidJobOps::afterOpenJobEditors()
{
    QFETCH(bool, editorModes);
    QFETCH(bool, sibling);
    QFETCH(bool, tagged);
    QFETCH(bool, expectBidEditor);
    QFETCH(bool, expectBuildingEditor);
    SampleBid sample;
    QVERIFY(sample.valid);
    KDSModel stored = KDSModel::loadFromFile(sample.bidFile());
    KDSTable nodes = stored.findTable(dbnBusinessDB, ptnBidNode);
    const int unitParent = nodes.findByID(3).asInteger(pfnPID);
    auto addNode = [&](int type, int parent) {
        KDSRecord node = nodes.newRecord();
        node.setValue(c_sNodeType, type);
        node.setValue(c_sNodeName, QStringLiteral("Editor %1").arg(type));
        if (parent > 0)
            node.setValue(pfnPID, parent);
        nodes.append(node);
        return node.id();
    };
    addNode(3, -1);
    const int elsewhere = nodes.findByID(5).asInteger(pfnPID);
    QVERIFY(elsewhere != unitParent);
    const int building = addNode(4, sibling ? unitParent : elsewhere);
    stored.saveToFile(sample.bidFile());
    // the editors are job files whose current period is not the bid's
    for (const QString &editor : {QStringLiteral("BidEditor.KDS"), QStringLiteral("Building%1.KDS").arg(building)}) {
        KDSModel model = KDSModel::loadFromFile(sample.kdsFile(QStringLiteral("Job4.KDS")));
        model.findTable(pdnBusinessDB, ptnJL_Option).record(0).setValue(QStringLiteral("JL_CurPeriodID"), 1);
        model.saveToFile(sample.kdsFile(editor));
    }

    TKWBidProjectService &project = sample.open();
    auto *info = dynamic_cast<PRXBidInfo *>(project.getBidInfo());
    QVERIFY(info);
    info->setIsBidEditorMode(editorModes);
    info->setIsBuildingEditorMode(editorModes);
    if (tagged)
        project.getProjModel().setTag(1114);
    QVERIFY(project.openJob(sample.node(3)));
    const int bidPeriod = project.getProjModel().findTable(pdnBusinessDB, ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID"));

    QCOMPARE(project.findJobService(building) != nullptr, expectBuildingEditor);
    if (IPRXJobService *editor = project.findJobService(building)) {
        const KDSModel model = editor->getJobProjectService()->getProjModel();
        QCOMPARE(model.findTable(pdnBusinessDB, ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID")), bidPeriod);
        QVERIFY(!model.hasCommand());
    }
    // an editor the unit's open brought up answers now with its period change dropped; one opened only
    // now keeps its change for the caller (the fetch of an editor's own open comes before the period work)
    IPRXJobService *bidEditor = project.openBidEditor();
    QVERIFY(bidEditor);
    const KDSModel model = bidEditor->getJobProjectService()->getProjModel();
    QCOMPARE(model.findTable(pdnBusinessDB, ptnJL_Option).record(0).asInteger(QStringLiteral("JL_CurPeriodID")), bidPeriod);
    QCOMPARE(model.hasCommand(), !expectBidEditor);
}

void tst_TKWBidJobOps::deleteJobItemDataRemovesTheContractFile_data()
{
    QTest::addColumn<bool>("contractPresent");
    QTest::newRow("contract file present") << true;
    QTest::newRow("contract file missing") << false;
}

// Deleting a unit's data takes its contract file too; without one nothing more happens.
void tst_TKWBidJobOps::deleteJobItemDataRemovesTheContractFile()
{
    QFETCH(bool, contractPresent);
    SampleBid sample;
    QVERIFY(sample.valid);
    if (!contractPresent)
        QVERIFY(QFile::remove(sample.kdsFile(QStringLiteral("HT4.KDS"))));
    TKWBidProjectService &project = sample.open();
    QVERIFY(project.openJob(sample.node(4)));
    QMap<QString, QByteArray> expected = PricingFixture::snapshot(sample.folder());
    expected.remove(QStringLiteral("KDSFiles/Job4.KDS"));
    expected.remove(QStringLiteral("KDSFiles/HT4.KDS"));
    project.deleteJobItemData(4);
    QVERIFY(!project.findJobService(4));
    QCOMPARE(PricingFixture::snapshot(sample.folder()), expected);
}

QTEST_GUILESS_MAIN(tst_TKWBidJobOps)
#include "tst_tkwbidjobops.moc"
