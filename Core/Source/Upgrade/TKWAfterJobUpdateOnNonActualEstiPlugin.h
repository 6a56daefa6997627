#pragma once

#include "PRXAfterJobUpdateOnNonActualEstiPlugin.h"
#include "TKWService_export.h"

/// After a job upgrade that changed the estimate style: the measure items that carry a contract
/// original rate take the amount of the current period as their input amount.
class TKW_EXPORT TKWAfterJobUpdateOnNonActualEstiPlugin : public PRXAfterJobUpdateOnNonActualEstiPlugin
{
public:
    ~TKWAfterJobUpdateOnNonActualEstiPlugin() override;
    /// doChangeEstiStyle over JL_ContractOrgRate.
    void doAfterJobUpdate(IPRXJobDataProvider *provider, KDSModel jobModel) override;

    /// The Index of the JL_Period row JL_Option.JL_CurPeriodID refers to; -1 without one.
    static int currentPeriodIndex(const KDSModel &jobModel);

protected:
    /// The record's period row of the current period, when it has Amount: the record's and the
    /// row's JL_InputAmount (where they have the field) := that Amount.
    void setCurPeriodInputAmount(KDSRecord record) override;
};
