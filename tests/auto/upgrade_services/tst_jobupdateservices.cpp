// The job and contract job update services and the plug-ins they register: registration by
// version, the template choice, the steps after the copy and after the job upgrade.

#include "FakeContextService.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PRXJobDataProvider.h"
#include "PRXBaseUpdateModelHandler.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"
#include "TKWAfterJobUpdateOnNonActualEstiPlugin.h"
#include "TKWAfterJobUpdatePlugin.h"
#include "TKWAfterUpdateInLoadPlugin.h"
#include "TKWBeforeUpdateInLoadPlugin.h"
#include "TKWHTJobBeforeUpdate.h"
#include "TKWJobDataProvider.h"
#include "TKWJobHTUpdateService.h"
#include "TKWJobUpdateService.h"
#include "TestModels.h"

#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

const QString c_sData = QStringLiteral(TKW_TEST_DATA_DIR "/../../data/");
const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");
const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");
const QString c_sBeforeSB = QStringLiteral("IsBeforeSBAndSDProject");

// The table is passed by value, yet the new row lands in the caller's table, since a copied handle
// refers to the same data. The returned row can still be filled after it was appended.
KDSRecord addRecord(KDSTable table, int id)
{
    KDSRecord row = table.newRecord();
    row.setID(id);
    table.append(row);
    return row;
}

KDSRecord addPeriodRow(const KDSRecord &record, int id)
{
    // The id is the Index of a period, not its JL_PeriodID: in the tests below period 12 with
    // Index 2 is matched by the row with id 2.
    return addRecord(record.field(c_sPeriods).asTable(), id);
}

// A model of the business database alone.
KDSModel emptyModel()
{
    KDSModel model = KDSModel::create();
    model.addDatabase(dbnBusinessDB);
    return model;
}

KDSModel oldJob(const QString &series = QStringLiteral("DemoSeries"), bool withBQDBID = true)
{
    KDSModel model = emptyModel();
    // Without BQDBID the column itself is missing from the schema, not just empty. This is the
    // case the template choice has to cope with.
    KDSRecord option = addRecord(addTable(model.getBusinessDB(), ptnOption,
                                          withBQDBID ? QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i")
                                                     : QStringLiteral("ID:i NormDBSeriesID:s")),
                                 1);
    option.setValue(QStringLiteral("NormDBSeriesID"), series);
    // The value can be set only when the schema above has the field.
    if (withBQDBID)
        option.setValue(QStringLiteral("BQDBID"), 1);
    return model;
}

QString templateName(const KDSModel &model)
{
    // The templates are told apart by this text in their first Option row, so the tests compare a
    // name instead of whole models.
    return model.findTable(dbnBusinessDB, ptnOption).record(0).asString(QStringLiteral("TemplateName"));
}

} // namespace

class tst_JobUpdateServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void registrationByVersion_data();
    void registrationByVersion();
    void contractRegistration();
    void templateChoice_data();
    void templateChoice();
    void contractTemplate();
    void periodQuantityExprs_data();
    void periodQuantityExprs();
    void measureItemFieldsInitialised();
    void zeroQuantityNormExprs_data();
    void zeroQuantityNormExprs();
    void declaredValuesOnlyOnce_data();
    void declaredValuesOnlyOnce();
    void dayWorkRateDeclared();
    void costIndexFile_data();
    void costIndexFile();
    void costIndexMergedAndReset_data();
    void costIndexMergedAndReset();
    void otherItemInputAmounts();
    void actualPercents();
    void declaredBaseAmounts_data();
    void declaredBaseAmounts();
    void currentPeriodInputAmount_data();
    void currentPeriodInputAmount();

private:
    // The region is fixed for the tests that share this context. The cost index test varies the
    // region and builds its own.
    FakeContextService m_context{QStringLiteral("DemoRegion"), QStringLiteral("Standard")};
};

// The template choice and the core data merge read files below this root, so it has to be set
// before any of them runs.
void tst_JobUpdateServices::initTestCase() { PRXInstallPathUtils::setInstallRoot(c_sData); }
void tst_JobUpdateServices::cleanupTestCase() { PRXInstallPathUtils::setInstallRoot(QString()); }

void tst_JobUpdateServices::registrationByVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("beforeInLoad");
    // Only the plug-in that runs before the load depends on the version. The two that run after
    // the copy and after the job upgrade are expected in all three rows.
    QTest::newRow("older than 1603") << QStringLiteral("5.1602.9.9") << true;
    QTest::newRow("exactly 1603") << QStringLiteral("5.1603.0.0") << false;
    QTest::newRow("current") << QStringLiteral("5.2400.1.0") << false;
}

void tst_JobUpdateServices::registrationByVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, beforeInLoad);
    KDSModel bid = bidModel();
    const KDSRecord node = addBidNode(bid, QStringLiteral("Unit"), 2, -1, 0, 7);
    // No provider is needed to register plug-ins. The node table is handed over so that the
    // service can find the job's own node.
    TKWJobUpdateService service(&m_context, nullptr, nullptr, bid.findTable(dbnBusinessDB, ptnBidNode));
    // This id matches the last argument of addBidNode() above, and the lookup of the node further
    // down depends on that match.
    service.setJobID(7);
    // The version must be known before the loop, as the registration reads it.
    service.setOldVersion(PRXInstallPathUtils::versionStrToInt64(version));
    // registered twice, as a pipeline might: still one plug-in of each, each in its container once
    for (int i = 0; i < 2; ++i) {
        service.doRegistCommonPluginsBeforeRigons();
        service.doRegistCommonPluginsAfterRigons();
    }
    QCOMPARE(service.getBeforeUpdateInLoadPluginContainer()->count(), beforeInLoad ? 1 : 0);
    QCOMPARE(service.getBeforeUpdateInLoadPlugin() != nullptr, beforeInLoad);
    QCOMPARE(service.getAfterUpdatePluginContainer()->count(), 1);
    // Comparing addresses shows that the registered plug-in is the very object the getter returns,
    // so settings made through the getter reach the one that will run.
    QCOMPARE(service.getAfterUpdatePluginContainer()->at(0),
             static_cast<IPRXAfterUpdatePlugin *>(service.getAfterUpdateInLoadPlugin()));
    QCOMPARE(service.getAfterJobUpdatePluginContainer()->count(), 1);
    QCOMPARE(service.getAfterJobUpdatePluginContainer()->at(0),
             static_cast<IPRXAfterJobUpdatePlugin *>(service.getAfterJobUpdatePlugin()));
    QVERIFY(service.findJobBidNodeRecord() == node);
    // This plug-in is created on request and belongs to the caller, so the test has to delete it;
    // the smart pointer does so through the interface.
    std::unique_ptr<IPRXAfterJobUpdatePlugin> estimate(service.createPRXUpdateOnNonActualEstiPlugin());
    QVERIFY(dynamic_cast<TKWAfterJobUpdateOnNonActualEstiPlugin *>(estimate.get()));
}

void tst_JobUpdateServices::contractRegistration()
{
    // No old version is set: unlike the job service's plug-in before the load, this one is
    // registered without one.
    TKWJobHTUpdateService service(&m_context, nullptr, nullptr);
    service.doRegistCommonPluginsBeforeRigons();
    service.doRegistCommonPluginsBeforeRigons();
    QCOMPARE(service.getBeforeUpdatePluginContainer()->count(), 1);
    QCOMPARE(service.getBeforeUpdatePluginContainer()->at(0),
             static_cast<IPRXBeforeUpdatePlugin *>(service.getHTJobBeforeUpdatePlugin()));
    // The handler is a new object owned by the caller, unlike the plug-in above, which the
    // service's getter gives out.
    std::unique_ptr<PRXBaseUpdateModelHandler> funcData(service.createUpdateFuncDataHandler());
    QVERIFY(funcData);
}

void tst_JobUpdateServices::templateChoice_data()
{
    QTest::addColumn<int>("updateType");
    QTest::addColumn<int>("node"); // -1: no row for the job, -2: a node table without JL_HTType, else JL_HTType
    QTest::addColumn<bool>("withBQDBID");
    QTest::addColumn<QString>("expected"); // empty: refused
    const QString inside = QStringLiteral("Measurement job inside the contract");
    QTest::newRow("unit inside the contract") << 1 << 0 << true << inside;
    // JL_HTType 2 selects the outside template. A missing node, a node table without the field and
    // the value 0 all end with the inside one.
    QTest::newRow("unit outside the contract") << 1 << 2 << true << QStringLiteral("Measurement job outside the contract");
    QTest::newRow("no bid node: inside") << 1 << -1 << true << inside;
    QTest::newRow("node without the contract type: inside") << 1 << -2 << true << inside;
    // Without BQDBID the bill standard is unknown, so the search goes on through the other
    // standards of the same series instead of giving up.
    QTest::newRow("no BQDBID: the series' other bill standards") << 1 << 0 << false << inside;
    // Update types 5 and 7 find no template in the test data, and then the service must refuse
    // rather than hand out an empty model.
    QTest::newRow("bid editor without a template") << 5 << 0 << true << QString();
    QTest::newRow("building editor without a template") << 7 << 0 << true << QString();
}

void tst_JobUpdateServices::templateChoice()
{
    QFETCH(int, updateType);
    QFETCH(int, node);
    QFETCH(bool, withBQDBID);
    QFETCH(QString, expected);
    KDSModel bid = bidModel();
    KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    if (node == -2) {
        // This table replaces the bid's own. It has a row for job 7 but no JL_HTType field, so the
        // node is found and its contract type is not. The table has to outlive the temporary model
        // it came from.
        nodes = addTable(emptyModel().getBusinessDB(), ptnBidNode, QStringLiteral("BidNodeID:i NodeName:s"));
        addRecord(nodes, 7);
    } else if (node >= 0) {
        // For -1 neither branch runs, and the bid's table holds no row for job 7.
        addBidNode(bid, QStringLiteral("Unit"), 2, -1, node, 7);
    }
    // The file is never opened; its name is needed because the refusal message has to mention it.
    PRXJobDataProvider provider(QStringLiteral("/nonexistent/Job7.KDS"), true, 7);
    TKWJobUpdateService service(&m_context, &provider, nullptr, nodes);
    service.setJobID(7);
    const KDSModel old = oldJob(QStringLiteral("DemoSeries"), withBQDBID);
    if (expected.isEmpty()) {
        // nothing to upgrade into: refused before an empty model could replace the file
        try {
            // The exception has to name the file, so that a user who upgrades many jobs can tell
            // which one was refused.
            service.getNewJobTempletModel(old, updateType);
            QFAIL("a job without a template was upgraded");
        } catch (const PRXException &e) {
            QCOMPARE(e.getCode(), -1);
            QVERIFY(e.getMessage().contains(QLatin1String("Job7.KDS")));
        }
        // A refused row ends here, since there is no template name to compare.
        return;
    }
    QCOMPARE(templateName(service.getNewJobTempletModel(old, updateType)), expected);
}

void tst_JobUpdateServices::contractTemplate()
{
    // the update type is not looked at; the product's provider takes the job id first
    TKWJobDataProvider provider(QStringLiteral("/nonexistent/HT7.KDS"), true, -1);
    TKWJobHTUpdateService service(&m_context, &provider, nullptr);
    service.setJobID(7);
    // The classification picks the contract template. In the job service test it is left unset and
    // the old model's series does that work.
    service.setClassificationID(QStringLiteral("DemoSeries"));
    // Type 5 is refused by the job service, yet here it gives the same template as type 1 further
    // down.
    QCOMPARE(templateName(service.getNewJobTempletModel(oldJob(), 5)), QStringLiteral("Contract job"));
    QCOMPARE(provider.getJobID(), 7);
    // a provider that is not the product's has no job id to take, and is no crash
    PRXJobDataProvider plain(QStringLiteral("/nonexistent/HT8.KDS"), true, 8);
    TKWJobHTUpdateService other(&m_context, &plain, nullptr);
    other.setJobID(9);
    other.setClassificationID(QStringLiteral("DemoSeries"));
    QCOMPARE(templateName(other.getNewJobTempletModel(oldJob(), 1)), QStringLiteral("Contract job"));
    // The plain provider keeps its 8 although the service was given 9. An unchecked cast to the
    // product's provider would have written to an object of the wrong type.
    QCOMPARE(plain.getJobID(), 8);
}

void tst_JobUpdateServices::periodQuantityExprs_data()
{
    QTest::addColumn<bool>("firstHasExpr");
    QTest::addColumn<bool>("firstHasRowOne");
    QTest::addColumn<QString>("expected"); // of the second bill's period 2
    // A unit factor of 100 times a quantity of 1.5 gives the expression "150".
    QTest::newRow("filled: factor times quantity") << false << true << QStringLiteral("150");
    // The first bill's row for period 1 stands for the whole job. If it has an expression, the job
    // counts as filled and no other bill is touched; if the row is missing, nothing is filled
    // either.
    QTest::newRow("the first bill has its expression") << true << true << QString();
    QTest::newRow("the first bill has no period 1") << false << false << QString();
}

void tst_JobUpdateServices::periodQuantityExprs()
{
    QFETCH(bool, firstHasExpr);
    QFETCH(bool, firstHasRowOne);
    QFETCH(QString, expected);
    KDSModel job = emptyModel();
    KDSTable periods = addTable(job.getBusinessDB(), ptnJL_Period, QStringLiteral("JL_PeriodID:i Index:i"));
    // Ids 11 and 12 differ from the indexes 1 and 2 on purpose, so a mix-up of the two would find
    // no period row.
    addRecord(periods, 11).setValue(QStringLiteral("Index"), 1);
    addRecord(periods, 12).setValue(QStringLiteral("Index"), 2);
    KDSTable bills = addTable(job.getBusinessDB(), ptnFBFXBQItem, QStringLiteral("ID:i Quantity:f UnitFactor:f"));
    // The nested table is added to the schema before the first bill is created, so that each bill
    // has it.
    addNestedTable(bills.schema(), c_sPeriods, QStringLiteral("ID:i Quantity:f QuantityExpr:s4"));
    KDSRecord first = addRecord(bills, 1);
    if (firstHasRowOne) {
        KDSRecord row = addPeriodRow(first, 1);
        if (firstHasExpr)
            row.setExpression(c_sQuantityExpr, QStringLiteral("7"));
    }
    KDSRecord second = addRecord(bills, 2);
    second.setValue(QStringLiteral("UnitFactor"), 100.0);
    // The row of period 2 is appended before that of period 1, so the filling cannot take a row's
    // position for its period.
    KDSRecord row2 = addPeriodRow(second, 2);
    row2.setValue(pfnQuantity, 1.5);
    KDSRecord kept = addPeriodRow(second, 1);
    // This expression was entered by hand and must survive, even in the run that fills the row
    // beside it.
    kept.setExpression(c_sQuantityExpr, QStringLiteral("3+4"));
    TKWAfterUpdateInLoadPlugin::fillPeriodQuantityExprs(job);
    QCOMPARE(row2.expression(c_sQuantityExpr), expected);
    QCOMPARE(kept.expression(c_sQuantityExpr), QStringLiteral("3+4"));
}

void tst_JobUpdateServices::measureItemFieldsInitialised()
{
    KDSModel old = emptyModel();
    // The old table lacks both new fields, and this absence is what makes the initialisers run.
    addTable(old.getBusinessDB(), ptnCSXMMeasureItem, QStringLiteral("ID:i JL_ContractAmount:f"));
    KDSModel job = emptyModel();
    KDSTable measures = addTable(job.getBusinessDB(), ptnCSXMMeasureItem,
                                 QStringLiteral("ID:i JL_ContractAmount:f JL_ContractOrgRate:f JL_IsNewPercentQuantityMode:b"));
    KDSRecord measure = addRecord(measures, 1);
    measure.setValue(pfnJL_ContractAmount, 1200.0);
    // The mode starts as true so that the change to false can be seen; an unset field might read
    // as false without any work being done.
    measure.setValue(QStringLiteral("JL_IsNewPercentQuantityMode"), true);
    TKWAfterUpdateInLoadPlugin::initContractOrgRates(old, job);
    TKWAfterUpdateInLoadPlugin::initNewPercentQuantityMode(old, job);
    // The rate takes over the contract amount, 1200, unchanged.
    QCOMPARE(measure.asFloat(QStringLiteral("JL_ContractOrgRate")), 1200.0);
    QCOMPARE(measure.asBoolean(QStringLiteral("JL_IsNewPercentQuantityMode")), false);

    // an old file that had the fields keeps its values
    measure.setValue(QStringLiteral("JL_ContractOrgRate"), 5.0);
    // The job is passed as its own old model, so the field now exists on the old side. Running
    // again would bring back 1200 in place of the 5.
    TKWAfterUpdateInLoadPlugin::initContractOrgRates(job, job);
    QCOMPARE(measure.asFloat(QStringLiteral("JL_ContractOrgRate")), 5.0);
}

void tst_JobUpdateServices::zeroQuantityNormExprs_data()
{
    QTest::addColumn<int>("bill"); // -1: no such bill, else its quantity
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    QTest::newRow("under a bill with a quantity: kept") << 5 << QStringLiteral("QDL * 2") << QStringLiteral("QDL * 2");
    // The rebuild shows in the spacing alone: "QDL * 2" comes back as "QDL*2". An expression that
    // was left alone keeps its blanks.
    QTest::newRow("under a bill of zero quantity: rebuilt") << 0 << QStringLiteral("QDL * 2") << QStringLiteral("QDL*2");
    // A norm whose bill cannot be found is treated like one under a bill of zero quantity.
    QTest::newRow("bill not found: rebuilt") << -1 << QStringLiteral("QDL * 2") << QStringLiteral("QDL*2");
    QTest::newRow("without QDL: kept") << 0 << QStringLiteral("3 * 2") << QStringLiteral("3 * 2");
    // The lower-case name is not recognised, so the expression counts as one without QDL and is
    // kept.
    QTest::newRow("QDL is case-sensitive") << 0 << QStringLiteral("qdl * 2") << QStringLiteral("qdl * 2");
}

void tst_JobUpdateServices::zeroQuantityNormExprs()
{
    QFETCH(int, bill);
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    KDSModel job = emptyModel();
    KDSTable bills = addTable(job.getBusinessDB(), ptnFBFXBQItem, QStringLiteral("ID:i Quantity:f"));
    KDSTable norms = addTable(job.getBusinessDB(), ptnFBFXNormItem, QStringLiteral("ID:i BQItemID:i Quantity:f QuantityExpr:s4"));
    // For -1 no bill is added, while the norm below still refers to id 1, so the lookup comes back
    // empty.
    if (bill >= 0)
        addRecord(bills, 1).setValue(pfnQuantity, double(bill));
    KDSRecord norm = addRecord(norms, 2);
    norm.setValue(QStringLiteral("BQItemID"), 1);
    // The norm's own quantity must be zero, otherwise the bill would not matter.
    norm.setValue(pfnQuantity, 0.0);
    norm.setExpression(c_sQuantityExpr, expression);
    // This norm has a quantity and no bill. It is kept because its own quantity is looked at,
    // although a missing bill would otherwise lead to a rebuild.
    KDSRecord counted = addRecord(norms, 3);
    counted.setValue(pfnQuantity, 2.0);
    counted.setExpression(c_sQuantityExpr, QStringLiteral("QDL * 3"));
    TKWAfterUpdateInLoadPlugin::rebuildZeroQuantityNormExprs(job, ptnFBFXNormItem);
    QCOMPARE(norm.expression(c_sQuantityExpr), expected);
    QCOMPARE(counted.expression(c_sQuantityExpr), QStringLiteral("QDL * 3"));
}

void tst_JobUpdateServices::declaredValuesOnlyOnce_data()
{
    QTest::addColumn<bool>("oldMarked");
    QTest::addColumn<bool>("oldDeclared");
    QTest::addColumn<bool>("marked");
    // Either field in the old schema is enough to stop the migration: the mark in Option or the
    // declared amount in Summary. With both absent it runs and sets the mark.
    QTest::newRow("before the declared amounts") << false << false << true;
    QTest::newRow("upgraded before") << true << false << false;
    QTest::newRow("declared amounts already there") << false << true << false;
}

// The new model has only Option, Summary and the extra-expense dictionary: the initialisers of
// the tables it lacks do not run (a missing table is no crash), the one it has does.
void tst_JobUpdateServices::declaredValuesOnlyOnce()
{
    QFETCH(bool, oldMarked);
    QFETCH(bool, oldDeclared);
    QFETCH(bool, marked);
    KDSModel old = emptyModel();
    // The mark is added as a field but never set. Its presence alone tells that the old file was
    // upgraded before, whatever its value.
    addRecord(addTable(old.getBusinessDB(), ptnOption, oldMarked ? QStringLiteral("ID:i IsBeforeSBAndSDProject:b") : QStringLiteral("ID:i")), 1);
    addTable(old.getBusinessDB(), ptnSummary, oldDeclared ? QStringLiteral("ID:i JL_DeclareAmount:f") : QStringLiteral("ID:i Amount:f"));
    KDSModel job = emptyModel();
    KDSRecord option = addRecord(addTable(job.getBusinessDB(), ptnOption, QStringLiteral("ID:i IsBeforeSBAndSDProject:b")), 1);
    addTable(job.getBusinessDB(), ptnSummary, QStringLiteral("ID:i Amount:f JL_DeclareAmount:f"));
    KDSTable extra = addTable(job.getBusinessDB(), ptnQTXMExtraExpenseDict,
                              QStringLiteral("ID:i Description:s Type:s Report:s JL_IsDeclare:b"));
    TKWAfterUpdateInLoadPlugin::migrateDeclaredValues(old, job);
    QCOMPARE(option.asBoolean(c_sBeforeSB), marked);
    // A run adds six rows to the empty dictionary. A second run would add to them again, which is
    // why the mark matters.
    QCOMPARE(extra.recordCount(), marked ? 6 : 0);
}

// The declared rate of a day-work item comes through both the declared-value migration, which
// empties the rate, and the day-work initialiser, which must then leave the declared rate alone.
void tst_JobUpdateServices::dayWorkRateDeclared()
{
    KDSModel old = emptyModel();
    addRecord(addTable(old.getBusinessDB(), ptnOption, QStringLiteral("ID:i")), 1);
    // Neither the mark nor the declared amount is present on the old side, so the migration is
    // bound to run.
    addTable(old.getBusinessDB(), ptnSummary, QStringLiteral("ID:i Amount:f"));
    // The old day-work table has no JL_DeclareRate, neither on the item nor on its period rows, so
    // the day-work initialiser has a reason to run as well.
    KDSTable oldWork = addTable(old.getBusinessDB(), ptnDayWorkItem, QStringLiteral("ID:i Rate:f4"));
    addNestedTable(oldWork.schema(), c_sPeriods, QStringLiteral("ID:i Rate:f"));
    addRecord(oldWork, 1).setExpression(pfnRate, QStringLiteral("12.5"));
    KDSModel job = emptyModel();
    addRecord(addTable(job.getBusinessDB(), ptnOption, QStringLiteral("ID:i IsBeforeSBAndSDProject:b")), 1);
    addTable(job.getBusinessDB(), ptnSummary, QStringLiteral("ID:i Amount:f JL_DeclareAmount:f"));
    KDSTable work = addTable(job.getBusinessDB(), ptnDayWorkItem, QStringLiteral("ID:i Rate:f4 JL_DeclareRate:f"));
    addNestedTable(work.schema(), c_sPeriods, QStringLiteral("ID:i Rate:f JL_DeclareRate:f"));
    KDSRecord item = addRecord(work, 1);
    item.setExpression(pfnRate, QStringLiteral("12.5"));
    // The period's rate of 4 differs from the item's 12.5, so the result cannot have been taken
    // from the wrong level.
    addPeriodRow(item, 1).setValue(pfnRate, 4.0);
    TKWAfterUpdateInLoadPlugin::migrateDeclaredValues(old, job);
    // Had the initialiser copied the rate once more, after the migration emptied it, the 12.5
    // would be gone.
    QCOMPARE(item.asFloat(QStringLiteral("JL_DeclareRate")), 12.5);
}

void tst_JobUpdateServices::costIndexFile_data()
{
    QTest::addColumn<int>("node"); // -1: none, -2: without JL_HTType, else JL_HTType
    QTest::addColumn<QString>("file");
    // A null record, a node without the field and the value 0 all fall back to the file for work
    // inside the contract, the same default as in the template choice.
    QTest::newRow("no bid node") << -1 << c_sCostIndexKDS;
    QTest::newRow("node without the contract type") << -2 << c_sCostIndexKDS;
    QTest::newRow("inside the contract") << 0 << c_sCostIndexKDS;
    QTest::newRow("outside the contract") << 2 << c_sCostIndexHTWKDS;
}

void tst_JobUpdateServices::costIndexFile()
{
    QFETCH(int, node);
    QFETCH(QString, file);
    // The record stays null for -1, which is also what a service without a matching node would
    // pass on.
    KDSRecord record;
    if (node == -2)
        record = addRecord(addTable(emptyModel().getBusinessDB(), ptnBidNode, QStringLiteral("BidNodeID:i")), 1);
    else if (node >= 0)
        record = addBidNode(bidModel(), QStringLiteral("Unit"), 2, -1, node, 7);
    QCOMPARE(TKWAfterJobUpdatePlugin(&m_context, record).costIndexFileName(), file);
}

void tst_JobUpdateServices::costIndexMergedAndReset_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("resets");
    QTest::newRow("a region resets") << QStringLiteral("DemoRegion") << 1;
    // The region name alone decides here: the merge still takes place for ShangHai, and just the
    // reset is left out.
    QTest::newRow("ShangHai keeps them") << QStringLiteral("ShangHai") << 0;
}

void tst_JobUpdateServices::costIndexMergedAndReset()
{
    QFETCH(QString, region);
    QFETCH(int, resets);
    // The region comes from the data row, so the shared context of the fixture cannot be used.
    FakeContextService context(region, QStringLiteral("Standard"));
    KDSModel job = jobModel();
    // Id 1 belongs to the job itself. It has to be there after the merge, which adds rows and must
    // not replace the table.
    addRecord(job.findTable(dbnBusinessDB, ptnCostIndex), 1);
    // The trace outlives each data row; without clearing it, the reset of the first row would be
    // counted in the second.
    PlatformTrace::clear();
    TKWAfterJobUpdatePlugin(&context, KDSRecord()).importGrossRateAndCostIndex(job);
    // the core data template's adjusted ids join the job's own
    const KDSTable costIndex = job.findTable(dbnBusinessDB, ptnCostIndex);
    QVERIFY(!costIndex.findByID(1).isNull());
    // The job was not given this id or 1101001 by the test, so finding both shows that the
    // template's rows were added.
    QVERIFY(!costIndex.findByID(1100001).isNull());
    QVERIFY(!costIndex.findByID(1101001).isNull());
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWPeriodUtils::resetCostIndex")).size(), resets);
}

void tst_JobUpdateServices::otherItemInputAmounts()
{
    KDSModel job = emptyModel();
    // A style of 3 marks an amount that was typed in. The conversion turns the other item here
    // into that style and keeps its total.
    KDSTable items = addTable(job.getBusinessDB(), ptnOtherItem, QStringLiteral("ID:i JL_QuantityCalcStyleID:i JL_InputAmount:f Amount:f"));
    KDSRecord computed = addRecord(items, 1);
    computed.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 1);
    computed.setValue(QStringLiteral("Amount"), 300.0);
    KDSRecord input = addRecord(items, 2);
    input.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 3);
    input.setValue(QStringLiteral("JL_InputAmount"), 40.0);
    // The amount of 90 differs from the input of 40, so a copy made by mistake would show.
    input.setValue(QStringLiteral("Amount"), 90.0);
    // a table without the fields is left alone
    KDSRecord plain = addRecord(addTable(job.getBusinessDB(), ptnOverallServiceCost, QStringLiteral("ID:i Amount:f")), 3);
    plain.setValue(QStringLiteral("Amount"), 7.0);
    TKWAfterJobUpdatePlugin::initOtherItemInputAmounts(job);
    QCOMPARE(computed.asFloat(QStringLiteral("JL_InputAmount")), 300.0);
    // Style 1 has become 3. Because of that change a second run would find nothing to convert and
    // would leave the input amount as it is.
    QCOMPARE(computed.asInteger(QStringLiteral("JL_QuantityCalcStyleID")), 3);
    QCOMPARE(input.asFloat(QStringLiteral("JL_InputAmount")), 40.0);
    QCOMPARE(plain.asFloat(QStringLiteral("Amount")), 7.0);
}

void tst_JobUpdateServices::actualPercents()
{
    KDSModel job = emptyModel();
    KDSTable measures = addTable(job.getBusinessDB(), ptnCSXMMeasureItem, QStringLiteral("ID:i JL_QuantityCalcStyleID:i"));
    addNestedTable(measures.schema(), c_sPeriods, QStringLiteral("ID:i JL_QuantityCalcStyleID:i JL_Percent:f JL_ActualPercent:f"));
    // The percent is copied only where the bill and its period row both have style 1. Each of the
    // three rows below covers one combination: both, bill only, row only.
    KDSRecord percentBill = addRecord(measures, 1);
    percentBill.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 1);
    KDSRecord copied = addPeriodRow(percentBill, 1);
    copied.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 1);
    copied.setValue(QStringLiteral("JL_Percent"), 40.0);
    KDSRecord otherStyle = addPeriodRow(percentBill, 2);
    otherStyle.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 2);
    otherStyle.setValue(QStringLiteral("JL_Percent"), 50.0);
    KDSRecord quantityBill = addRecord(measures, 2);
    quantityBill.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 2);
    KDSRecord untouched = addPeriodRow(quantityBill, 1);
    untouched.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 1);
    untouched.setValue(QStringLiteral("JL_Percent"), 60.0);
    TKWAfterJobUpdatePlugin::copyPercentToActualPercent(job);
    QCOMPARE(copied.asFloat(QStringLiteral("JL_ActualPercent")), 40.0);
    // The check is for null, not for 0, as a skipped row must not be written to at all.
    QVERIFY(otherStyle.isNull(QStringLiteral("JL_ActualPercent")));
    QVERIFY(untouched.isNull(QStringLiteral("JL_ActualPercent")));
}

void tst_JobUpdateServices::declaredBaseAmounts_data()
{
    QTest::addColumn<bool>("oneDeclared");
    QTest::addColumn<QString>("expected"); // of the second row
    // The whole table is looked at before anything is written. One declared base anywhere means
    // the step was done before, and then not even the empty rows are filled.
    QTest::newRow("none declared: every row gets its declared base") << false << QStringLiteral("A+B");
    QTest::newRow("one declared already: left as it is") << true << QString();
}

// A job without measure bills is no crash either.
void tst_JobUpdateServices::declaredBaseAmounts()
{
    QFETCH(bool, oneDeclared);
    QFETCH(QString, expected);
    KDSModel job = emptyModel();
    // The job has the summary table alone, so the step has to get past the missing measure table
    // to reach it.
    KDSTable summary = addTable(job.getBusinessDB(), ptnSummary, QStringLiteral("ID:i CostCode:s BaseAmount:s4 JL_DeclareBaseAmount:s4"));
    KDSRecord first = addRecord(summary, 1);
    first.setValue(QStringLiteral("CostCode"), QStringLiteral("F1"));
    first.setExpression(QStringLiteral("BaseAmount"), QStringLiteral("C"));
    if (oneDeclared)
        first.setExpression(QStringLiteral("JL_DeclareBaseAmount"), QStringLiteral("kept"));
    KDSRecord second = addRecord(summary, 2);
    second.setValue(QStringLiteral("CostCode"), QStringLiteral("F2"));
    // The two rows have different bases, "C" and "A+B", so a base copied from the wrong row would
    // show.
    second.setExpression(QStringLiteral("BaseAmount"), QStringLiteral("A+B"));
    TKWAfterJobUpdatePlugin::initDeclarePercentsAndSums(job);
    QCOMPARE(second.expression(QStringLiteral("JL_DeclareBaseAmount")), expected);
    // The first row's own text must not be overwritten with its base "C".
    if (oneDeclared)
        QCOMPARE(first.expression(QStringLiteral("JL_DeclareBaseAmount")), QStringLiteral("kept"));
}

void tst_JobUpdateServices::currentPeriodInputAmount_data()
{
    QTest::addColumn<bool>("withCurrentPeriod");
    QTest::addColumn<double>("expected");
    QTest::newRow("the current period's amount") << true << 250.0;
    // 9 is the value both amounts start with, so it stands for "not written".
    QTest::newRow("no current period: nothing") << false << 9.0;
}

void tst_JobUpdateServices::currentPeriodInputAmount()
{
    QFETCH(bool, withCurrentPeriod);
    QFETCH(double, expected);
    KDSModel job = emptyModel();
    KDSTable periods = addTable(job.getBusinessDB(), ptnJL_Period, QStringLiteral("JL_PeriodID:i Index:i"));
    // The period has id 21 and Index 2. The option below points to it by id, while the bill's
    // period row is found by index, so both steps are needed.
    addRecord(periods, 21).setValue(QStringLiteral("Index"), 2);
    // The schema text declares the field as a reference into JL_Period, through which the period's
    // Index can be reached from the option.
    KDSRecord option = addRecord(addTable(job.getBusinessDB(), ptnJL_Option, QStringLiteral("ID:i JL_CurPeriodID:i>JL_Period")), 1);
    if (withCurrentPeriod)
        option.setValue(QStringLiteral("JL_CurPeriodID"), 21);
    KDSTable measures = addTable(job.getBusinessDB(), ptnCSXMMeasureItem,
                                 QStringLiteral("ID:i JL_ContractOrgRate:f JL_InputAmount:f"));
    addNestedTable(measures.schema(), c_sPeriods, QStringLiteral("ID:i Amount:f JL_InputAmount:f"));
    KDSRecord measure = addRecord(measures, 1);
    measure.setValue(QStringLiteral("JL_ContractOrgRate"), 1.0);
    measure.setValue(QStringLiteral("JL_InputAmount"), 9.0);
    // Row id 2 is the Index of period 21. A lookup by 21 would find no row.
    KDSRecord row = addPeriodRow(measure, 2);
    row.setValue(QStringLiteral("Amount"), 250.0);
    row.setValue(QStringLiteral("JL_InputAmount"), 9.0);
    // This plug-in needs neither a context nor the first argument here; everything it reads is in
    // the job model.
    TKWAfterJobUpdateOnNonActualEstiPlugin().doAfterJobUpdate(nullptr, job);
    // The period's amount, 250, goes both to the bill and to its row of the current period, so the
    // two agree afterwards.
    QCOMPARE(measure.asFloat(QStringLiteral("JL_InputAmount")), expected);
    QCOMPARE(row.asFloat(QStringLiteral("JL_InputAmount")), expected);
}

QTEST_GUILESS_MAIN(tst_JobUpdateServices)
#include "tst_jobupdateservices.moc"
