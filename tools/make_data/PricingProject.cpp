/*
 * Generates a pricing project of a chosen size from index arithmetic alone, so equal arguments
 * give equal rows. writeGeneratedPricingProject adds a bid node for each unit and writes that
 * unit's job file under the node's id, then adds the optional editors and writes the bid last.
 * Each job is first built as a full measurement job and reduced by pricingCopy once its rows are
 * complete. Within a job, parents are appended before their children, because the children store
 * the ids that the engine gave the parents; title amounts are filled in after the children have
 * been summed.
 */
#include "PricingProject.h"

#include "DataModels.h"
#include "KDSDatabase.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "TestModels.h"

namespace makedata {

namespace {

// Stored in the option record of jobs and editors and on the unit nodes of the bid, so that they
// name the same series.
const QString c_sSeries = QStringLiteral("DemoSeries");
// Also the modulus when norm items pick resources, which keeps the picked index inside the list of
// ids.
constexpr int c_nResources = 24;

// The resource of a generated job with that index: labour, materials and machines in turn.
struct GeneratedResource
{
    QString code;
    // Counts from 1, matching the ids that addDictionaries gives the cost types.
    int costTypeID;
    QString description;
    QString unit;
    // Becomes the budget rate; the market rate is set 10 percent above it.
    double rate;
};

GeneratedResource generatedResource(int index)
{
    // In each run of six, the first is labour, the last a machine and the four between are
    // materials. The 24 resources thus hold 4, 16 and 4 of them.
    const int costType = index % 6 == 0 ? 1 : (index % 6 == 5 ? 3 : 2);
    const QString kinds[] = {QStringLiteral("Labourer"), QStringLiteral("Material"), QStringLiteral("Machine")};
    const QString units[] = {QStringLiteral("man-day"), QStringLiteral("t"), QStringLiteral("shift")};
    // The code is ten times the cost type followed by the six-digit position: index 0 gives
    // "10000001" and index 5 gives "30000006", the latter with a rate of 50 + 17 * 5 = 135.
    return {QStringLiteral("%1%2").arg(costType * 10).arg(index + 1, 6, 10, QLatin1Char('0')), costType,
            QStringLiteral("%1 %2").arg(kinds[costType - 1]).arg(index + 1), units[costType - 1],
            50.0 + 17.0 * index};
}

// One tenth of a unit in a pattern that repeats: quantities that look measured, yet reproducible.
double quantityOf(int unit, int row)
{
    // Yields quarters from 10.0 to 109.75; unit 1 gives 19.25 for row 0 and 32.5 for row 1. Within
    // a unit the values repeat after 400 rows. Quarters fit the four decimals of numberText, so
    // the expression text equals the stored quantity exactly.
    return 10.0 + ((unit * 37 + row * 53) % 400) / 4.0;
}

KDSModel editorModel(bool withMeasurementTables)
{
    KDSModel model = KDSModel::create();
    model.setVersion(c_sPRXProgramVersion);
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    tkwtest::addTable(db, ptnOption, QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i"), 1);
    addRow(table(model, ptnOption), {{"NormDBSeriesID", c_sSeries}, {"BQDBID", 1}});
    tkwtest::addTable(db, ptnFBFXBQItem, QStringLiteral("BQItemID:i Code:s Description:s Unit:s Quantity:f Rate:f Amount:f"));
    tkwtest::addTable(db, ptnSummary, QStringLiteral("SummaryID:i BidNodeID:i Description:s Amount:f"));
    // The one difference between the installed templates, which have the period table, and the
    // editors of a pricing project, which do not and so need no pricingCopy.
    if (withMeasurementTables)
        tkwtest::addTable(db, ptnJL_Period, QStringLiteral("JL_PeriodID:i Index:i"));
    return model;
}

KDSModel generatedJob(int unit, int bills)
{
    KDSModel job = measurementJob();
    // The job model already holds its option record, so it is updated here rather than appended.
    setValues(table(job, ptnOption).record(0),
              {{"NormDBSeriesID", c_sSeries}, {"BQDBID", 1}, {"NormDBID", 1}, {"BQLocked", false}, {"ShowLMMDetail", true},
               {"IsCompleteRate", false}, {"TaxMethod", 0}, {"JobName", QStringLiteral("Unit %1").arg(unit)}});
    // Position in this list is the resource index; the engine chooses the ids, so detail rows must
    // go through it.
    QVector<int> resourceIDs;
    for (int r = 0; r < c_nResources; ++r) {
        const GeneratedResource spec = generatedResource(r);
        resourceIDs.append(addRow(table(job, ptnResource),
                                  {{"Code", spec.code}, {"CostTypeID", spec.costTypeID}, {"Description", spec.description},
                                   {"Spec", QString()}, {"Unit", spec.unit}, {"IsProvisional", false}, {"SupplyTypeID", 1},
                                   {"MarketRate", spec.rate * 1.1}, {"BudgetRate", spec.rate}, {"SaveCostRatio", 0.0},
                                   {"NeedListDetail", false}, {"HasDetail", false}, {"IsRefered", true},
                                   {"IsDeltaRes", false}, {"IsSysDeltaRes", false}, {"IsPercentRes", false},
                                   {"MixResTypeID", 0}, {"JC_CostSet", 1}})
                               .id());
    }
    const KDSRecord title = addRow(table(job, ptnFBFXBQItemTitle), {{"Description", QStringLiteral("Works of unit %1").arg(unit)}});
    double billsAmount = 0;
    for (int b = 0; b < bills; ++b) {
        const double quantity = quantityOf(unit, b);
        // Rates cycle every 50 bills, from 20.0 up to 191.5.
        const double rate = 20.0 + (b % 50) * 3.5;
        // The code joins a fixed prefix, two digits of the unit and four of the bill: bill 12 of
        // unit 3 gives "0101030012".
        const KDSRecord bill = addRow(table(job, ptnFBFXBQItem),
            {{"BQItemTitleID", title.id()}, {"Code", QStringLiteral("0101%1%2").arg(unit, 2, 10, QLatin1Char('0')).arg(b + 1, 4, 10, QLatin1Char('0'))},
             {"Description", QStringLiteral("Bill %1 of unit %2").arg(b + 1).arg(unit)}, {"Unit", QStringLiteral("m3")},
             {"Quantity", quantity}, {"AutoPrecQuantity", quantity}, {"Rate", rate}, {"Amount", quantity * rate},
             {"QuantityExpr", numberText(quantity)}, {"QuantityIsZero", false}, {"IsPreDeleted", false}});
        // One norm item per bill, with the same quantity and rate, so both rows carry the same
        // amount.
        const KDSRecord norm = addRow(table(job, ptnFBFXNormItem),
            {{"BQItemID", bill.id()}, {"Code", QStringLiteral("A%1-%2").arg(unit).arg(b + 1)},
             {"Description", QStringLiteral("Norm item %1").arg(b + 1)}, {"Quantity", quantity}, {"AutoPrecQuantity", quantity},
             {"Usage", 1.0}, {"Rate", rate}, {"Amount", quantity * rate}, {"QuantityExpr", numberText(quantity)},
             {"NormItemType", 0}});
        // Bills with an even index get two detail rows, the others three. The step of 7 keeps the
        // resources within one norm item distinct: index 1 picks 3, 10 and 17.
        for (int u = 0; u < 2 + b % 2; ++u) {
            const int resource = (b * 3 + u * 7) % c_nResources;
            addRow(table(job, ptnFBFXLMMDetail), {{"NormItemID", norm.id()}, {"ResID", resourceIDs.at(resource)},
                                                  {"Quantity", quantity * (0.1 + u)}});
        }
        billsAmount += quantity * rate;
    }
    setValues(title, {{"Amount", billsAmount}});
    const KDSRecord measureTitle = addRow(table(job, ptnCSXMMeasureItemTitle), {{"Description", QStringLiteral("Measures")}});
    double measuresAmount = 0;
    // One measure for every five bills, rounded down but at least one, so 12 bills give two and 3
    // bills give one.
    for (int m = 0; m < std::max(1, bills / 5); ++m) {
        // The offset moves measures to another part of the pattern: the first measure of unit 1
        // has 69.25 where its first bill has 19.25.
        const double quantity = quantityOf(unit, m + 1000);
        const KDSRecord measure = addRow(table(job, ptnCSXMMeasureItem),
            {{"MeasureItemTitleID", measureTitle.id()}, {"Code", QStringLiteral("0117%1%2").arg(unit, 2, 10, QLatin1Char('0')).arg(m + 1, 4, 10, QLatin1Char('0'))},
             {"Description", QStringLiteral("Measure %1").arg(m + 1)}, {"Quantity", quantity}, {"Rate", 40.0},
             {"OrgRate", 40.0}, {"Amount", quantity * 40.0}, {"QuantityExpr", numberText(quantity)},
             {"QuantityIsZero", false}, {"IsPreDeleted", false}, {"IsQuantifiableBill", true}, {"EstiStyle", 0}});
        addRow(table(job, ptnCSXMNormItem), {{"MeasureItemID", measure.id()}, {"Code", QStringLiteral("A12-%1").arg(m + 1)},
                                             {"Description", QStringLiteral("Measure norm %1").arg(m + 1)},
                                             {"Quantity", quantity}, {"Rate", 40.0}, {"Amount", quantity * 40.0},
                                             {"QuantityExpr", numberText(quantity)}, {"NormItemType", 0}});
        measuresAmount += quantity * 40.0;
    }
    setValues(measureTitle, {{"Amount", measuresAmount}});
    // The 5000.0 is repeated in the title row and twice in the summary below; change them
    // together, or the totals no longer agree.
    addRow(table(job, ptnOtherItem), {{"Description", QStringLiteral("Provisional sum")}, {"Amount", 5000.0}});
    addRow(table(job, ptnOtherItemTitle), {{"Amount", 5000.0}});
    addDayWork(job, {{QStringLiteral("Labourer, day work"), 12.0, 180.0}});
    int sequence = 0;
    // List order sets the sequence numbers 1 to 4. Every second value must be a double: a plain
    // 5000 would make a pair of another type, and the list would not compile.
    for (const auto &line : {std::make_pair(QStringLiteral("Sub-item works"), billsAmount),
                             std::make_pair(QStringLiteral("Measures"), measuresAmount),
                             std::make_pair(QStringLiteral("Other items"), 5000.0),
                             std::make_pair(QStringLiteral("Total"), billsAmount + measuresAmount + 5000.0)}) {
        addRow(table(job, ptnSummary), {{"Description", line.first}, {"SequenceNo", QString::number(++sequence)},
                                        {"Amount", line.second}, {"Output", true}});
    }
    // Must follow the last row, as the copy takes the rows present at this moment.
    return pricingCopy(job);
}

} // namespace

// Uses findTable rather than table, which would throw: a job without the day-work tables is left
// unchanged. An empty list still adds the title, with an amount of 0.
void addDayWork(const KDSModel &job, const QVector<DayWorkSpec> &items)
{
    const KDSTable titles = job.findTable(dbnBusinessDB, ptnDayWorkItemTitle);
    const KDSTable rows = job.findTable(dbnBusinessDB, ptnDayWorkItem);
    if (titles.isNull() || rows.isNull())
        return;
    double amount = 0;
    const KDSRecord title = addRow(titles, {{"Description", QStringLiteral("Day work")}});
    for (const DayWorkSpec &item : items) {
        addRow(rows, {{"DayWorkItemTitleID", title.id()}, {"Description", item.description}, {"Quantity", item.quantity},
                      {"Rate", item.rate}, {"Amount", item.quantity * item.rate}, {"GrossRate", item.rate},
                      {"GrossAmount", item.quantity * item.rate}});
        amount += item.quantity * item.rate;
    }
    setValues(title, {{"Amount", amount}});
}

KDSModel pricingBillEditor(int bills)
{
    KDSModel model = editorModel(false);
    for (int b = 0; b < bills; ++b) {
        // Unit 0 is unused by the generated jobs, which count from 1, so the editor follows its
        // own series: 10.0, 23.25 and so on.
        const double quantity = quantityOf(0, b);
        addRow(table(model, ptnFBFXBQItem), {{"Code", QStringLiteral("E%1").arg(b + 1, 4, 10, QLatin1Char('0'))},
                                             {"Description", QStringLiteral("Editor bill %1").arg(b + 1)},
                                             {"Unit", QStringLiteral("m3")}, {"Quantity", quantity}, {"Rate", 30.0},
                                             {"Amount", quantity * 30.0}});
    }
    return model;
}

KDSModel pricingBuildingEditor(int items)
{
    return pricingBillEditor(items);
}

KDSModel billEditorTemplate()
{
    return editorModel(true);
}

KDSModel buildingEditorTemplate()
{
    return editorModel(true);
}

// The folder must end with a slash, since file names are appended to it directly.
void writeGeneratedPricingProject(const QString &folder, int units, int billsPerUnit, bool editors)
{
    KDSModel bid = measurementBid();
    // Unlike Option and JL_Option, this table starts without a record, so one is appended.
    addRow(table(bid, ptnBidOption), {{"BidClassificationID", QStringLiteral("DemoBid")}});
    addDictionaries(bid);
    addRow(table(bid, ptnBidNode), {{"id", 1}, {"NodeName", QStringLiteral("Generated project")}, {"NodeType", 0},
                                    {"NodeSource", 0}});
    for (int u = 0; u < units; ++u) {
        // Id 1 belongs to the root, so the first unit is node 2 and its job is Job2.KDS, although
        // it is named "Unit 1".
        const int id = u + 2;
        addRow(table(bid, ptnBidNode), {{"id", id}, {"PID", 1}, {"NodeName", QStringLiteral("Unit %1").arg(u + 1)},
                                        {"NodeType", 2}, {"NodeSource", 0}, {"NormDBID", 1}, {"NormDBSeriesID", c_sSeries}});
        writeModel(generatedJob(u + 1, billsPerUnit), folder + QStringLiteral("KDSFiles/Job%1.KDS").arg(id));
    }
    if (editors) {
        // With editors, at most 998 units fit below the fixed id 1000.
        addRow(table(bid, ptnBidNode), {{"id", 1000}, {"PID", 1}, {"NodeName", QStringLiteral("Bills")}, {"NodeType", 3}, {"NodeSource", 0}});
        addRow(table(bid, ptnBidNode), {{"id", 1001}, {"PID", 1}, {"NodeName", QStringLiteral("Building")}, {"NodeType", 4}, {"NodeSource", 0}});
        writeModel(pricingBillEditor(billsPerUnit), folder + QStringLiteral("KDSFiles/BidEditor.KDS"));
        writeModel(pricingBuildingEditor(billsPerUnit), folder + QStringLiteral("KDSFiles/Building1001.KDS"));
    }
    writeModel(pricingCopy(bid), folder + QStringLiteral("Pricing.KDS"));
}

} // namespace makedata
