#pragma once

#include "PRXNewJobUpdateService.h"
#include "TKWService_export.h"

#include <memory>

class TKWHTJobBeforeUpdate;
class TKWNewWizardConfig;

/// The upgrade of one contract job file, made by the contract job reader: the contract job
/// template, the plug-in that clears invalid norm records first, and the contract job model handler.
class TKW_EXPORT TKWJobHTUpdateService : public PRXNewJobUpdateService
{
public:
    TKWJobHTUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                          VNOList<IVNOServicePluginFacade *> *plugins);
    /// Takes its plug-in out of its container before deleting it.
    ~TKWJobHTUpdateService() override;

    TKWNewWizardConfig *getWizardConfig() const;
    TKWHTJobBeforeUpdate *getHTJobBeforeUpdatePlugin() const;

    // the hooks, public for the tests that drive them one by one
    /// The provider first takes the job id (when it is the product's); then the contract job
    /// template of the classification and Option.BQDBID (0 without one), whatever the update type.
    /// An empty template name throws PRXException (-1) naming the file, so nothing is written.
    KDSModel getNewJobTempletModel(KDSModel oldModel, int updateType) override;
    /// The base's, then a TKWHTJobBeforeUpdate, made once.
    void doRegistCommonPluginsBeforeRigons() override;
    /// A new TKWHTUpdateNewJobModelHandler; the caller owns it.
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex) override;
    /// A plain framework handler on this service; the caller owns it.
    PRXBaseUpdateModelHandler *createUpdateFuncDataHandler() override;

private:
    std::unique_ptr<TKWNewWizardConfig> m_wizardConfig;
    std::unique_ptr<TKWHTJobBeforeUpdate> m_beforeUpdate;
};
