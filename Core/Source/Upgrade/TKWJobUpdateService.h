#pragma once

#include "ITKWUpdateService.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNewJobUpdateService.h"
#include "TKWService_export.h"

#include <memory>

class TKWAfterJobUpdatePlugin;
class TKWAfterUpdateInLoadPlugin;
class TKWBeforeUpdateInLoadPlugin;
class TKWNewWizardConfig;

/// The upgrade of one job file of a bid (a unit's job, the bid editor, a building editor): the new
/// template by update type and contract type, the product's plug-ins of the upgrade, and the job
/// model handler that decides by template hash. The bid update service makes one per job file.
class TKW_EXPORT TKWJobUpdateService : public PRXNewJobUpdateService, public ITKWUpdateService
{
public:
    /// The bid node table is that of the bid's new model; the job's row is found there by job id.
    TKWJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                        VNOList<IVNOServicePluginFacade *> *plugins, KDSTable bidNodes);
    /// Takes each plug-in it registered out of its container before deleting it.
    ~TKWJobUpdateService() override;

    /// The row of the bid node table whose id is the job id; null when there is none.
    KDSRecord findJobBidNodeRecord();
    TKWNewWizardConfig *getWizardConfig() const;

    // the hooks, public for the tests that drive them one by one
    /// Type 1 (a unit's job): the contract-outside template when the job's bid node has a JL_HTType
    /// other than 0, else the contract-inside one, by the job's series and Option.BQDBID (0 without
    /// one); 5: the bid editor's; any other: the building editor's. Loaded from the region folder.
    /// An empty template name throws PRXException (-1) naming the job file, so nothing is written.
    KDSModel getNewJobTempletModel(KDSModel oldModel, int updateType) override;
    /// The base's, then for files older than c_s1603Version a TKWBeforeUpdateInLoadPlugin, and
    /// always a TKWAfterUpdateInLoadPlugin; each made once.
    void doRegistCommonPluginsBeforeRigons() override;
    /// The base's, then a TKWAfterJobUpdatePlugin on the job's bid node record, made once.
    void doRegistCommonPluginsAfterRigons() override;
    /// A new TKWAfterJobUpdateOnNonActualEstiPlugin; the caller owns it.
    IPRXAfterJobUpdatePlugin *createPRXUpdateOnNonActualEstiPlugin() override;
    /// A new TKWUpdateNewJobModelHandler; the caller owns it.
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex) override;

    TKWBeforeUpdateInLoadPlugin *getBeforeUpdateInLoadPlugin() const;
    TKWAfterUpdateInLoadPlugin *getAfterUpdateInLoadPlugin() const;
    TKWAfterJobUpdatePlugin *getAfterJobUpdatePlugin() const;

private:
    void unRegistUpdatePlugins();

    KDSTable m_bidNodes;
    std::unique_ptr<TKWNewWizardConfig> m_wizardConfig;
    std::unique_ptr<TKWAfterJobUpdatePlugin> m_afterJobUpdate;
    std::unique_ptr<TKWBeforeUpdateInLoadPlugin> m_beforeUpdateInLoad;
    std::unique_ptr<TKWAfterUpdateInLoadPlugin> m_afterUpdateInLoad;
};
