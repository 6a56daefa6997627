#pragma once

#include "ITKWBidProjectService.h"
#include "PRXBaseBidProjectService.h"
#include "TKWService_export.h"

#include <memory>

class ITKWBidDataProvider;
class ITKWServiceFacade;
class TKWNewWizardConfig;

/// The working object of an opened measurement bid. It owns the wizard configuration of the
/// context's region, through which it tells the template hash a job should carry.
class TKW_EXPORT TKWBidProjectService : public PRXBaseBidProjectService, public ITKWBidProjectService
{
    Q_OBJECT

public:
    TKWBidProjectService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                         IVNOBizServiveRegionPluginFacade *regionFacade);
    ~TKWBidProjectService() override;

    /// A TKWBidOption, given its region option functions and the region plug-ins.
    IPRXBidOption *createBidOption() override;
    /// Gives the node the contract type (JL_HTType) of its parent; nothing without a parent.
    void inheritHTType(KDSRecord bidNode) override;
    /// A new BidNode record: the id unless -1; the node type; the name made unique among the nodes of
    /// the parent; a GUID without dashes or braces; the parent id; a contract amount of 0. Inserted at
    /// the position, or appended for -1. The table argument is not used. Null when the bid has no
    /// BidNode table.
    KDSRecord addNewBidNode(QString &name, int parentID, int nodeType, int position, int id, KDSTable table) override;
    /// The wizard configuration's hash for the job's series and bill standard: the contract-outside
    /// hash when the job's bid node has a JL_HTType other than 0, else the contract-inside hash.
    QString getTemplateHashOfJob(IPRXJobService *jobService) override;
    /// Lets the region plug-ins of the service's plug-in take part.
    void LoadServicePlugin() override;

    bool getReadonly() override;
    /// The measurement product's project type.
    int getProjectType() override;
    /// Made on first request: the product's function data service, given the region plug-ins, kept in
    /// the base's member.
    IPRXFuncDataService *getFuncDataService() override;

    /// A TKWBidProjectServicePlugin on the region plug-ins, kept as the service's plug-in.
    IPRXBidProjectServicePlugin *initServicePlugin() override;
    /// Merges the job's resources into the bid's resource summary (whole-job mode); answers true.
    bool syncJobResToBid(KDSModel bidModel, KDSModel jobModel, int bidNodeID) override;

    // Jobs, editors and clones (TKWBidProjectServiceJobOps.cpp).
    ITKWHTJobService *getHTJobService(KDSRecord bidNode) override;
    ITKWBidService *cloneBidService(QString &folder) override;
    KDSRecord addBuildingNode(QString &name, KDSRecord parent, int quantity) override;
    KDSRecord addBuildingJobFromPRX(QString &file, int parentID, bool flag, int argument,
                                    IPRXQueryPasswordPlugin *queryPassword) override;
    IPRXJobService *createAloneJobServiceFromPRX(QString &file, KDSModel &model, bool flag,
                                                 IPRXQueryPasswordPlugin *queryPassword, bool isRead) override;
    /// The base opens the job; a job opened by this call then gets the product's after-open work on
    /// the main thread. When that work fails, the job is closed again and the exception passes on.
    IPRXJobService *openJob(KDSRecord bidNode) override;
    using PRXBaseBidProjectService::openJob;
    /// The base opens the editor, then the product's after-open work of an editor runs on it.
    IPRXJobService *openBidEditor() override;
    IPRXJobService *openBuildingEditor(int bidNodeID, IPRXJobDataProvider *provider, bool isReadOnly) override;
    /// The base adds the job; then the after-open work runs on it and its provider takes its template
    /// hash while the bid's configuration ini is locked. When that fails, the job is not kept, its node
    /// goes again and the exception passes on.
    KDSRecord addJobServiceToBid(IPRXJobService *jobService, int parentID, int insertPos, bool isCopy, int nodeID,
                                 bool isUpdateAmount, int nodeType, int jobToBidType, bool isSyncResource,
                                 bool isShowProgress, bool isAddToCache) override;
    /// The base deletes the job's data; then the job's contract file goes too.
    void deleteJobItemData(int bidNodeID) override;

    /// The work after a job of the bid opened: its period data follows the bid's (the change is not
    /// left to undo when the periods were aligned, else a mark point separates it), and a unit of a
    /// bid in editor mode opens the bid editor and the building editor of its building. Nothing while
    /// the bid model has the tag 1114.
    void doAfterOpenJob(IPRXJobService *jobService);
    /// The work after an editor opened: its current period follows the bid's.
    void doAfterOpenEditor(IPRXJobService *jobService);
    /// Whether the job has as many periods as the bid; true when either lacks its periods or the bid
    /// has no current period.
    bool isJobPeriodSameAsBid(IPRXJobService *jobService);
    /// The bid file at the path read and opened in a new bid service, the caller's. Every failure
    /// throws VNOException ("打开文件失败,请检查文件合法性.", -1) and leaves nothing behind.
    ITKWBidService *openBidFileAsBidService(const QString &path);
    /// Reads a pricing job file with the framework's job reader: model and provider (the caller's)
    /// receive what was read, the provider with the job's norm series as its classification.
    void getPRXJobData(const QString &file, IPRXJobDataProvider *&provider, KDSModel &model, bool isRead,
                       IPRXQueryPasswordPlugin *queryPassword);
    /// The contract file of the last getHTJobService.
    QString getJobFilePath() const;

    ITKWBidProjectServicePlugin *getTKWServicePlugin() override;
    bool isLoadTaxRate() override;
    bool isLoadRate() override;
    bool isLoadTaxRatio() override;
    /// The three setters write the bid's JL_Option whatever the bid offers. Throws PRXException when
    /// the bid has no JL_Option table.
    void setisLoadTaxRate(bool value) override;
    void setisLoadRate(bool value) override;
    void setisLoadTaxRatio(bool value) override;
    void setFlag(bool flag) override;
    bool getFlag() override;

private:
    bool loadOption(const QString &field, bool defaultValue);
    void setLoadOption(const QString &field, bool value);

    ITKWServiceFacade *tkwFacade();
    ITKWBidDataProvider *tkwBidDataProvider();
    KDSModel bidModelOf(IPRXJobService *jobService);

    QString m_jobFilePath;
    bool m_flag = true;
    ITKWServiceFacade *m_tkwFacade = nullptr;
    ITKWBidProjectServicePlugin *m_tkwServicePlugin = nullptr;
    std::unique_ptr<TKWNewWizardConfig> m_wizardConfig;
};
