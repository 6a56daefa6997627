#pragma once

#include "IPRXQueryDefTokenPlugin.h"
#include "IPRXUpdateProgressPlugin.h"
#include "IPRXUpdateService.h"
#include "PRXClassificationConfig.h"
#include "PRXEnums.h"
#include "VNOList.h"

#include <QString>

#include <functional>
#include <vector>

class IPRXContextService;
class IPRXDataProvider;
class IPRXProgressForm;
class IVNOServicePluginFacade;

/// What the bid and job update services share: the file's state (old model, old version, job id,
/// classifications, bid type), the new-model member, the plug-in containers with their registration
/// (loadPlugins) and the progress form. The service owns none of the plug-ins: whoever registers one
/// removes and deletes it; the region plug-ins of the plug-in list are added by loadPlugins and taken
/// out again by the destructor.
class PRX_EXPORT PRXBaseUpdateService : public virtual IPRXUpdateService,
                                        public IPRXQueryDefTokenPlugin,
                                        public IPRXUpdateProgressPlugin
{
public:
    PRXBaseUpdateService(IPRXContextService *context, IPRXDataProvider *provider,
                         VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXBaseUpdateService() override;
    PRXBaseUpdateService(const PRXBaseUpdateService &) = delete;
    PRXBaseUpdateService &operator=(const PRXBaseUpdateService &) = delete;

    // ---- IPRXUpdateService ----
    KDSModel getOldProjModel() override;
    /// The new-model member (null until the upgrade sets it).
    KDSModel getNewProjModel() override;
    PRXPluginContainer<IPRXBeforeUpdatePlugin> *getBeforeUpdatePluginContainer() override;
    PRXPluginContainer<IPRXBeforeUpdateInLoadPlugin> *getBeforeUpdateInLoadPluginContainer() override;
    PRXPluginContainer<IPRXAfterUpdatePlugin> *getAfterUpdatePluginContainer() override;
    PRXPluginContainer<IPRXAfterUpdateFuncDataInLoadPlugin> *getAfterUpdateFuncDataInLoadPluginContainer() override;
    PRXPluginContainer<IPRXAfterJobUpdatePlugin> *getAfterJobUpdatePluginContainer() override;
    PRXPluginContainer<IPRXQueryDefTokenPlugin> *getQueryNeedUpdateCostListPluginContainer() override;

    /// Asks the query plug-ins in order, each seeing what those before it answered; without any,
    /// both values stay as they came in.
    void doQueryNeedUpdateCostList(int id, int &baseID, bool &isWanted) override;

    /// Registers the plug-ins once: doRegistCommonPluginsBeforeRigons, the region plug-ins of the
    /// plug-in list (each into every container of an interface it implements, unless there already),
    /// then doRegistCommonPluginsAfterRigons. A second call does nothing.
    void loadPlugins();
    /// The old model; its version text becomes the old version unless one was set.
    void setOldProjModel(KDSModel model);
    /// The new-model member, as a derived service or the handler's same-model path sets it.
    void setNewProjModel(KDSModel model);
    void setPopupProgressForm(IPRXProgressForm *progressForm);
    IPRXProgressForm *getPopupProgressForm() const;

    /// versionStrToInt64 of the old file's version text; -1 when it has none.
    qint64 getOldVersion() const;
    void setOldVersion(qint64 version);
    /// The data version handed to the plug-ins and to afterLoadStateData: the first two parts of the
    /// old version as a·10^4 + b ("5.2300.2.527" gives 52300); -1 when there is no old version.
    int getOldDataVersion() const;

    int getJobID() const;
    void setJobID(int jobID);
    /// The classification set with setClassificationID, else the data provider's.
    virtual QString getClassificationID();
    void setClassificationID(const QString &classificationID);
    PRXClassificationConfig *getBidClassificationConfig();
    PRXBidType getBidType() const;
    void setBidType(PRXBidType bidType);

    IPRXContextService *getContextService() const;
    IPRXDataProvider *getDataProvider() const;
    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;

    /// Remembers how to take back something the upgrade wrote outside its models (a template hash in
    /// a configuration ini) should the upgrade fail before its files are saved.
    void addUndoOnFailure(std::function<void()> undo);
    /// Takes everything remembered back, newest first, and forgets it. The pipeline calls it when an
    /// upgrade fails; a caller that saves the new model itself calls it when that save fails. An undo
    /// that throws is logged and the others still run.
    void undoOnFailure();
    /// Forgets what was remembered: the upgraded files are saved.
    void commitUndoOnFailure();
    /// Runs the undos newest first; one that throws is logged and the others still run.
    static void runUndoList(std::vector<std::function<void()>> undos);

    /// Reports a step of the upgrade to the progress form, when there is one.
    void reportProgress(const QString &text, int percent);

protected:
    /// Hooks of loadPlugins, around the registration of the region plug-ins; the framework's do
    /// nothing.
    virtual void doRegistCommonPluginsBeforeRigons();
    virtual void doRegistCommonPluginsAfterRigons();

    KDSModel m_newProjModel;

private:
    void registerRegionPlugins();
    void unregisterRegionPlugins();

    IPRXContextService *m_context;
    IPRXDataProvider *m_provider;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    IPRXProgressForm *m_progressForm = nullptr;
    KDSModel m_oldProjModel;
    qint64 m_oldVersion = -1;
    bool m_hasOldVersion = false;
    int m_jobID = -1;
    QString m_classificationID;
    PRXClassificationConfig m_bidClassificationConfig;
    PRXBidType m_bidType = PRXBidType(0);
    bool m_pluginsLoaded = false;

    PRXPluginContainer<IPRXBeforeUpdatePlugin> m_beforeUpdate;
    PRXPluginContainer<IPRXBeforeUpdateInLoadPlugin> m_beforeUpdateInLoad;
    PRXPluginContainer<IPRXAfterUpdatePlugin> m_afterUpdate;
    PRXPluginContainer<IPRXAfterUpdateFuncDataInLoadPlugin> m_afterUpdateFuncDataInLoad;
    PRXPluginContainer<IPRXAfterJobUpdatePlugin> m_afterJobUpdate;
    PRXPluginContainer<IPRXQueryDefTokenPlugin> m_queryNeedUpdateCostList;
    /// The region plug-ins loadPlugins added, per container, so that only they are taken out.
    std::vector<std::function<void()>> m_regionUnregister;
    std::vector<std::function<void()>> m_undoOnFailure;
};
