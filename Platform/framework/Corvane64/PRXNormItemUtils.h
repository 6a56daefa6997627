#pragma once

#include "prx_export.h"

#include <QString>

/// Norm-item quantity expressions.
class PRX_EXPORT PRXNormItemUtils
{
public:
    /// Rebuilds a norm item's quantity expression that refers to its bill's quantity ("QDL"): true, with
    /// the canonical form (spaces removed, "QDL" in upper case) in newExpression; false, and
    /// newExpression untouched, for an expression that does not refer to it.
    static bool newExpression(const QString &oldExpression, QString &newExpression);
};
