/*
 * Builds bid and job models in memory, with the tables and columns that tests work on, from short
 * field texts. bidModel and jobModel describe each table as a text; addTable and addNestedTable
 * pass it to addFields, which turns it into schema fields. The finished models hold one blank row
 * in each of their two option tables and no rows elsewhere. Tests then fill them, for bid nodes
 * and periods through addBidNode and addPeriod, which look up their table by name and so need a
 * model that has it.
 */
#include "TestModels.h"

#include "KDSException.h"
#include "KDSFieldSchema.h"
#include "KDSPropTable.h"
#include "PRXNameConsts.h"

#include <QRegularExpression>

namespace tkwtest {

namespace {

// Reads items of the form name:type or name:type>master, separated by white space. The first
// letter of the type picks the data type, and a last character 4 or 6 picks the field kind. So
// "QuantityExpr:f4" is a float expression field, and "PID:i>BidNode" is an integer data field with
// BidNode as its master table. A malformed item throws KDSException, and the items before it are
// by then already in the schema.
void addFields(KDSTableSchema schema, const QString &fields)
{
    const QStringList items = fields.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        // Split at ">" before looking for the colon, because a master name can hold a colon
        // itself: "BQItemID:i>FBFX:BQItem" gives "BQItemID:i" and "FBFX:BQItem".
        const QStringList parts = item.split(QLatin1Char('>'));
        const int colon = parts.first().indexOf(QLatin1Char(':'));
        // Refuses an item without a colon (-1) and one with an empty name (0).
        if (colon <= 0)
            throw KDSException(QStringLiteral("bad field item \"%1\"").arg(item));
        const QString name = parts.first().left(colon);
        const QString type = parts.first().mid(colon + 1);
        KDSDataType dataType = dtString;
        // An empty type gives the null character and so ends in the default branch, like an
        // unknown letter.
        switch ((type.isEmpty() ? QChar() : type.at(0)).unicode()) {
        case 'i': dataType = dtInteger; break;
        case 'f': dataType = dtFloat; break;
        case 's': dataType = dtString; break;
        case 'b': dataType = dtBoolean; break;
        case 'y': dataType = dtBytes; break;
        default: throw KDSException(QStringLiteral("bad field type in \"%1\"").arg(item));
        }
        // Without one of these endings the field is plain data, as with "f" or "i".
        const KDSFieldKind kind = type.endsWith(QLatin1Char('4')) ? fkExpression
                                  : type.endsWith(QLatin1Char('6')) ? fkNullExprData : fkData;
        KDSFieldSchema field = schema.addField(name, dataType, kind);
        if (parts.size() > 1)
            field.setMasterTable(parts.at(1));
        // True just after the first field went into an empty schema, so the first item of a text
        // becomes the primary key. Reordering a field text can therefore change the key of its
        // table.
        if (schema.fieldCount() == 1)
            schema.setPrimaryKey(name);
    }
}

// Shared by the option tables of both models and the period options of the bid, so these columns
// stay the same in all of them. The text has no space at either end; whatever is joined to it must
// bring the separator.
const char *const c_riskFields =
    "JL_LaborRiskScopeHigh:f JL_LaborRiskScopeLow:f JL_MachineRiskScopeHigh:f JL_MachineRiskScopeLow:f "
    "JL_MaterialRiskScopeHigh:f JL_MaterialRiskScopeLow:f JC_CostSet_RG:i JC_CostSet_CL:i JC_CostSet_JX:i "
    "JL_LaborBalanceStyle:i JL_MachineBalanceStyle:i JL_MaterialBalanceStyle:i";

// Resource columns common to the bid and the job. Both models put ResID in front, which keeps it
// the primary key, and add their own columns behind. A column added here appears in both resource
// tables.
const char *const c_resourceMergeFields =
    "Code:s CostTypeID:i Description:s Spec:s Unit:s IsProvisional:b SupplyTypeID:i MarketRate:f BudgetRate:f "
    "SaveCostRatio:f NeedListDetail:b HasDetail:b JL_AdjustMarketRate:b JL_ContractRate:f SWCID:i TaxRatio:f "
    "JL_ContractTaxRatio:f BudgetTaxRate:f MarketPreTaxRate:f MarketTaxRate:f MixResTypeID:i IsPercentRes:b "
    "IsDeltaRes:b";

// Converts the shared constants for joining with QString texts; they must stay within Latin-1.
QString text(const char *fields)
{
    return QString::fromLatin1(fields);
}

// Adds a row without setting any of its fields, for the option tables, where a test expects a
// record to be there already.
void addOneRecord(KDSTable table)
{
    table.append(table.newRecord());
}

} // namespace

// Splits the full name at its first colon: "FBFX:BQItem" becomes the table BQItem in the namespace
// FBFX. A name without a colon goes in whole with an empty namespace, since indexOf gives -1 and
// mid then starts at 0. The kind is passed on unchanged; the models here give 1 for the tables
// that get their single row at once.
KDSTable addTable(KDSDatabase database, const QString &fullName, const QString &fields, int kind)
{
    KDSTableSchema schema = KDSTableSchema::create();
    addFields(schema, fields);
    const int colon = fullName.indexOf(QLatin1Char(':'));
    const QString nameSpace = colon < 0 ? QString() : fullName.left(colon);
    return database.addTable(schema, nameSpace, fullName.mid(colon + 1), kind);
}

// Adds a table-valued field and fills the schema behind it, where the first item again becomes the
// primary key. The models call this on tables that have no rows yet, so no record exists before
// its nested field does. The nested schema is returned for further changes.
KDSTableSchema addNestedTable(KDSTableSchema schema, const QString &fieldName, const QString &fields)
{
    KDSTableSchema nested = schema.addField(fieldName, dtTable, fkTable).nestedSchema();
    addFields(nested, fields);
    return nested;
}

KDSModel bidModel()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    // PID names the node table itself as master, which makes the nodes a tree; addBidNode sets it
    // for child nodes.
    KDSTable nodes = addTable(db, ptnBidNode,
        QStringLiteral("BidNodeID:i PID:i>BidNode NodeType:i NodeName:s GUID:s NodeSource:i JL_HTType:i "
                       "JL_ContractAmount:f Amount:f Quantity:i CostList:s ContractCostList:y NormDBID:i "
                       "NormDBSeriesID:s ReportIDs:s ReportFolderIDs:s ReportMacroIDs:s ReportAttributes:s"));
    addNestedTable(nodes.schema(), QStringLiteral("JL_CalcPeriodDataDetail"), QStringLiteral("ID:i JL_PeriodData:s"));
    addNestedTable(nodes.schema(), ptnPrjInfo, QStringLiteral("ID:i Code:s Content:s"));
    addTable(db, ptnBidOption, QStringLiteral("ID:i BidClassificationID:s"));
    addOneRecord(addTable(db, ptnOption, QStringLiteral("ID:i TaxMethod:i IsCompleteRate:b JobTplTypeID:s"), 1));
    addTable(db, ptnJL_Period, QStringLiteral("JL_PeriodID:i Index:i BalancePeriod:s JL_SynFields:s JL_SynOriginalFields:s"));
    // JL_Period is added just before, as JL_CurPeriodID names it as master. The space that ends
    // the text keeps BidIdentify apart from the first risk field; without it the two would merge
    // into one item.
    addOneRecord(addTable(db, ptnJL_Option,
        QStringLiteral("ID:i IsLoadRate:b IsLoadTaxRate:b IsLoadTaxRatio:b JL_CurPeriodID:i>JL_Period JL_SynFields:s "
                       "JL_SynOriginalFields:s JL_IsUniteSetF0AndF1:b BidIdentify:s ") + text(c_riskFields), 1));
    addTable(db, ptnJL_Schedule, QStringLiteral("ID:i JL_PeriodID:i"));
    // Repeats the risk fields of the option table together with a node and a period id, so a test
    // can store values for one node in one period.
    addTable(db, ptnJobOptionPeriod, QStringLiteral("ID:i BidNodeID:i JL_PeriodID:i ") + text(c_riskFields));
    // The spaces around the shared columns are needed, since addFields separates items by white
    // space alone.
    KDSTable resources = addTable(db, ptnResource,
        QStringLiteral("ResID:i ") + text(c_resourceMergeFields)
            + QStringLiteral(" JL_ResHTType:b CostTypeNo:i Remark:s JL_SynFields:s JL_SynOriginalFields:s mainFields:s sameDetillRes:b"));
    addNestedTable(resources.schema(), ptnResourceDetail,
                   QStringLiteral("ID:i BidNodeID:i ResID:i JL_BalanceStyle:i RowID:i JL_PeriodData:s mainFields:s "
                                  "Code:s Description:s Quantity:f MarketRate:f"));
    addTable(db, ptnProjectInfoTitle, QStringLiteral("ProjectInfoTitleID:i Description:s"));
    addTable(db, ptnProjectInfo, QStringLiteral("ID:i ProjectInfoTitleID:i>ProjectInfoTitle Code:s Content:s Visible:b"));
    // These tables need no more than a key and a text, so they share one shape.
    for (const QString &dictionary : {ptnCostTypeDict, ptnSupplyTypeDict, ptnJC_CostSetType, ptnJL_BalanceStyleDict, ptnSWC,
                                      ptnPrecisionOption})
        addTable(db, dictionary, QStringLiteral("ID:i Description:s"));
    return model;
}

// Builds the job side in two parallel branches, FBFX and CSXM, in which titles hold items, items
// hold norm items and norm items hold details, each level linked through a master field. Master
// tables are added before the tables that refer to them, and a title table refers to itself
// through PID. The fields ending in 4 are created as expression fields, but no expressions are set
// here.
KDSModel jobModel()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    addOneRecord(addTable(db, ptnOption,
        QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i NormDBID:i BQLocked:b ShowLMMDetail:b JL_HTState:i IsCompleteRate:b "
                       "RateTypeID:i JobTplTypeID:s TaxMethod:i JobName:s EstiType:i BQEstiStyleName:s TemplateName:s "
                       "IsBeforeSBAndSDProject:b"), 1));
    addTable(db, ptnJL_Period, QStringLiteral("JL_PeriodID:i Index:i"));
    addOneRecord(addTable(db, ptnJL_Option,
        QStringLiteral("ID:i JL_CurPeriodID:i>JL_Period JL_SteelRiskScopeHigh:f JL_SteelRiskScopeLow:f JL_CustomJCCostIds:s ")
            + text(c_riskFields), 1));
    addTable(db, ptnCostIndex, QStringLiteral("CostIndexID:i Value:f"));
    // Has the columns of the bid's resource table that come from the shared text, plus the job's
    // own quantities, rates and period values. BidResID gives a test a place for the id of the
    // matching bid resource.
    addTable(db, ptnResource,
        QStringLiteral("ResID:i ") + text(c_resourceMergeFields)
            + QStringLiteral(" BidResID:i IsRefered:b IsSysDeltaRes:b JL_BalanceStyle:i Quantity:f JL_CurPeriodMarketRate:f "
                             "OSMQuantity:f JL_BasePeriodMarketRate:f JL_CurPeriodBalanceRate:f JL_RiskScopeHigh:f "
                             "JL_RiskScopeLow:f JC_CostSet:i JL_F0:f JL_F1:f JL_BasePeriodMarketRateSource:s "
                             "JL_CurPeriodMarketRateSource:s JL_BalanceQuantity:f JL_TaxRatio:f JL_BasePeriodTaxMarketRate:f "
                             "JL_CurPeriodTaxMarketRate:f PSCostRatio:f _MarketRate:f MarketAmount:f MarketTaxAmount:f "
                             "VATResFactor:f JL_ContractQuantity:f JL_ContractAmount:f JL_ContractOSMQuantity:f "
                             "JL_ContractMarketTaxRate:f JL_ContractMarketTaxAmount:f"));
    addTable(db, ptnFBFXBQItemTitle,
             QStringLiteral("BQItemTitleID:i PID:i>FBFX:BQItemTitle Description:s Quantity:f Amount:f JL_ContractQuantity:f "
                            "JL_ContractAmount:f JL_HTState:i BQRateLocked:b BGColor:i"));
    KDSTable bills = addTable(db, ptnFBFXBQItem,
        QStringLiteral("BQItemID:i BQItemTitleID:i>FBFX:BQItemTitle Code:s Description:s Spec:s Unit:s Quantity:f Rate:f "
                       "Amount:f AutoPrecQuantity:f QuantityExpr:f4 JL_ContractQuantity:f JL_ContractAmount:f JL_ContractRate:f "
                       "JL_DeclareQuantity:f JL_QuantityPercent:f4 JL_DeclareQuantityPercent:f4 JL_DeclareQuantityExpr:f4 "
                       "JL_DeclareQuantityIsZero:b QuantityIsZero:b IsPreDeleted:b JL_HTState:i JL_ModifiedInfo:s "
                       "JL_IsNewRecord:b JL_OriginalFieldValue:s JL_OriginalNormList:s GUID:s BGColor:i Comment:s "
                       "FontColor:i BQRateLocked:b"));
    // Types differ from the bill's own columns of the same name: QuantityExpr is a string here and
    // an expression field in the bill, and JL_DeclareQuantityPercent is a plain float here.
    addNestedTable(bills.schema(), QStringLiteral("JL_CalcPeriodDataDetail"),
                   QStringLiteral("ID:i Quantity:f QuantityExpr:s JL_DeclareQuantity:f JL_QuantityPercentExpr:s "
                                  "JL_DeclareQuantityPercent:f JL_DeclareQuantityCalcStyleID:i JL_QuantityCalcStyleIDExpr:s "
                                  "JL_FBFXPercent:f JL_FBFXDeclarePercent:f"));
    KDSTable billNorms = addTable(db, ptnFBFXNormItem,
             QStringLiteral("NormItemID:i BQItemID:i>FBFX:BQItem Code:s Description:s Quantity:f AutoPrecQuantity:f Usage:f "
                            "Rate:f Amount:f QuantityDetail:s QuantityExpr:f4 JL_DeclareQuantityExpr:f4 JL_ContractQuantity:f "
                            "JL_ContractAmount:f JL_ContractRate:f JL_HTState:i NormItemType:i GUID:s BGColor:i Comment:s "
                            "FontColor:i"));
    // a quantity edit rebuilds the norm items of its bill: found through this index, not by a scan
    billNorms.schema().addIndexField(QStringLiteral("BQItemID"));
    // NormItemID leads to the norm item and ResID carries a resource id, but only the first has a
    // master table set.
    addTable(db, ptnFBFXLMMDetail,
             QStringLiteral("LMMDetailID:i NormItemID:i>FBFX:NormItem ResID:i Quantity:f JL_ContractQuantity:f JL_HTState:i "
                            "MarketBaseQuantity:f4 BudgetBaseQuantity:f4 JL_DeclareMarketBaseQuantity:f4 "
                            "JL_DeclareBudgetBaseQuantity:f4"));
    addTable(db, ptnFBFXBQSpec, QStringLiteral("BQSpecID:i BQItemID:i>FBFX:BQItem Description:s Value:s"));
    addTable(db, ptnFBFXBQWorkScope, QStringLiteral("ID:i BQItemID:i>FBFX:BQItem Description:s"));
    // One shape for tables of which no more than an id and a description is needed.
    for (const QString &mirrored : {ptnFBFXLockedLMMDetailDict, ptnFBFXConvInfo, ptnMixResLMMDetail, ptnGrossRateTempletDict})
        addTable(db, mirrored, QStringLiteral("ID:i Description:s"));
    // Kept out of the loop above because the key has another name, FormboardIndexID.
    addTable(db, ptnFBFXFormboardIndex, QStringLiteral("FormboardIndexID:i Description:s"));
    addTable(db, ptnCSXMFormboardIndex, QStringLiteral("FormboardIndexID:i Description:s"));
    addTable(db, ptnFBFXMakeNormItem, QStringLiteral("ID:i NormItemID:i MakeResCode:s"));
    addTable(db, ptnCSXMMeasureItemTitle,
             QStringLiteral("MeasureItemTitleID:i PID:i>CSXM:MeasureItemTitle Description:s Quantity:f Amount:f "
                            "JL_ContractAmount:f BQRateLocked:b"));
    KDSTable measures = addTable(db, ptnCSXMMeasureItem,
        QStringLiteral("MeasureItemID:i MeasureItemTitleID:i>CSXM:MeasureItemTitle Code:s Description:s Quantity:f Amount:f "
                       "Rate:f OrgRate:f JL_ContractQuantity:f JL_ContractAmount:f JL_ContractRate:f JL_ContractOrgRate:f "
                       "JL_DeclareQuantity:f JL_Percent:f JL_ActualPercent:f JL_DeclarePercent:f JL_QuantityCalcStyleID:i "
                       "QuantityExpr:f4 JL_DeclareQuantityExpr:f4 JL_QuantityExprBackUp:s JL_DeclareQuantityIsZero:b "
                       "QuantityIsZero:b IsPreDeleted:b IsQuantifiableBill:b EstiStyle:i BQRateLocked:b "
                       "JL_IsNewPercentQuantityMode:b"));
    // As with the bills, QuantityExpr is a string in the nested table and an expression field in
    // the measure item itself.
    addNestedTable(measures.schema(), QStringLiteral("JL_CalcPeriodDataDetail"),
                   QStringLiteral("ID:i JL_DeclareQuantity:f JL_DeclarePercent:f JL_ActualPercent:f JL_Percent:f Quantity:f "
                                  "QuantityExpr:s JL_QuantityCalcStyleID:i"));
    KDSTable measureNorms = addTable(db, ptnCSXMNormItem,
        QStringLiteral("NormItemID:i MeasureItemID:i>CSXM:MeasureItem Code:s Description:s Quantity:f Amount:f Rate:f "
                       "QuantityExpr:f4 JL_DeclareQuantityExpr:f4 JL_ContractQuantity:f JL_ContractAmount:f JL_ContractRate:f "
                       "NormItemType:i"));
    // Gives the norm items of a measure item the same kind of index as those of a bill, here on
    // MeasureItemID.
    measureNorms.schema().addIndexField(QStringLiteral("MeasureItemID"));
    // Holds JL_DeclareQuantityExpr as a string per nested row, while the norm item has an
    // expression field of that name.
    addNestedTable(measureNorms.schema(), QStringLiteral("JL_CalcPeriodDataDetail"), QStringLiteral("ID:i JL_DeclareQuantityExpr:s"));
    addTable(db, ptnCSXMLMMDetail,
             QStringLiteral("LMMDetailID:i NormItemID:i>CSXM:NormItem Quantity:f JL_ContractQuantity:f BudgetBaseQuantity:f4 "
                            "MarketBaseQuantity:f4 JL_ContractBudgetBaseQuantity:f JL_ContractMarketBaseQuantity:f "
                            "JL_DeclareBudgetBaseQuantity:f4 JL_DeclareMarketBaseQuantity:f4"));
    addTable(db, ptnOtherItemTitle, QStringLiteral("OtherItemTitleID:i Amount:f JL_ContractAmount:f"));
    addTable(db, ptnOtherItem,
             QStringLiteral("OtherItemID:i Description:s Amount:f JL_ContractAmount:f JL_Percent:f JL_QuantityCalcStyleID:i "
                            "JL_InputAmount:f BaseAmount:f4 JL_DeclareBaseAmount:f4"));
    // PID refers to the summary table itself, so summary rows can form a tree.
    addTable(db, ptnSummary,
             QStringLiteral("SummaryID:i PID:i>Summary GrossRateTypeID:i CostCode:s Description:s BaseAmount:f4 "
                            "BaseAmountRemark:s CostRatio:f Output:b GUID:s SequenceNo:s Amount:f JL_ContractAmount:f "
                            "JL_DeclareAmount:f JL_DeclareBaseAmount:f4 SummaryItemType:i BidNodeID:i IsProtected:b"));
    return model;
}

// Appends a node to a bid and returns its record. An id of -1 keeps the id that newRecord gave;
// another value replaces it before the append. A parentID of 0 or less leaves PID unset, which
// makes a top-level node, while 5 puts the node below node 5. Whether that parent exists is not
// checked here.
KDSRecord addBidNode(KDSModel bid, const QString &name, int nodeType, int parentID, int htType, int id)
{
    KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    KDSRecord node = nodes.newRecord();
    if (id != -1)
        node.setID(id);
    node.setValue(QStringLiteral("NodeName"), name);
    node.setValue(pfnNodeType, nodeType);
    node.setValue(pfnJL_HTType, htType);
    if (parentID > 0)
        node.setValue(pfnPID, parentID);
    // Appended last, so the row enters the table with its id and values already set.
    nodes.append(node);
    return node;
}

// Works on a bid and on a job, since both have the period table with an Index column. As in
// addBidNode, an id of -1 keeps the one from newRecord. The new period does not become the current
// one: JL_CurPeriodID in the option table is left alone, so a test that needs it sets it from the
// returned record.
KDSRecord addPeriod(KDSModel model, int index, int id)
{
    KDSTable periods = model.findTable(dbnBusinessDB, ptnJL_Period);
    KDSRecord period = periods.newRecord();
    if (id != -1)
        period.setID(id);
    period.setValue(QStringLiteral("Index"), index);
    periods.append(period);
    return period;
}

} // namespace tkwtest
