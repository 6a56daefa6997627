#pragma once

#include "prx_export.h"

#include "KDSIndexFile.h"
#include "KDSRecord.h"

#include <QString>

/// Predicates on special norm items of the data model; each answers false (or an empty text) unless
/// its data-model hook answers.
class PRX_EXPORT PRXSpecialNormItemUtils
{
public:
    static bool isSpecialBillItem(const KDSRecord &bill, const KDSIndexFile &normItemIndex);
    static bool isBQContainsCZYSGRHJ(const KDSRecord &bill);
    static bool isNormEidtUnitExpr(const KDSRecord &record);
    static QString getEidtUnitString(const KDSRecord &record);
    static bool isSpecialNormItemRes(const KDSRecord &resource);
    static bool isSpecialNormItemItem(const KDSRecord &normItem, bool);
};
