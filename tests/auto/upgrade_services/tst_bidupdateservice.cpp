// The bid update service: its manager, registration, new bid model, BidIdentify, and the
// synchronisation of an upgraded job back into its bid node with the cost list and period-row
// merges of the job's cost index.

#include "FakeContextService.h"
#include "IPRXQueryDefTokenPlugin.h"
#include "KDSField.h"
#include "KDSModelFile.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PRXJobDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXNewJobUpdateService.h"
#include "PlatformTrace.h"
#include "TKWAfterUpdateFuncDataInLoadPlugin.h"
#include "TKWBeforeUpdatePlugin.h"
#include "TKWBidUpdateService.h"
#include "TKWUpdateServiceMgr.h"
#include "TestModels.h"

#include <QtTest>

#include <limits>
#include <memory>

using namespace tkwtest;

namespace {

// The compiler joins the macro to the literal, so it must expand to a quoted string. The trailing
// slash matters because the sync test appends "samples/measurement/" to it directly.
const QString c_sData = QStringLiteral(TKW_TEST_DATA_DIR "/../../data/");
const QString c_sCostList = QStringLiteral("CostList");
// The rows of this nested table use other separators than the node's cost list: "5;1.5|7;2" here
// stands against "5=1.5;7=2" there.
const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");
const QString c_sPeriodData = QStringLiteral("JL_PeriodData");
const QString c_sBeforeSB = QStringLiteral("IsBeforeSBAndSDProject");

// A region plug-in of the cost list query: forces the answer for one id.
class ForceWanted : public IPRXQueryDefTokenPlugin
{
public:
    ForceWanted(int id, bool wanted) : m_id(id), m_wanted(wanted) {}
    // The answer is an in-out value. For a different id it stays as the caller set it, so one hook
    // decides for a single id and leaves the rest to the built-in rule.
    void doQueryNeedUpdateCostList(int id, int &, bool &isWanted) override
    {
        if (id == m_id)
            isWanted = m_wanted;
    }

private:
    int m_id;
    bool m_wanted;
};

// A job of a bid: its cost index ids, current period, custom cost ids and before-SB mark.
KDSModel job(const QList<int> &costIds, int curPeriod = 2, const QString &customIds = QString(), bool beforeSB = true)
{
    KDSModel model = jobModel();
    KDSTable costIndex = model.findTable(dbnBusinessDB, ptnCostIndex);
    for (int id : costIds) {
        KDSRecord row = costIndex.newRecord();
        row.setID(id);
        row.setValue(QStringLiteral("Value"), 1.0);
        costIndex.append(row);
    }
    KDSRecord option = model.findTable(dbnBusinessDB, ptnJL_Option).record(0);
    // The default of 2 differs from period 3, which bidNode() gives the bid.
    option.setValue(QStringLiteral("JL_CurPeriodID"), curPeriod);
    // The custom ids travel as one comma-separated text in the job's option row, apart from the
    // cost index rows added above.
    option.setValue(QStringLiteral("JL_CustomJCCostIds"), customIds);
    model.findTable(dbnBusinessDB, ptnOption).record(0).setValue(c_sBeforeSB, beforeSB);
    return model;
}

// A bid in period 3 with one unit node holding the cost list and period rows.
KDSRecord bidNode(const QString &costList, const QStringList &periodRows = {})
{
    // The model is local but the node is returned, so callers depend on the record handle keeping
    // its data alive after this function ends.
    KDSModel bid = bidModel();
    bid.findTable(dbnBusinessDB, ptnJL_Option).record(0).setValue(QStringLiteral("JL_CurPeriodID"), 3);
    // The last two arguments are the node's JL_HTType, 0, and the id of the job it belongs to, 7.
    KDSRecord node = addBidNode(bid, QStringLiteral("Unit"), 2, -1, 0, 7);
    node.setValue(c_sCostList, costList);
    KDSTable periods = node.field(c_sPeriods).asTable();
    int id = 0;
    for (const QString &text : periodRows) {
        KDSRecord row = periods.newRecord();
        // The counter is raised before use, so the first row gets id 1, not 0.
        row.setID(++id);
        row.setValue(c_sPeriodData, text);
        periods.append(row);
    }
    return node;
}

// The row argument is a position counted from 0, not a row id: the row that bidNode() gave id 1 is
// read with 0.
QString periodText(const KDSRecord &node, int row) { return node.field(c_sPeriods).asTable().record(row).asString(c_sPeriodData); }

} // namespace

class tst_BidUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase before the first test and cleanupTestCase after the last. A slot
    // ending in _data is no test itself: it supplies the rows, and the slot without the suffix
    // runs once for each of them.
    void initTestCase();
    void cleanupTestCase();
    void managerAnswersForBidProvidersOnly();
    void registrationByVersion_data();
    void registrationByVersion();
    void newBidModelLoadedOnce();
    void newBidModelWithoutClassificationRefused();
    void fillBidIdentify_data();
    void fillBidIdentify();
    void parseCostIdList_data();
    void parseCostIdList();
    void costListMerge_data();
    void costListMerge();
    void periodRowMerge_data();
    void periodRowMerge();
    void syncUpdatedJobToBid_data();
    void syncUpdatedJobToBid();
    void syncWithoutNodeDoesNothing();

private:
    // Each call builds a fresh service, so plug-ins registered and models set in one test or data
    // row do not reach the next.
    std::unique_ptr<TKWBidUpdateService> service();
    // The services get raw pointers to the context and the provider. Both are members of the
    // fixture, so they outlive the services, which are local to the tests.
    FakeContextService m_context{QStringLiteral("DemoRegion"), QStringLiteral("Standard")};
    PRXBaseBidDataProvider m_provider;
};

// The install root is set through a static call and so is shared by the whole process. Versions,
// templates and samples are looked up only after this has run, and cleanupTestCase puts the empty
// root back.
void tst_BidUpdateService::initTestCase() { PRXInstallPathUtils::setInstallRoot(c_sData); }
void tst_BidUpdateService::cleanupTestCase() { PRXInstallPathUtils::setInstallRoot(QString()); }

std::unique_ptr<TKWBidUpdateService> tst_BidUpdateService::service()
{
    return std::make_unique<TKWBidUpdateService>(&m_context, &m_provider, nullptr);
}

void tst_BidUpdateService::managerAnswersForBidProvidersOnly()
{
    // The path need not exist, since the manager is asked only which kind of provider it holds.
    PRXJobDataProvider jobProvider(QStringLiteral("/nonexistent/Job1.KDS"), true, 1);
    TKWUpdateServiceMgr forJob(&m_context, nullptr, &jobProvider);
    // For a job provider the manager answers null rather than throwing, so a caller has to test
    // the pointer.
    QVERIFY(!forJob.createBidUpdateService());
    TKWUpdateServiceMgr forBid(&m_context, nullptr, &m_provider);
    // The manager hands over a raw pointer that the caller owns; the smart pointer deletes it
    // through the interface.
    std::unique_ptr<IPRXUpdateService> created(forBid.createBidUpdateService());
    QVERIFY(dynamic_cast<TKWBidUpdateService *>(created.get()));
}

void tst_BidUpdateService::registrationByVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("withFuncData");
    // The two boundary rows sit on either side of 1603: 5.1602.9.9 still counts as older in spite
    // of its high last parts, while 5.1603.0.0 already does not.
    QTest::newRow("older than 1603") << QStringLiteral("5.1602.9.9") << true;
    QTest::newRow("exactly 1603") << QStringLiteral("5.1603.0.0") << false;
    QTest::newRow("current") << QStringLiteral("5.2400.1.0") << false;
}

void tst_BidUpdateService::registrationByVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, withFuncData);
    auto bid = service();
    // The old version has to be set before registration, because registration decides from it
    // whether the function data plug-in is needed.
    bid->setOldVersion(PRXInstallPathUtils::versionStrToInt64(version));
    // a second registration neither makes a second plug-in nor registers one twice
    bid->doRegistCommonPluginsBeforeRigons();
    // The pointer from the first registration is kept so that a replaced plug-in would show up as
    // a different address after the second.
    TKWBeforeUpdatePlugin *first = bid->getBeforeUpdatePlugin();
    bid->doRegistCommonPluginsBeforeRigons();
    QVERIFY(first);
    QCOMPARE(bid->getBeforeUpdatePlugin(), first);
    QCOMPARE(bid->getBeforeUpdatePluginContainer()->count(), 1);
    // The container holds interface pointers, so the plug-in is cast to the interface to give
    // QCOMPARE two values of one type.
    QCOMPARE(bid->getBeforeUpdatePluginContainer()->at(0), static_cast<IPRXBeforeUpdatePlugin *>(first));
    // The container and the getter are checked together: for 1603 and later the plug-in is not
    // even created, rather than created and left unregistered.
    QCOMPARE(bid->getAfterUpdateFuncDataInLoadPluginContainer()->count(), withFuncData ? 1 : 0);
    QCOMPARE(bid->getAfterUpdateFuncDataInLoadPlugin() != nullptr, withFuncData);
}

void tst_BidUpdateService::newBidModelLoadedOnce()
{
    auto bid = service();
    // the provider has no classification: the old model's BidOption names it
    KDSModel old = bidModel();
    KDSRecord option = old.findTable(dbnBusinessDB, ptnBidOption).newRecord();
    // The classification has to name a bid template that exists under the test's install root, or
    // the load below is refused.
    option.setValue(QStringLiteral("BidClassificationID"), QStringLiteral("DemoBid"));
    old.findTable(dbnBusinessDB, ptnBidOption).append(option);
    // The old model must be in place before the first getNewProjModel(), which loads the template
    // on demand from the classification found there.
    bid->setOldProjModel(old);
    const KDSModel first = bid->getNewProjModel();
    QVERIFY(!first.isNull());
    QVERIFY(!first.findTable(dbnBusinessDB, ptnBidNode).isNull());
    // A second call must hand back the model already loaded. A fresh load would lose whatever had
    // been copied into the first one.
    QVERIFY(bid->getNewProjModel() == first);
    std::unique_ptr<PRXNewJobUpdateService> jobService(bid->createNewJobUpdateService(&m_context, nullptr, nullptr));
    // Creating the service for a new job must not make the bid service reload or swap its own new
    // model.
    QVERIFY(bid->getNewProjModel() == first);
}

void tst_BidUpdateService::newBidModelWithoutClassificationRefused()
{
    auto bid = service();
    // no BidOption row at all: no classification, so no template; refused with a message
    bid->setOldProjModel(bidModel());
    try {
        // If no exception comes, QFAIL records the failure and leaves the test. An exception of
        // another type is not caught here and fails the test as well.
        bid->getNewProjModel();
        QFAIL("a bid without a template was upgraded");
    } catch (const PRXException &e) {
        QCOMPARE(e.getCode(), -1);
        QVERIFY(e.getMessage().contains(QLatin1String("template")));
    }
}

void tst_BidUpdateService::fillBidIdentify_data()
{
    QTest::addColumn<int>("oldShape"); // 0: no JL_Option, 1: JL_Option without BidIdentify, 2: with it, empty
    QTest::addColumn<bool>("written");
    // What counts is whether the old schema has the field, not whether it holds text: a missing
    // table or field gets an identity, while a field that is present but empty is left empty.
    QTest::newRow("old model without JL_Option") << 0 << true;
    QTest::newRow("old JL_Option without the field") << 1 << true;
    QTest::newRow("old field empty") << 2 << false;
}

void tst_BidUpdateService::fillBidIdentify()
{
    QFETCH(int, oldShape);
    QFETCH(bool, written);
    // The old model is built from nothing instead of with bidModel(), so that the table or the
    // field can really be absent. No row is added, as the schema alone decides.
    KDSModel old = KDSModel::create();
    KDSDatabase db = old.addDatabase(dbnBusinessDB);
    if (oldShape > 0)
        addTable(db, ptnJL_Option, oldShape == 1 ? QStringLiteral("ID:i") : QStringLiteral("ID:i BidIdentify:s"));
    auto bid = service();
    bid->setOldProjModel(old);
    // Setting the new model by hand spares the test a classification and a template lookup.
    bid->setNewProjModel(bidModel());
    bid->fillBidIdentify();
    const QString identity = bid->getNewProjModel().findTable(dbnBusinessDB, ptnJL_Option).record(0).asString(QStringLiteral("BidIdentify"));
    // The third data row also relies on bidModel() starting with an empty BidIdentify, otherwise
    // "not written" could not be told from "written".
    QCOMPARE(!identity.isEmpty(), written);

    // a new model without JL_Option rows is no crash
    bid->setNewProjModel(KDSModel::create());
    bid->fillBidIdentify();
}

void tst_BidUpdateService::parseCostIdList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("items");
    QTest::newRow("last duplicate wins, item without = dropped") << QStringLiteral("3=a;3=b;junk") << QStringLiteral("3=b");
    // "=7" has no key and "4=" has no value, so both go the same way as the empty parts between
    // the separators.
    QTest::newRow("empty parts dropped") << QStringLiteral("3=a;=7;4=;;") << QStringLiteral("3=a");
    QTest::newRow("parts after the second ignored") << QStringLiteral("3=a=b") << QStringLiteral("3=a");
    // The keys are compared as numbers, so 2 comes before 10; compared as text, "10" would come
    // first.
    QTest::newRow("ascending integer order") << QStringLiteral("10=x;2=y") << QStringLiteral("2=y;10=x");
    // "1.5" is skipped as a whole. It is not cut down to id 1.
    QTest::newRow("a key that is no integer is skipped") << QStringLiteral("abc=1;2=y;1.5=z") << QStringLiteral("2=y");
    QTest::newRow("negative ids are ids") << QStringLiteral("-4=x") << QStringLiteral("-4=x");
    QTest::newRow("empty") << QString() << QString();
}

void tst_BidUpdateService::parseCostIdList()
{
    QFETCH(QString, text);
    QFETCH(QString, items);
    std::map<int, QString> map = TKWBidUpdateService::parseCostIdList(text, QStringLiteral(";"), QStringLiteral("="));
    auto bid = service();
    // With a null cost index table the merge has no ids to add, so the joined result shows just
    // what the parser put in the map.
    QCOMPARE(bid->mergeCostIndexIds(KDSTable(), map, QStringLiteral("=")).join(QLatin1Char(';')), items);
}

void tst_BidUpdateService::costListMerge_data()
{
    QTest::addColumn<QString>("costList");
    QTest::addColumn<QList<int>>("costIds");
    QTest::addColumn<QString>("customIds");
    QTest::addColumn<int>("forcedId");
    QTest::addColumn<bool>("forcedWanted");
    QTest::addColumn<QString>("expected");
    // A mapped id is its base id plus 1100000: 5 gives 1100005 and 1001 gives 1101001. The id here
    // is special in that its value is a sum over other ids.
    const QList<int> summed{1101001};
    QTest::newRow("mapped id takes its base's value") << QStringLiteral("5=1.5") << QList<int>{5, 1100005} << QString() << 0 << false
                                                      << QStringLiteral("5=1.5;1100005=1.5");
    // Ids 1 and 1004011 are among those summed, so 2 + 3 gives 5.
    QTest::newRow("sum of the summed ids present") << QStringLiteral("1=2;1004011=3") << summed << QString() << 0 << false
                                                   << QStringLiteral("1=2;1004011=3;1101001=5");
    // Id 7 is not among those summed. The entry is written all the same, with 0, instead of being
    // left out.
    QTest::newRow("sum of none is 0") << QStringLiteral("7=1") << summed << QString() << 0 << false
                                      << QStringLiteral("7=1;1101001=0");
    // The sum would be 2, but a value already in the list wins. The output is still put in id
    // order.
    QTest::newRow("summed id present is kept") << QStringLiteral("1101001=9;1=2") << summed << QString() << 0 << false
                                               << QStringLiteral("1=2;1101001=9");
    // By the base rule 1101001 would take the 4 of id 1001. The sum replaces it: id 1 counts with
    // 2 and id 1001 does not count.
    QTest::newRow("base-id copy replaced by the sum") << QStringLiteral("1001=4;1=2") << summed << QString() << 0 << false
                                                      << QStringLiteral("1=2;1001=4;1101001=2");
    // 1200000 - 1100000 = 100000 is the last base that is mapped; the next row steps over the
    // limit by one.
    QTest::newRow("last id of the mapped range") << QStringLiteral("100000=4") << QList<int>{1200000} << QString() << 0 << false
                                                 << QStringLiteral("100000=4;1200000=4");
    QTest::newRow("first id past the range") << QStringLiteral("100001=4") << QList<int>{1200001} << QString() << 0 << false
                                             << QStringLiteral("100001=4");
    QTest::newRow("the hook takes in an id past the range")
        << QStringLiteral("100001=4") << QList<int>{1200001} << QString() << 1200001 << true << QStringLiteral("100001=4;1200001=4");
    QTest::newRow("the hook turns a mapped id away") << QStringLiteral("5=1.5") << QList<int>{1100005} << QString() << 1100005
                                                     << false << QStringLiteral("5=1.5");
    // "5,,x" reads as the ids 5, 0 and 0. Id 5 adds 2 and id 0 adds 1 once, which makes 3;
    // counting id 0 twice would make 4.
    QTest::newRow("custom ids, empty and non-numeric parts count id 0 once")
        << QStringLiteral("0=1;5=2") << summed << QStringLiteral("5,,x") << 0 << false << QStringLiteral("0=1;5=2;1101001=3");
    // Ids 1 and 1004011 are fixed and custom at once. Counted once they give 5, counted twice they
    // would give 10. The trailing comma yields id 0, which is not in this list and adds nothing.
    QTest::newRow("a custom id repeating a fixed one counts once")
        << QStringLiteral("1=2;1004011=3") << summed << QStringLiteral("1,1004011,") << 0 << false
        << QStringLiteral("1=2;1004011=3;1101001=5");
    QTest::newRow("empty list, base absent") << QString() << QList<int>{1100005} << QString() << 0 << false << QString();
    // Taking 1100000 from the lowest id would overflow an int, which is undefined behaviour in
    // C++. Both ids have to be found out of range and dropped without that.
    QTest::newRow("ids at the ends of int") << QStringLiteral("1=2")
                                            << QList<int>{std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max()}
                                            << QString() << 0 << false << QStringLiteral("1=2");
}

void tst_BidUpdateService::costListMerge()
{
    QFETCH(QString, costList);
    QFETCH(QList<int>, costIds);
    QFETCH(QString, customIds);
    QFETCH(int, forcedId);
    QFETCH(bool, forcedWanted);
    QFETCH(QString, expected);
    auto bid = service();
    ForceWanted hook(forcedId, forcedWanted);
    // A forced id of 0 means that no hook is registered and the row tests the built-in rule alone.
    if (forcedId != 0)
        bid->getQueryNeedUpdateCostListPluginContainer()->appendUnique(&hook);
    KDSRecord node = bidNode(costList);
    // The merged list is written back into the node, and only ids found in the job's cost index
    // can be added to it.
    bid->mergeBidNodeCostList(node, job(costIds, 2, customIds));
    QCOMPARE(node.asString(c_sCostList), expected);
}

void tst_BidUpdateService::periodRowMerge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("costIds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mapped id appended") << QStringLiteral("5;1.5|7;2") << QList<int>{1100005} << QStringLiteral("5;1.5|7;2|1100005;1.5");
    // A row that holds 1100001 counts as merged already and is left exactly as it is: 1100005 is
    // not added and the ids are not even sorted.
    QTest::newRow("a row with the marker stays") << QStringLiteral("1100001;x|5;1") << QList<int>{1100005}
                                                 << QStringLiteral("1100001;x|5;1");
    QTest::newRow("sorted, trailing separator gone") << QStringLiteral("7;2|5;1.5|") << QList<int>{} << QStringLiteral("5;1.5|7;2");
    QTest::newRow("one value per id") << QStringLiteral("5;1|5;2") << QList<int>{} << QStringLiteral("5;2");
    // An empty row is not skipped: the summed id is added with a sum over nothing, 0.
    QTest::newRow("an empty row gains the summed id") << QString() << QList<int>{1101001} << QStringLiteral("1101001;0");
}

void tst_BidUpdateService::periodRowMerge()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, costIds);
    QFETCH(QString, expected);
    auto bid = service();
    KDSRecord node = bidNode(QString(), {text});
    // The helper marks the job as before SB by default, and the rows here test the merge itself,
    // not the choice whether to run it.
    bid->mergeCostIndexPeriodData(node, job(costIds));
    QCOMPARE(periodText(node, 0), expected);
}

void tst_BidUpdateService::syncUpdatedJobToBid_data()
{
    QTest::addColumn<int>("jobPeriod");
    QTest::addColumn<bool>("beforeSB");
    QTest::addColumn<QString>("costList");
    QTest::addColumn<QString>("periodRow");
    QTest::addColumn<int>("costIndexSyncs");
    // The two switches act apart. An equal period runs the traced cost index sync and leaves this
    // list alone, while the before-SB mark alone decides whether the period row gains 1100005.
    QTest::newRow("same period, before SB") << 3 << true << QStringLiteral("5=1.5") << QStringLiteral("5;1.5|1100005;1.5") << 1;
    // With a different period the sync is skipped. The before-SB mark then brings the merge of the
    // cost list as well, so 1100005 takes the 1.5 of id 5.
    QTest::newRow("another period, before SB") << 2 << true << QStringLiteral("5=1.5;1100005=1.5")
                                               << QStringLiteral("5;1.5|1100005;1.5") << 0;
    QTest::newRow("same period, not before SB") << 3 << false << QStringLiteral("5=1.5") << QStringLiteral("5;1.5") << 1;
    QTest::newRow("another period, not before SB") << 2 << false << QStringLiteral("5=1.5") << QStringLiteral("5;1.5") << 0;
}

void tst_BidUpdateService::syncUpdatedJobToBid()
{
    QFETCH(int, jobPeriod);
    QFETCH(bool, beforeSB);
    QFETCH(QString, costList);
    QFETCH(QString, periodRow);
    QFETCH(int, costIndexSyncs);
    // the sample's bid (period 3) and its first unit's job, with the cost list and index of the row
    const QString sample = c_sData + QStringLiteral("samples/measurement/");
    // The local names hide the helpers bidModel() and jobModel() of the test namespace. Both files
    // are loaded anew for each data row, so changes made for one row do not leak into the next.
    KDSModel bidModel = KDSModelFile::load(sample + QStringLiteral("DemoProject.KDS"));
    KDSModel jobModel = KDSModelFile::load(sample + QStringLiteral("KDSFiles/Job3.KDS"));
    KDSRecord node = bidModel.findTable(dbnBusinessDB, ptnBidNode).findByID(3);
    node.setValue(c_sCostList, QStringLiteral("5=1.5"));
    KDSTable periods = node.field(c_sPeriods).asTable();
    // The row at position 1 is removed until one is left. Position 0 must exist, because its text
    // is replaced below.
    while (periods.recordCount() > 1)
        periods.remove(1);
    periods.record(0).setValue(c_sPeriodData, QStringLiteral("5;1.5"));
    KDSTable costIndex = jobModel.findTable(dbnBusinessDB, ptnCostIndex);
    // The sample's own cost ids would add further entries to the merged texts, so just the base id
    // and its mapped id are put in.
    costIndex.clear();
    for (int id : {5, 1100005}) {
        KDSRecord row = costIndex.newRecord();
        row.setID(id);
        costIndex.append(row);
    }
    jobModel.findTable(dbnBusinessDB, ptnJL_Option).record(0).setValue(QStringLiteral("JL_CurPeriodID"), jobPeriod);
    jobModel.findTable(dbnBusinessDB, ptnOption).record(0).setValue(c_sBeforeSB, beforeSB);
    // The table is emptied first, so any resource found at the end must have come from the sync.
    bidModel.findTable(dbnBusinessDB, ptnResource).clear();

    auto bid = service();
    // The trace is shared by the whole process. Without this, entries of earlier data rows would
    // be counted too.
    PlatformTrace::clear();
    // The service has been given no bid model, so the bid's tables have to be reached through the
    // node.
    bid->syncUpdatedJobToBid(node, jobModel);
    QCOMPARE(node.asString(c_sCostList), costList);
    QCOMPARE(periodText(node, 0), periodRow);
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXBidSyncUtils::syncCostIndex")).size(), costIndexSyncs);
    // the job's resources are back in the bid's summary
    QVERIFY(bidModel.findTable(dbnBusinessDB, ptnResource).recordCount() > 0);
}

void tst_BidUpdateService::syncWithoutNodeDoesNothing()
{
    auto bid = service();
    // One call lacks the node and the other the job model. Nothing is compared: the test passes
    // when both calls return without a crash or an exception.
    bid->syncUpdatedJobToBid(KDSRecord(), job({5}));
    bid->syncUpdatedJobToBid(bidNode(QString()), KDSModel());
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_BidUpdateService)
#include "tst_bidupdateservice.moc"
