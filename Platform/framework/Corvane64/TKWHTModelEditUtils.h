#pragma once

#include "prx_export.h"

#include "KDSModel.h"
#include "KDSRecord.h"

#include <QString>

/// Contract-data utilities of the data model. Most only record their call in the platform trace; those
/// that leave a mark the product can see say so.
class PRX_EXPORT TKWHTModelEditUtils
{
public:
    static void dealBQTitleQuantity(const KDSModel &model);
    static void dealFBFXAZFTLMMBaseQuantity(const KDSModel &first, const KDSModel &second);
    /// Also sets the bill's `BQRateLocked` when it has the field.
    static void lockBQItemRate(const KDSRecord &bill);
    /// Also sets `BQRateLocked` and the bill's `Rate`.
    static void lockBQItemRateAndSetLockedBQRate(const KDSRecord &bill, double rate);
    static void afterSyncHTtoJSNromItem(const KDSRecord &normItem);
    /// True when the text holds a sign followed by a number ("10+2", "-3"), unless the hook answers.
    static bool IsPlusOrMinusNumberInExpr(const QString &expression);
    static void deleteHTCommentAndColor(const KDSModel &model);
    static void preDealContractData(const KDSModel &model);
    static void beforeContracData(const KDSModel &model);
    static void clearNormInvalidRecord(const KDSModel &model);
    static void initContractData(const KDSModel &model);
};
