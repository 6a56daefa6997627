#pragma once

#include "IPRXBidProjectService.h"
#include "KDSTable.h"
#include "PRXBaseProjectService.h"

#include <QMap>

#include <memory>

class IPRXBidOption;
class IPRXService;
class PRXBidInfo;
class PRXConfigInfo;

/// The working object of an opened bid. It keeps the bid model and the bid data provider (which it
/// owns), and the jobs opened from the bid by bid node id (which it owns and closes).
class PRX_EXPORT PRXBaseBidProjectService : public PRXBaseProjectService, public virtual IPRXBidProjectService
{
    Q_OBJECT

public:
    PRXBaseBidProjectService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                             IVNOBizServiveRegionPluginFacade *regionFacade);
    ~PRXBaseBidProjectService() override;

    /// Makes a PRXBidProjectServicePlugin on the region plug-ins and keeps it.
    IPRXBidProjectServicePlugin *initServicePlugin() override;
    /// The framework merges nothing; it records the call and answers true.
    bool syncJobResToBid(KDSModel bidModel, KDSModel jobModel, int bidNodeID) override;
    IPRXJobService *openBidEditor() override;
    IPRXJobService *openBuildingEditor(int bidNodeID, IPRXJobDataProvider *provider, bool isReadOnly) override;
    /// Reads the node's job file with the facade's job reader, makes the job service through the
    /// facade with the bid service as owner, gives its project service the node's id and the bid's
    /// configuration model, opens it and keeps it.
    IPRXJobService *openJob(KDSRecord bidNode) override;
    /// openJob (the record overload, called virtually) for the node of that id; null without one.
    IPRXJobService *openJob(int bidNodeID) override;
    void deleteJobItemData(int bidNodeID) override;
    /// In order: the node is made by the virtual addNewBidNode (name: Option.JobName of the job model,
    /// else the base name of the job's file), the virtual inheritHTType runs on it, the provider
    /// makes the node's job file info through its virtual createJobFile, the job moves to that file
    /// (nothing is written), its project service takes the node and its id, and the bid keeps the job.
    KDSRecord addJobServiceToBid(IPRXJobService *jobService, int parentID, int insertPos, bool isCopy, int nodeID,
                                 bool isUpdateAmount, int nodeType, int jobToBidType, bool isSyncResource,
                                 bool isShowProgress, bool isAddToCache) override;

    IPRXBidProjectServicePlugin *getServicePlugin() override;
    void setPRXServicePluginFunction(IPRXServicePluginFunction *function) override;
    IPRXBidInfo *getBidInfo() override;
    IPRXConfigInfo *getConfigInfo() override;
    IPRXBidDataProvider *getBidDataProvider() override;
    KDSRecord getCurBidNode(PRXCurType type) override;
    void setCurBidNode(KDSRecord bidNode) override;
    IPRXJobService *findJobService(int bidNodeID) override;
    void forceCloseJob(int bidNodeID) override;
    void sortJobList_CachedFirst(QList<int> &bidNodeIDs) override;

    /// Made for the bid when it opens and kept: a PRXBidOption given the region plug-ins.
    virtual IPRXBidOption *createBidOption();
    /// Gives a new bid node what it inherits from its parent; the framework passes nothing on.
    virtual void inheritHTType(KDSRecord bidNode);
    /// A new BidNode record under the parent: the given id unless -1, the node type, a name unique
    /// among its siblings, a new GUID when the table has the field; inserted at the position, or
    /// appended for -1. The table argument is not used.
    virtual KDSRecord addNewBidNode(QString &name, int parentID, int nodeType, int position, int id, KDSTable table);
    /// The template hash the job's data provider holds; empty without one.
    virtual QString getTemplateHashOfJob(IPRXJobService *jobService);
    /// Runs when the bid opens, after the service plug-in exists; the framework has nothing to add.
    virtual void LoadServicePlugin();

    /// Opens the bid (called by the bid service's open): see docs/PLATFORM.md.
    void openBid(IPRXBidDataProvider *provider, KDSModel model, const QString &fileName, const QString &password);
    IPRXService *getOwnerService() const;
    IPRXBidOption *getBidOption() const;
    IPRXServicePluginFunction *getPRXServicePluginFunction() const;
    QString getPassWord() const;
    bool getDataChanged() const;
    void setDataChanged(bool isChanged);
    /// The ids of the open jobs, ascending.
    QList<int> getOpenJobIDs() const;

    /// The position behind the parent's subtree in the table (BidNode of the bid model when the table
    /// is null); -1 when the parent does not exist.
    int getInsertPos(int parentID, KDSTable table);
    /// The name, or the name followed by "(n)" with the smallest n from 1 that no sibling under the
    /// parent carries (ignoring case); the record of the excluded id does not count.
    QString createUniqueNameInSameLevel(int parentID, int nodeType, const QString &name, int excludeID);
    /// A new, unopened job service made through the facade, with the bid service as owner; it belongs
    /// to the caller until addJobServiceToBid takes it.
    IPRXJobService *newJobServiceObj();
    /// Writes the bid model to the file and copies the job files the provider knows into the copy's
    /// data-file folder. Unsaved changes of open jobs are not part of the copy.
    void cloneToFile(const QString &fileName);
    /// Gives the node's PrjInfo table a row with the code CBidNameID when it has none.
    void loadDefaultBuildingInfo(KDSRecord bidNode);
    /// The norm price ids of a job; recorded in the platform trace.
    void setNormPriceID(IPRXJobService *jobService);

protected:
    /// Makes the plug-in the service's plug-in; the service deletes it.
    void setServicePlugin(IPRXBidProjectServicePlugin *plugin);
    KDSTable bidNodeTable();
    /// Takes the open job of the node out of the bid's jobs, neither closed nor deleted: it is the
    /// caller's again (a product whose work after addJobServiceToBid failed gives it back so). Null
    /// when the node has no open job.
    IPRXJobService *takeJob(int bidNodeID);

    /// Kept for a product whose bids are its own; the framework does not read it.
    bool m_isProductProject = false;

private:
    std::unique_ptr<IPRXJobService> openJobFile(KDSRecord bidNode, const QString &fileName, IPRXJobDataProvider *provider);

    IPRXService *m_owner;
    std::unique_ptr<IPRXBidDataProvider> m_provider;
    std::unique_ptr<IPRXBidProjectServicePlugin> m_servicePlugin;
    std::unique_ptr<IPRXBidOption> m_bidOption;
    std::unique_ptr<PRXBidInfo> m_bidInfo;
    std::unique_ptr<PRXConfigInfo> m_configInfo;
    IPRXServicePluginFunction *m_servicePluginFunction = nullptr;
    QString m_password;
    KDSRecord m_curBidNode;
    bool m_dataChanged = false;
    QMap<int, IPRXJobService *> m_jobs;
    std::unique_ptr<IPRXJobService> m_bidEditor;
};
