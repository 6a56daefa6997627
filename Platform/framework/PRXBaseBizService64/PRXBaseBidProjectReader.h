#pragma once

#include "IPRXBidProjectReader.h"
#include "KDSRecord.h"
#include "VNOList.h"

#include <QStringList>

#include <memory>

class IPRXContextService;
class IPRXDataProvider;
class IPRXUpdateService;
class IVNOServicePluginFacade;
class PRXUpdateServiceMgr;

/// The framework's bid project reader. read runs, in order: loadBidDataProvider (null ends the read
/// with false); when the bid model or one of its job and editor files is older than
/// getProgramVersion: doBeforeUpdateBid,
/// creatUpdateServiceMgr (null: no upgrade), queryUpdateServicePlugin and the manager's run, after
/// which the manager is deleted and, when it wrote files, the provider reads the bid again; then,
/// for every job of the provider whose node and file exist and for which needsPRXModelToBid answers
/// true, syncPRXModelToBid with the node and the job's model; last the provider is handed out.
class PRX_EXPORT PRXBaseBidProjectReader : public virtual IPRXBidProjectReader
{
public:
    PRXBaseBidProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins);
    PRXBaseBidProjectReader(const PRXBaseBidProjectReader &other);
    PRXBaseBidProjectReader &operator=(const PRXBaseBidProjectReader &other);
    ~PRXBaseBidProjectReader() override;

    bool read(const QString &fileName, IPRXBidDataProvider *&provider, const QString &password, bool &isUpdated,
              bool isRecover, bool isBackup, bool isReadOnly, bool isShowProgress, bool isCheckVersion) override;
    bool readFromPath(const QString &path, IPRXBidDataProvider *&provider, const QString &password,
                      bool &isUpdated) override;
    KDSModel getBidModel() override;
    void setOnQueryPassword(IPRXQueryPasswordPlugin *plugin) override;
    void setOnOpenProgress(IPRXUpdateProgressPlugin *plugin) override;
    void setUpdateProgressForm(IPRXProgressForm *progressForm) override;

    /// c_sPRXProgramVersion.
    virtual QString getProgramVersion();
    /// Whether the product recovers unsaved work itself; the framework's answer is false.
    virtual bool isCustomRecover();
    /// The framework makes no bid update service of its own: null.
    virtual IPRXUpdateService *createBidUpdateService();
    /// Runs before an old bid is upgraded; recorded in the platform trace.
    virtual void doBeforeUpdateBid(IPRXBidDataProvider *provider);
    /// A PRXBaseBidDataProvider given the password and the plug-in, loaded from the file with its
    /// model; null when the load answers false. An exception deletes it and passes on.
    virtual IPRXBidDataProvider *loadBidDataProvider(const QString &fileName, IPRXUpdateProgressPlugin *plugin,
                                                     const QString &password);
    /// As loadBidDataProvider, for the bid file found in a folder.
    virtual IPRXBidDataProvider *loadBidDataProviderFromPath(const QString &path, IPRXUpdateProgressPlugin *plugin,
                                                             const QString &password);
    virtual IPRXProgressForm *getUpdateProgressForm();
    /// A PRXUpdateServiceMgr on the arguments; the reader deletes it after the run.
    virtual PRXUpdateServiceMgr *creatUpdateServiceMgr(IPRXContextService *context,
                                                       VNOList<IVNOServicePluginFacade *> *plugins,
                                                       IPRXDataProvider *provider);
    /// Runs before the manager upgrades; recorded in the platform trace.
    virtual void queryUpdateServicePlugin(PRXUpdateServiceMgr *manager);
    /// Brings a job's model into its bid node; recorded in the platform trace.
    virtual void syncPRXModelToBid(KDSRecord bidNode, KDSModel jobModel);
    /// Whether syncPRXModelToBid needs the job's model for the node: the read loads a job file only
    /// where it does. The framework's answer is true; a reader whose hook does nothing answers false.
    virtual bool needsPRXModelToBid(KDSRecord bidNode);
    /// May drop log files from a list that a recovery would replay; the framework keeps them all.
    virtual void filterLogFiles(QStringList &logFiles);

    IPRXContextService *getContextService() const;
    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;
    IPRXQueryPasswordPlugin *getOnQueryPassword() const;
    IPRXUpdateProgressPlugin *getOnOpenProgress() const;

private:
    bool finishRead(std::unique_ptr<IPRXBidDataProvider> loaded, IPRXBidDataProvider *&provider, bool &isUpdated);

    IPRXContextService *m_context;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    IPRXQueryPasswordPlugin *m_queryPassword = nullptr;
    IPRXUpdateProgressPlugin *m_openProgress = nullptr;
    IPRXProgressForm *m_updateProgressForm = nullptr;
    KDSModel m_bidModel;
};
