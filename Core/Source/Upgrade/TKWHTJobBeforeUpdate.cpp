/*
 * Passes a non-null old model to clearNormInvalidRecord and leaves the other arguments alone.
 */
#include "TKWHTJobBeforeUpdate.h"

#include "TKWHTModelEditUtils.h"

TKWHTJobBeforeUpdate::~TKWHTJobBeforeUpdate() = default;

void TKWHTJobBeforeUpdate::doBeforeUpdate(IPRXDataProvider *, KDSModel oldModel, KDSModel, int)
{
    if (!oldModel.isNull())
        TKWHTModelEditUtils::clearNormInvalidRecord(oldModel);
}
