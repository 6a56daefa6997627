#pragma once

#include "KDSRecord.h"
#include "PRXUpdateNewJobModelHandler.h"
#include "TKWService_export.h"

class TKWNewWizardConfig;

/// The model handler of a job file of a bid: decides by template hash whether the job model is
/// current and leaves the cost-set table to the template.
class TKW_EXPORT TKWUpdateNewJobModelHandler : public PRXUpdateNewJobModelHandler
{
public:
    /// The wizard configuration is borrowed; the bid node record is the job's row in the bid (null
    /// when the bid has none).
    TKWUpdateNewJobModelHandler(TKWNewWizardConfig *wizardConfig, KDSRecord bidNode, int updateType, PRXMutex *mutex,
                                IPRXContextService *context, IPRXJobDataProvider *provider,
                                PRXNewJobUpdateService *service, IPRXProgressForm *progressForm);
    ~TKWUpdateNewJobModelHandler() override;

    /// !isModelHashChanged().
    bool isSameModel() override;
    /// The template-hash test against the job's expected hash (the contract-outside one when its bid
    /// node's JL_HTType is not 0; a missing node or field counts as inside the contract), decided
    /// once per handler. A changed model stores the expected hash, taken back should the upgrade
    /// fail. Without a provider or a configuration: changed, nothing stored.
    bool isModelHashChanged() override;
    /// ptnJC_CostSetType.
    QStringList getIgnoreTables() override;

    KDSRecord getBidNodeRecord() const;

private:
    TKWNewWizardConfig *m_wizardConfig;
    KDSRecord m_bidNode;
    bool m_decided = false;
    bool m_changed = true;
};
