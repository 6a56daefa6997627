#pragma once

#include "prx_export.h"

#include "KDSRecord.h"

/// Predicates on bills of the data model.
class PRX_EXPORT PRXMeasureItemUtils
{
public:
    /// The bill's `IsQuantifiableBill`, true when it has no such field (or as the hook answers).
    static bool isQuantifiableBill(const KDSRecord &bill);
    /// True unless the hook answers.
    static bool isMesNormMeasureItem(const KDSRecord &bill);
};
