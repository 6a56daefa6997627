/*
 * Decides whether a contract job needs the upgrade by comparing a stored template hash with the
 * configured one, and fills in contract data around the loading of the state. The flag is taken
 * from the old model in beforLoadStateData and used on the new model in afterLoadStateData, so the
 * two hooks must run in that order.
 */
#include "TKWHTUpdateNewJobModelHandler.h"

#include "ITKWJobDataProvider.h"
#include "PRXNewJobUpdateService.h"
#include "TKWHTModelEditUtils.h"
#include "TKWJobHashInputs_p.h"
#include "TKWNewWizardConfig.h"

using namespace tkwupgrade;

TKWHTUpdateNewJobModelHandler::TKWHTUpdateNewJobModelHandler(TKWNewWizardConfig *wizardConfig, int updateType,
                                                             PRXMutex *mutex, IPRXContextService *context,
                                                             IPRXJobDataProvider *provider,
                                                             PRXNewJobUpdateService *service,
                                                             IPRXProgressForm *progressForm)
    : PRXUpdateNewJobModelHandler(updateType, mutex, context, provider, service, progressForm)
    , m_wizardConfig(wizardConfig)
{
}

TKWHTUpdateNewJobModelHandler::~TKWHTUpdateNewJobModelHandler() = default;

bool TKWHTUpdateNewJobModelHandler::isInitContractData() const { return m_initContractData; }

bool TKWHTUpdateNewJobModelHandler::isSameModel() { return !isModelHashChanged(); }

bool TKWHTUpdateNewJobModelHandler::isModelHashChanged()
{
    // The first answer is kept because deciding also stores the new hash: a second comparison
    // would find it current and answer unchanged in the middle of an upgrade.
    if (m_decided)
        return m_changed;
    m_decided = true;
    IPRXJobDataProvider *provider = getJobDataProvider();
    if (provider && getJobUpdateService())
        provider->setJobID(getJobUpdateService()->getJobID());
    auto *contractProvider = dynamic_cast<ITKWJobDataProvider *>(provider);
    // Without the contract provider or the configuration there is no hash to compare, so the job
    // counts as changed.
    if (!contractProvider || !m_wizardConfig)
        return m_changed = true;
    const QString expected = m_wizardConfig->getConfigJobHash(getClassificationID(), bqdbidOf(getOldModel()));
    const QString stored = contractProvider->getINPRXHash();
    if (isCurrentHash(stored, expected))
        return m_changed = false;
    // the ini is written at once: a failed upgrade must not leave the file marked current
    contractProvider->setINPRXHash(expected);
    // The old hash is captured by value, the provider as a plain pointer, so the provider must
    // still exist when the undo runs.
    addUndoOnFailure([contractProvider, stored] { contractProvider->setINPRXHash(stored); });
    return m_changed = true;
}

void TKWHTUpdateNewJobModelHandler::beforLoadStateData()
{
    PRXUpdateNewJobModelHandler::beforLoadStateData();
    const KDSRecord option = optionRecord(getOldModel());
    // A missing Option record counts like a missing field: the contract data is initialised.
    m_initContractData = option.isNull() || !option.hasField(fieldHTState());
}

void TKWHTUpdateNewJobModelHandler::afterLoadStateData(int version)
{
    PRXUpdateNewJobModelHandler::afterLoadStateData(version);
    if (m_initContractData)
        TKWHTModelEditUtils::initContractData(getNewModel());
}
