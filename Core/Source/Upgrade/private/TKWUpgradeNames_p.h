#pragma once

// Names the upgrade of old files uses beyond the platform's constants.

#include <QString>

namespace tkwupgrade {

inline const QString &fieldBidNodePeriodData() { static const QString n = QStringLiteral("JL_PeriodData"); return n; }
inline const QString &fieldPeriodDetail() { static const QString n = QStringLiteral("JL_CalcPeriodDataDetail"); return n; }
inline const QString &fieldBidClassificationID() { static const QString n = QStringLiteral("BidClassificationID"); return n; }
inline const QString &fieldBQDBID() { static const QString n = QStringLiteral("BQDBID"); return n; }
inline const QString &fieldHTState() { static const QString n = QStringLiteral("JL_HTState"); return n; }
inline const QString &fieldDeclareQuantityIsZero() { static const QString n = QStringLiteral("JL_DeclareQuantityIsZero"); return n; }
inline const QString &fieldQuantityPercentExpr() { static const QString n = QStringLiteral("JL_QuantityPercentExpr"); return n; }
inline const QString &fieldQuantityCalcStyleIDExpr() { static const QString n = QStringLiteral("JL_QuantityCalcStyleIDExpr"); return n; }

/// The version whose bid files carry a damaged period text.
inline const QString &repairVersion() { static const QString v = QStringLiteral("5.2300.2.527"); return v; }

/// The hash test of every handler: the stored hash is current when it is not empty and equals the
/// expected one ignoring letter case.
inline bool isCurrentHash(const QString &stored, const QString &expected)
{
    return !stored.isEmpty() && stored.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace tkwupgrade
