/*
 * Sets the rate lock on the title record that a bill's link field leads to, after noting the call
 * in the trace.
 */
#include "PRXShareBQItemUtils.h"

#include "KDSField.h"
#include "PlatformTrace.h"

void PRXShareBQItemUtils::sysTitleItemBQRateLocked(const KDSRecord &bill, const QString &linkField)
{
    PlatformTrace::record(QStringLiteral("PRXShareBQItemUtils::sysTitleItemBQRateLocked(%1, %2)").arg(QString::number(bill.id()), linkField));
    KDSField locked = bill.masterRecord(linkField).findField(QStringLiteral("BQRateLocked"));
    // A title without the field is left as it is.
    if (locked.isValid())
        locked.setAsBoolean(true);
}
