/*
 * Gives code that looks up tables, fields and options by name one shared spelling for each. The
 * constants are extern because a const object at namespace scope is otherwise private to its
 * source file; PRX_EXPORT lets other libraries link to the single definition. They are QString
 * objects that may be constructed during program start, and the order between source files is not
 * fixed, so a static object elsewhere should not read them in its constructor. c_nTKWProjType
 * works differently: its value is compiled into each user, so changing it means rebuilding them
 * all.
 */
#pragma once

// Names of the databases, tables and fields of the project data model, and the other texts the
// framework and the product share. A table constant holds the table's full name, a field constant
// the field's name.

#include "prx_export.h"

#include <QString>

// Databases
PRX_EXPORT extern const QString dbnBusinessDB;
// A database name is the first argument of KDSModel::findTable and a table name the second, as in
// PRXJobInfoUtils::getClassificationID. Both are QString, so the compiler does not notice swapped
// arguments.
PRX_EXPORT extern const QString pdnBusinessDB;
PRX_EXPORT extern const QString pdnDesktopDB;

// Tables (full names: namespace, ":" and name)
PRX_EXPORT extern const QString ptnQTXMExtraExpenseDict;
// The namespace is already part of the text, so a caller passes the constant as it stands and must
// not put a namespace in front again.
PRX_EXPORT extern const QString ptnBidCost;
PRX_EXPORT extern const QString ptnBidNode;
PRX_EXPORT extern const QString ptnJL_Period;
PRX_EXPORT extern const QString ptnJL_Schedule;
PRX_EXPORT extern const QString ptnProjectInfoTitle;
PRX_EXPORT extern const QString ptnProjectInfo;
PRX_EXPORT extern const QString ptnOtherItem;
PRX_EXPORT extern const QString ptnJL_Option;
PRX_EXPORT extern const QString ptnOption;
PRX_EXPORT extern const QString ptnResource;
PRX_EXPORT extern const QString ptnResourceDetail;
PRX_EXPORT extern const QString ptnJobOptionPeriod;
// PRXJobInfoUtils::getClassificationID looks here for BidClassificationID when the project's own
// options lack a classification.
PRX_EXPORT extern const QString ptnBidOption;
PRX_EXPORT extern const QString ptnCostIndex;
PRX_EXPORT extern const QString ptnSummary;
PRX_EXPORT extern const QString ptnGrossRateTypeDict;
PRX_EXPORT extern const QString ptnJC_CostSetType;
PRX_EXPORT extern const QString ptnDesktop;
PRX_EXPORT extern const QString ptnPrjInfo;
// Several tables come in pairs that differ in the FBFX or CSXM part, such as ptnFBFXNormItem and
// ptnCSXMNormItem. ptnBQItem and ptnNormItem carry neither part and are separate constants, so
// check which one a caller means before exchanging them.
PRX_EXPORT extern const QString ptnFBFXBQItem;
PRX_EXPORT extern const QString ptnFBFXNormItem;
PRX_EXPORT extern const QString ptnFBFXBQSpec;
PRX_EXPORT extern const QString ptnCSXMMeasureItem;
PRX_EXPORT extern const QString ptnCSXMNormItem;
PRX_EXPORT extern const QString ptnBQItem;
PRX_EXPORT extern const QString ptnNormItem;
PRX_EXPORT extern const QString ptnFBFXBQItemTitle;
PRX_EXPORT extern const QString ptnCSXMMeasureItemTitle;
PRX_EXPORT extern const QString ptnFBFXLMMDetail;
PRX_EXPORT extern const QString ptnCSXMLMMDetail;
PRX_EXPORT extern const QString ptnFBFXBQWorkScope;
PRX_EXPORT extern const QString ptnCSXMFormulaEstiItem;
PRX_EXPORT extern const QString ptnFBFXLockedLMMDetailDict;
PRX_EXPORT extern const QString ptnCSXMFormboardIndex;
PRX_EXPORT extern const QString ptnFBFXConvInfo;
PRX_EXPORT extern const QString ptnCSXMActualEstiItemTitle;
PRX_EXPORT extern const QString ptnFBFXFormboardIndex;
PRX_EXPORT extern const QString ptnCSXMActualEstiItem;
PRX_EXPORT extern const QString ptnFBFXMakeNormItem;
PRX_EXPORT extern const QString ptnCSXMJL_FormulaActualEstiItemTitle;
PRX_EXPORT extern const QString ptnMixResLMMDetail;
PRX_EXPORT extern const QString ptnCSXMJL_FormulaActualEstiItem;
PRX_EXPORT extern const QString ptnGrossRateTempletDict;
PRX_EXPORT extern const QString ptnOtherItemTitle;
PRX_EXPORT extern const QString ptnDayWorkItemTitle;
PRX_EXPORT extern const QString ptnDayWorkItem;
PRX_EXPORT extern const QString ptnProvisionalAmountDetail;
PRX_EXPORT extern const QString ptnProjectProvisionalResDetail;
PRX_EXPORT extern const QString ptnVisaAndCompensationSummary;
PRX_EXPORT extern const QString ptnOverallServiceCost;
PRX_EXPORT extern const QString ptnReport;
PRX_EXPORT extern const QString ptnReportFolder;
PRX_EXPORT extern const QString ptnBuildingReport;
PRX_EXPORT extern const QString ptnBuildingReportFolder;
PRX_EXPORT extern const QString ptnCustomReport;
PRX_EXPORT extern const QString ptnCustomDataSource;
PRX_EXPORT extern const QString ptnReportMacro;
PRX_EXPORT extern const QString ptnCostTypeDict;
PRX_EXPORT extern const QString ptnSupplyTypeDict;
PRX_EXPORT extern const QString ptnJL_BalanceStyleDict;
PRX_EXPORT extern const QString ptnSWC;
PRX_EXPORT extern const QString ptnPrecisionOption;

// Fields
PRX_EXPORT extern const QString pfnRemark;
// A field constant has no table in it, so the same one serves any record whose table has a field
// of that name.
PRX_EXPORT extern const QString pfnJL_AdjustMarketRate;
PRX_EXPORT extern const QString pfnDescription;
PRX_EXPORT extern const QString pfnSpec;
PRX_EXPORT extern const QString pfnQuantity;
PRX_EXPORT extern const QString pfnUnit;
PRX_EXPORT extern const QString pfnRate;
// Differs from the table constant ptnResourceDetail by one letter, as pfnJL_Period does from
// ptnJL_Period. Both kinds are QString, so a mix-up compiles and shows only when the lookup runs.
PRX_EXPORT extern const QString pfnResourceDetail;
PRX_EXPORT extern const QString pfnNodeType;
PRX_EXPORT extern const QString pfnPID;
PRX_EXPORT extern const QString pfnJL_HTType;
PRX_EXPORT extern const QString pfnJL_ContractAmount;
PRX_EXPORT extern const QString pfnJL_Period;
PRX_EXPORT extern const QString pfnJL_Key;

// Files, keys, messages and option names
PRX_EXPORT extern const QString c_s1603Version;
// From here on the prefixes follow no single scheme, so a name does not tell what kind of text it
// holds.
PRX_EXPORT extern const QString c_sCostIndexKDS;
PRX_EXPORT extern const QString c_sCostIndexHTWKDS;
PRX_EXPORT extern const QString c_sJLGJXX;
PRX_EXPORT extern const QString c_sINPRXHash;
PRX_EXPORT extern const QString CConfigIniName;
PRX_EXPORT extern const QString CPRXHTFileName;
PRX_EXPORT extern const QString SOutOfBound;
PRX_EXPORT extern const QString CBidNameID;
PRX_EXPORT extern const QString c_sJL_BalanceCode;
PRX_EXPORT extern const QString c_sJL_BalanceDesc;
PRX_EXPORT extern const QString c_sJCLevyFeeAmount;
PRX_EXPORT extern const QString c_sJC;
PRX_EXPORT extern const QString c_sOnLoadingReport;
PRX_EXPORT extern const QString c_sJLIsPreBalanceAmount;
PRX_EXPORT extern const QString joIsNeedShowTaxMethodLoadPriceOption;
PRX_EXPORT extern const QString joIsNeedShowSpecialTaxMetholdLoadPriceOption;
// These four match the table constants ptnFBFXBQItem, ptnCSXMMeasureItem, ptnFBFXNormItem and
// ptnCSXMNormItem, one text for each.
PRX_EXPORT extern const QString FBFXBQItem_QuantityExpr_TriggerDescription;
PRX_EXPORT extern const QString CSXMMeasureItem_QuantityExpr_TriggerDescription;
PRX_EXPORT extern const QString FBFXNormItem_QuantityExpr_TriggerDescription;
PRX_EXPORT extern const QString CSXMNormItem_QuantityExpr_TriggerDescription;

/// Project type answered by every project service of the measurement product.
constexpr int c_nTKWProjType = 3;
