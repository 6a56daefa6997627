/*
 * Builds a small contract job and a measurement job derived from it, so that tests can apply the
 * one to the other and inspect the result. The constructor fills both models, open() turns them
 * into job services and connects them, and apply() runs the synchronisation, in that order. A
 * plug-in registered for the fixture's lifetime can throw from a chosen hook, and a recording
 * progress keeps the calls it receives. dump() turns a model into text lines for comparison.
 */
#include "ApplyFixture.h"

#include "IPRXJobProjectService.h"
#include "ITKWHTJobProjectService.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "TKWHTJobService.h"
#include "TKWJobService.h"
#include "TestModels.h"

#include <stdexcept>

namespace applytest {

namespace {

// Fills the new record completely before appending it to the table. The map is walked in key
// order, so fields are set alphabetically and not in the order a caller lists them.
KDSRecord add(const KDSModel &model, const QString &table, int id, const QVariantMap &values)
{
    KDSTable t = model.findTable(dbnBusinessDB, table);
    KDSRecord r = t.newRecord();
    r.setID(id);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // These fields take their text as an expression: {"QuantityExpr", "100"} goes through
        // setExpression, while {"Quantity", 100.0} is stored as a plain value.
        if (it.key() == QLatin1String("QuantityExpr") || it.key().endsWith(QLatin1String("BaseQuantity")))
            r.setExpression(it.key(), it.value().toString());
        else
            r.setValue(it.key(), it.value());
    }
    t.append(r);
    return r;
}

// A value of a fixture row; texts are UTF-8 literals.
struct Val
{
    // The constructors are implicit so that rows can be written as {"Rate", 10.0}. Without this
    // overload a string literal would convert to bool and be stored as true.
    Val(const char *text) : value(QString::fromUtf8(text)) {}
    Val(double number) : value(number) {}
    Val(int number) : value(number) {}
    Val(bool flag) : value(flag) {}
    QVariant value;
};

// A key given twice keeps its last value, since insert replaces the earlier one.
QVariantMap v(std::initializer_list<std::pair<const char *, Val>> items)
{
    QVariantMap map;
    for (const auto &item : items)
        map.insert(QLatin1String(item.first), item.second.value);
    return map;
}

// Writes a heading with the table's name and record count, then one line per record in table
// order. Nested tables recurse with two more spaces of indent.
void dumpTable(const KDSTable &table, const QString &indent, QStringList &out)
{
    out << indent + table.fullName() + QLatin1Char(' ') + QString::number(table.recordCount());
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord r = table[i];
        QString line = indent + QString::number(r.id()) + QLatin1Char(':');
        QVector<KDSTable> nested;
        for (int f = 0; f < r.fieldCount(); ++f) {
            const KDSField field = r.fields(f);
            line += QLatin1Char(' ') + field.name() + QLatin1Char('=');
            // Only the name and "=" go on the record's line; the rows wait in nested until that
            // line is written, so they appear below their parent.
            if (field.fieldKind() == fkTable) {
                nested << field.asTable();
                continue;
            }
            // An expression is shown by its source text in brackets, such as QuantityExpr=[100],
            // and not by its result. Null is spelled out so that it differs from an empty text.
            if (field.fieldKind() == fkExpression)
                line += QStringLiteral("[%1]").arg(field.expression());
            else
                line += field.dataIsNull() ? QStringLiteral("<null>") : field.asString();
        }
        out << line;
        for (const KDSTable &rows : std::as_const(nested))
            dumpTable(rows, indent + QStringLiteral("  "), out);
    }
}

} // namespace

// The open flag stays true until finish() is called, which lets a test detect a progress left open
// after a failure.
void RecordingProgress::start(const QString &text)
{
    calls << QStringLiteral("start ") + text;
    open = true;
}

// Text and number are joined without a separator, so "Bills" at 40 is recorded as "Bills40".
void RecordingProgress::setProgress(const QString &text, int percent)
{
    calls << text + QString::number(percent);
}

void RecordingProgress::finish()
{
    calls << QStringLiteral("finish");
    open = false;
}

// Does nothing unless throwAt names the calling hook. "afterApplyToJob" raises a KDSException
// there, and "afterApplyToJob!" raises a std::runtime_error instead.
void ThrowingPlugin::maybeThrow(const char *hook)
{
    if (throwAt == QLatin1String(hook))
        throw KDSException(QStringLiteral("injected failure in %1").arg(QLatin1String(hook)));
    // an exception that is none of the platform's
    if (throwAt == QLatin1String(hook) + QLatin1Char('!'))
        throw std::runtime_error("injected failure");
}

// As in the other hooks, the base class runs first, so its part is complete before an injected
// exception leaves.
void ThrowingPlugin::afterSyncNormItem(KDSRecord s, KDSRecord t)
{
    FakeJobHTRegionPlugin::afterSyncNormItem(s, t);
    maybeThrow("afterSyncNormItem");
}

void ThrowingPlugin::afterApplyToJob()
{
    FakeJobHTRegionPlugin::afterApplyToJob();
    // Read before the possible throw, so the mode is recorded even when this hook is the one that
    // fails. The target is set at the end of Fixture::open().
    if (target)
        modeInside = target->getJobServiceMode();
    maybeThrow("afterApplyToJob");
}

bool ThrowingPlugin::isSkipAdjustMarketRate(KDSTable resources)
{
    // The base class is asked even when the answer is then lost to an exception.
    const bool answer = FakeJobHTRegionPlugin::isSkipAdjustMarketRate(resources);
    maybeThrow("isSkipAdjustMarketRate");
    return answer;
}

// The parameters come as t, s here, the reverse of the other hooks, and are passed on in that same
// order.
void ThrowingPlugin::afterSyncResource(KDSRecord t, KDSRecord s, bool created)
{
    FakeJobHTRegionPlugin::afterSyncResource(t, s, created);
    maybeThrow("afterSyncResource");
}

void ThrowingPlugin::afterSyncBQItem(KDSRecord s, KDSRecord t, bool created)
{
    FakeJobHTRegionPlugin::afterSyncBQItem(s, t, created);
    maybeThrow("afterSyncBQItem");
}

void ThrowingPlugin::afterSyncLMMDetail(KDSRecord s, KDSRecord t)
{
    FakeJobHTRegionPlugin::afterSyncLMMDetail(s, t);
    maybeThrow("afterSyncLMMDetail");
}

void ThrowingPlugin::afterSetContractAmount(KDSModel model, KDSRecord node)
{
    FakeJobHTRegionPlugin::afterSetContractAmount(model, node);
    maybeThrow("afterSetContractAmount");
}

void ThrowingPlugin::afterSyncMeasureItem(KDSRecord s, KDSRecord t)
{
    FakeJobHTRegionPlugin::afterSyncMeasureItem(s, t);
    maybeThrow("afterSyncMeasureItem");
}

void ThrowingPlugin::afterSyncSummary(KDSRecord s, KDSRecord t)
{
    FakeJobHTRegionPlugin::afterSyncSummary(s, t);
    // Counts the calls that arrive with a null t, including one that goes on to throw.
    if (t.isNull())
        ++nullSummaryRows;
    maybeThrow("afterSyncSummary");
}

Fixture::Fixture()
    : facade(&context, plugins.list())
    , bid(tkwtest::bidModel())
{
    // The facade is given the address of a member, so the destructor has to take it out again.
    plugins.regionFacade().addPlugin(&hooks);
    tkwtest::addBidNode(bid, QStringLiteral("Project"), 0, -1, 0, RootNode);
    // Both jobs are later opened on this node. Its sibling below carries a contract amount of 500
    // and has no job opened on it.
    unit = tkwtest::addBidNode(bid, QStringLiteral("Unit"), 2, RootNode, 0, UnitNode);
    KDSRecord other = tkwtest::addBidNode(bid, QStringLiteral("Other unit"), 2, RootNode, 0, OtherUnitNode);
    other.setValue(pfnJL_ContractAmount, 500.0);

    KDSModel c = tkwtest::jobModel();
    // The schema is extended before the first resource row is added and before the model is cloned
    // for the measurement job.
    KDSTableSchema resources = c.findTable(dbnBusinessDB, ptnResource).schema();
    resources.addField(QStringLiteral("IsProvisionalExt"), dtBoolean);
    resources.addField(QStringLiteral("JL_ContractPSCostRatio"), dtFloat);
    resources.addField(QStringLiteral("JL_ContractVATResFactor"), dtFloat);
    add(c, ptnCostIndex, 1, v({{"Value", 31000.0}}));
    // The numbers agree with each other: 10 x 50 = 500 before tax, 50 x 1.09 = 54.5 with tax, and
    // 10 x 54.5 = 545. Keep them in step when changing one.
    add(c, ptnResource, ResLabour, v({{"Code", "R1"}, {"Description", "Labour"}, {"CostTypeID", 1}, {"MarketRate", 50.0},
                                      {"JL_ContractRate", 50.0}, {"Quantity", 10.0}, {"MarketAmount", 500.0},
                                      {"IsRefered", true}, {"BidResID", 77}, {"TaxRatio", 0.09}, {"MarketTaxRate", 54.5},
                                      {"MarketTaxAmount", 545.0}, {"PSCostRatio", 0.5}, {"VATResFactor", 1.1}}));
    add(c, ptnResource, ResSteel, v({{"Code", "M1"}, {"Description", "Steel"}, {"CostTypeID", 2}, {"MarketRate", 4000.0},
                                     {"JL_ContractRate", 4000.0}, {"Quantity", 5.0}, {"MarketAmount", 20000.0},
                                     {"IsRefered", true}, {"BidResID", 78}}));
    // Title amounts add up from the bills. Part A.1 hangs below Part A through PID and holds the
    // 1000 of BillDig; Part B holds 10000 + 20000 = 30000.
    add(c, ptnFBFXBQItemTitle, TitleA, v({{"Description", "Part A"}, {"Quantity", 1.0}, {"Amount", 1000.0}}));
    add(c, ptnFBFXBQItemTitle, TitleB, v({{"Description", "Part B"}, {"Quantity", 1.0}, {"Amount", 30000.0}}));
    add(c, ptnFBFXBQItemTitle, TitleA1, v({{"PID", int(TitleA)}, {"Description", "Part A.1"}, {"Amount", 1000.0}}));
    add(c, ptnFBFXBQItem, BillDig, v({{"BQItemTitleID", int(TitleA1)}, {"Code", "010101"}, {"Description", "Excavation"},
                                     {"Spec", "depth 2m"}, {"Unit", "m3"}, {"Quantity", 100.0}, {"Rate", 10.0},
                                     {"Amount", 1000.0}, {"QuantityExpr", "100"}, {"GUID", "g-101"}}));
    add(c, ptnFBFXBQItem, BillPour, v({{"BQItemTitleID", int(TitleB)}, {"Code", "010501"}, {"Description", "Concrete"},
                                      {"Spec", "C30"}, {"Unit", "m3"}, {"Quantity", 50.0}, {"Rate", 200.0},
                                      {"Amount", 10000.0}, {"QuantityExpr", "50"}}));
    add(c, ptnFBFXBQItem, BillRebar, v({{"BQItemTitleID", int(TitleB)}, {"Code", "010515"}, {"Description", "Rebar"},
                                       {"Spec", "HRB400"}, {"Unit", "t"}, {"Quantity", 5.0}, {"Rate", 4000.0},
                                       {"Amount", 20000.0}, {"QuantityExpr", "5"}}));
    add(c, ptnFBFXBQSpec, 11, v({{"BQItemID", int(BillDig)}, {"Description", "Depth"}, {"Value", "2m"}}));
    add(c, ptnFBFXBQSpec, 12, v({{"BQItemID", int(BillDig)}, {"Description", "Soil"}, {"Value", "clay"}}));
    // Each bill gets one norm item with the bill's own quantity, rate and amount.
    add(c, ptnFBFXNormItem, NormDig, v({{"BQItemID", int(BillDig)}, {"Code", "1-1"}, {"Description", "Dig"},
                                       {"Quantity", 100.0}, {"Rate", 10.0}, {"Amount", 1000.0}, {"Usage", 1.0},
                                       {"QuantityExpr", "100"}, {"QuantityDetail", "100"}}));
    add(c, ptnFBFXNormItem, NormPour, v({{"BQItemID", int(BillPour)}, {"Code", "5-1"}, {"Description", "Pour"},
                                        {"Quantity", 50.0}, {"Rate", 200.0}, {"Amount", 10000.0}, {"Usage", 1.0},
                                        {"QuantityExpr", "50"}}));
    add(c, ptnFBFXNormItem, NormRebar, v({{"BQItemID", int(BillRebar)}, {"Code", "5-9"}, {"Description", "Bend"},
                                         {"Quantity", 5.0}, {"Rate", 4000.0}, {"Amount", 20000.0}, {"Usage", 1.0},
                                         {"QuantityExpr", "5"}}));
    // The quantities 10 and 5 equal those of the resources referred to. NormRebar has no detail
    // row.
    add(c, ptnFBFXLMMDetail, DetailDig, v({{"NormItemID", int(NormDig)}, {"ResID", int(ResLabour)}, {"Quantity", 10.0},
                                          {"MarketBaseQuantity", "10"}}));
    add(c, ptnFBFXLMMDetail, DetailPour, v({{"NormItemID", int(NormPour)}, {"ResID", int(ResSteel)}, {"Quantity", 5.0}}));
    add(c, ptnFBFXFormboardIndex, 71, v({{"Description", "Board"}}));
    add(c, ptnCSXMMeasureItemTitle, 251, v({{"Description", "Measures"}, {"Quantity", 1.0}, {"Amount", 800.0}}));
    add(c, ptnCSXMMeasureItem, MeasureScaffold, v({{"MeasureItemTitleID", 251}, {"Code", "011701"}, {"Description", "Scaffold"},
                                                  {"Quantity", 1.0}, {"Rate", 800.0}, {"Amount", 800.0}, {"OrgRate", 800.0},
                                                  {"QuantityExpr", "1"}}));
    add(c, ptnCSXMNormItem, MeasureNormScaffold, v({{"MeasureItemID", int(MeasureScaffold)}, {"Description", "Erect"},
                                                    {"Quantity", 1.0}, {"Rate", 800.0}, {"Amount", 800.0}}));
    add(c, ptnCSXMLMMDetail, MeasureDetail, v({{"NormItemID", int(MeasureNormScaffold)}, {"Quantity", 2.0},
                                               {"BudgetBaseQuantity", "2"}}));
    add(c, ptnOtherItemTitle, OtherTitle, v({{"Amount", 100.0}}));
    add(c, ptnOtherItem, OtherItem, v({{"Description", "Fee"}, {"Amount", 100.0}}));
    // The total is 1000 + 30000 for the bills, 800 for the measures and 100 for the other item.
    add(c, ptnSummary, SummaryTotal, v({{"Description", "Total"}, {"Amount", 31900.0}}));
    // what a conversion leaves: every contract record applied
    for (const QString &table : {ptnFBFXBQItemTitle, ptnFBFXBQItem, ptnFBFXNormItem, ptnFBFXLMMDetail, ptnOption}) {
        // Done before the clone, so the measurement records start out with the same state.
        KDSTable rows = c.findTable(dbnBusinessDB, table);
        for (int i = 0; i < rows.recordCount(); ++i)
            rows[i].setValue(QStringLiteral("JL_HTState"), 1);
    }

    // the measurement job: the same records with the contract values, measured and declared
    // quantities of its own and the values recorded for its bills
    KDSModel t = c.clone();
    // Paired with bills by index, so both arrays need the same length and order as the loop's
    // three steps.
    const double measured[] = {30, 20, 1};
    const int bills[] = {BillDig, BillPour, BillRebar};
    for (int i = 0; i < 3; ++i) {
        KDSRecord bill = t.findTable(dbnBusinessDB, ptnFBFXBQItem).findByID(bills[i]);
        const KDSRecord source = c.findTable(dbnBusinessDB, ptnFBFXBQItem).findByID(bills[i]);
        // Taken from the contract record, because the bill's own Quantity and Amount are
        // overwritten further down.
        bill.setValue(QStringLiteral("JL_ContractQuantity"), source.value(QStringLiteral("Quantity")));
        bill.setValue(QStringLiteral("JL_ContractRate"), source.value(QStringLiteral("Rate")));
        bill.setValue(QStringLiteral("JL_ContractAmount"), source.value(QStringLiteral("Amount")));
        // BillDig ends with 30 measured, 15 declared and an amount of 30 x 10 = 300, next to the
        // contract's 100, 10 and 1000.
        bill.setValue(QStringLiteral("Quantity"), measured[i]);
        bill.setValue(QStringLiteral("JL_DeclareQuantity"), measured[i] / 2);
        bill.setValue(QStringLiteral("Amount"), measured[i] * source.asFloat(QStringLiteral("Rate")));
        // Built from the contract record, so the text holds the quantity 100 and not the measured
        // 30.
        bill.setValue(QStringLiteral("JL_OriginalFieldValue"), recordedValues(source));
    }
    KDSTable norms = t.findTable(dbnBusinessDB, ptnFBFXNormItem);
    // Unlike the bills, norm items keep their Quantity, so both fields are equal, 100 for NormDig.
    for (int i = 0; i < norms.recordCount(); ++i)
        norms[i].setValue(QStringLiteral("JL_ContractQuantity"), norms[i].value(QStringLiteral("Quantity")));
    KDSTable targetResources = t.findTable(dbnBusinessDB, ptnResource);
    // Differs from the contract's 10 and 5, so the two sides can be told apart.
    for (int i = 0; i < targetResources.recordCount(); ++i)
        targetResources[i].setValue(QStringLiteral("Quantity"), 3.0);
    // Added after the clone, so this row has no counterpart in the contract model.
    add(t, ptnCSXMMeasureItem, MeasureTargetOnly, v({{"Description", "Measurement only"}, {"Quantity", 1.0}}));
    contractModel = c;
    targetModel = t;
}

Fixture::~Fixture()
{
    // The contract job goes first because its project service was given the measurement job's
    // service as target. The plug-in is removed only after both jobs, which were built with the
    // facade and the plug-in list, are gone.
    contractJob.reset();
    measurementJob.reset();
    plugins.regionFacade().removePlugin(&hooks);
}

// Has to run before apply(), which uses the project service obtained here. Changes a test makes to
// the models beforehand are part of the starting state.
void Fixture::open(const QString &contractFile)
{
    // Only a null name selects the default file in dir; an empty but non-null one is passed on as
    // it is.
    const QString file = contractFile.isNull() ? dir.filePath(QStringLiteral("HT11.KDS")) : contractFile;
    measurementJob = std::make_unique<TKWJobService>(&facade, &context, nullptr, plugins.list(), unit);
    measurementJob->open(nullptr, targetModel, QString(), QString(), false, false);
    contractJob = std::make_unique<TKWHTJobService>(&facade, &context, nullptr, plugins.list(), unit);
    contractJob->open(nullptr, contractModel, file, QString(), false, false);
    // what the fixture and the test wrote is not the apply's to undo
    contractModel.fetchCommand();
    // Both fetches come after both jobs are opened, and their results are dropped. Edits made
    // later than this are not covered by them.
    targetModel.fetchCommand();
    projectService = contractJob->getTKWHTJobProjectService();
    targetService = measurementJob->getJobProjectService();
    projectService->setTarget(targetService);
    projectService->setProgressForm(&progress);
    // Until this is set, afterApplyToJob() skips reading the service mode.
    hooks.target = targetService;
}

void Fixture::apply()
{
    // The pointer is not checked, so open() must have succeeded. Exceptions from the call pass
    // through to the test.
    projectService->applyHTsyncJS();
}

// Reads the model directly, so it works from construction on, before open() as well.
KDSTable Fixture::contractTable(const QString &name) const
{
    return contractModel.findTable(dbnBusinessDB, name);
}

KDSTable Fixture::targetTable(const QString &name) const
{
    return targetModel.findTable(dbnBusinessDB, name);
}

KDSRecord Fixture::contract(const QString &table, int id) const
{
    return contractTable(table).findByID(id);
}

KDSRecord Fixture::target(const QString &table, int id) const
{
    return targetTable(table).findByID(id);
}

// Walks the business tables by index, so two dumps can be compared line by line to find what an
// apply changed.
QStringList dump(const KDSModel &model)
{
    QStringList out;
    const KDSDatabase db = model.getBusinessDB();
    for (int i = 0; i < db.tableCount(); ++i)
        dumpTable(db.table(i), QString(), out);
    return out;
}

// Composes the text stored in JL_OriginalFieldValue. Spec comes from the bill's specification rows
// and not from its Spec field: BillDig gives "1.Depth:2m" and "2.Soil:clay", each ended by a line
// break, while BillPour has no rows and gets an empty Spec despite its "C30".
QString recordedValues(const KDSRecord &bill)
{
    QString spec;
    const KDSTable rows = bill.model().findTable(dbnBusinessDB, ptnFBFXBQSpec);
    int n = 0;
    for (int i = 0; i < rows.recordCount(); ++i) {
        // The number advances only for rows of this bill, so it runs from 1 without gaps whatever
        // lies between them.
        if (rows[i].asInteger(QStringLiteral("BQItemID")) == bill.id())
            spec += QStringLiteral("%1.%2:%3\r\n").arg(QString::number(++n), rows[i].asString(QStringLiteral("Description")),
                                                        rows[i].asString(QStringLiteral("Value")));
    }
    // One arg call with all six texts replaces the markers in a single pass, so a "%1" inside a
    // description stays as it is.
    return QStringLiteral("Code=%1|Description=%2|Spec=%3|Unit=%4|Quantity=%5|Rate=%6")
        .arg(bill.asString(QStringLiteral("Code")), bill.asString(QStringLiteral("Description")), spec,
             bill.asString(QStringLiteral("Unit")), bill.asString(QStringLiteral("Quantity")),
             bill.asString(QStringLiteral("Rate")));
}

} // namespace applytest
