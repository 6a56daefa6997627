/*
 * Tells the framework whether a job file's model is out of date by comparing its stored template
 * hash with the configured one for its classification, bill standard and contract side. The first
 * answer is kept, because a mismatch also replaces the stored hash.
 */
#include "TKWUpdateNewJobModelHandler.h"

#include "IPRXJobDataProvider.h"
#include "TKWJobHashInputs_p.h"
#include "TKWNewWizardConfig.h"

using namespace tkwupgrade;

TKWUpdateNewJobModelHandler::TKWUpdateNewJobModelHandler(TKWNewWizardConfig *wizardConfig, KDSRecord bidNode,
                                                         int updateType, PRXMutex *mutex, IPRXContextService *context,
                                                         IPRXJobDataProvider *provider, PRXNewJobUpdateService *service,
                                                         IPRXProgressForm *progressForm)
    : PRXUpdateNewJobModelHandler(updateType, mutex, context, provider, service, progressForm)
    , m_wizardConfig(wizardConfig)
    , m_bidNode(bidNode)
{
}

TKWUpdateNewJobModelHandler::~TKWUpdateNewJobModelHandler() = default;

KDSRecord TKWUpdateNewJobModelHandler::getBidNodeRecord() const { return m_bidNode; }

bool TKWUpdateNewJobModelHandler::isSameModel() { return !isModelHashChanged(); }

bool TKWUpdateNewJobModelHandler::isModelHashChanged()
{
    // the test stores a hash: a second question answers what the first decided
    if (m_decided)
        return m_changed;
    // Set before the early exit below, so that answer is kept as well.
    m_decided = true;
    IPRXJobDataProvider *provider = getJobDataProvider();
    if (!provider || !m_wizardConfig)
        return m_changed = true;
    const QString classificationID = getClassificationID();
    // Read from the old model; a missing or null BQDBID gives -1, which is passed on to the
    // configuration as it is.
    const int BQDBID = bqdbidOf(getOldModel());
    // as the bid reckons a job's hash: a node without the contract type is inside the contract
    const bool outsideContract = !m_bidNode.isNull() && m_bidNode.hasField(pfnJL_HTType)
                                 && m_bidNode.asInteger(pfnJL_HTType) != 0;
    const QString expected = outsideContract ? m_wizardConfig->getConfigHTWJobHash(classificationID, BQDBID)
                                             : m_wizardConfig->getConfigJobHash(classificationID, BQDBID);
    const QString stored = provider->getTemplateHash();
    // An empty stored hash is treated as changed, whatever the configuration expects.
    if (isCurrentHash(stored, expected))
        return m_changed = false;
    provider->setTemplateHash(expected);
    // Captures the previous hash by value, because the provider already holds the new one; the
    // provider must outlive the registered undo.
    addUndoOnFailure([provider, stored] { provider->setTemplateHash(stored); });
    return m_changed = true;
}

QStringList TKWUpdateNewJobModelHandler::getIgnoreTables() { return {ptnJC_CostSetType}; }
