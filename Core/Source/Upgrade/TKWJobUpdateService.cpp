/*
 * Supplies the choices the framework's upgrade of one job file asks for through overridden hooks:
 * the template to load, the plug-ins around the update and the handler that compares the models.
 * The job's row in the bid node table steers both the template choice and the handler's hash test.
 * The service owns its plug-ins, while the base's containers hold bare pointers to them.
 */
#include "TKWJobUpdateService.h"

#include "IPRXJobDataProvider.h"
#include "TKWAfterJobUpdateOnNonActualEstiPlugin.h"
#include "TKWAfterJobUpdatePlugin.h"
#include "TKWAfterUpdateInLoadPlugin.h"
#include "TKWBeforeUpdateInLoadPlugin.h"
#include "TKWJobUpdateServiceNames_p.h"
#include "TKWNewWizardConfig.h"
#include "TKWUpdateNewJobModelHandler.h"

using namespace tkwupgrade;

namespace {

constexpr int c_nUnitJob = 1;
constexpr int c_nBidEditor = 5;

} // namespace

TKWJobUpdateService::TKWJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                                         VNOList<IVNOServicePluginFacade *> *plugins, KDSTable bidNodes)
    : PRXNewJobUpdateService(context, provider, plugins)
    , m_bidNodes(bidNodes)
    , m_wizardConfig(std::make_unique<TKWNewWizardConfig>())
{
    // Filled here because the template hook and the model handler both use this configuration
    // without initialising it themselves.
    m_wizardConfig->initData(context);
}

TKWJobUpdateService::~TKWJobUpdateService()
{
    // The containers are reached through the base, which is destroyed after this body, so the
    // plug-ins must leave them now.
    unRegistUpdatePlugins();
}

void TKWJobUpdateService::unRegistUpdatePlugins()
{
    // A plug-in that was never created has a null field and is skipped, as this one is for files
    // that are not old enough.
    unregister(m_beforeUpdateInLoad, getBeforeUpdateInLoadPluginContainer());
    unregister(m_afterUpdateInLoad, getAfterUpdatePluginContainer());
    unregister(m_afterJobUpdate, getAfterJobUpdatePluginContainer());
}

KDSRecord TKWJobUpdateService::findJobBidNodeRecord()
{
    return m_bidNodes.isNull() ? KDSRecord() : m_bidNodes.findByID(getJobID());
}

TKWNewWizardConfig *TKWJobUpdateService::getWizardConfig() const { return m_wizardConfig.get(); }

KDSModel TKWJobUpdateService::getNewJobTempletModel(KDSModel oldModel, int updateType)
{
    const QString seriesID = getJobClassificationConfig(oldModel, c_nUnitJob)->getIdentifier();
    QString name;
    if (updateType == c_nUnitJob) {
        const int BQDBID = templateBQDBID(oldModel);
        // a job without a row in the bid, or a row without the contract type, is inside the contract
        KDSRecord node = findJobBidNodeRecord();
        // With JL_HTType 2 the job is outside, with 0 inside; the presence tests come first, so a
        // missing value is not read as a number.
        const bool outside = !node.isNull() && node.hasField(pfnJL_HTType) && !node.isNull(pfnJL_HTType)
                             && node.asInteger(pfnJL_HTType) != 0;
        name = outside ? m_wizardConfig->getConfigHTWJob(seriesID, BQDBID)
                       : m_wizardConfig->getConfigJobBySeries(seriesID, BQDBID);
    } else {
        const QString bidClassification = getBidClassificationConfig()->getIdentifier();
        name = updateType == c_nBidEditor ? m_wizardConfig->getConfigBidEditor(bidClassification, seriesID)
                                          : m_wizardConfig->getConfigBuildingEditor(bidClassification, seriesID);
    }
    // The provider only names the file in the exception for an empty template name, so a null one
    // is tolerated.
    IPRXJobDataProvider *provider = getJobDataProvider();
    return loadRegionTemplate(getContextService(), name, provider ? provider->getJobKDSFile() : QString());
}

void TKWJobUpdateService::doRegistCommonPluginsBeforeRigons()
{
    PRXNewJobUpdateService::doRegistCommonPluginsBeforeRigons();
    // The comparison is strict: a file of exactly c_s1603Version goes without this plug-in.
    if (getOldVersion() < PRXInstallPathUtils::versionStrToInt64(c_s1603Version))
        registerOnce(m_beforeUpdateInLoad, getBeforeUpdateInLoadPluginContainer());
    registerOnce(m_afterUpdateInLoad, getAfterUpdatePluginContainer());
}

void TKWJobUpdateService::doRegistCommonPluginsAfterRigons()
{
    PRXNewJobUpdateService::doRegistCommonPluginsAfterRigons();
    // The record counts only when the plug-in is first made; a repeated call keeps the existing
    // plug-in with its first record.
    registerOnce(m_afterJobUpdate, getAfterJobUpdatePluginContainer(), getContextService(), findJobBidNodeRecord());
}

IPRXAfterJobUpdatePlugin *TKWJobUpdateService::createPRXUpdateOnNonActualEstiPlugin()
{
    return new TKWAfterJobUpdateOnNonActualEstiPlugin();
}

PRXBaseUpdateModelHandler *TKWJobUpdateService::createUpdateJobModelHandler(PRXMutex *mutex)
{
    // The handler borrows the configuration owned here, so it must not outlive this service.
    return new TKWUpdateNewJobModelHandler(m_wizardConfig.get(), findJobBidNodeRecord(), getUpdateType(), mutex,
                                           getContextService(), getJobDataProvider(), this, getPopupProgressForm());
}

TKWBeforeUpdateInLoadPlugin *TKWJobUpdateService::getBeforeUpdateInLoadPlugin() const { return m_beforeUpdateInLoad.get(); }
TKWAfterUpdateInLoadPlugin *TKWJobUpdateService::getAfterUpdateInLoadPlugin() const { return m_afterUpdateInLoad.get(); }
TKWAfterJobUpdatePlugin *TKWJobUpdateService::getAfterJobUpdatePlugin() const { return m_afterJobUpdate.get(); }
