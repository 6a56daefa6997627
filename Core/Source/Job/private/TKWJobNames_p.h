#pragma once

// Field names and texts that the job services and their sinks share. Table names and the few field
// names the platform defines come from PRXNameConsts.h.

#include <QString>

namespace tkwjob {

inline const QString c_sQuantity = QStringLiteral("Quantity");
inline const QString c_sContractQuantity = QStringLiteral("JL_ContractQuantity");
inline const QString c_sDeclareQuantity = QStringLiteral("JL_DeclareQuantity");
inline const QString c_sAutoPrecQuantity = QStringLiteral("AutoPrecQuantity");
inline const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");
inline const QString c_sQuantityPercent = QStringLiteral("JL_QuantityPercent");
inline const QString c_sDeclareQuantityPercent = QStringLiteral("JL_DeclareQuantityPercent");
inline const QString c_sPercent = QStringLiteral("JL_Percent");
inline const QString c_sActualPercent = QStringLiteral("JL_ActualPercent");
inline const QString c_sDeclarePercent = QStringLiteral("JL_DeclarePercent");
inline const QString c_sQuantityCalcStyleID = QStringLiteral("JL_QuantityCalcStyleID");
inline const QString c_sDeclareQuantityIsZero = QStringLiteral("JL_DeclareQuantityIsZero");
inline const QString c_sIsPreDeleted = QStringLiteral("IsPreDeleted");
inline const QString c_sBQItemID = QStringLiteral("BQItemID");
inline const QString c_sMeasureItemID = QStringLiteral("MeasureItemID");
/// The declared variant of a quantity field starts so; the declared quantity expression of a norm
/// item is this prefix followed by `QuantityExpr`.
inline const QString c_sDeclarePrefix = QStringLiteral("JL_Declare");

inline const QString c_sOSMQuantity = QStringLiteral("OSMQuantity");
inline const QString c_sIsRefered = QStringLiteral("IsRefered");
inline const QString c_sIsDeltaRes = QStringLiteral("IsDeltaRes");
inline const QString c_sIsSysDeltaRes = QStringLiteral("IsSysDeltaRes");
inline const QString c_sCurPeriodID = QStringLiteral("JL_CurPeriodID");
inline const QString c_sIsNeedSyncTKWJobToBid = QStringLiteral("IsNeedSyncTKWJobToBid");

inline const QString c_sReportIDs = QStringLiteral("ReportIDs");

/// Tolerance of every same-value and is-zero test of the quantity rules.
constexpr double c_dTolerance = 1e-12;

} // namespace tkwjob
