/*
 * Looks up named fields in a model's option property table; the text and integer readers both go
 * through optionField.
 */
#pragma once

// Reading a job's `Option` property table for the job-information utilities.

#include "KDSField.h"
#include "KDSModel.h"
#include "KDSPropTable.h"
#include "PRXNameConsts.h"

namespace prxp {

inline KDSField optionField(const KDSModel &model, const QString &name)
{
    return KDSPropTable(model.findTable(pdnBusinessDB, ptnOption)).findField(name);
}

inline QString optionText(const KDSModel &model, const QString &name)
{
    return optionField(model, name).asString();
}

inline int optionInt(const KDSModel &model, const QString &name, int defaultValue)
{
    const KDSField field = optionField(model, name);
    // The default stands in for a missing or null field, while a stored 0 is returned as 0.
    return field.isValid() && !field.isNull() ? field.asInteger() : defaultValue;
}

} // namespace prxp
