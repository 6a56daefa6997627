#pragma once

#include "prx_export.h"

#include "KDSRecord.h"

#include <QString>

/// Bill utilities of the data model.
class PRX_EXPORT PRXShareBQItemUtils
{
public:
    /// Propagates a bill's rate lock to its title: the title the link field points at gets `BQRateLocked`.
    static void sysTitleItemBQRateLocked(const KDSRecord &bill, const QString &linkField);
};
