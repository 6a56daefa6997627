/*
 * Checks the handlers that decide whether a stored bid or job must be upgraded to the current
 * template, and that carry out the upgrade. A handler compares the hash kept by a data provider
 * with the one the wizard configuration expects, stores the expected one if they differ, and has
 * doUpdate load the old model into the new one. The providers here keep the hash in memory and
 * count the writes, so the tests can see both the decision and its side effect. Services, handlers
 * and models are built anew in each test; the context and the wizard configuration are shared and
 * need the install root set first.
 */
#include "FakeContextService.h"
#include "IPRXBeforeUpdateInLoadPlugin.h"
#include "ITKWJobDataProvider.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSModelFile.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXInstallPathUtils.h"
#include "PRXJobDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXNewBidUpdateService.h"
#include "PRXNewJobUpdateService.h"
#include "PlatformTrace.h"
#include "TKWHTUpdateNewJobModelHandler.h"
#include "TKWNewWizardConfig.h"
#include "TKWUpdateNewBidModelHandler.h"
#include "TKWUpdateNewJobModelHandler.h"
#include "TestModels.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// The hashes of the install root in data/ (Region/DemoRegion/Standard/Config/TemplateConfig.KDS).
const QString c_sBidHash = QStringLiteral("1D6F3A9C5E2B4F80A7C9E1B3D5F7A2C4");
const QString c_sJobHash = QStringLiteral("5E0C1F8A2B7D4C39A6E1F0B3D2C8A741");
// Expected for a job whose bid node has JL_HTType 2. It differs from c_sJobHash, so a test can
// tell which of the two was chosen.
const QString c_sHTWJobHash = QStringLiteral("C7A2E9F14D3B4A58B0E6C2D8F1A3B5E7");
// The same field name serves on two levels: in an old bid it is a text column of the node itself,
// in the current model a column of the nested period rows.
const QString c_sPeriodData = QStringLiteral("JL_PeriodData");
const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");

// Template hashes kept in memory, with the number of writes.
struct HashStore
{
    // Tests put the starting value straight into this field. Only set counts, so writes shows what
    // the handler did and not the preparation.
    QString hash;
    int writes = 0;
    void set(const QString &value)
    {
        hash = value;
        ++writes;
    }
};

// Stands in for the stored bid. Emptying classification makes the handler take it from the
// BidOption table of the old model. workPath is the folder in which the bid file with the
// project's version is found.
class MemoryBidProvider : public PRXBaseBidDataProvider
{
public:
    HashStore store;
    QString classification = QStringLiteral("DemoBid");
    QString workPath;
    QString getBidTemplateHash() override { return store.hash; }
    void setBidTemplateHash(const QString &hash) override { store.set(hash); }
    QString getClassificationID() override { return classification; }
    QString getWorkPath() override { return workPath; }
};

class MemoryJobProvider : public PRXJobDataProvider
{
public:
    MemoryJobProvider() : PRXJobDataProvider(QString(), false, 3) {}
    HashStore store;
    QString getTemplateHash() override { return store.hash; }
    void setTemplateHash(const QString &hash) override { store.set(hash); }
};

// A contract job's provider: the hash lives under c_sINPRXHash, never in the job's own section.
class MemoryHTProvider : public PRXJobDataProvider, public ITKWJobDataProvider
{
public:
    MemoryHTProvider() : PRXJobDataProvider(QString(), false, -1) {}
    HashStore store;
    PRXIniFile *getHTConfigIniFile() override { return nullptr; }
    void setINPRXHash(const QString &hash) override { store.set(hash); }
    QString getINPRXHash() override { return store.hash; }
    // This text equals none of the expected hashes. A contract handler that asked here instead of
    // getINPRXHash would take a current job for an outdated one.
    QString getTemplateHash() override { return QStringLiteral("never read"); }
};

// A job with a single Option row of the series DemoSeries. Without withHTState the JL_HTState
// column is missing altogether, not just empty, and a negative BQDBID leaves that field unset.
KDSModel oldJob(bool withHTState = true, int BQDBID = 1)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable option = addTable(db, ptnOption,
        withHTState ? QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i JL_HTState:i") : QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i"), 1);
    KDSRecord row = option.newRecord();
    row.setValue(QStringLiteral("NormDBSeriesID"), QStringLiteral("DemoSeries"));
    if (BQDBID >= 0)
        row.setValue(QStringLiteral("BQDBID"), BQDBID);
    option.append(row);
    return model;
}

// The layout of the old job with JL_HTState, plus a table Extra that the old file lacks. Database
// 0 is the business database, the only one oldJob adds.
KDSModel newJob()
{
    KDSModel model = oldJob(true);
    addTable(model.database(0), QStringLiteral("Extra"), QStringLiteral("ID:i Name:s"));
    return model;
}

// A bid as an older program wrote it: its nodes keep the period values as text.
KDSModel oldBid(const QString &nodeOneText, bool withBidOption = true)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable nodes = addTable(db, ptnBidNode, QStringLiteral("BidNodeID:i NodeName:s JL_PeriodData:s"));
    for (int id : {1, 2}) {
        // Node 1 gets the text under test. Node 2 has a fixed text and no partner in newBid, so
        // its data have nowhere to go.
        KDSRecord node = nodes.newRecord();
        node.setID(id);
        node.setValue(c_sPeriodData, id == 1 ? nodeOneText : QStringLiteral("4,A;1|"));
        nodes.append(node);
    }
    // Without this table the bid carries no classification of its own, and the provider is then
    // the only source for it.
    if (withBidOption) {
        KDSTable options = addTable(db, ptnBidOption, QStringLiteral("ID:i BidClassificationID:s"));
        KDSRecord option = options.newRecord();
        option.setValue(QStringLiteral("BidClassificationID"), QStringLiteral("DemoBid"));
        options.append(option);
    }
    return model;
}

// The current bid model: nodes 1 and 3 with nested period rows; a row may hold text already.
KDSModel newBid(const QString &existing)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable nodes = addTable(db, ptnBidNode, QStringLiteral("BidNodeID:i NodeName:s"));
    addNestedTable(nodes.schema(), c_sPeriods, QStringLiteral("ID:i JL_PeriodData:s"));
    // Only node 1 exists in both models. Node 3 is new and must come out of the migration without
    // period rows.
    for (int id : {1, 3}) {
        KDSRecord node = nodes.newRecord();
        node.setID(id);
        nodes.append(node);
    }
    // "3=Z;9" puts the text Z;9 into period row 3 of node 1
    if (!existing.isEmpty()) {
        // Only the first two parts are used, so existing describes at most one row and its text
        // must not contain an equals sign.
        const QStringList parts = existing.split(QLatin1Char('='));
        KDSTable periods = nodes.record(0).field(c_sPeriods).asTable();
        KDSRecord row = periods.newRecord();
        row.setID(parts.at(0).toInt());
        row.setValue(c_sPeriodData, parts.at(1));
        periods.append(row);
    }
    return model;
}

// The period rows of a node as "id=text" items joined by blanks, in row order.
QString periodRows(const KDSModel &model, int nodeID)
{
    // The node must exist in the model. A node without period rows gives an empty string, while a
    // row with empty text gives "4=", so the two cases can be told apart.
    const KDSTable periods = model.findTable(dbnBusinessDB, ptnBidNode).findByID(nodeID).field(c_sPeriods).asTable();
    QStringList rows;
    for (int i = 0; i < periods.recordCount(); ++i)
        rows << QStringLiteral("%1=%2").arg(periods.record(i).id()).arg(periods.record(i).asString(c_sPeriodData));
    return rows.join(QLatin1Char(' '));
}

// Makes the load fail after the hash has been decided and stored, which is the moment the hash
// must be put back.
class FailingInLoad : public IPRXBeforeUpdateInLoadPlugin
{
public:
    void doBeforeUpdateInload(IPRXDataProvider *, KDSModel, KDSModel, int) override
    {
        throw KDSException(QStringLiteral("the template cannot take the data"));
    }
};

} // namespace

class TestModelHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void hashDecision_data();
    void hashDecision();
    void oneDecisionPerHandler_data();
    void oneDecisionPerHandler();
    void hashPutBackWhenDoUpdateFails_data();
    void hashPutBackWhenDoUpdateFails();
    void periodTextMigration_data();
    void periodTextMigration();
    void adjustPeriodDataText_data();
    void adjustPeriodDataText();
    void ignoreLists();
    void contractStateInitialisedForOldFiles_data();
    void contractStateInitialisedForOldFiles();

private:
    // Region and standard select the configuration below the install root. Both members live for
    // the whole run and are shared by the tests.
    FakeContextService m_context{QStringLiteral("DemoRegion"), QStringLiteral("Standard")};
    TKWNewWizardConfig m_wizard;
};

// The root must be set before initData, which reads the configuration found below it. If the
// comparison fails, Qt Test skips the test functions, so wrong test data show up here and not as a
// series of puzzling failures.
void TestModelHandlers::initTestCase()
{
    PRXInstallPathUtils::setInstallRoot(QStringLiteral(TKW_TEST_DATA_DIR "/../../data"));
    m_wizard.initData(&m_context);
    QCOMPARE(m_wizard.getConfigBidHsah(QStringLiteral("DemoBid")), c_sBidHash);
}

void TestModelHandlers::cleanupTestCase() { PRXInstallPathUtils::setInstallRoot(QString()); }

// kind: "bid", "job" (inside the contract), "htw" (bid node JL_HTType 2), "nofield" (bid node
// without JL_HTType), "nonode" (no bid node record), "ht" (contract job), "htforeign" (a contract job
// whose provider is not the product's).
void TestModelHandlers::hashDecision_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("classification"); // of the bid, or the job's series
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<int>("writes");

    const QString lower = c_sBidHash.toLower();
    // The stored hash stays in lower case: an equal hash is not written again, not even to adjust
    // its spelling.
    QTest::newRow("bid same ignoring case") << "bid" << lower << "DemoBid" << true << lower << 0;
    QTest::newRow("bid other hash") << "bid" << "abc" << "DemoBid" << false << c_sBidHash << 1;
    QTest::newRow("bid empty stored") << "bid" << "" << "DemoBid" << false << c_sBidHash << 1;
    // Two empty hashes do not count as equal. A bid of unknown classification is therefore
    // upgraded, and the empty hash is written.
    QTest::newRow("bid empty stored and expected") << "bid" << "" << "Unknown" << false << "" << 1;
    // The expected hash replaces the stored one even when it is empty, so "abc" is lost.
    QTest::newRow("bid empty expected") << "bid" << "abc" << "Unknown" << false << "" << 1;
    // The provider has no classification, so DemoBid comes from the BidOption row of the old
    // model.
    QTest::newRow("bid classification from BidOption") << "bid" << "" << "" << false << c_sBidHash << 1;
    // With the BidOption row gone as well, no classification is left and the expected hash is
    // empty.
    QTest::newRow("bid BidOption without a row") << "bidnorow" << "abc" << "" << false << "" << 1;
    QTest::newRow("job same ignoring case") << "job" << c_sJobHash.toLower() << "DemoSeries" << true << c_sJobHash.toLower() << 0;
    QTest::newRow("job inside the contract") << "job" << "old" << "DemoSeries" << false << c_sJobHash << 1;
    // JL_HTType 2 selects the other job hash. The next row stores that hash and must be recognised
    // as current.
    QTest::newRow("job outside the contract") << "htw" << "old" << "DemoSeries" << false << c_sHTWJobHash << 1;
    QTest::newRow("job outside, its hash stored") << "htw" << c_sHTWJobHash << "DemoSeries" << true << c_sHTWJobHash << 0;
    // Without the field, or without a node as in the next row, the job counts as inside the
    // contract.
    QTest::newRow("bid node without JL_HTType") << "nofield" << "old" << "DemoSeries" << false << c_sJobHash << 1;
    QTest::newRow("no bid node") << "nonode" << "old" << "DemoSeries" << false << c_sJobHash << 1;
    // The provider names no series, so DemoSeries is taken from the Option row of the old job.
    QTest::newRow("job series from the old Option") << "job" << "" << "" << false << c_sJobHash << 1;
    QTest::newRow("contract job") << "ht" << "" << "DemoSeries" << false << c_sJobHash << 1;
    QTest::newRow("contract job current") << "ht" << c_sJobHash << "DemoSeries" << true << c_sJobHash << 0;
    // The answer is "not the same", yet nothing is written: without the product's interface there
    // is no place to store the hash.
    QTest::newRow("contract provider not the product's") << "htforeign" << "old" << "DemoSeries" << false << "old" << 0;
}

void TestModelHandlers::hashDecision()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, classification);
    QFETCH(bool, same);
    QFETCH(QString, storedAfter);
    QFETCH(int, writes);

    // Kinds that begin with "bid" are dealt with completely in this branch; the code after it is
    // for jobs only.
    if (kind.startsWith(QLatin1String("bid"))) {
        MemoryBidProvider provider;
        provider.store.hash = stored;
        provider.classification = classification;
        PRXNewBidUpdateService service(&m_context, &provider, nullptr);
        KDSModel old = oldBid(QString());
        // Removes the row but leaves the table, so the handler meets an empty BidOption and not a
        // missing one.
        if (kind == QLatin1String("bidnorow"))
            old.findTable(dbnBusinessDB, ptnBidOption).clear();
        service.setOldProjModel(old);
        TKWUpdateNewBidModelHandler handler(btBid, &m_wizard, &m_context, service.getBidClassificationConfig(), &provider,
                                            &service);
        // This question has to come first: asking it is what makes the handler write the hash that
        // the next two lines check.
        QCOMPARE(handler.isSameModel(), same);
        QCOMPARE(provider.store.hash, storedAfter);
        QCOMPARE(provider.store.writes, writes);
        return;
    }

    KDSModel bid = KDSModel::create();
    // For "nofield" the column itself is left out, which is a different case from a column with
    // the value 0.
    KDSTable nodes = addTable(bid.addDatabase(dbnBusinessDB), ptnBidNode,
                              kind == QLatin1String("nofield") ? QStringLiteral("BidNodeID:i") : QStringLiteral("BidNodeID:i JL_HTType:i"));
    KDSRecord node = nodes.newRecord();
    node.setID(3);
    if (kind != QLatin1String("nofield"))
        node.setValue(pfnJL_HTType, kind == QLatin1String("htw") ? 2 : 0);
    nodes.append(node);

    // Declared before the service and the handler, which get raw pointers to it. Locals are
    // destroyed in reverse order, so the provider outlives both.
    std::unique_ptr<PRXJobDataProvider> provider;
    // Points into the provider object. It stays valid after the move below, because moving a
    // unique_ptr hands over the object without relocating it.
    HashStore *store = nullptr;
    // "htw" also begins with "ht" but means an ordinary job, so it has to be excluded here and
    // again where the handler is created.
    if (kind.startsWith(QLatin1String("ht")) && kind != QLatin1String("htw")) {
        if (kind == QLatin1String("ht")) {
            auto contract = std::make_unique<MemoryHTProvider>();
            store = &contract->store;
            provider = std::move(contract);
        } else {
            // The provider for "htforeign": it has no ITKWJobDataProvider interface, yet the
            // contract handler below is given it.
            auto plain = std::make_unique<MemoryJobProvider>();
            store = &plain->store;
            provider = std::move(plain);
        }
    } else {
        auto job = std::make_unique<MemoryJobProvider>();
        store = &job->store;
        provider = std::move(job);
    }
    // Assigned directly and not through set, so the count of writes still starts at 0.
    store->hash = stored;
    provider->setClassificationID(classification);
    PRXNewJobUpdateService service(&m_context, provider.get(), nullptr);
    service.setJobID(3);
    service.setOldProjModel(oldJob());
    std::unique_ptr<PRXUpdateNewJobModelHandler> handler;
    if (kind.startsWith(QLatin1String("ht")) && kind != QLatin1String("htw"))
        handler = std::make_unique<TKWHTUpdateNewJobModelHandler>(&m_wizard, 1, nullptr, &m_context, provider.get(), &service, nullptr);
    else
        handler = std::make_unique<TKWUpdateNewJobModelHandler>(&m_wizard, kind == QLatin1String("nonode") ? KDSRecord() : node, 1,
                                                                nullptr, &m_context, provider.get(), &service, nullptr);
    QCOMPARE(handler->isSameModel(), same);
    // The second question is answered from the first decision. A fresh comparison would find the
    // hash just stored and report no change.
    QCOMPARE(handler->isModelHashChanged(), !same);
    QCOMPARE(store->hash, storedAfter);
    QCOMPARE(store->writes, writes);
    if (kind == QLatin1String("ht"))
        QCOMPARE(provider->getJobID(), 3); // the contract provider learns the service's job id first
}

// The test stores the hash: a second question, of either operation, must answer the first decision.
void TestModelHandlers::oneDecisionPerHandler_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("bid") << "bid";
    QTest::newRow("job") << "job";
    QTest::newRow("contract job") << "ht";
}

void TestModelHandlers::oneDecisionPerHandler()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("bid")) {
        // The hash starts out empty, so the first answer is "not the same" and the expected hash
        // is stored. A handler that compared again would now find it equal and answer the
        // opposite.
        MemoryBidProvider provider;
        PRXNewBidUpdateService service(&m_context, &provider, nullptr);
        service.setOldProjModel(oldBid(QString()));
        TKWUpdateNewBidModelHandler handler(btBid, &m_wizard, &m_context, service.getBidClassificationConfig(), &provider,
                                            &service);
        QVERIFY(!handler.isSameModel());
        QVERIFY(!handler.isSameModel());
        QCOMPARE(provider.store.writes, 1);
        return;
    }
    std::unique_ptr<PRXJobDataProvider> provider;
    HashStore *store;
    if (kind == QLatin1String("ht")) {
        auto contract = std::make_unique<MemoryHTProvider>();
        store = &contract->store;
        provider = std::move(contract);
    } else {
        auto job = std::make_unique<MemoryJobProvider>();
        store = &job->store;
        provider = std::move(job);
    }
    PRXNewJobUpdateService service(&m_context, provider.get(), nullptr);
    service.setOldProjModel(oldJob());
    std::unique_ptr<PRXUpdateNewJobModelHandler> handler;
    if (kind == QLatin1String("ht"))
        handler = std::make_unique<TKWHTUpdateNewJobModelHandler>(&m_wizard, 1, nullptr, &m_context, provider.get(), &service, nullptr);
    else
        handler = std::make_unique<TKWUpdateNewJobModelHandler>(&m_wizard, KDSRecord(), 1, nullptr, &m_context, provider.get(),
                                                                &service, nullptr);
    // Mixes the two questions so that both have to share one remembered decision, whichever is
    // asked first. One write in total proves that it was taken once.
    QVERIFY(handler->isModelHashChanged());
    QVERIFY(!handler->isSameModel());
    QVERIFY(handler->isModelHashChanged());
    QCOMPARE(store->writes, 1);
    QCOMPARE(store->hash, c_sJobHash);
}

// A failure after the hash test puts the previous hash back, so that the next open upgrades again.
void TestModelHandlers::hashPutBackWhenDoUpdateFails_data() { oneDecisionPerHandler_data(); }

void TestModelHandlers::hashPutBackWhenDoUpdateFails()
{
    QFETCH(QString, kind);
    // Only its address is handed to the plugin containers. It is declared before the services so
    // that it is still there when they are destroyed.
    FailingInLoad failing;
    if (kind == QLatin1String("bid")) {
        MemoryBidProvider provider;
        // Differs from the template's hash, so doUpdate goes on to the load, and it is easy to
        // recognise once put back.
        provider.store.hash = QStringLiteral("previous");
        PRXNewBidUpdateService service(&m_context, &provider, nullptr);
        service.setOldProjModel(oldBid(QStringLiteral("3,A;1|")));
        service.setNewProjModel(newBid(QString()));
        service.getBeforeUpdateInLoadPluginContainer()->appendUnique(&failing);
        TKWUpdateNewBidModelHandler handler(btBid, &m_wizard, &m_context, service.getBidClassificationConfig(), &provider,
                                            &service);
        // Putting the hash back must not swallow the error: the exception still has to reach the
        // caller.
        QVERIFY_EXCEPTION_THROWN(handler.doUpdate(), KDSException);
        QCOMPARE(provider.store.hash, QStringLiteral("previous"));
        // The text "3,A;1|" would have become the row "3=A;1". No row means that the period data
        // are not migrated after a failed load.
        QCOMPARE(periodRows(service.getNewProjModel(), 1), QString());
        return;
    }
    std::unique_ptr<PRXJobDataProvider> provider;
    HashStore *store;
    if (kind == QLatin1String("ht")) {
        auto contract = std::make_unique<MemoryHTProvider>();
        store = &contract->store;
        provider = std::move(contract);
    } else {
        auto job = std::make_unique<MemoryJobProvider>();
        store = &job->store;
        provider = std::move(job);
    }
    store->hash = QStringLiteral("previous");
    PRXNewJobUpdateService service(&m_context, provider.get(), nullptr);
    service.setOldProjModel(oldJob());
    service.setNewProjModel(newJob());
    service.getBeforeUpdateInLoadPluginContainer()->appendUnique(&failing);
    std::unique_ptr<PRXUpdateNewJobModelHandler> handler;
    if (kind == QLatin1String("ht"))
        handler = std::make_unique<TKWHTUpdateNewJobModelHandler>(&m_wizard, 1, nullptr, &m_context, provider.get(), &service, nullptr);
    else
        handler = std::make_unique<TKWUpdateNewJobModelHandler>(&m_wizard, KDSRecord(), 1, nullptr, &m_context, provider.get(),
                                                                &service, nullptr);
    QVERIFY_EXCEPTION_THROWN(handler->doUpdate(), KDSException);
    QCOMPARE(store->hash, QStringLiteral("previous"));
    // Two writes: the expected hash when the decision was taken, then "previous" again after the
    // failure. This shows that the hash was really stored in between.
    QCOMPARE(store->writes, 2);
}

// The text is a list of items ended by bars, each made of a period id, a comma and a rest. Rests
// of one period are joined by a bar into one row: "3,A;1|3,B;2|5,A;7|" gives row 3 with A;1|B;2
// and row 5 with A;7.
void TestModelHandlers::periodTextMigration_data()
{
    QTest::addColumn<QString>("text");       // JL_PeriodData of old node 1
    QTest::addColumn<QString>("version");    // of the project's bid file; empty: none recorded
    QTest::addColumn<QString>("existing");   // a period row node 1 holds before
    QTest::addColumn<QString>("rows");       // node 1's period rows afterwards

    const QString none;
    QTest::newRow("items of two periods") << "3,A;1|3,B;2|5,A;7|" << none << none << "3=A;1|B;2 5=A;7";
    // "3,A;1,x" has two commas and is dropped as a whole, while the item after it is still taken.
    QTest::newRow("second comma skipped") << "3,A;1,x|5,A;7|" << none << none << "5=A;7";
    QTest::newRow("no comma skipped") << "3A;1|" << none << none << "";
    QTest::newRow("appended to a row's text") << "3,A;1|" << none << "3=Z;9" << "3=Z;9|A;1";
    QTest::newRow("empty text") << "" << none << none << "";
    // An empty rest adds nothing to a row that has text, not even a bar. Where the row is missing
    // it is still created, as the next case shows.
    QTest::newRow("empty rest") << "3,|" << none << "3=Z;9" << "3=Z;9";
    QTest::newRow("empty rest makes its row") << "4,|" << none << none << "4=";
    // The first item creates row 3 with empty text, and z is then set without a bar in front of
    // it.
    QTest::newRow("empty rest before a value") << "3,|3,z|" << none << none << "3=z";
    // Without the repair "01" is read as the number 1 and gives a row of its own.
    QTest::newRow("no version: not repaired") << "01,A;5|" << none << none << "1=A;5";
    QTest::newRow("other version: not repaired") << "01,A;5|" << "5.2300.2.528" << none << "1=A;5";
    // Only this version has its text repaired first. The item with 01 is dropped, the later A;4
    // replaces A;1 for period 2, and sorting by text puts 10 before 2, which is also the order of
    // the new rows.
    QTest::newRow("repaired version") << "2,A;1|01,A;5|10,A;3|2,A;4|" << "5.2300.2.527" << none << "10=A;3 2=A;4";
    QTest::newRow("period id no integer") << "x,A;1|3,B;2|" << none << none << "3=B;2";
    QTest::newRow("period id zero") << "0,A;1|" << none << none << "";
    // A;1 is in the row already and is not added again; B;2 is appended. This rule lets the
    // migration run twice without harm.
    QTest::newRow("part present already") << "3,A;1|3,B;2|" << none << "3=A;1" << "3=A;1|B;2";
}

// Old node 1's text goes into new node 1; old node 2 has no new node, new node 3 no old one.
void TestModelHandlers::periodTextMigration()
{
    QFETCH(QString, text);
    QFETCH(QString, version);
    QFETCH(QString, existing);
    QFETCH(QString, rows);

    QTemporaryDir dir;
    MemoryBidProvider provider;
    provider.workPath = dir.path() + QLatin1Char('/');
    // The version is read from Project.KDS in the work folder, not from the old model held by the
    // service. Without a recorded version the file is not written, and the handler must report -1.
    if (!version.isEmpty()) {
        KDSModel bidFile = oldBid(text);
        bidFile.setVersion(version);
        KDSModelFile::save(bidFile, dir.filePath(QStringLiteral("Project.KDS")));
    }
    PRXNewBidUpdateService service(&m_context, &provider, nullptr);
    const KDSModel old = oldBid(text);
    const KDSModel current = newBid(existing);
    service.setOldProjModel(old);
    service.setNewProjModel(current);
    TKWUpdateNewBidModelHandler handler(btBid, &m_wizard, &m_context, service.getBidClassificationConfig(), &provider,
                                        &service);
    QCOMPARE(handler.getProjectVersion(), version.isEmpty() ? -1 : PRXInstallPathUtils::versionStrToInt64(version));
    // Called directly, without doUpdate, so the rows checked next come from this step alone. They
    // are read through current, which shares its data with the model given to the service.
    handler.migratePeriodData();
    QCOMPARE(periodRows(current, 1), rows);
    QCOMPARE(periodRows(current, 3), QString());
    // a second run appends nothing twice
    handler.migratePeriodDataOfBidNode(current, old);
    QCOMPARE(periodRows(current, 1), rows);
}

// The repair works on the part before the semicolon, such as "3,A", as the key and the part behind
// it as the value. It drops malformed items, keeps one value per key, sorts by key and ends each
// item with a bar.
void TestModelHandlers::adjustPeriodDataText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");
    QTest::newRow("empty") << "" << "";
    // The whole item goes when its key starts with 0, so "01,A;5" is dropped as well.
    QTest::newRow("key starting with 0") << "0,A;1|3,B;2|" << "3,B;2|";
    // "3,A;1;2" splits at the semicolons into three pieces instead of two and is dropped.
    QTest::newRow("three pieces") << "3,A;1;2|3,B;2|" << "3,B;2|";
    QTest::newRow("last value wins") << "3,A;1|3,A;9|" << "3,A;9|";
    // Keys are compared as text, so "10,A" comes before "2,A" because 1 sorts before 2. The
    // missing last bar does not cost the item.
    QTest::newRow("text order, closing bar added") << "2,A;1|10,A;3" << "10,A;3|2,A;1|";
    QTest::newRow("only malformed") << "x|y" << "";
}

void TestModelHandlers::adjustPeriodDataText()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QCOMPARE(TKWUpdateNewBidModelHandler::adjustPeriodDataText(text), repaired);
}

void TestModelHandlers::ignoreLists()
{
    MemoryBidProvider bidProvider;
    PRXNewBidUpdateService bidService(&m_context, &bidProvider, nullptr);
    TKWUpdateNewBidModelHandler bid(btBid, &m_wizard, &m_context, bidService.getBidClassificationConfig(), &bidProvider,
                                    &bidService);
    QCOMPARE(bid.getBidUpdateIgnoreTables(), QStringList{ptnJC_CostSetType});
    MemoryJobProvider jobProvider;
    PRXNewJobUpdateService jobService(&m_context, &jobProvider, nullptr);
    TKWUpdateNewJobModelHandler job(&m_wizard, KDSRecord(), 1, nullptr, &m_context, &jobProvider, &jobService, nullptr);
    QCOMPARE(job.getIgnoreTables(), QStringList{ptnJC_CostSetType});
    // the bid handler's load path leaves the template's cost sets and copies a bid without BidOption
    KDSModel old = oldBid(QStringLiteral("3,A;1|"), false);
    addTable(old.database(0), ptnJC_CostSetType, QStringLiteral("ID:i Description:s"));
    KDSModel current = newBid(QString());
    KDSTable sets = addTable(current.database(0), ptnJC_CostSetType, QStringLiteral("ID:i Description:s"));
    // The template has one cost set and the old table none. A count of 1 after the load shows that
    // the template's row was left alone.
    sets.append(sets.newRecord());
    // The old bid has no BidOption either, so no classification can be found and the expected hash
    // is empty. The update must still run to its end.
    bidProvider.classification.clear();
    bidService.setOldProjModel(old);
    bidService.setNewProjModel(current);
    // A separate handler is needed because a handler keeps its first decision. This one is created
    // after the service has been given both models.
    TKWUpdateNewBidModelHandler loading(btBid, &m_wizard, &m_context, bidService.getBidClassificationConfig(),
                                        &bidProvider, &bidService);
    QVERIFY(loading.doUpdate());
    QCOMPARE(current.findTable(dbnBusinessDB, ptnJC_CostSetType).recordCount(), 1);
    QCOMPARE(periodRows(current, 1), QStringLiteral("3=A;1"));
    QCOMPARE(bidProvider.store.hash, QString()); // no classification anywhere: the empty expected hash
}

// What counts is whether the old Option table has the JL_HTState column. If it is missing, the
// file predates the contract state and doUpdate has to initialise the contract data.
void TestModelHandlers::contractStateInitialisedForOldFiles_data()
{
    QTest::addColumn<bool>("withHTState");
    QTest::addColumn<bool>("initialised");
    QTest::newRow("old Option lacks JL_HTState") << false << true;
    QTest::newRow("old Option has JL_HTState") << true << false;
}

void TestModelHandlers::contractStateInitialisedForOldFiles()
{
    QFETCH(bool, withHTState);
    QFETCH(bool, initialised);
    MemoryHTProvider provider;
    PRXNewJobUpdateService service(&m_context, &provider, nullptr);
    service.setOldProjModel(oldJob(withHTState));
    service.setNewProjModel(newJob());
    TKWHTUpdateNewJobModelHandler handler(&m_wizard, 1, nullptr, &m_context, &provider, &service, nullptr);
    QVERIFY(handler.isInitContractData()); // before the load the flag is set
    // Emptied right before the update, so the entries counted below come from this doUpdate and
    // not from an earlier row or test.
    PlatformTrace::clear();
    QVERIFY(handler.doUpdate());
    // The flag is set before the load, and doUpdate takes it back if the old file has the column.
    // The trace then confirms that the initialisation ran once or not at all, in step with the
    // flag.
    QCOMPARE(handler.isInitContractData(), initialised);
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::initContractData")).size(), initialised ? 1 : 0);
    // the data were loaded before the contract data were initialised
    QCOMPARE(service.getNewProjModel().findTable(dbnBusinessDB, ptnOption).record(0).asString(QStringLiteral("NormDBSeriesID")),
             QStringLiteral("DemoSeries"));
}

QTEST_GUILESS_MAIN(TestModelHandlers)
#include "tst_modelhandlers.moc"
