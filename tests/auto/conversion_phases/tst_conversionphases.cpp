/*
 * Checks the two phases that turn a pricing job or bid model into its measurement form:
 * copyModelData fills the contract fields and resets state, then dealModelData locks rates,
 * rewrites expressions and adds change nodes. A typical test builds a Phases object, loads a
 * template, adds rows, runs one phase through a fresh copy object and reads the same rows again,
 * since a KDSRecord refers to the stored row. The plug-in's call list and the PlatformTrace
 * entries show which outside calls were made and in what order. The trace and the hooks are shared
 * by the whole process, so each test starts by clearing them.
 */
#include "ConversionFixture.h"
#include "ITKWBidDataProvider.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"
#include "TKWCopyPRXToVELD.h"
#include "TKWHTWCopyPRXToVELD.h"
#include "TKWNewTKWService.h"
#include "TestModels.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// Sets a row's fields; a text starting with "=" is the field's expression.
void setFields(KDSRecord row, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString text = it.value().toString();
        // The sign only marks an expression and is cut off: "=10+2" is stored as the expression
        // "10+2". Numbers, flags and byte arrays go to setValue as they are. The row is passed by
        // value, but it is a handle, so the writes reach the caller's row.
        if (it.value().type() == QVariant::String && text.startsWith(QLatin1Char('=')))
            row.setExpression(it.key(), text.mid(1));
        else
            row.setValue(it.key(), it.value());
    }
}

// Appends a row to a table of the business database and returns its handle, through which a test
// later sees what a phase wrote. The fields are set before the row is appended.
KDSRecord addRow(const KDSModel &model, const QString &table, const QVariantMap &values = {})
{
    KDSTable found = model.findTable(dbnBusinessDB, table);
    // Throwing here ends the test with the table's name, where a null table would only show up
    // later as a puzzling comparison.
    if (found.isNull())
        throw KDSException(QStringLiteral("the template has no table %1").arg(table));
    KDSRecord row = found.newRecord();
    // The lower-case key "id" stands for the record's ID and not for a field; without it the row
    // keeps the ID that newRecord gave it.
    if (values.contains(QStringLiteral("id")))
        row.setID(values.value(QStringLiteral("id")).toInt());
    QVariantMap fields = values;
    // Taken out of a copy of the map, as setFields would otherwise try to write a field called
    // "id".
    fields.remove(QStringLiteral("id"));
    setFields(row, fields);
    found.append(row);
    return row;
}

// Unlike addRow this does not check the result, so a missing table comes back as a null table.
KDSTable tableOf(const KDSModel &model, const QString &table)
{
    return model.findTable(dbnBusinessDB, table);
}

// A plug-in whose after-deal event fails, as a region plug-in may.
class FailingAfterDeal : public ITKWAfterDealJobDataPlugin
{
public:
    // Thrown at the end of the job's second phase, when its edits are already made;
    // failedDealLeavesJobAsItWas needs that timing.
    void doAfterDealJobData(KDSModel) override { throw KDSException(QStringLiteral("the region refuses the job")); }
};

// The conversion of one file of the fixture's project, with a recording plug-in in every list.
struct Phases
{
    // The order of the members matters. The service is built on the fixture's context and so must
    // be destroyed before the fixture, and calls must exist before plugin, whose initializer takes
    // it.
    PricingFixture fixture;
    std::unique_ptr<TKWNewTKWService> service;
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    // The name "P" is the prefix of every recorded call, as in "P.afterCopyJobData".
    RecordingPlugins plugin{QStringLiteral("P"), calls, std::make_shared<std::mutex>()};

    Phases()
    {
        service = std::make_unique<TKWNewTKWService>(nullptr, &fixture.context(), nullptr);
        plugin.addTo(*service);
    }
    QString templateFile(const QString &name) const
    {
        return fixture.regionPath() + QStringLiteral("KDSFiles/Templates/") + name;
    }
    // Each call reads the file anew, so a test may change its model without touching the template
    // or another test's model.
    KDSModel jobTemplate() const { return KDSModel::loadFromFile(templateFile(QStringLiteral("TKWJob.KDS"))); }
    KDSModel bidTemplate() const { return KDSModel::loadFromFile(templateFile(QStringLiteral("TKWBid.KDS"))); }
    // A unit's copy object (file form, no provider).
    std::unique_ptr<TKWCopyPRXToVELD> unit(bool outside = false)
    {
        // A unit outside the contract uses the derived copy class with the same arguments;
        // costIndexFiles shows that it reads its own cost index file.
        if (outside)
            return std::make_unique<TKWHTWCopyPRXToVELD>(service.get(), fixture.regionPath(), nullptr, nullptr, false, QString(),
                                                         QString(), 3, 2, QString());
        return std::make_unique<TKWCopyPRXToVELD>(service.get(), fixture.regionPath(), nullptr, nullptr, false, QString(),
                                                  QString(), 3, 2, QString());
    }
    // Phase A then phase B of a job template, as the frame runs them.
    void convertJob(TKWCopyPRXToVELD &copy, KDSModel job)
    {
        // The converted model is the second argument of copyModelData but the first of
        // dealModelData; the other argument is an empty model in both calls. Phase A must come
        // first, because phase B reads contract values that phase A writes.
        copy.copyModelData(KDSModel::create(), job);
        copy.dealModelData(job, KDSModel::create());
    }
};

// A bid template with a project root, a unit inside the contract and one outside it, and a summary of a
// unit row and the total row.
KDSModel bidWithTree(const KDSModel &bid)
{
    // After the name come the node type, the parent's ID, the JL_HTType and the node's own ID. The
    // root is thus node 1, and both units hang under it: 8 inside the contract and 7, with
    // JL_HTType 2, outside it. functionDataByID depends on the ID 7.
    addBidNode(bid, QStringLiteral("Project"), 0, -1, 0, 1);
    addBidNode(bid, QStringLiteral("Inside"), 2, 1, 0, 8);
    addBidNode(bid, QStringLiteral("Outside, renamed"), 2, 1, 2, 7);
    // Two rows are needed to show where the change rows go: they must land between "unit" and
    // "total".
    addRow(bid, ptnSummary, {{QStringLiteral("Description"), QStringLiteral("unit")}, {QStringLiteral("SummaryItemType"), 0}});
    addRow(bid, ptnSummary, {{QStringLiteral("Description"), QStringLiteral("total")}, {QStringLiteral("SummaryItemType"), 0}});
    // This is the model that was passed in, now with the rows added, and not a copy of it.
    return bid;
}

// The names come in record order, so comparing the list checks the order of the rows as well as
// their content.
QStringList namesOf(const KDSTable &table, const QString &field)
{
    QStringList names;
    for (int i = 0; i < table.recordCount(); ++i)
        names.append(table.record(i).asString(field));
    return names;
}

} // namespace

class tst_ConversionPhases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Entries left by an earlier test would break the comparisons that expect an exact list or
        // count. The hooks are reset for the same reason: bidChangeNodes replaces one of them.
        PlatformTrace::clear();
        PlatformHooks::instance().reset();
    }
    void cleanup() { PlatformHooks::instance().reset(); }

    void contractFields_data();
    void contractFields();
    void dayWorkRates_data();
    void dayWorkRates();
    void dayWorkProtection_data();
    void dayWorkProtection();
    void costIndexFiles_data();
    void costIndexFiles();
    void ownerSuppliedQuantities_data();
    void ownerSuppliedQuantities();
    void formulaEstimates_data();
    void formulaEstimates();
    void jobPhaseAOrderAndSetUp();
    void bidPhaseA_data();
    void bidPhaseA();
    void bidChangeNodes();
    void bidWithoutRootWritesNothing();
    void functionDataByID();
    void originalFieldValues_data();
    void originalFieldValues();
    void rateLocks();
    void measureBaseQuantities();
    void periodCleanUp_data();
    void periodCleanUp();
    void failedDealLeavesJobAsItWas();
    void editorTemplateWithoutJobTables();
};

// Each data row fills one source field, sometimes with a neighbour that could be confused with it,
// and names the contract field that must receive the value.
void tst_ConversionPhases::contractFields_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("expected");

    const QString quantity = QStringLiteral("Quantity");
    const QString amount = QStringLiteral("Amount");
    const QString rate = QStringLiteral("Rate");
    const QString contractQuantity = QStringLiteral("JL_ContractQuantity");
    const QString contractAmount = QStringLiteral("JL_ContractAmount");
    const QString contractRate = QStringLiteral("JL_ContractRate");
    // the tables whose quantity, amount and rate (where each is listed) go into their contract twins
    const struct
    {
        const QString *table;
        bool hasQuantity, hasAmount, hasRate;
    } plain[] = {{&ptnFBFXBQItemTitle, true, true, false},   {&ptnFBFXBQItem, true, true, true},
                 {&ptnFBFXLMMDetail, true, false, false},    {&ptnCSXMMeasureItemTitle, false, true, false},
                 {&ptnCSXMMeasureItem, true, true, true},    {&ptnCSXMNormItem, true, true, true},
                 {&ptnCSXMLMMDetail, true, false, false},    {&ptnCSXMActualEstiItemTitle, true, true, false},
                 {&ptnCSXMActualEstiItem, true, true, false}, {&ptnOtherItemTitle, false, true, false},
                 {&ptnOtherItem, false, true, false},        {&ptnDayWorkItemTitle, false, true, false},
                 {&ptnDayWorkItem, true, true, false},       {&ptnProvisionalAmountDetail, false, true, false},
                 {&ptnProjectProvisionalResDetail, false, true, false}, {&ptnVisaAndCompensationSummary, false, true, false},
                 {&ptnOverallServiceCost, false, true, false}, {&ptnSummary, false, true, false}};
    // A flag that is false yields no data row, so ptnFBFXLMMDetail gives only its quantity row,
    // while ptnFBFXBQItem gives three: quantity, amount and rate.
    for (const auto &row : plain) {
        const QByteArray name = row.table->toUtf8();
        // The joined tag is a temporary that lives to the end of the statement; that is long
        // enough, as newRow copies the text.
        if (row.hasQuantity)
            QTest::newRow(QByteArray(name + " quantity").constData()) << *row.table << QVariantMap{{quantity, 12.5}} << contractQuantity << 12.5;
        if (row.hasAmount)
            QTest::newRow(QByteArray(name + " amount").constData()) << *row.table << QVariantMap{{amount, 1250.0}} << contractAmount << 1250.0;
        if (row.hasRate)
            QTest::newRow(QByteArray(name + " rate").constData()) << *row.table << QVariantMap{{rate, 100.0}} << contractRate << 100.0;
    }
    // the pairs that do not follow the name, each beside the field it could be mistaken for
    QTest::newRow("norm item quantity is the rounded one")
        << ptnFBFXNormItem << QVariantMap{{quantity, 1.234}, {QStringLiteral("AutoPrecQuantity"), 1.23}} << contractQuantity << 1.23;
    QTest::newRow("norm item amount") << ptnFBFXNormItem << QVariantMap{{amount, 40.0}} << contractAmount << 40.0;
    QTest::newRow("norm item rate") << ptnFBFXNormItem << QVariantMap{{rate, 8.0}} << contractRate << 8.0;
    QTest::newRow("measure original rate") << ptnCSXMMeasureItem << QVariantMap{{QStringLiteral("OrgRate"), 7.5}}
                                           << QStringLiteral("JL_ContractOrgRate") << 7.5;
    QTest::newRow("day work rate") << ptnDayWorkItem << QVariantMap{{rate, 35.0}} << contractRate << 35.0;
    QTest::newRow("day work gross rate") << ptnDayWorkItem << QVariantMap{{QStringLiteral("GrossRate"), 42.0}}
                                         << QStringLiteral("JL_ContractGrossRate") << 42.0;
    QTest::newRow("day work gross amount") << ptnDayWorkItem << QVariantMap{{QStringLiteral("GrossAmount"), 420.0}}
                                           << QStringLiteral("JL_ContractGrossAmount") << 420.0;
    QTest::newRow("resource quantity") << ptnResource << QVariantMap{{quantity, 3.0}} << contractQuantity << 3.0;
    // The rate of 160 is there so that taking MarketRate instead of MarketAmount would give a
    // wrong figure.
    QTest::newRow("resource amount is the market amount")
        << ptnResource << QVariantMap{{QStringLiteral("MarketAmount"), 480.0}, {QStringLiteral("MarketRate"), 160.0}}
        << contractAmount << 480.0;
    // The supply type has to be 2 here: for other types phase A leaves the contract quantity null,
    // as ownerSuppliedQuantities checks.
    QTest::newRow("resource owner-supplied quantity")
        << ptnResource << QVariantMap{{QStringLiteral("OSMQuantity"), 2.0}, {QStringLiteral("SupplyTypeID"), 2}}
        << QStringLiteral("JL_ContractOSMQuantity") << 2.0;
    QTest::newRow("resource market tax rate") << ptnResource << QVariantMap{{QStringLiteral("MarketTaxRate"), 175.0}}
                                              << QStringLiteral("JL_ContractMarketTaxRate") << 175.0;
    QTest::newRow("resource tax ratio") << ptnResource << QVariantMap{{QStringLiteral("TaxRatio"), 9.0}}
                                        << QStringLiteral("JL_ContractTaxRatio") << 9.0;
    QTest::newRow("resource market tax amount") << ptnResource << QVariantMap{{QStringLiteral("MarketTaxAmount"), 525.0}}
                                                << QStringLiteral("JL_ContractMarketTaxAmount") << 525.0;
}

void tst_ConversionPhases::contractFields()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, values);
    QFETCH(QString, target);
    QFETCH(double, expected);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    const KDSRecord row = addRow(job, table, values);
    // Looked up before the phase runs, so that a field missing from the template fails under its
    // own name and not as a wrong number.
    QVERIFY2(row.hasField(target), qPrintable(target));
    phases.unit()->copyModelData(KDSModel::create(), job);
    QCOMPARE(row.asFloat(target), expected);
    // The contract figure has to be a stored number. An expression could show the same value now
    // and still change later with the field it refers to.
    QVERIFY(row.expression(target).isEmpty());
}

void tst_ConversionPhases::dayWorkRates_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("contractRate");
    QTest::newRow("a number") << QStringLiteral("35.5") << 35.5;
    // a formula's text is no number: the contract rate keeps the computed rate instead of becoming 0
    QTest::newRow("a formula") << QStringLiteral("10*1.5") << 15.0;
}

// The rate is stored as an expression in both cases. For "10*1.5" phase A has to take the computed
// 15.0, because converting the text itself to a number fails and gives 0.
void tst_ConversionPhases::dayWorkRates()
{
    QFETCH(QString, rate);
    QFETCH(double, contractRate);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    // a job whose day-work rate is an expression (field kind 4), and nothing else
    KDSModel job = KDSModel::create();
    // The day-work table is the only one in this job, so phase A must also get by without all the
    // tables it usually finds.
    addTable(job.addDatabase(dbnBusinessDB), ptnDayWorkItem,
             QStringLiteral("ID:i Description:s Quantity:f Rate:f4 Amount:f JL_ContractQuantity:f JL_ContractRate:f "
                            "JL_ContractAmount:f JL_DeclareQuantity:f JL_DeclareRate:f JL_IsProtected:b"));
    const KDSRecord item = addRow(job, ptnDayWorkItem, {{QStringLiteral("Rate"), QString(QLatin1Char('=') + rate)},
                                                        {QStringLiteral("Description"), QStringLiteral("labourer")}});
    phases.unit()->copyModelData(KDSModel::create(), job);
    QCOMPARE(item.asFloat(QStringLiteral("JL_ContractRate")), contractRate);
    // The declared rate starts out equal to the contract rate, so both must come from the computed
    // value.
    QCOMPARE(item.asFloat(QStringLiteral("JL_DeclareRate")), contractRate);
}

void tst_ConversionPhases::dayWorkProtection_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("isProtected");
    QTest::newRow("empty row") << QVariantMap{} << false;
    // An amount of 1e-13 is closer to 0 than the tolerance of 1e-12 and so counts as empty, while
    // -1.0 in the last row counts as filled: the distance from 0 decides, not the sign.
    QTest::newRow("values within 1e-12 of 0") << QVariantMap{{QStringLiteral("Amount"), 1e-13}} << false;
    QTest::newRow("a description") << QVariantMap{{QStringLiteral("Description"), QStringLiteral("mason")}} << true;
    QTest::newRow("a quantity") << QVariantMap{{QStringLiteral("Quantity"), 2.0}} << true;
    QTest::newRow("a rate") << QVariantMap{{QStringLiteral("Rate"), 4.0}} << true;
    QTest::newRow("an amount") << QVariantMap{{QStringLiteral("Amount"), 8.0}} << true;
    QTest::newRow("a gross rate") << QVariantMap{{QStringLiteral("GrossRate"), 5.0}} << true;
    QTest::newRow("a gross amount") << QVariantMap{{QStringLiteral("GrossAmount"), -1.0}} << true;
}

// An item is protected as soon as one of its descriptive or priced fields is filled, and a title
// is protected even when it is empty.
void tst_ConversionPhases::dayWorkProtection()
{
    QFETCH(QVariantMap, values);
    QFETCH(bool, isProtected);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    const KDSRecord title = addRow(job, ptnDayWorkItemTitle);
    const KDSRecord item = addRow(job, ptnDayWorkItem, values);
    phases.unit()->copyModelData(KDSModel::create(), job);
    QCOMPARE(item.asBoolean(QStringLiteral("JL_IsProtected")), isProtected);
    // This holds for the "a quantity" row too, which starts with 2.0. Phase A clears the pricing
    // quantity, so it must first decide on the protection and copy the quantity to its contract
    // field; the other way round, both would see an empty field.
    QVERIFY(item.isNull(QStringLiteral("Quantity")));
    QVERIFY(title.asBoolean(QStringLiteral("JL_IsProtected")));
}

void tst_ConversionPhases::costIndexFiles_data()
{
    QTest::addColumn<bool>("core");
    QTest::addColumn<bool>("region");
    // An invalid QVariant stands for a plug-in that gives no answer, which differs from one that
    // answers false, though both lead to a reset.
    QTest::addColumn<QVariant>("notReset");
    QTest::addColumn<bool>("outside");
    QTest::newRow("neither file, no plug-in answer") << false << false << QVariant() << false;
    QTest::newRow("core file only") << true << false << QVariant() << false;
    QTest::newRow("both files, the region's last") << true << true << QVariant() << false;
    QTest::newRow("plug-in keeps the indexes") << true << false << QVariant(true) << false;
    QTest::newRow("plug-in answers no") << true << false << QVariant(false) << false;
    QTest::newRow("outside the contract: its own files") << true << true << QVariant() << true;
}

void tst_ConversionPhases::costIndexFiles()
{
    QFETCH(bool, core);
    QFETCH(bool, region);
    QFETCH(QVariant, notReset);
    QFETCH(bool, outside);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    // This is what the recording plug-in answers when phase A asks for NotResetCostIndex.
    phases.plugin.value = notReset;
    const QString name = outside ? c_sCostIndexHTWKDS : c_sCostIndexKDS;
    const QString coreFile = PRXInstallPathUtils::getYFMCoreKDSPath() + name;
    const QString regionFile = phases.fixture.regionPath() + name;
    // Checked first, so that a fixture without the core file does not pass for the case in which
    // the test removes it.
    QVERIFY(QFile::exists(coreFile));
    if (!core)
        QVERIFY(QFile::remove(coreFile));
    // The region's file is made from the core file, which the step before may have removed. A data
    // row with a region file but no core file would therefore fail here; none of the rows asks for
    // that.
    if (region)
        QVERIFY(QFile::copy(PRXInstallPathUtils::getYFMCoreKDSPath() + name, regionFile));

    const KDSModel job = phases.jobTemplate();
    addRow(job, ptnResource, {{QStringLiteral("Code"), QStringLiteral("0001")}});
    phases.unit(outside)->copyModelData(KDSModel::create(), job);

    // The expected calls are built in the order they must happen: the core file with false, the
    // region file with true, then the reset. With both files and no plug-in answer that makes
    // three entries.
    QStringList expected;
    if (core)
        expected << QStringLiteral("TKWPeriodUtils::addAjustCostIndex(CostIndex, %1, false)").arg(coreFile);
    if (region)
        expected << QStringLiteral("TKWPeriodUtils::addAjustCostIndex(CostIndex, %1, true)").arg(regionFile);
    // An invalid QVariant converts to false, so the indexes are reset unless the plug-in answers
    // true.
    if (!notReset.toBool())
        expected << QStringLiteral("TKWPeriodUtils::resetCostIndex(CostIndex)");
    // The whole list is compared, so an extra period call or a changed order fails as well.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWPeriodUtils::")), expected);
    // The plug-in is asked in every case, even when there is no file to read.
    QVERIFY(phases.calls->contains(QStringLiteral("P.queryValue(NotResetCostIndex)")));
    if (core)
        QVERIFY(tableOf(job, ptnCostIndex).recordCount() > 0);
    // the adjustable-resource flag is set up inside the contract only
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXResourceUtils::initAdjustRes")).size(), outside ? 0 : 1);
}

void tst_ConversionPhases::ownerSuppliedQuantities_data()
{
    QTest::addColumn<QVariant>("supplyType");
    QTest::addColumn<bool>("kept");
    QTest::newRow("supplied by the owner") << QVariant(2) << true;
    QTest::newRow("bought by the contractor") << QVariant(1) << false;
    QTest::newRow("no supply type") << QVariant() << false;
}

void tst_ConversionPhases::ownerSuppliedQuantities()
{
    QFETCH(QVariant, supplyType);
    QFETCH(bool, kept);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    QVariantMap values{{QStringLiteral("OSMQuantity"), 6.0}};
    // Without a supply type the key is left out of the map, so the field keeps the state a new
    // record has.
    if (supplyType.isValid())
        values.insert(QStringLiteral("SupplyTypeID"), supplyType);
    const KDSRecord resource = addRow(job, ptnResource, values);
    phases.unit()->copyModelData(KDSModel::create(), job);
    // A quantity that is not kept must be null. A stored 0 would fail, since it would read as a
    // contract quantity of nothing.
    QCOMPARE(resource.isNull(QStringLiteral("JL_ContractOSMQuantity")), !kept);
    if (kept)
        QCOMPARE(resource.asFloat(QStringLiteral("JL_ContractOSMQuantity")), 6.0);
}

void tst_ConversionPhases::formulaEstimates_data()
{
    QTest::addColumn<int>("estiStyle");
    QTest::addColumn<QStringList>("formulas");
    QTest::addColumn<int>("calcStyle");
    // In "Amount+5" the number carries a sign, so the calculation style becomes 1; in "Amount*5"
    // it does not, and the style is 2.
    QTest::newRow("formula with a signed number") << 1 << QStringList{QStringLiteral("Amount+5")} << 1;
    QTest::newRow("formula without one") << 1 << QStringList{QStringLiteral("Amount*5")} << 2;
    QTest::newRow("no formula row") << 1 << QStringList{} << 2;
    QTest::newRow("another estimate style") << 0 << QStringList{QStringLiteral("Amount+5")} << 2;
    // The second formula would give style 1 by itself. Expecting 2 shows that later rows are not
    // looked at.
    QTest::newRow("only the first formula row counts")
        << 1 << QStringList{QStringLiteral("Amount*5"), QStringLiteral("Amount-5")} << 2;
}

// Style 1 needs two things together: an EstiStyle of 1 and a first formula row of that measure
// with a signed number. In the other cases the result is 2, which is also the value the measure
// starts with.
void tst_ConversionPhases::formulaEstimates()
{
    QFETCH(int, estiStyle);
    QFETCH(QStringList, formulas);
    QFETCH(int, calcStyle);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    // another measure's formula comes first, so that the lookup must go by measure item
    const KDSRecord other = addRow(job, ptnCSXMMeasureItem, {{QStringLiteral("EstiStyle"), 0}});
    // This formula has a signed number, so a lookup that took the table's first row would turn the
    // "no formula row" case into style 1.
    addRow(job, ptnCSXMFormulaEstiItem, {{QStringLiteral("MeasureItemID"), other.id()}, {QStringLiteral("BaseAmount"), QStringLiteral("=Amount+1")}});
    const KDSRecord measure = addRow(job, ptnCSXMMeasureItem, {{QStringLiteral("EstiStyle"), estiStyle},
                                                               {QStringLiteral("JL_QuantityCalcStyleID"), 2}});
    // The rows are appended in list order, which is what makes the first formula of the list the
    // measure's first row.
    for (const QString &formula : formulas)
        addRow(job, ptnCSXMFormulaEstiItem, {{QStringLiteral("MeasureItemID"), measure.id()}, {QStringLiteral("BaseAmount"), QString(QLatin1Char('=') + formula)}});
    phases.unit()->copyModelData(KDSModel::create(), job);
    QCOMPARE(measure.asInteger(QStringLiteral("JL_QuantityCalcStyleID")), calcStyle);
}

// Runs phase A once over a job with rows in many tables, then checks the order of the plug-in
// events, the values that are reset, the dictionaries that are filled and the clean-ups at the
// end.
void tst_ConversionPhases::jobPhaseAOrderAndSetUp()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    KDSRecord option = tableOf(job, ptnOption).record(0);
    // Both flags are raised beforehand, so finding them off afterwards shows that phase A cleared
    // them and that they were not simply off in the template.
    option.setValue(QStringLiteral("BQLocked"), true);
    option.setValue(QStringLiteral("ShowLMMDetail"), true);
    const KDSRecord measure = addRow(job, ptnCSXMMeasureItem, {{QStringLiteral("QuantityExpr"), QStringLiteral("=10+2")}});
    // The rows start with 50 percent, and this one with style 1 too, so the 0 and the 3 expected
    // below cannot be left over from the template.
    const KDSRecord other = addRow(job, ptnOtherItem, {{QStringLiteral("JL_Percent"), 50.0}, {QStringLiteral("JL_QuantityCalcStyleID"), 1}});
    const KDSRecord provisional = addRow(job, ptnProvisionalAmountDetail, {{QStringLiteral("JL_Percent"), 50.0}});
    const KDSRecord resProvisional = addRow(job, ptnProjectProvisionalResDetail, {{QStringLiteral("JL_Percent"), 50.0}});
    const KDSRecord service = addRow(job, ptnOverallServiceCost, {{QStringLiteral("JL_Percent"), 50.0}});
    // Counted before the phase, because the template may already hold entries; the check below is
    // on the six that are added.
    const int extraBefore = tableOf(job, ptnQTXMExtraExpenseDict).recordCount();

    phases.unit()->copyModelData(KDSModel::create(), job);

    // the owner's events frame the phase; the plug-in query sits between them
    QCOMPARE(*phases.calls, QStringList({QStringLiteral("P.beforeCopyJobData"), QStringLiteral("P.queryValue(NotResetCostIndex)"),
                                         QStringLiteral("P.afterCopyJobData")}));
    // The backup keeps the text of the expression, "10+2", and not its result of 12.
    QCOMPARE(measure.asString(QStringLiteral("JL_QuantityExprBackUp")), QStringLiteral("10+2"));
    for (const KDSRecord &row : {other, provisional, resProvisional, service}) {
        QCOMPARE(row.asFloat(QStringLiteral("JL_Percent")), 0.0);
        QCOMPARE(row.asInteger(QStringLiteral("JL_QuantityCalcStyleID")), 3);
    }
    QCOMPARE(tableOf(job, ptnQTXMExtraExpenseDict).recordCount(), extraBefore + 6);
    QVERIFY(!option.asBoolean(QStringLiteral("BQLocked")));
    QVERIFY(!option.asBoolean(QStringLiteral("ShowLMMDetail")));
    // the gross-rate types come from the core dictionary with the override of the second region text
    const KDSRecord fee = tableOf(job, ptnGrossRateTypeDict).findByID(1004011);
    // findByID can come back with a null record, so this is checked before a field is read.
    QVERIFY(!fee.isNull());
    QCOMPARE(fee.asString(QStringLiteral("Description")), QStringLiteral("价差规费 (Standard)"));
    // the clean-ups close the phase, the pricing model first
    const QStringList edits = PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::"));
    // With fewer than two entries the start index passed to mid would be negative. Only the last
    // two entries are compared, so the phase may make other model edits before them.
    QVERIFY(edits.size() >= 2);
    QCOMPARE(edits.mid(edits.size() - 2), QStringList({QStringLiteral("TKWHTModelEditUtils::deleteHTCommentAndColor(model 5.2400.1.0)"),
                                                       QStringLiteral("TKWHTModelEditUtils::dealFBFXAZFTLMMBaseQuantity(model , model 5.2400.1.0)")}));
}

void tst_ConversionPhases::bidPhaseA_data()
{
    QTest::addColumn<bool>("withContractCostList");
    QTest::newRow("template with ContractCostList") << true;
    QTest::newRow("template without it") << false;
}

// A bid goes through the same copyModelData as a job, but other steps apply: the node's amount
// becomes its contract amount and its cost list moves to ContractCostList, if the template has
// that field.
void tst_ConversionPhases::bidPhaseA()
{
    QFETCH(bool, withContractCostList);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    KDSModel bid = bidModel();
    KDSTable nodes = tableOf(bid, ptnBidNode);
    if (!withContractCostList) {
        // the schema of a bid template made before the field existed
        bid = KDSModel::create();
        // This schema has CostList and CostDetail but no ContractCostList, so the phase must check
        // for the field before writing to it.
        nodes = addTable(bid.addDatabase(dbnBusinessDB), ptnBidNode,
                         QStringLiteral("BidNodeID:i PID:i NodeType:i NodeName:s JL_HTType:i JL_ContractAmount:f Amount:f "
                                        "CostList:s CostDetail:y"));
    } else {
        // The field is added before the record is created, so that the record has a place for the
        // bytes.
        nodes.schema().addField(QStringLiteral("CostDetail"), dtBytes);
    }
    const QByteArray costs = QByteArrayLiteral("1=100;2=50");
    KDSRecord node = nodes.newRecord();
    setFields(node, {{QStringLiteral("Amount"), 150.0}, {QStringLiteral("CostList"), QStringLiteral("1=100;2=50")},
                     {QStringLiteral("CostDetail"), costs}});
    nodes.append(node);

    phases.unit()->copyModelData(KDSModel::create(), bid);
    QCOMPARE(node.asFloat(pfnJL_ContractAmount), 150.0);
    // The pricing cost list is emptied with either schema, also where there is no field to keep
    // its content.
    QCOMPARE(node.asString(QStringLiteral("CostList")), QString());
    if (withContractCostList)
        QCOMPARE(node.field(QStringLiteral("ContractCostList")).asBytes(), costs);
    // The job events are absent: the recording plug-in hears of a bid's phase A through this one
    // event only.
    QCOMPARE(*phases.calls, QStringList{QStringLiteral("P.afterCopyBidData")});
}

// Phase B gives a bid five change nodes under its root and one summary row for each. The test
// checks their fields and their place, then what else the phase clears or fills in the bid.
void tst_ConversionPhases::bidChangeNodes()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    // A fixed identifier in place of a generated one, so that the value stored in the option table
    // can be compared.
    PlatformHooks::instance().bidIdentify = [] { return QStringLiteral("BID-0001"); };
    const KDSModel bid = bidWithTree(phases.bidTemplate());
    // a change-type summary row of the pricing bid, whose base amount the measurement bid drops
    KDSRecord changeRow = tableOf(bid, ptnSummary).record(0);
    // The "unit" row is turned into a change-type row with a base amount. Its description stays,
    // so the order check further down still finds it in first place.
    changeRow.setValue(QStringLiteral("SummaryItemType"), 1);
    changeRow.setExpression(QStringLiteral("BaseAmount"), QStringLiteral("100"));
    addRow(bid, ptnResource, {{QStringLiteral("Code"), QStringLiteral("0001")}});

    phases.unit()->dealModelData(bid, KDSModel::create());

    const KDSTable nodes = tableOf(bid, ptnBidNode);
    QCOMPARE(nodes.recordCount(), 3 + 5);
    const QStringList names{QStringLiteral("变更"), QStringLiteral("签证"), QStringLiteral("漏项"), QStringLiteral("索赔"), QStringLiteral("其他")};
    // A GUID in braces with upper-case hexadecimal digits, grouped 8-4-4-4-12. Lower-case digits
    // or missing braces do not match.
    const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QSet<QString> guids;
    QList<int> ids;
    for (int k = 0; k < 5; ++k) {
        // The tree takes up the records 0 to 2, so the new nodes start at 3. Their JL_HTType runs
        // from 1 to 5 in the order of the names, and their parent is the root with ID 1.
        const KDSRecord node = nodes.record(3 + k);
        QCOMPARE(node.asString(QStringLiteral("NodeName")), names.at(k));
        QCOMPARE(node.asInteger(pfnJL_HTType), k + 1);
        QCOMPARE(node.asInteger(pfnNodeType), 1);
        QCOMPARE(node.asInteger(pfnPID), 1);
        QCOMPARE(node.asFloat(pfnJL_ContractAmount), 0.0);
        QVERIFY2(guid.match(node.asString(QStringLiteral("GUID"))).hasMatch(), qPrintable(node.asString(QStringLiteral("GUID"))));
        guids.insert(node.asString(QStringLiteral("GUID")));
        ids.append(node.id());
    }
    // A set drops duplicates, so a size of 5 means that no two nodes share a GUID.
    QCOMPARE(guids.size(), 5);
    // each has its summary row, in the node order, before the summary's last row
    const KDSTable summary = tableOf(bid, ptnSummary);
    QCOMPARE(namesOf(summary, QStringLiteral("Description")),
             QStringList{QStringLiteral("unit")} + names + QStringList{QStringLiteral("total")});
    for (int k = 0; k < 5; ++k) {
        const KDSRecord row = summary.record(1 + k);
        // A summary row is tied to its node by ID, so the IDs collected above must appear in the
        // same order here.
        QCOMPARE(row.asInteger(QStringLiteral("BidNodeID")), ids.at(k));
        QCOMPARE(row.asInteger(QStringLiteral("SummaryItemType")), 1);
        QVERIFY(row.asBoolean(QStringLiteral("IsProtected")));
    }
    QVERIFY(changeRow.isNull(QStringLiteral("BaseAmount")));
    QCOMPARE(tableOf(bid, ptnResource).recordCount(), 0);
    QCOMPARE(tableOf(bid, ptnJL_Option).record(0).asString(QStringLiteral("BidIdentify")), QStringLiteral("BID-0001"));
    QCOMPARE(*phases.calls, QStringList{QStringLiteral("P.afterTransferBid")});
    // a bid without periods gets the period clean-up too
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWPeriodUtils::clearModelCurPeriodData")).size(), 1);

    // into an empty summary the first row is appended; each later one goes before the last row, as always
    const KDSModel empty = phases.bidTemplate();
    // A root is all that the call needs; the summary is left empty on purpose.
    addBidNode(empty, QStringLiteral("Project"), 0, -1, 0, 1);
    phases.unit()->addBidChangeNodes(empty);
    // The first name is appended and so becomes the last row. Each later one is inserted before
    // it, which leaves names 2 to 5 in order, followed by name 1.
    QCOMPARE(namesOf(tableOf(empty, ptnSummary), QStringLiteral("Description")), names.mid(1) + names.mid(0, 1));
}

// Without a root there is nothing to hang the change nodes on. The conversion must fail before it
// writes anything, which is checked on the project folder first and then on a model in memory.
void tst_ConversionPhases::bidWithoutRootWritesNothing()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    std::unique_ptr<ITKWBidDataProvider> provider(phases.fixture.readProvider(*phases.service));
    QVERIFY(provider);
    // the pricing bid's root made a group, and a function-data file that must stay as it is
    KDSModel pricing = KDSModel::loadFromFile(phases.fixture.bidFile());
    KDSTable pricingNodes = tableOf(pricing, ptnBidNode);
    // Type 0 marks the root. Every node of that type is turned into a group, so that the search
    // for a root finds none.
    for (int i = 0; i < pricingNodes.recordCount(); ++i) {
        if (pricingNodes.record(i).asInteger(pfnNodeType) == 0)
            pricingNodes.record(i).setValue(pfnNodeType, 1);
    }
    pricing.saveToFile(phases.fixture.bidFile());
    KDSModel funcData = bidModel();
    addBidNode(funcData, QStringLiteral("old"), 2, -1, 2, 7);
    funcData.saveToFile(provider->getFuncDataFile());
    // Taken after the test's own two saves, so that any difference found later comes from the
    // conversion.
    const QMap<QString, QByteArray> before = PricingFixture::snapshot(phases.fixture.projectFolder());

    TKWCopyPRXToVELD bidLevel(phases.service.get(), phases.fixture.regionPath(), phases.service->getNewWizardConfig(), provider.get(),
                              true, 0, QString());
    try {
        // QFAIL leaves the test, so the folder is compared only if execute has thrown.
        bidLevel.execute();
        QFAIL("a bid without a root node converted");
    } catch (const PRXException &e) {
        QVERIFY2(e.getMessage().contains(QStringLiteral("root node")), qPrintable(e.getMessage()));
    }
    // The maps differ if the failed run added, removed or changed a file, the function data
    // included.
    QCOMPARE(PricingFixture::snapshot(phases.fixture.projectFolder()), before);

    // and the call itself adds nothing
    const KDSModel bid = phases.bidTemplate();
    addBidNode(bid, QStringLiteral("Group"), 1, -1, 0, 1);
    // The counts that follow show that the root is looked for before the first node or summary row
    // is added: the one group node is still alone and the summary is still empty.
    QVERIFY_EXCEPTION_THROWN(phases.unit()->addBidChangeNodes(bid), PRXException);
    QCOMPARE(tableOf(bid, ptnBidNode).recordCount(), 1);
    QCOMPARE(tableOf(bid, ptnSummary).recordCount(), 0);
}

// Phase B of a bid also updates the project's function-data file. Nodes are matched by ID and not
// by name, so a renamed unit overwrites its old entry and a second run adds no duplicates.
void tst_ConversionPhases::functionDataByID()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    std::unique_ptr<ITKWBidDataProvider> provider(phases.fixture.readProvider(*phases.service));
    QVERIFY(provider);
    const QString funcFile = provider->getFuncDataFile();

    // the function data of a project: an outside node known by id, a node of its own, report data
    KDSModel funcData = bidModel();
    // It has the ID of the bid's "Outside, renamed" node but an older name, so a match by name
    // would miss it and add a second entry.
    addBidNode(funcData, QStringLiteral("Outside, old name"), 2, -1, 2, 7);
    // ID 9 does not occur in the bid's tree, so this node must survive. Its report fields are
    // filled to show that they are emptied even on a node that is kept.
    KDSRecord own = addBidNode(funcData, QStringLiteral("its own"), 2, -1, 0, 9);
    own.setValue(QStringLiteral("ReportIDs"), QStringLiteral("1|2"));
    own.setValue(QStringLiteral("ReportAttributes"), QStringLiteral("a"));
    KDSDatabase business = funcData.database(0);
    // Each report table gets a row, so that a count of 0 afterwards means it was cleared.
    for (const QString *name : {&ptnCustomReport, &ptnReport, &ptnCustomDataSource, &ptnReportMacro, &ptnReportFolder}) {
        KDSTable table = addTable(business, *name, QStringLiteral("ID:i Name:s"));
        table.append(table.newRecord());
    }
    KDSTable desktop = addTable(funcData.addDatabase(pdnDesktopDB), ptnDesktop, QStringLiteral("ID:i Name:s"));
    desktop.append(desktop.newRecord());
    // The phase works on the file, so the model has to be saved before dealModelData is called.
    funcData.saveToFile(funcFile);

    TKWCopyPRXToVELD bidLevel(phases.service.get(), phases.fixture.regionPath(), nullptr, provider.get(), true, 0, QString());
    QCOMPARE(bidLevel.getSecondFile(), funcFile);
    const KDSModel bid = bidWithTree(phases.bidTemplate());
    // Cloned before the first run, because dealModelData adds the change nodes to the model it is
    // given. The second run thus starts from the same tree as the first.
    const KDSModel again = bid.clone();
    bidLevel.dealModelData(bid, KDSModel::create());

    // Loads the file again each time, so the checks see what was really saved. A failed check
    // returns from the lambda only; Qt Test has recorded the failure by then, and the run's name
    // in the message tells the two runs apart.
    const auto check = [&](const char *run) {
        const KDSModel saved = KDSModel::loadFromFile(funcFile);
        const KDSTable nodes = tableOf(saved, ptnBidNode);
        // the outside node overwritten, its own node kept, the change-type nodes under the bid's ids
        QStringList expected{QStringLiteral("Outside, renamed"), QStringLiteral("its own")};
        // The node inside the contract, ID 8, is missing from the list on purpose: it is not
        // copied to the function data.
        QList<int> expectedIDs{7, 9};
        const KDSTable bidNodes = tableOf(bid, ptnBidNode);
        // The bid's own tree fills the records 0 to 2, and those from 3 on are the change nodes
        // that phase B added.
        for (int k = 3; k < bidNodes.recordCount(); ++k) {
            expected.append(bidNodes.record(k).asString(QStringLiteral("NodeName")));
            expectedIDs.append(bidNodes.record(k).id());
        }
        QList<int> ids;
        for (int i = 0; i < nodes.recordCount(); ++i)
            ids.append(nodes.record(i).id());
        QVERIFY2(ids == expectedIDs, run);
        QVERIFY2(namesOf(nodes, QStringLiteral("NodeName")) == expected, run);
        QCOMPARE(nodes.findByID(7).asInteger(pfnJL_HTType), 2);
        for (const QString *name : {&ptnCustomReport, &ptnReport, &ptnCustomDataSource, &ptnReportMacro, &ptnReportFolder})
            QCOMPARE(tableOf(saved, *name).recordCount(), 0);
        QCOMPARE(saved.findTable(pdnDesktopDB, ptnDesktop).recordCount(), 0);
        for (int i = 0; i < nodes.recordCount(); ++i) {
            for (const char *field : {"ReportIDs", "ReportMacroIDs", "ReportFolderIDs", "ReportAttributes"})
                QCOMPARE(nodes.record(i).asString(QString::fromLatin1(field)), QString());
        }
    };
    check("first run");
    // the same conversion again: every node is found by its id, none is added twice
    bidLevel.dealModelData(again, KDSModel::create());
    // The file is still compared with the first run's model, so the second run must give its
    // change nodes the same IDs.
    check("second run");
}

void tst_ConversionPhases::originalFieldValues_data()
{
    QTest::addColumn<QStringList>("characteristicRows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no characteristic rows") << QStringList{}
                                  << QStringLiteral("Description=Excavate trench|Spec=|Quantity=1200|Unit=m3|Rate=35.5");
    // The list is read in pairs of description and value: Soil with class II, then Depth with 2 m.
    // Each pair becomes a numbered line that ends in CR LF, the last one included.
    QTest::newRow("two characteristic rows") << QStringList{QStringLiteral("Soil"), QStringLiteral("class II"), QStringLiteral("Depth"), QStringLiteral("2 m")}
                                   << QStringLiteral("Description=Excavate trench|Spec=1.Soil:class II\r\n2.Depth:2 m\r\n|Quantity=1200|"
                                                     "Unit=m3|Rate=35.5");
}

// Phase B records a bill's original values as one text of name=value parts joined by "|". Whole
// numbers appear without decimals, so 1200.0 is written as 1200.
void tst_ConversionPhases::originalFieldValues()
{
    QFETCH(QStringList, characteristicRows);
    QFETCH(QString, expected);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    // a pricing quantity and rate that differ from the contract ones: the contract ones are recorded
    const KDSRecord bill = addRow(job, ptnFBFXBQItem, {{QStringLiteral("Description"), QStringLiteral("Excavate trench")},
                                                       {QStringLiteral("Unit"), QStringLiteral("m3")},
                                                       {QStringLiteral("Quantity"), 200.0}, {QStringLiteral("Rate"), 40.0},
                                                       {QStringLiteral("JL_ContractQuantity"), 1200.0},
                                                       {QStringLiteral("JL_ContractRate"), 35.5}});
    // A second bill with a characteristic of its own; if the phase did not filter by bill, that
    // text would turn up in the expected Spec part.
    const KDSRecord otherBill = addRow(job, ptnFBFXBQItem, {{QStringLiteral("Description"), QStringLiteral("other")}});
    addRow(job, ptnFBFXBQSpec, {{QStringLiteral("BQItemID"), otherBill.id()}, {QStringLiteral("Description"), QStringLiteral("not this bill's")}});
    // The loop takes two entries at a time and stops before an unpaired last one; an empty list
    // adds no rows.
    for (int i = 0; i + 1 < characteristicRows.size(); i += 2)
        addRow(job, ptnFBFXBQSpec, {{QStringLiteral("BQItemID"), bill.id()}, {QStringLiteral("Description"), characteristicRows.at(i)},
                                    {QStringLiteral("Value"), characteristicRows.at(i + 1)}});
    // Only phase B is run. Phase A would copy the pricing quantity of 200 over the contract
    // quantity of 1200 that was set by hand.
    phases.unit()->dealModelData(job, KDSModel::create());
    QCOMPARE(bill.asString(QStringLiteral("JL_OriginalFieldValue")), expected);
}

// Phase B locks the rates of bills and of quantifiable measures, and with them the titles that
// hold them. The rows cover the cases on both sides of that rule.
void tst_ConversionPhases::rateLocks()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    // FBFX: a parent title with a leaf that has a bill and a leaf without one
    const KDSRecord parent = addRow(job, ptnFBFXBQItemTitle);
    // PID makes this title a child of the first one, so the first is no longer a leaf.
    const KDSRecord leaf = addRow(job, ptnFBFXBQItemTitle, {{QStringLiteral("PID"), parent.id()}});
    const KDSRecord emptyLeaf = addRow(job, ptnFBFXBQItemTitle, {{QStringLiteral("PID"), parent.id()}});
    const KDSRecord bill = addRow(job, ptnFBFXBQItem, {{QStringLiteral("BQItemTitleID"), leaf.id()}});
    // a bill under the parent itself: the parent is still not looked at
    addRow(job, ptnFBFXBQItem, {{QStringLiteral("BQItemTitleID"), parent.id()}});
    // CSXM: a title with a quantifiable measure, one with a measure that is not
    const KDSRecord counted = addRow(job, ptnCSXMMeasureItemTitle);
    const KDSRecord plain = addRow(job, ptnCSXMMeasureItemTitle);
    // The flag on the measure decides: this one and its title are locked, while the lump-sum
    // measure and its title stay open.
    const KDSRecord quantifiable = addRow(job, ptnCSXMMeasureItem, {{QStringLiteral("MeasureItemTitleID"), counted.id()},
                                                                    {QStringLiteral("IsQuantifiableBill"), true}});
    const KDSRecord lumpSum = addRow(job, ptnCSXMMeasureItem, {{QStringLiteral("MeasureItemTitleID"), plain.id()},
                                                               {QStringLiteral("IsQuantifiableBill"), false}});
    phases.unit()->dealModelData(job, KDSModel::create());

    const QString locked = QStringLiteral("BQRateLocked");
    QVERIFY(bill.asBoolean(locked));
    QVERIFY(leaf.asBoolean(locked));
    // An empty leaf has no rate to protect and stays open. The parent stays open as well, although
    // a bill hangs directly under it, because only titles without children are looked at.
    QVERIFY(!emptyLeaf.asBoolean(locked));
    QVERIFY(!parent.asBoolean(locked));
    QVERIFY(quantifiable.asBoolean(locked));
    QVERIFY(!lumpSum.asBoolean(locked));
    QVERIFY(counted.asBoolean(locked));
    QVERIFY(!plain.asBoolean(locked));
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::lockBQItemRate")).size(), 3);
}

// Phase B stores the computed base quantity as the contract value, then wraps the old expression
// in a condition, so that the item's calculation style picks one of the two.
void tst_ConversionPhases::measureBaseQuantities()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    const KDSRecord detail = addRow(job, ptnCSXMLMMDetail, {{QStringLiteral("BudgetBaseQuantity"), QStringLiteral("=2*3")},
                                                            {QStringLiteral("MarketBaseQuantity"), QStringLiteral("=4")},
                                                            {QStringLiteral("JL_DeclareBudgetBaseQuantity"), QStringLiteral("=DL_Budget")},
                                                            {QStringLiteral("JL_DeclareMarketBaseQuantity"), QStringLiteral("=DL_Market")}});
    // This row has contract values but no expressions. It must come out unchanged, or the 9 and
    // the 8 would be lost.
    const KDSRecord bare = addRow(job, ptnCSXMLMMDetail, {{QStringLiteral("JL_ContractBudgetBaseQuantity"), 9.0},
                                                          {QStringLiteral("JL_ContractMarketBaseQuantity"), 8.0}});
    phases.unit()->dealModelData(job, KDSModel::create());

    // %1 takes the old expression and %2 the contract field: style 3 goes on computing the
    // formula, and every other style reads the fixed contract value.
    const QString iif = QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3, %1, %2)");
    // The expression 2*3 is evaluated to 6 before it is rewritten. Afterwards it would refer to
    // the contract field that is just being filled.
    QCOMPARE(detail.asFloat(QStringLiteral("JL_ContractBudgetBaseQuantity")), 6.0);
    QCOMPARE(detail.asFloat(QStringLiteral("JL_ContractMarketBaseQuantity")), 4.0);
    QCOMPARE(detail.expression(QStringLiteral("BudgetBaseQuantity")), iif.arg(QStringLiteral("2*3"), QStringLiteral("JL_ContractBudgetBaseQuantity")));
    QCOMPARE(detail.expression(QStringLiteral("MarketBaseQuantity")), iif.arg(QStringLiteral("4"), QStringLiteral("JL_ContractMarketBaseQuantity")));
    // The declared quantities keep their own formula in the first branch but share the contract
    // field in the second, so there is no separate contract value for them.
    QCOMPARE(detail.expression(QStringLiteral("JL_DeclareBudgetBaseQuantity")),
             iif.arg(QStringLiteral("DL_Budget"), QStringLiteral("JL_ContractBudgetBaseQuantity")));
    QCOMPARE(detail.expression(QStringLiteral("JL_DeclareMarketBaseQuantity")),
             iif.arg(QStringLiteral("DL_Market"), QStringLiteral("JL_ContractMarketBaseQuantity")));
    // without expressions nothing changes
    QCOMPARE(bare.asFloat(QStringLiteral("JL_ContractBudgetBaseQuantity")), 9.0);
    QCOMPARE(bare.asFloat(QStringLiteral("JL_ContractMarketBaseQuantity")), 8.0);
    QVERIFY(bare.expression(QStringLiteral("BudgetBaseQuantity")).isEmpty());
    QVERIFY(bare.expression(QStringLiteral("JL_DeclareMarketBaseQuantity")).isEmpty());
    // the job's events close the phase, and the job's summary is translated once
    QCOMPARE(*phases.calls, QStringList({QStringLiteral("P.afterDealJobData"), QStringLiteral("P.afterTransferJob")}));
    // The list must have exactly this one entry, so translating the summary a second time would
    // fail.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("NEBTKWTranslationSummary::createTKWSummary")),
             QStringList{QStringLiteral("NEBTKWTranslationSummary::createTKWSummary(Summary, Standard, DemoRegion)")});
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXShareBaseAmountTranslator::translateToRemark")),
             QStringList{QStringLiteral("PRXShareBaseAmountTranslator::translateToRemark(Summary, 1000000)")});
}

void tst_ConversionPhases::periodCleanUp_data()
{
    QTest::addColumn<bool>("withPeriod");
    QTest::newRow("no period yet") << false;
    QTest::newRow("a period") << true;
}

// The current period's data is cleared only in a job that has no period yet. Once a period exists
// the input belongs to it, so the 5.0 must stay.
void tst_ConversionPhases::periodCleanUp()
{
    QFETCH(bool, withPeriod);

    Phases phases;
    QVERIFY(phases.fixture.isValid());
    const KDSModel job = phases.jobTemplate();
    if (withPeriod)
        addPeriod(job, 1);
    const KDSRecord other = addRow(job, ptnOtherItem, {{QStringLiteral("JL_InputAmount"), 5.0}});
    phases.unit()->dealModelData(job, KDSModel::create());
    // The trace shows whether the clean-up was called, and the amount checked next shows its
    // effect on a row.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWPeriodUtils::clearModelCurPeriodData")).size(), withPeriod ? 0 : 1);
    QCOMPARE(other.asFloat(QStringLiteral("JL_InputAmount")), withPeriod ? 5.0 : 0.0);
}

// dealJobData makes its edits inside a bracket. When a plug-in throws at the end, the bracket must
// be cancelled, so that the job is left with none of the phase's changes, and the exception must
// still reach the caller.
void tst_ConversionPhases::failedDealLeavesJobAsItWas()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    FailingAfterDeal failing;
    // The container takes a pointer, so the plug-in must stay alive until dealJobData has
    // returned.
    phases.service->getAfterDealJobDataPluginContainer()->push_back(&failing);
    KDSModel job = phases.jobTemplate();
    KDSRecord bill = addRow(job, ptnFBFXBQItem, {{QStringLiteral("Description"), QStringLiteral("bill")}});
    const KDSRecord detail = addRow(job, ptnCSXMLMMDetail, {{QStringLiteral("BudgetBaseQuantity"), QStringLiteral("=2")}});
    // Adding the rows may have left commands behind. They are fetched here, so that hasCommand
    // later tells only about the phase and the edit after it.
    while (job.hasCommand())
        job.fetchCommand();

    QVERIFY_EXCEPTION_THROWN(phases.unit()->dealJobData(job), KDSException);
    // the bracket was cancelled: nothing of the phase stays
    QVERIFY(bill.isNull(QStringLiteral("JL_OriginalFieldValue")));
    // The lock and the original values are written before the plug-in is called, so finding
    // neither shows that they were taken back.
    QVERIFY(!bill.asBoolean(QStringLiteral("BQRateLocked")));
    // The rewritten expression is undone as well: the text is the plain "2" again, without the IIF
    // around it.
    QCOMPARE(detail.expression(QStringLiteral("BudgetBaseQuantity")), QStringLiteral("2"));
    // and commands are recorded again
    QVERIFY(!job.hasCommand());
    // An ordinary edit must produce a command again. If the failed phase had left recording
    // switched off, the model would still report none.
    bill.setValue(QStringLiteral("Description"), QStringLiteral("edited"));
    QVERIFY(job.hasCommand());
}

// Runs both phases over a template that lacks most tables and every measurement field. Each step
// has to skip what it does not find, and the bill's own values must come through unchanged.
void tst_ConversionPhases::editorTemplateWithoutJobTables()
{
    Phases phases;
    QVERIFY(phases.fixture.isValid());
    // an editor's template: a bill table and a summary without any measurement field, none of the rest
    KDSModel editor = KDSModel::create();
    KDSDatabase db = editor.addDatabase(dbnBusinessDB);
    addTable(db, ptnOption, QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i"), 1).append(tableOf(editor, ptnOption).newRecord());
    // Quantity is declared with kind 4, as it holds an expression here, and the table has no JL_
    // field at all.
    addTable(db, ptnFBFXBQItem, QStringLiteral("BQItemID:i Code:s Description:s Unit:s Quantity:f4 Rate:f Amount:f"));
    addTable(db, ptnSummary, QStringLiteral("SummaryID:i BidNodeID:i Description:s Amount:f"));
    const KDSRecord bill = addRow(editor, ptnFBFXBQItem, {{QStringLiteral("Quantity"), QStringLiteral("=12")}, {QStringLiteral("Rate"), 3.0}});
    addRow(editor, ptnSummary, {{QStringLiteral("Amount"), 36.0}});

    phases.convertJob(*phases.unit(), editor);
    // Phase A clears or rewrites pricing fields in other tables; here the expression must still be
    // "12".
    QCOMPARE(bill.expression(QStringLiteral("Quantity")), QStringLiteral("12"));
    QCOMPARE(bill.asFloat(QStringLiteral("Rate")), 3.0);
    // The query for NotResetCostIndex, which a full job template brings about, is not in this
    // list; the four framing events still arrive in their usual order.
    QCOMPARE(*phases.calls, QStringList({QStringLiteral("P.beforeCopyJobData"), QStringLiteral("P.afterCopyJobData"),
                                         QStringLiteral("P.afterDealJobData"), QStringLiteral("P.afterTransferJob")}));
}

QTEST_GUILESS_MAIN(tst_ConversionPhases)
#include "tst_conversionphases.moc"
