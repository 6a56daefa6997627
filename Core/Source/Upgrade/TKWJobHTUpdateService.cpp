/*
 * Supplies the contract job's parts to the base job upgrade: the region template, the
 * before-update plug-in and the model handler. One wizard configuration, loaded in the
 * constructor, names the template and is lent to the handler, which uses it for the hash test.
 */
#include "TKWJobHTUpdateService.h"

#include "ITKWJobDataProvider.h"
#include "PRXBaseUpdateModelHandler.h"
#include "TKWHTJobBeforeUpdate.h"
#include "TKWHTUpdateNewJobModelHandler.h"
#include "TKWJobUpdateServiceNames_p.h"
#include "TKWNewWizardConfig.h"

using namespace tkwupgrade;

TKWJobHTUpdateService::TKWJobHTUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                                             VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXNewJobUpdateService(context, provider, plugins), m_wizardConfig(std::make_unique<TKWNewWizardConfig>())
{
    m_wizardConfig->initData(context);
}

TKWJobHTUpdateService::~TKWJobHTUpdateService()
{
    // The plug-in is taken out of the container here, before the members are destroyed, so the
    // container is not left with a pointer to a deleted object.
    unregister(m_beforeUpdate, getBeforeUpdatePluginContainer());
}

TKWNewWizardConfig *TKWJobHTUpdateService::getWizardConfig() const { return m_wizardConfig.get(); }
TKWHTJobBeforeUpdate *TKWJobHTUpdateService::getHTJobBeforeUpdatePlugin() const { return m_beforeUpdate.get(); }

KDSModel TKWJobHTUpdateService::getNewJobTempletModel(KDSModel oldModel, int)
{
    IPRXJobDataProvider *provider = getJobDataProvider();
    // a provider that is not the contract job's has no job id of the contract to take
    if (auto *htProvider = dynamic_cast<ITKWJobDataProvider *>(provider))
        htProvider->setJobID(getJobID());
    // The template depends on the job's classification and on the BQDBID found through the old
    // model.
    const QString name = m_wizardConfig->getConfigHTJob(getClassificationID(), templateBQDBID(oldModel));
    // A null provider is tolerated and gives an empty file path.
    return loadRegionTemplate(getContextService(), name, provider ? provider->getJobKDSFile() : QString());
}

void TKWJobHTUpdateService::doRegistCommonPluginsBeforeRigons()
{
    PRXNewJobUpdateService::doRegistCommonPluginsBeforeRigons();
    // Follows the base call, so the base's common plug-ins are registered first.
    registerOnce(m_beforeUpdate, getBeforeUpdatePluginContainer());
}

PRXBaseUpdateModelHandler *TKWJobHTUpdateService::createUpdateJobModelHandler(PRXMutex *mutex)
{
    // The handler borrows the configuration and this service, so it must not be used after the
    // service is gone.
    return new TKWHTUpdateNewJobModelHandler(m_wizardConfig.get(), getUpdateType(), mutex, getContextService(),
                                             getJobDataProvider(), this, getPopupProgressForm());
}

PRXBaseUpdateModelHandler *TKWJobHTUpdateService::createUpdateFuncDataHandler()
{
    return new PRXBaseUpdateModelHandler(this);
}
