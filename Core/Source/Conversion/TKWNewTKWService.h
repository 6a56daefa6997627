#pragma once

#include "ITKWNewTKWService.h"
#include "IVNOService.h"
#include "KDSModel.h"
#include "TKWService_export.h"
#include "VNOList.h"

#include <QString>

#include <memory>
#include <vector>

class IPRXServiceFacade;
class IVNOServicePluginFacade;
class PRXBaseServicePlugin;
class PRXTransitionThreadManager;
class TKWNewWizardConfig;

/// The new-project service (see ITKWNewTKWService). Everything runs on the thread that made it (the
/// host's main thread) except where a method says otherwise: the conversion objects call the getters,
/// the value query and the job dispatchers from worker threads.
class TKW_EXPORT TKWNewTKWService : public IVNOService, public ITKWNewTKWService
{
public:
    /// Main thread. plugins may be null; the region plug-ins of a list register into this service.
    TKWNewTKWService(IPRXServiceFacade *facade, IPRXContextService *context,
                     VNOList<IVNOServicePluginFacade *> *plugins);
    ~TKWNewTKWService() override;
    TKWNewTKWService(const TKWNewTKWService &) = delete;
    TKWNewTKWService &operator=(const TKWNewTKWService &) = delete;

    IVNOProjectService *getVNOProjectService() override;
    IVNOService *getOwner() override;
    /// -1 until a transfer or setFirstJobID sets it; then the bid node id of the first unit.
    int getFirstJobID() override;
    void setFirstJobID(int id) override;

    /// Any thread.
    IPRXContextService *getTKWContextService() override;
    /// Any thread (a copy of the handle).
    KDSModel getBidModel() override;
    void setBidModel(KDSModel model) override;
    /// Any thread.
    QVariant queryFirstPluginValue(const QString &key, const QString &secondText) override;
    std::vector<ITKWQueryValuePlugin *> *getQueryValuePluginContainer() override;
    void setNewTKWProgressForm(IPRXProgressForm *form) override;
    std::vector<ITKWNewTKWReservedPlugin *> *getReservedPluginContainer() override;
    std::vector<ITKWTransferBidPlugin *> *getTransferBidPluginContainer() override;
    void doAfterCopyBidData(KDSModel bidModel, IPRXBidDataProvider *provider) override;
    void doAfterTransferBid(KDSModel bidModel, IPRXBidDataProvider *provider) override;
    std::vector<ITKWAfterCopyJobDataPlugin *> *getAfterCopyJobDataPluginContainer() override;
    /// Any thread.
    void doAfterCopyJobData(KDSModel sourceModel, KDSModel jobModel) override;
    void transferPRXToTKW(ITKWBidDataProvider *provider, bool isOK) override;
    ITKWBidDataProvider *createTKWBidDataProvider(IPRXBidDataProvider *source) override;
    void clearReportTables(IPRXBidService *bidService) override;
    /// Any thread.
    void doAfterDealJobData(KDSModel jobModel) override;
    std::vector<ITKWAfterDealJobDataPlugin *> *getAfterDealJobDataPluginContainer() override;
    std::vector<ITKWNewTKWEventPlugin *> *getNewTKWPluginEventContainer() override;
    void doNewTKWPluginEvent(KDSModel model, const QVariant &argument) override;
    /// Any thread.
    QString getBidFilePath() override;
    void setBidFilePath(const QString &path) override;
    std::vector<ITKWAfterTransferJobPlugin *> *getAfterTransferJobPluginContainer() override;
    /// Any thread.
    void doAfterTransferJob(KDSModel jobModel, KDSModel sourceModel) override;
    std::vector<ITKWCheckBidNodePlugin *> *getCheckBidNodePluginContainer() override;
    void doCheckBidNode(const QString &text, KDSRecord bidNode, QString bidFile, QString &message) override;
    std::vector<ITKWBeforeCopyJobDataPlugin *> *getBeforeCopyJobDataPluginContainer() override;
    /// Any thread.
    void doBeforeCopyJobData(KDSModel jobModel) override;
    std::vector<ITKWQueryCollectCorrelationsPlugin *> *getQueryCollectCorrelationsPluginContainer() override;
    void doQueryCollectCorrelations(bool &isCollect) override;
    std::vector<ITKWFirstEventPlugin *> *getFirstPluginEventContainer() override;
    void doFirstPluginEvent(const QVariant &argument) override;

    /// The facade that made the service (not owned; the host may delete it before the service).
    IPRXServiceFacade *getServiceFacade() const { return m_facade; }
    /// The owned wizard configuration.
    TKWNewWizardConfig *getNewWizardConfig() const;
    /// The thread manager of the last transfer (kept until the next one); null before the first.
    PRXTransitionThreadManager *getThreadManager() const { return m_threadManager.get(); }

private:
    void progress(const QString &text, int percent);
    void checkBeforeTransfer(ITKWBidDataProvider *provider, bool isOK);
    void copyBidProjectFile(ITKWBidDataProvider *provider);
    void copyUnitFiles(ITKWBidDataProvider *provider);
    void convertUnitProjects(ITKWBidDataProvider *provider);
    void initBidClassificationID(ITKWBidDataProvider *provider, const KDSModel &bidModel);
    QString regionFolder();

    IPRXServiceFacade *m_facade;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    std::vector<ITKWNewTKWReservedPlugin *> m_reservedPlugins;
    std::vector<ITKWTransferBidPlugin *> m_transferBidPlugins;
    std::vector<ITKWAfterCopyJobDataPlugin *> m_afterCopyJobDataPlugins;
    IPRXProgressForm *m_progressForm = nullptr;
    IPRXContextService *m_context;
    std::unique_ptr<PRXTransitionThreadManager> m_threadManager;
    std::vector<ITKWAfterDealJobDataPlugin *> m_afterDealJobDataPlugins;
    std::vector<ITKWNewTKWEventPlugin *> m_newTKWEventPlugins;
    std::vector<ITKWAfterTransferJobPlugin *> m_afterTransferJobPlugins;
    std::vector<ITKWBeforeCopyJobDataPlugin *> m_beforeCopyJobDataPlugins;
    std::vector<ITKWQueryValuePlugin *> m_queryValuePlugins;
    std::vector<ITKWCheckBidNodePlugin *> m_checkBidNodePlugins;
    std::vector<ITKWQueryCollectCorrelationsPlugin *> m_collectCorrelationsPlugins;
    std::vector<ITKWFirstEventPlugin *> m_firstEventPlugins;
    std::unique_ptr<TKWNewWizardConfig> m_wizardConfig;
    QString m_bidFilePath;
    KDSModel m_bidModel;
    std::unique_ptr<PRXBaseServicePlugin> m_servicePlugin;
    int m_firstJobID = -1;
    QString m_bidClassificationID;
    // A transfer runs a local event loop, in which another event could start a second transfer on this
    // service and delete the running thread manager.
    bool m_isTransferring = false;
};
