/*
 * Carries the numeric value of a changed field over to the Quantity of the same record.
 */
#include "PRXQuantityExprAfterFieldUpdate.h"

#include "KDSModel.h"
#include "KDSRecord.h"
#include "PRXNameConsts.h"

PRXQuantityExprAfterFieldUpdate::~PRXQuantityExprAfterFieldUpdate() = default;

void PRXQuantityExprAfterFieldUpdate::afterUpdateField(KDSField field)
{
    if (!field.isValid())
        return;
    const KDSRecord record = field.record();
    if (record.model().doCommandMode() != 0)
        return;
    KDSField quantity = record.findField(pfnQuantity);
    const QVariant value = field.value();
    bool isNumber = false;
    const double number = value.isNull() ? 0.0 : value.toDouble(&isNumber);
    if (!quantity.isValid() || !isNumber)
        return;
    // An equal amount is not written again; a null Quantity is written even for 0.
    if (quantity.isNull() || quantity.asFloat() != number)
        quantity.setAsFloat(number);
}
