#pragma once

// The rest of TKWDeclareUtils: the variants of the operand rewrite, the per-table initialisers of a
// job's declared fields, the declared percentages of measure bills and the declared base amounts of
// the cost summary. Called by the conversion, the contract job apply and the job upgrade; exported
// only so that the library's tests reach them.

#include "TKWDeclareUtils.h"

#include "KDSModel.h"
#include "KDSTable.h"

#include <QMap>
#include <QString>

namespace TKWDeclareUtils {

/// The operand rewrite of the expression; macros come from the schema of the macro record's table,
/// or from that of the record's table when the macro record is null.
TKW_EXPORT QString replaceDeclareOperands(KDSRecord record, const QString &expression, KDSRecord macroRecord);
/// The operand rewrite with the macros of the record's table, where an operand X also becomes
/// "DL_" + X when the dictionary has a row whose Description is that text.
TKW_EXPORT QString rewriteDeclareDescriptionExpr(KDSRecord record, const QString &expression, KDSTable dictionary);
/// The summary record's BaseAmount expression, each operand whose upper-cased text is a key of the
/// cost-code map replaced by the map's value, every other one rewritten as by replaceDeclareOperands.
TKW_EXPORT QString rewriteDeclareBaseAmountExpr(KDSRecord summaryRecord, const QMap<QString, QString> &costCodes);
/// Rewrites in place every comma-separated piece of the expression after the first (the condition of
/// an IIF) with the macros of the record's table.
TKW_EXPORT void rewriteQuantityCalcStyleIIFExpr(KDSRecord record, QString &expression);

/// Sub-item bills: the declared quantity expression of bills that hold the special norm item
/// CZYSGRHJ, and 0 as the declared percentage where there is none. Nothing when isUpgrade.
TKW_EXPORT void initFBFXBQItemDeclareExpr(KDSTable bills, bool isUpgrade);
/// Norm items of sub-item bills: the declared quantity expression from the quantity expression.
TKW_EXPORT void initFBFXNormItemDeclareExpr(KDSTable normItems);
/// Labour, material and machine details of sub-item norm items: the declared base quantities.
TKW_EXPORT void initFBFXLMMDetailDeclareExpr(KDSTable details);
/// Measure bills without a declared quantity expression get one. Nothing when isUpgrade.
TKW_EXPORT void initCSXMMeasureItemDeclareExpr(KDSTable bills, bool isUpgrade);
/// Norm items of measure bills, their period rows included.
TKW_EXPORT void initCSXMNormItemDeclareExpr(KDSTable normItems);
/// Formula estimate items: the declared base amount.
TKW_EXPORT void initCSXMFormulaEstiItemDeclareExpr(KDSTable items);
/// Labour, material and machine details of measure norm items: the declared base quantities.
TKW_EXPORT void initCSXMLMMDetailDeclareExpr(KDSTable details);
/// Titles of actual estimate items: declared rate and quantity from rate and quantity.
TKW_EXPORT void initActualEstiItemTitleDeclareValues(KDSTable titles);
/// Actual estimate items: declared rate and quantity from rate and quantity.
TKW_EXPORT void initActualEstiItemDeclareValues(KDSTable items);
/// Appends the six declare rows to the extra-expense dictionary ("QTXM:ExtraExpenseDict"), on every
/// call. Throws KDSException, appending nothing, when the table lacks one of their four fields.
TKW_EXPORT void appendExtraExpenseDeclareRows(KDSTable dictionary);
/// Other items: the declared base amount, with the extra-expense dictionary of the same model.
TKW_EXPORT void initOtherItemDeclareExpr(KDSTable otherItems);
/// Day-work items: rate and quantity move into their declared fields (and the rate into the contract
/// rate unless isUpgrade), tax ratio and market rates are copied into theirs.
TKW_EXPORT void initDayWorkItemDeclareValues(KDSTable items, bool isUpgrade);

/// The declared percentages of the job's measure bills in percent mode whose percentage is unset.
TKW_EXPORT void initMeasureItemDeclarePercent(KDSModel job);
/// JL_DeclarePercent of the measure bill against its contract quantity; nothing when that is 0.
TKW_EXPORT void recalcMeasureItemDeclarePercent(KDSRecord bill);
/// The declared and actual percentages of the measure bill's period rows; nothing when its contract
/// quantity is 0.
TKW_EXPORT void recalcPeriodDeclarePercent(KDSRecord bill);

/// The declared base amount of every row of the job's cost summary.
TKW_EXPORT void initSummaryDeclareBaseAmount(KDSModel job);
/// Writes JL_DeclareBaseAmount of every summary row through the cost-code map (upper-cased CostCode
/// to the declared amount of that row).
TKW_EXPORT void setSummaryDeclareBaseAmount(KDSTable summary, QMap<QString, QString> costCodes);

} // namespace TKWDeclareUtils
