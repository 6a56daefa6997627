/*
 * Builds two sample projects from the fixed tables below, one measured over three periods and one
 * a tender, and writes each as a bid file with a job file per unit. Each UnitSpec goes through
 * buildJob, which adds resources first, then bills and measures that refer to them, and last the
 * summary, while a JobTotals collects the amounts. Those totals are set on the unit's bid node and
 * summed for its parents. The bid stays in memory through the loop over the units and is written
 * last, since each unit still adds to it.
 */
#include "SampleProjects.h"

#include "DataModels.h"
#include "PricingProject.h"
#include "KDSField.h"
#include "PRXNameConsts.h"
#include "TKWConsts.h"
#include "TKWSyncJobResToBid.h"

#include <QHash>

#include <cmath>

#include <vector>

namespace makedata {

const QString c_sMeasurementBidFile = QStringLiteral("DemoProject.KDS");
const QString c_sPricingBidFile = QStringLiteral("DemoPricing.KDS");

namespace {

// ---- What the sample projects hold --------------------------------------------------------------

constexpr int c_nPeriods = 3;       // measurement periods 1 to 3 (ids equal to their indexes)
constexpr int c_nCurrentPeriod = 3; // the period being measured now
// Indexed by period minus one. If c_nPeriods grows and this list does not, the new entries are
// null pointers; the quantity and rate arrays below would likewise be filled up with zeros without
// a compile error.
const char *const c_balancePeriods[c_nPeriods] = {"2024-03", "2024-04", "2024-05"};
// The bid nodes of the pricing sample's bill editor and building editor.
constexpr int c_nPricingBillEditorNode = 20;
constexpr int c_nPricingBuildingEditorNode = 21;
// The cost id under which a bid node's period row carries the period's measured amount.
constexpr int c_nPeriodAmountCostID = 1;

// One resource with its prices. The code is the key by which Usage refers to it, so it has to be
// unique in c_resources: resourceSpec answers the first match.
struct ResourceSpec {
    const char *code;
    int costTypeID; // 1 labour, 2 material, 3 machine (CostTypeDict)
    const char *description;
    const char *spec;
    const char *unit;
    // Serves as contract rate and base-period rate, and is the rate from which norm item rates are
    // built.
    double budgetRate;
    // Entry 0 becomes the resource's MarketRate and the entry of the current period its
    // JL_CurPeriodMarketRate; C15 concrete gets 410 and 420.
    double periodMarketRates[c_nPeriods];
};

// A job receives rows just for the resources its norm items use, in order of first use and not in
// the order of this table. The foundations use five of these, so their job has no tower crane.
const ResourceSpec c_resources[] = {
    {"00010101", 1, "Labourer", "", "man-day", 120, {150, 155, 158}},
    {"80210101", 2, "Ready-mixed concrete", "C15", "m3", 380, {410, 415, 420}},
    {"80210501", 2, "Ready-mixed concrete", "C30", "m3", 450, {480, 486, 492}},
    {"01010301", 2, "Reinforcing bar", "HRB400 12-25mm", "t", 4200, {4600, 4550, 4680}},
    {"05030101", 2, "Formwork timber", "", "m3", 1800, {1850, 1850, 1870}},
    {"04090101", 2, "Planting soil", "", "m3", 60, {65, 65, 66}},
    {"07010101", 2, "Granite paving slab", "600x300x30", "m2", 110, {118, 120, 121}},
    {"99010101", 3, "Crawler excavator", "1 m3 bucket", "shift", 1100, {1150, 1160, 1180}},
    {"99050101", 3, "Tower crane", "QTZ80", "shift", 950, {1000, 1000, 1020}},
};

// Links a norm item to a resource by code. A code that c_resources lacks ends the program in
// resourceSpec.
struct Usage {
    const char *resourceCode;
    // Multiplied by the bill's quantity: 0.05 man-days per m3 over 1200 m3 of trench gives 60
    // man-days in the contract.
    double perUnit; // of the resource per unit of the norm item
};

// A bill (sub-item or measure) with the one norm item it is priced by; the norm item has the bill's
// unit and quantity.
struct BillSpec {
    const char *code;
    const char *description;
    const char *unit;
    double contractQuantity;
    double rate;
    // Amounts of the single period, not running totals: the trench has 400, 500 and 200, together
    // 1100 of its 1200 m3. In the data below the sum of the periods stays within the contract
    // quantity.
    double measured[c_nPeriods]; // quantity measured in each period
    // In the data below this does not exceed the quantity measured in the same period.
    double declared[c_nPeriods]; // quantity declared for payment in each period
    const char *normCode;
    const char *normDescription;
    // Left empty for measures, whose norm items take the bill's rate instead of a rate built from
    // resources.
    std::vector<Usage> usages;   // the norm item's resources (sub-item bills only)
};

struct OtherItemSpec {
    const char *description;
    double amount;
};

// One unit project: a bid node plus a job file. Both samples are built from the same three units,
// so a change here alters the measurement project and the tender alike.
struct UnitSpec {
    // The node id in the measurement sample, where it also numbers the job file. The tender uses
    // this id minus one.
    int bidNodeID;
    const char *name;
    // Used by the measurement sample alone: 2 is the tower node, 1 the root. The tender puts its
    // units directly under the root.
    int parentID;
    int htType; // 0 inside the contract, 2 outside it
    const char *billTitle;
    std::vector<BillSpec> bills;
    const char *measureTitle;
    std::vector<BillSpec> measures;
    std::vector<OtherItemSpec> otherItems;
};

// The vectors in these unit tables are filled during static initialisation, so the writers at the
// end must not be called from the initialiser of a global in another source file. The contract
// total of this unit is 272300 for bills, 55120 for measures and 5000 for other items, 332420 in
// all.
const UnitSpec c_foundations = {
    3, "Earthworks and foundations", 2, 0, "Earthworks and foundations",
    {
        {"010101003001", "Excavate foundation trench", "m3", 1200, 32.5, {400, 500, 200}, {380, 480, 200},
         "A1-27", "Machine excavation of trenches", {{"00010101", 0.05}, {"99010101", 0.004}}},
        {"010501001001", "C15 concrete blinding", "m3", 85, 520, {30, 40, 10}, {30, 40, 5},
         "A4-1", "Concrete blinding C15", {{"00010101", 0.9}, {"80210101", 1.015}}},
        {"010501003001", "C30 concrete strip foundation", "m3", 310, 610, {0, 150, 100}, {0, 140, 90},
         "A4-5", "Strip foundation C30", {{"00010101", 1.1}, {"80210501", 1.015}, {"05030101", 0.012}}},
    },
    "Measures",
    {
        {"011702001001", "Formwork to foundations", "m2", 640, 58, {0, 300, 180}, {0, 300, 150},
         "A12-1", "Timber formwork to foundations", {}},
        {"011701001001", "Scaffolding to foundation works", "item", 1, 18000, {0.3, 0.4, 0.2}, {0.3, 0.4, 0.1},
         "A11-1", "Scaffolding", {}},
    },
    {{"Provisional sum for ground investigation", 5000}},
};

// Has no other items, so its job gets an other-item title with amount 0. The crane measure is
// measured in period 1 alone, which gives a row whose current quantity is zero.
const UnitSpec c_structure = {
    4, "Main structure", 2, 0, "Reinforced concrete structure",
    {
        {"010502001001", "C30 concrete columns", "m3", 180, 680, {20, 60, 45}, {20, 55, 40},
         "A4-18", "Columns C30", {{"00010101", 1.6}, {"80210501", 1.015}, {"99050101", 0.05}}},
        {"010515001001", "Reinforcing bar HRB400", "t", 95, 5200, {10, 30, 25}, {10, 28, 22},
         "A4-330", "Bar reinforcement HRB400", {{"00010101", 6.5}, {"01010301", 1.02}, {"99050101", 0.1}}},
        {"010505001001", "C30 concrete slabs", "m3", 240, 640, {0, 80, 70}, {0, 75, 60},
         "A4-33", "Slabs C30", {{"00010101", 1.3}, {"80210501", 1.015}, {"05030101", 0.01}}},
    },
    "Measures",
    {
        {"011702002001", "Formwork to columns and slabs", "m2", 1500, 62, {200, 500, 400}, {200, 450, 350},
         "A12-20", "Timber formwork to columns and slabs", {}},
        {"011705001001", "Tower crane, erect and dismantle", "item", 1, 35000, {0.5, 0, 0}, {0.5, 0, 0},
         "A13-1", "Tower crane erection", {}},
    },
    {},
};

// Hangs directly under the root and lies outside the contract, so its amounts count for the whole
// project but not for the tower. Its first period is empty in both bills and in the measure.
const UnitSpec c_landscaping = {
    5, "Landscaping (variation works)", 1, 2, "Landscaping",
    {
        {"050101001001", "Planting soil, spread and level", "m3", 150, 95, {0, 60, 50}, {0, 60, 40},
         "E1-1", "Spread planting soil", {{"00010101", 0.2}, {"04090101", 1.0}}},
        {"040204001001", "Granite paving", "m2", 420, 160, {0, 100, 150}, {0, 90, 120},
         "E2-12", "Lay granite paving", {{"00010101", 0.25}, {"07010101", 1.02}, {"80210101", 0.03}}},
    },
    "Measures",
    {
        {"011707001001", "Temporary site fencing", "item", 1, 6000, {0, 0.5, 0.3}, {0, 0.5, 0.3},
         "A14-3", "Temporary fencing", {}},
    },
    {},
};

const ResourceSpec &resourceSpec(const char *code)
{
    // A linear search over the whole code; the reference answered points into the static table and
    // stays valid for the life of the program.
    for (const ResourceSpec &spec : c_resources) {
        if (qstrcmp(spec.code, code) == 0)
            return spec;
    }
    // qFatal ends the program, so a mistyped code in a Usage stops the run instead of producing a
    // job with a dangling resource.
    qFatal("no resource with the code %s", code);
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Per hundred of the contract quantity, to four decimals.
double percent(double quantity, double contract)
{
    // A contract quantity of zero answers 0 instead of dividing by it. Scaling by a million before
    // rounding and by ten thousand after keeps four decimals of a percentage: 500 of 1200 gives
    // 416667 and then 41.6667.
    return contract == 0 ? 0 : std::round(quantity / contract * 1000000) / 10000;
}

// ---- Jobs ---------------------------------------------------------------------------------------

enum class Stage {
    Pricing,    // the tender: quantities are the contract's, nothing is measured
    Measurement // measured period by period
};

// Sums of one job, or of several after addTotals. At the Pricing stage the current amount equals
// the contract amount, because the quantities used are the contract's.
struct JobTotals {
    double contractAmount = 0;
    double currentAmount = 0;
    // Covers bills and measures without the other items, and stays zero at the Pricing stage. For
    // the foundations period 3 holds 86740, while currentAmount is 91740 with the provisional sum
    // of 5000.
    double periodAmounts[c_nPeriods] = {};
};

void addPeriods(const KDSModel &model)
{
    // The id is set equal to the index because the period rows nested in bills, resources and
    // nodes, and JL_CurPeriodID, name a period by this number.
    for (int period = 1; period <= c_nPeriods; ++period)
        addRow(table(model, ptnJL_Period), {{"id", period}, {"Index", period}});
}

void setJobOptions(const KDSModel &job, const UnitSpec &unit)
{
    // Changes row 0 instead of adding one, so the model from measurementJob must already hold an
    // option row; the same goes for JL_Option below.
    setValues(table(job, ptnOption).record(0),
              {{"NormDBSeriesID", QStringLiteral("DemoSeries")}, {"BQDBID", 1}, {"NormDBID", 1}, {"BQLocked", false},
               {"ShowLMMDetail", true}, {"IsCompleteRate", false}, {"TaxMethod", 0}, {"JobName", text(unit.name)},
               {"TemplateName", unit.htType == 0 ? QStringLiteral("Measurement job inside the contract")
                                                 : QStringLiteral("Measurement job outside the contract")}});
    // Set at both stages. The current period here has to agree with c_nCurrentPeriod, by which the
    // quantities of the bills and resources are picked.
    setValues(table(job, ptnJL_Option).record(0),
              {{"JL_CurPeriodID", c_nCurrentPeriod}, {"JL_LaborRiskScopeHigh", 5.0}, {"JL_LaborRiskScopeLow", -5.0},
               {"JL_MachineRiskScopeHigh", 5.0}, {"JL_MachineRiskScopeLow", -5.0}, {"JL_MaterialRiskScopeHigh", 5.0},
               {"JL_MaterialRiskScopeLow", -5.0}, {"JC_CostSet_RG", 1}, {"JC_CostSet_CL", 1}, {"JC_CostSet_JX", 1},
               {"JL_LaborBalanceStyle", 1}, {"JL_MachineBalanceStyle", 1}, {"JL_MaterialBalanceStyle", 1}});
}

// The job's resources: one row per resource its norm items use, with its quantities summed from the
// norm items' resource rows. Answers the resource id by code.
QHash<QString, int> addResources(const KDSModel &job, const UnitSpec &unit, Stage stage)
{
    struct Sums {
        double contract = 0;
        double periods[c_nPeriods] = {};
    };
    // Keeps the codes in order of first use. Iterating the QHash would give an order that is not
    // defined, and with it resource rows that could change places between runs.
    QVector<QString> codes;
    QHash<QString, Sums> sums;
    for (const BillSpec &bill : unit.bills) {
        for (const Usage &usage : bill.usages) {
            const QString code = text(usage.resourceCode);
            // Has to come before the lookup with sums[code], which inserts an empty entry and
            // would make each code look already known.
            if (!sums.contains(code))
                codes.append(code);
            // A resource used by several bills is added up here. Labour in the foundations comes
            // to 60 + 76.5 + 341 = 477.5 for the contract, and to 10 + 9 + 110 = 129 for period 3.
            Sums &sum = sums[code];
            sum.contract += bill.contractQuantity * usage.perUnit;
            for (int p = 0; p < c_nPeriods; ++p)
                sum.periods[p] += bill.measured[p] * usage.perUnit;
        }
    }
    QHash<QString, int> ids;
    for (const QString &code : qAsConst(codes)) {
        // The temporary byte array lives until the end of this statement, which is enough because
        // the reference answered refers to c_resources and not to the argument.
        const ResourceSpec &spec = resourceSpec(code.toLatin1().constData());
        const Sums &sum = sums[code];
        const double marketRate = spec.periodMarketRates[c_nCurrentPeriod - 1];
        // The tender shows the whole contract quantity, a measured job that of the current period
        // alone: 477.5 or 129 for the labour of the foundations.
        const double quantity = stage == Stage::Pricing ? sum.contract : sum.periods[c_nCurrentPeriod - 1];
        // MarketAmount is worked out with the rate of the first period, as MarketRate is, so
        // labour in the measured foundations has 129 * 150 = 19350. The current period's rate is
        // kept in its own field. JL_AdjustMarketRate is true for materials alone.
        KDSRecord resource = addRow(table(job, ptnResource),
            {{"Code", code}, {"CostTypeID", spec.costTypeID}, {"Description", text(spec.description)},
             {"Spec", text(spec.spec)}, {"Unit", text(spec.unit)}, {"IsProvisional", false}, {"SupplyTypeID", 1},
             {"MarketRate", spec.periodMarketRates[0]}, {"BudgetRate", spec.budgetRate}, {"SaveCostRatio", 0.0},
             {"NeedListDetail", false}, {"HasDetail", false}, {"JL_AdjustMarketRate", spec.costTypeID == 2},
             {"JL_ContractRate", spec.budgetRate}, {"TaxRatio", 0.0}, {"MixResTypeID", 0}, {"IsPercentRes", false},
             {"IsDeltaRes", false}, {"IsRefered", true}, {"IsSysDeltaRes", false}, {"JL_BalanceStyle", 1},
             {"Quantity", quantity}, {"MarketAmount", quantity * spec.periodMarketRates[0]},
             {"JL_CurPeriodMarketRate", marketRate}, {"JL_BasePeriodMarketRate", spec.budgetRate},
             {"JL_RiskScopeHigh", 5.0}, {"JL_RiskScopeLow", -5.0}, {"JC_CostSet", 1},
             {"JL_ContractQuantity", sum.contract}, {"JL_ContractAmount", sum.contract * spec.budgetRate}});
        KDSTable periods = nested(resource, QStringLiteral("JL_CalcPeriodDataDetail"));
        // The stage is part of the loop condition, so a tender leaves the nested period table
        // without rows.
        for (int p = 1; stage == Stage::Measurement && p <= c_nPeriods; ++p)
            addRow(periods, {{"id", p}, {"Quantity", sum.periods[p - 1]}, {"JL_CurPeriodMarketRate", spec.periodMarketRates[p - 1]}});
        // The id is known once the row exists; addSubItemBills needs it for the ResID of its
        // resource rows.
        ids.insert(code, resource.id());
    }
    return ids;
}

void addSubItemBills(const KDSModel &job, const UnitSpec &unit, Stage stage, const QHash<QString, int> &resourceIDs,
                     JobTotals &totals)
{
    // The title is added before its bills because they store its id; its amounts follow after the
    // loop, when they are known.
    const KDSRecord title = addRow(table(job, ptnFBFXBQItemTitle), {{"Description", text(unit.billTitle)}});
    double titleAmount = 0;
    double titleContract = 0;
    for (const BillSpec &bill : unit.bills) {
        const double contract = bill.contractQuantity;
        // The main quantity of bill, norm item and resource rows: the contract's for a tender,
        // otherwise that of the current period. Earlier periods appear just in the nested rows.
        const double quantity = stage == Stage::Pricing ? contract : bill.measured[c_nCurrentPeriod - 1];
        const double declared = stage == Stage::Pricing ? 0 : bill.declared[c_nCurrentPeriod - 1];
        KDSRecord row = addRow(table(job, ptnFBFXBQItem),
            {{"BQItemTitleID", title.id()}, {"Code", text(bill.code)}, {"Description", text(bill.description)},
             {"Unit", text(bill.unit)}, {"Quantity", quantity}, {"AutoPrecQuantity", quantity}, {"Rate", bill.rate},
             {"Amount", quantity * bill.rate}, {"QuantityExpr", numberText(quantity)}, {"JL_ContractQuantity", contract},
             {"JL_ContractAmount", contract * bill.rate}, {"JL_ContractRate", bill.rate}, {"QuantityIsZero", quantity == 0},
             {"IsPreDeleted", false}});
        // The percentages on the row itself are stored as text, those in the nested period rows as
        // numbers. The concrete strip foundation with 100 of 310 m3 gets 32.2581.
        if (stage == Stage::Measurement) {
            setValues(row, {{"JL_DeclareQuantity", declared}, {"JL_DeclareQuantityExpr", numberText(declared)},
                            {"JL_QuantityPercent", numberText(percent(quantity, contract))},
                            {"JL_DeclareQuantityPercent", numberText(percent(declared, contract))},
                            {"JL_DeclareQuantityIsZero", declared == 0}});
            KDSTable periods = nested(row, QStringLiteral("JL_CalcPeriodDataDetail"));
            for (int p = 1; p <= c_nPeriods; ++p) {
                const double measured = bill.measured[p - 1];
                const double declaredInPeriod = bill.declared[p - 1];
                addRow(periods, {{"id", p}, {"Quantity", measured}, {"QuantityExpr", numberText(measured)},
                                 {"JL_DeclareQuantity", declaredInPeriod},
                                 {"JL_DeclareQuantityPercent", percent(declaredInPeriod, contract)},
                                 {"JL_FBFXPercent", percent(measured, contract)},
                                 {"JL_FBFXDeclarePercent", percent(declaredInPeriod, contract)}});
                // The period amount uses the bill's rate, not the norm item's: period 3 of the
                // trench adds 200 * 32.5 = 6500.
                totals.periodAmounts[p - 1] += measured * bill.rate;
            }
        }
        // The norm item's rate is the sum of its resources at budget rate: the trench gets 0.05 *
        // 120 + 0.004 * 1100 = 10.4. It is independent of the bill's rate of 32.5, so the two
        // amounts differ and just the bill's enters the totals.
        double normRate = 0;
        for (const Usage &usage : bill.usages)
            normRate += usage.perUnit * resourceSpec(usage.resourceCode).budgetRate;
        const KDSRecord norm = addRow(table(job, ptnFBFXNormItem),
            {{"BQItemID", row.id()}, {"Code", text(bill.normCode)}, {"Description", text(bill.normDescription)},
             {"Quantity", quantity}, {"AutoPrecQuantity", quantity}, {"Usage", 1.0}, {"Rate", normRate},
             {"Amount", quantity * normRate}, {"QuantityExpr", numberText(quantity)}, {"JL_ContractQuantity", contract},
             {"JL_ContractAmount", contract * normRate}, {"JL_ContractRate", normRate}, {"NormItemType", 0}});
        if (stage == Stage::Measurement)
            setValues(norm, {{"JL_DeclareQuantityExpr", numberText(declared)}});
        for (const Usage &usage : bill.usages) {
            // Over the job, these quantities add up to the resource's own, as addResources walks
            // the same usages. That walk also guarantees the code is found here; for an unknown
            // one QHash::value would answer 0.
            addRow(table(job, ptnFBFXLMMDetail),
                   {{"NormItemID", norm.id()}, {"ResID", resourceIDs.value(text(usage.resourceCode))},
                    {"Quantity", quantity * usage.perUnit}, {"JL_ContractQuantity", contract * usage.perUnit}});
        }
        titleAmount += quantity * bill.rate;
        titleContract += contract * bill.rate;
    }
    // addOtherItemsAndSummary reads these two amounts back from the title row, so they must be set
    // before it runs.
    setValues(title, {{"Amount", titleAmount}, {"JL_ContractAmount", titleContract}});
    totals.currentAmount += titleAmount;
    totals.contractAmount += titleContract;
}

void addMeasureBills(const KDSModel &job, const UnitSpec &unit, Stage stage, JobTotals &totals)
{
    // Follows the same path as the sub-item bills, but without resource rows, so measures do not
    // count in the job's resource quantities.
    const KDSRecord title = addRow(table(job, ptnCSXMMeasureItemTitle), {{"Description", text(unit.measureTitle)}});
    double titleAmount = 0;
    double titleContract = 0;
    for (const BillSpec &bill : unit.measures) {
        const double contract = bill.contractQuantity;
        const double quantity = stage == Stage::Pricing ? contract : bill.measured[c_nCurrentPeriod - 1];
        const double declared = stage == Stage::Pricing ? 0 : bill.declared[c_nCurrentPeriod - 1];
        KDSRecord row = addRow(table(job, ptnCSXMMeasureItem),
            {{"MeasureItemTitleID", title.id()}, {"Code", text(bill.code)}, {"Description", text(bill.description)},
             {"Quantity", quantity}, {"Amount", quantity * bill.rate}, {"Rate", bill.rate}, {"OrgRate", bill.rate},
             {"JL_ContractQuantity", contract}, {"JL_ContractAmount", contract * bill.rate},
             {"JL_ContractRate", bill.rate}, {"JL_ContractOrgRate", bill.rate}, {"QuantityExpr", numberText(quantity)},
             {"QuantityIsZero", quantity == 0}, {"IsPreDeleted", false}, {"IsQuantifiableBill", true}, {"EstiStyle", 0},
             {"JL_QuantityCalcStyleID", 3}});
        // Here the percentages are numbers on the row as well. Foundation formwork with 180 of 640
        // m2 measured gets 28.125, and 150 declared gets 23.4375. The expression backup holds the
        // contract quantity, not the measured one.
        if (stage == Stage::Measurement) {
            setValues(row, {{"JL_DeclareQuantity", declared}, {"JL_DeclareQuantityExpr", numberText(declared)},
                            {"JL_Percent", percent(quantity, contract)}, {"JL_ActualPercent", percent(quantity, contract)},
                            {"JL_DeclarePercent", percent(declared, contract)}, {"JL_DeclareQuantityIsZero", declared == 0},
                            {"JL_QuantityExprBackUp", numberText(contract)}, {"JL_IsNewPercentQuantityMode", true}});
            KDSTable periods = nested(row, QStringLiteral("JL_CalcPeriodDataDetail"));
            for (int p = 1; p <= c_nPeriods; ++p) {
                const double measured = bill.measured[p - 1];
                const double declaredInPeriod = bill.declared[p - 1];
                addRow(periods, {{"id", p}, {"Quantity", measured}, {"QuantityExpr", numberText(measured)},
                                 {"JL_DeclareQuantity", declaredInPeriod},
                                 {"JL_DeclarePercent", percent(declaredInPeriod, contract)},
                                 {"JL_Percent", percent(measured, contract)},
                                 {"JL_ActualPercent", percent(measured, contract)}, {"JL_QuantityCalcStyleID", 3}});
                // Adds to the same period sums as the sub-item bills, so a period's amount covers
                // both.
                totals.periodAmounts[p - 1] += measured * bill.rate;
            }
        }
        // With no usages to build a rate from, the norm item carries the bill's rate and so also
        // its amount.
        const KDSRecord norm = addRow(table(job, ptnCSXMNormItem),
            {{"MeasureItemID", row.id()}, {"Code", text(bill.normCode)}, {"Description", text(bill.normDescription)},
             {"Quantity", quantity}, {"Amount", quantity * bill.rate}, {"Rate", bill.rate},
             {"QuantityExpr", numberText(quantity)}, {"JL_ContractQuantity", contract},
             {"JL_ContractAmount", contract * bill.rate}, {"JL_ContractRate", bill.rate}, {"NormItemType", 0}});
        // Unlike the norm items of sub-item bills, these have period rows of their own, which hold
        // just the declared expression.
        if (stage == Stage::Measurement) {
            setValues(norm, {{"JL_DeclareQuantityExpr", numberText(declared)}});
            KDSTable periods = nested(norm, QStringLiteral("JL_CalcPeriodDataDetail"));
            for (int p = 1; p <= c_nPeriods; ++p)
                addRow(periods, {{"id", p}, {"JL_DeclareQuantityExpr", numberText(bill.declared[p - 1])}});
        }
        titleAmount += quantity * bill.rate;
        titleContract += contract * bill.rate;
    }
    setValues(title, {{"Amount", titleAmount}, {"JL_ContractAmount", titleContract}});
    totals.currentAmount += titleAmount;
    totals.contractAmount += titleContract;
}

void addOtherItemsAndSummary(const KDSModel &job, const UnitSpec &unit, JobTotals &totals)
{
    // Other items are not measured by period: their full amount goes into the current and the
    // contract total at either stage, and into no period amount.
    double others = 0;
    for (const OtherItemSpec &item : unit.otherItems) {
        addRow(table(job, ptnOtherItem), {{"Description", text(item.description)}, {"Amount", item.amount},
                                          {"JL_ContractAmount", item.amount}, {"JL_Percent", 0.0}});
        others += item.amount;
    }
    // Added even when the unit has no other items, with both amounts zero.
    addRow(table(job, ptnOtherItemTitle), {{"Amount", others}, {"JL_ContractAmount", others}});
    totals.contractAmount += others;
    totals.currentAmount += others;

    // The summary takes its first two lines from row 0 of the title tables, which is why both bill
    // functions must have run before.
    const KDSTable bills = table(job, ptnFBFXBQItemTitle);
    const KDSTable measures = table(job, ptnCSXMMeasureItemTitle);
    struct Line {
        const char *code;
        const char *description;
        double amount;
        double contract;
    };
    // The total line comes from the running totals, to which the other items have just been added.
    // For the measured foundations it is 72700 + 14040 + 5000 = 91740, the sum of the three lines
    // above it.
    const Line lines[] = {
        {"FBFXHJ", "Sub-item works", bills[0].asFloat(QStringLiteral("Amount")), bills[0].asFloat(QStringLiteral("JL_ContractAmount"))},
        {"CSXMHJ", "Measures", measures[0].asFloat(QStringLiteral("Amount")), measures[0].asFloat(QStringLiteral("JL_ContractAmount"))},
        {"QTXMHJ", "Other items", others, others},
        {"ZJ", "Total", totals.currentAmount, totals.contractAmount},
    };
    // Raised before use and stored as text, so the lines are numbered "1" to "4".
    int sequence = 0;
    for (const Line &line : lines) {
        addRow(table(job, ptnSummary), {{"CostCode", text(line.code)}, {"Description", text(line.description)},
                                        {"SequenceNo", QString::number(++sequence)}, {"Amount", line.amount},
                                        {"JL_ContractAmount", line.contract}, {"Output", true}, {"IsProtected", false}});
    }
    // cost index 1: the contract total of the job
    addRow(table(job, ptnCostIndex), {{"id", 1}, {"Value", totals.contractAmount}});
}

KDSModel buildJob(const UnitSpec &unit, Stage stage, JobTotals &totals)
{
    // The order matters: resources give the ids for the bills, and the summary needs the finished
    // titles and totals. The totals passed in must be zero, since the steps add to them and the
    // total line would otherwise include another job.
    KDSModel job = measurementJob();
    setJobOptions(job, unit);
    if (stage == Stage::Measurement)
        addPeriods(job);
    const QHash<QString, int> resourceIDs = addResources(job, unit, stage);
    addSubItemBills(job, unit, stage, resourceIDs, totals);
    addMeasureBills(job, unit, stage, totals);
    addOtherItemsAndSummary(job, unit, totals);
    return job;
}

// The job's contract copy: the job as the contract stands, every row applied (JL_HTState 1), nothing
// measured or declared; its rows keep the job's ids, which is how the two are matched.
KDSModel contractCopy(const KDSModel &job)
{
    // All changes below are made on the clone, so the job passed in keeps its measured quantities.
    KDSModel copy = job.clone();
    setValues(table(copy, ptnOption).record(0), {{"JL_HTState", 1}});
    // The clone brings the nested period rows along, and these hold measured and declared
    // quantities, so they are emptied. Rows without such a nested table are passed over.
    const auto clearPeriods = [](const KDSRecord &row) {
        if (row.hasField(QStringLiteral("JL_CalcPeriodDataDetail")))
            nested(row, QStringLiteral("JL_CalcPeriodDataDetail")).clear();
    };
    // These tables do not share one set of fields, so each field is looked up with hasField before
    // it is touched.
    for (const QString &name : {ptnFBFXBQItemTitle, ptnFBFXBQItem, ptnFBFXNormItem, ptnFBFXLMMDetail, ptnCSXMMeasureItem,
                                ptnCSXMNormItem, ptnResource}) {
        const KDSTable rows = table(copy, name);
        for (int i = 0; i < rows.recordCount(); ++i) {
            KDSRecord row = rows[i];
            if (row.hasField(QStringLiteral("JL_HTState")))
                setValues(row, {{"JL_HTState", 1}});
            // A row whose contract quantity is null keeps its quantity. Otherwise the current one
            // is replaced: labour in the foundations goes from 129 back to 477.5, and the
            // expression follows where there is one, so that text and number agree.
            if (row.hasField(QStringLiteral("JL_ContractQuantity")) && !row.isNull(QStringLiteral("JL_ContractQuantity"))) {
                const double contract = row.asFloat(QStringLiteral("JL_ContractQuantity"));
                setValues(row, {{"Quantity", contract}});
                if (row.hasField(QStringLiteral("QuantityExpr")))
                    setValues(row, {{"QuantityExpr", numberText(contract)}});
            }
            // The amount is copied from the stored contract amount and not multiplied anew, so it
            // also works for title rows, whose amounts are sums.
            if (row.hasField(QStringLiteral("Amount")) && row.hasField(pfnJL_ContractAmount) && !row.isNull(pfnJL_ContractAmount))
                setValues(row, {{"Amount", row.asFloat(pfnJL_ContractAmount)}});
            // Number fields become null, which differs from a declared 0.
            for (const char *declared : {"JL_DeclareQuantity", "JL_Percent", "JL_ActualPercent", "JL_DeclarePercent"}) {
                if (row.hasField(text(declared)))
                    row.setIsNull(text(declared), true);
            }
            // These fields hold text, so they are cleared through setExpression instead of being
            // set to null.
            for (const char *expression : {"JL_DeclareQuantityExpr", "JL_QuantityPercent", "JL_DeclareQuantityPercent"}) {
                if (row.hasField(text(expression)))
                    row.setExpression(text(expression), QString());
            }
            clearPeriods(row);
        }
    }
    return copy;
}

// ---- Bids ---------------------------------------------------------------------------------------

KDSRecord addBidNode(const KDSModel &bid, int id, const char *name, int nodeType, int parentID, int htType)
{
    // The id fills the last twelve digits of the GUID, padded with zeros: node 3 ends in
    // 000000000003. This keeps the GUID unique within a bid and the same in each run.
    KDSRecord node = addRow(table(bid, ptnBidNode), {{"id", id}, {"NodeName", text(name)}, {"NodeType", nodeType},
                                                      {"NodeSource", 0}, {"JL_HTType", htType},
                                                      {"GUID", QStringLiteral("{00000000-0000-4000-8000-%1}").arg(id, 12, 10, QLatin1Char('0'))},
                                                      {"CostList", QString()}});
    // The root is added with -1 as parent, and its PID is then left unset.
    if (parentID > 0)
        setValues(node, {{"PID", parentID}});
    // Type 2 is the node of a unit project, the kind that has a job file here.
    if (nodeType == 2)
        setValues(node, {{"NormDBSeriesID", QStringLiteral("DemoSeries")}, {"NormDBID", 1}});
    return node;
}

void setNodeAmounts(KDSRecord node, const JobTotals &totals, Stage stage)
{
    // Works for a unit's own totals as well as for the sums of a parent node.
    setValues(node, {{"JL_ContractAmount", totals.contractAmount}, {"Amount", totals.currentAmount}});
    KDSTable periods = nested(node, QStringLiteral("JL_CalcPeriodDataDetail"));
    for (int p = 1; stage == Stage::Measurement && p <= c_nPeriods; ++p) {
        // Cost id and amount are joined by a semicolon: for the foundations in period 3, cost id 1
        // is followed by 86740. Both texts go into a single arg call, so nothing in the first can
        // be taken for a placeholder of the second.
        const QString periodText = QStringLiteral("%1;%2").arg(QString::number(c_nPeriodAmountCostID), numberText(totals.periodAmounts[p - 1]));
        addRow(periods, {{"id", p}, {"JL_PeriodData", periodText}});
    }
}

void addTotals(JobTotals &into, const JobTotals &unit)
{
    // Used to roll units up to their parents: the contract amounts of foundations and structure,
    // 332420 and 898000, give the tower 1230420.
    into.contractAmount += unit.contractAmount;
    into.currentAmount += unit.currentAmount;
    for (int p = 0; p < c_nPeriods; ++p)
        into.periodAmounts[p] += unit.periodAmounts[p];
}

void setBidOptions(const KDSModel &bid, const char *projectName)
{
    // The bid option row is added, whereas the general options go into a row 0 that measurementBid
    // must already have supplied.
    addRow(table(bid, ptnBidOption), {{"BidClassificationID", QStringLiteral("DemoBid")}});
    setValues(table(bid, ptnOption).record(0), {{"TaxMethod", 0}, {"IsCompleteRate", false}});
    // The title comes first because each fact below stores its id.
    const KDSRecord title = addRow(table(bid, ptnProjectInfoTitle), {{"Description", c_sProjectInfo}});
    const std::pair<const char *, const char *> facts[] = {{"ProjectName", projectName},
                                                          {"Employer", "Riverside Development Ltd."},
                                                          {"Contractor", "Demo Construction Co."}};
    for (const auto &fact : facts) {
        addRow(table(bid, ptnProjectInfo), {{"ProjectInfoTitleID", title.id()}, {"Code", text(fact.first)},
                                            {"Content", text(fact.second)}, {"Visible", true}});
    }
}

void writeJob(const KDSModel &job, const QString &folder, int bidNodeID)
{
    // The folder is put in front as it stands, so it has to end with a separator; the bid files
    // are named the same way.
    writeModel(job, folder + QStringLiteral("KDSFiles/Job%1.KDS").arg(bidNodeID));
}

} // namespace

void writeMeasurementSample(const QString &folder)
{
    KDSModel bid = measurementBid();
    const char *projectName = "Riverside Office Building";
    setBidOptions(bid, projectName);
    addDictionaries(bid);
    // The bid's periods are added here and not through addPeriods, because they also carry a
    // balance month and each has a schedule row.
    for (int period = 1; period <= c_nPeriods; ++period) {
        addRow(table(bid, ptnJL_Period), {{"id", period}, {"Index", period}, {"BalancePeriod", text(c_balancePeriods[period - 1])}});
        addRow(table(bid, ptnJL_Schedule), {{"JL_PeriodID", period}});
    }
    setValues(table(bid, ptnJL_Option).record(0), {{"JL_CurPeriodID", c_nCurrentPeriod}});

    // Root and tower are created before the units but get their amounts after the loop, when the
    // sums are complete.
    KDSRecord root = addBidNode(bid, 1, projectName, 0, -1, 0);
    setValues(root, {{"NormDBSeriesID", QStringLiteral("DemoSeries")}});
    KDSRecord tower = addBidNode(bid, 2, "Tower A", 1, 1, 0);
    JobTotals towerTotals;
    JobTotals rootTotals;
    for (const UnitSpec *unit : {&c_foundations, &c_structure, &c_landscaping}) {
        KDSRecord node = addBidNode(bid, unit->bidNodeID, unit->name, 2, unit->parentID, unit->htType);
        // Fresh for each unit, as buildJob requires; the sums over units are kept apart in
        // towerTotals and rootTotals.
        JobTotals totals;
        KDSModel job = buildJob(*unit, Stage::Measurement, totals);
        setNodeAmounts(node, totals, Stage::Measurement);
        // Foundations and structure have the tower as parent. Landscaping does not, so it reaches
        // the root's sum alone: 1230420 + 87450 = 1317870 for the contract.
        if (unit->parentID == tower.id())
            addTotals(towerTotals, totals);
        addTotals(rootTotals, totals);
        // the bid's resource summary and its per-period option snapshots, as the product keeps them
        TKWSyncJobResToBid::syncAllJobResToBid(bid, job, unit->bidNodeID);
        TKWSyncJobResToBid::upgradeJobOptionPeriod(bid, job, unit->bidNodeID);
        writeJob(job, folder, unit->bidNodeID);
        // Derived from the finished job, whose row ids it keeps, and written beside it under a
        // file name of its own.
        writeModel(contractCopy(job), folder + QStringLiteral("KDSFiles/") + CPRXHTFileName.arg(unit->bidNodeID));
    }
    setNodeAmounts(tower, towerTotals, Stage::Measurement);
    setNodeAmounts(root, rootTotals, Stage::Measurement);
    // Written after the loop because each unit adds its node, amounts and resource summary to the
    // bid.
    writeModel(bid, folder + c_sMeasurementBidFile);
}

// The tender of the measurement sample's three units under one project node, with day work in the
// first, and the bid's bill editor and a building editor.
void writePricingSample(const QString &folder)
{
    KDSModel bid = measurementBid();
    const char *projectName = "Riverside Office Building (tender)";
    setBidOptions(bid, projectName);
    addDictionaries(bid);
    KDSRecord root = addBidNode(bid, 1, projectName, 0, -1, 0);
    JobTotals rootTotals;
    // The stage Pricing makes buildJob take contract quantities and leave out periods and declared
    // values, so the same unit tables serve for the tender.
    for (const UnitSpec *unit : {&c_foundations, &c_structure, &c_landscaping}) {
        // There is no tower node here, so the ids move down by one: the units become nodes 2 to 4,
        // all under the root and with contract type 0 whatever the unit table says.
        KDSRecord node = addBidNode(bid, unit->bidNodeID - 1, unit->name, 2, 1, 0);
        JobTotals totals;
        KDSModel job = buildJob(*unit, Stage::Pricing, totals);
        // Must come before the job is converted and written. The totals were filled by buildJob
        // already, so the day work, 16 * 180 + 8 * 95 = 3640, is not part of the node's amount.
        if (unit == &c_foundations)
            addDayWork(job, {{QStringLiteral("Labourer, dewatering at night"), 16, 180}, {QStringLiteral("Pump, 100 mm"), 8, 95}});
        // The file is numbered by the node's id in this bid, so the foundations are Job2.KDS here
        // and Job3.KDS in the measurement sample.
        writeJob(pricingCopy(job), folder, node.id());
        setNodeAmounts(node, totals, Stage::Pricing);
        addTotals(rootTotals, totals);
    }
    setNodeAmounts(root, rootTotals, Stage::Pricing);
    // The editor nodes get no amounts and are not in the root's sum. Their ids lie well above
    // those of the units, so they do not collide.
    addBidNode(bid, c_nPricingBillEditorNode, "Bills of the tender", 3, 1, 0);
    addBidNode(bid, c_nPricingBuildingEditorNode, "Tower A building", 4, 1, 0);
    writeModel(pricingBillEditor(8), folder + QStringLiteral("KDSFiles/BidEditor.KDS"));
    // The building editor's file name contains its node id, so the node added above and this file
    // must use the same constant.
    writeModel(pricingBuildingEditor(5), folder + QStringLiteral("KDSFiles/Building%1.KDS").arg(c_nPricingBuildingEditorNode));
    // The conversion is applied to the bid last, after all nodes and amounts are in place.
    writeModel(pricingCopy(bid), folder + c_sPricingBidFile);
}

} // namespace makedata
