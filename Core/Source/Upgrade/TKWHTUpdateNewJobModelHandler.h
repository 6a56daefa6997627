#pragma once

#include "PRXUpdateNewJobModelHandler.h"
#include "TKWService_export.h"

class TKWNewWizardConfig;

/// The model handler of a contract job file: decides by the template hash kept in the contract
/// configuration ini, and initialises the contract data of files older than the contract state.
class TKW_EXPORT TKWHTUpdateNewJobModelHandler : public PRXUpdateNewJobModelHandler
{
public:
    /// The wizard configuration is borrowed.
    TKWHTUpdateNewJobModelHandler(TKWNewWizardConfig *wizardConfig, int updateType, PRXMutex *mutex,
                                  IPRXContextService *context, IPRXJobDataProvider *provider,
                                  PRXNewJobUpdateService *service, IPRXProgressForm *progressForm);
    ~TKWHTUpdateNewJobModelHandler() override;

    /// !isModelHashChanged().
    bool isSameModel() override;
    /// The provider first takes the service's job id; then the template-hash test against the
    /// contract-inside job hash, with the stored hash read and written through ITKWJobDataProvider
    /// (the c_sINPRXHash key), decided once per handler; a stored hash is taken back should the
    /// upgrade fail. A provider that is not the product's: changed, nothing stored.
    bool isModelHashChanged() override;
    /// The base's, then the contract-data flag := the old Option record lacks JL_HTState.
    void beforLoadStateData() override;
    /// The base's, then initContractData on the new model when the flag is set.
    void afterLoadStateData(int version) override;

    bool isInitContractData() const;

private:
    TKWNewWizardConfig *m_wizardConfig;
    bool m_initContractData = true;
    bool m_decided = false;
    bool m_changed = true;
};
