/*
 * Reads single settings from the first row of the project's option table and answers a fallback
 * where the setting cannot be found.
 */
#include "TKWReportAttributes_p.h"

#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "VNOStrUtils.h"

namespace tkwjob {

namespace {

KDSField optionField(const KDSModel &model, const QString &name)
{
    const KDSTable option = model.findTable(pdnBusinessDB, ptnOption);
    // The null test must precede recordCount. A missing table, row or field all end as an invalid
    // field, which each caller tests before reading.
    return option.isNull() || option.recordCount() == 0 ? KDSField() : option.record(0).findField(name);
}

} // namespace

bool optionIsCompleteRate(const KDSModel &model)
{
    const KDSField field = optionField(model, QStringLiteral("IsCompleteRate"));
    return field.isValid() && field.asBoolean();
}

int optionRateType(const KDSModel &model)
{
    const KDSField field = optionField(model, QStringLiteral("RateTypeID"));
    // -1 tells the caller that there was no field to read.
    return field.isValid() ? field.asInteger() : -1;
}

int optionJobTplType(const KDSModel &model, int defaultValue)
{
    const KDSField field = optionField(model, QStringLiteral("JobTplTypeID"));
    return field.isValid() ? strToIntDef(field.asString(), defaultValue) : defaultValue;
}

} // namespace tkwjob
