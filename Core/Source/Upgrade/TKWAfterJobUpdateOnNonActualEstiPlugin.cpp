/*
 * After a job upgrade, runs the framework's estimate-style change over the contract original rate
 * field and supplies the step for a single record. That step finds the current period through the
 * job's option and copies the Amount of the matching period row into the input amounts of the
 * record and the row.
 */
#include "TKWAfterJobUpdateOnNonActualEstiPlugin.h"

#include "TKWJobUpdateServiceNames_p.h"
#include "TKWUpgradeNames_p.h"

using namespace tkwupgrade;

TKWAfterJobUpdateOnNonActualEstiPlugin::~TKWAfterJobUpdateOnNonActualEstiPlugin() = default;

void TKWAfterJobUpdateOnNonActualEstiPlugin::doAfterJobUpdate(IPRXJobDataProvider *provider, KDSModel jobModel)
{
    doChangeEstiStyle(provider, jobModel, fieldContractOrgRate());
}

int TKWAfterJobUpdateOnNonActualEstiPlugin::currentPeriodIndex(const KDSModel &jobModel)
{
    KDSRecord option = firstRecord(jobModel, ptnJL_Option);
    if (option.isNull() || !option.hasField(fieldCurPeriodID()))
        return -1;
    KDSRecord period = option.masterRecord(fieldCurPeriodID());
    return period.isNull() || !period.hasField(fieldIndex()) ? -1 : period.asInteger(fieldIndex());
}

void TKWAfterJobUpdateOnNonActualEstiPlugin::setCurPeriodInputAmount(KDSRecord record)
{
    KDSTable periods = periodRows(record, fieldPeriodDetail());
    if (periods.isNull())
        return;
    // Period rows carry the period's Index as their ID, not the record ID that JL_CurPeriodID
    // holds.
    KDSRecord row = periods.findByID(currentPeriodIndex(record.model()));
    if (row.isNull() || !row.hasField(fieldAmount()))
        return;
    const double amount = row.asFloat(fieldAmount());
    if (record.hasField(fieldInputAmount()))
        record.setValue(fieldInputAmount(), amount);
    if (row.hasField(fieldInputAmount()))
        row.setValue(fieldInputAmount(), amount);
}
