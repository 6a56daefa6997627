/*
 * Filters the measure items of a job model and passes the matching rows to a virtual hook. Both
 * the update callback and the hook are empty here, so a derived class has to call
 * doChangeEstiStyle and override the hook to get an effect.
 */
#include "PRXAfterJobUpdateOnNonActualEstiPlugin.h"

#include "KDSTable.h"
#include "PRXNameConsts.h"

void PRXAfterJobUpdateOnNonActualEstiPlugin::doAfterJobUpdate(IPRXJobDataProvider *, KDSModel) {}

void PRXAfterJobUpdateOnNonActualEstiPlugin::doChangeEstiStyle(IPRXJobDataProvider *, KDSModel jobModel,
                                                               const QString &fieldName)
{
    const KDSTable measures = jobModel.isNull() ? KDSTable() : jobModel.findTable(dbnBusinessDB, ptnCSXMMeasureItem);
    // Checking the schema first keeps the loop from asking rows about a field the table lacks.
    if (measures.isNull() || measures.schema().findFieldSchema(fieldName).isNull())
        return;
    for (int i = 0; i < measures.recordCount(); ++i) {
        const KDSRecord record = measures.record(i);
        if (!record.isNull(fieldName))
            setCurPeriodInputAmount(record);
    }
}

void PRXAfterJobUpdateOnNonActualEstiPlugin::setCurPeriodInputAmount(KDSRecord) {}
