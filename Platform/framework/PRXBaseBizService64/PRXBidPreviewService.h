#pragma once

#include "IPRXBidPreviewService.h"
#include "PRXBasePrevicewService.h"

#include <memory>

class IPRXBidCostService;
class IPRXBidProjectService;
class IPRXProjectInfoService;
class KDSGridDataSourceModel;
class KDSGridSetting;

/// The framework's preview of a bid: the bid cost table and the project information as preview
/// tables, with the bid cost grid's columns. It works with the bid cost and project information
/// services given to init (borrowed).
class PRX_EXPORT PRXBidPreviewService : public PRXBasePrevicewService, public virtual IPRXBidPreviewService
{
public:
    explicit PRXBidPreviewService(IPRXBidProjectService *projectService);
    ~PRXBidPreviewService() override;

    void init(IPRXBidCostService *bidCostService, IPRXProjectInfoService *projectInfoService);

    /// The framework has no overview table of its own.
    virtual void LoadProjectOverviewData();
    /// The framework's tables: the bid cost table (LoadBidCostData).
    virtual void LoadBidPreviewData();
    /// Refreshes the bid cost service and appends its table, titled "造价分析", its grid columns set
    /// through customBidCostGridSetting.
    virtual void LoadBidCostData();
    virtual bool isPreviewFlag();
    /// The framework's columns: every field of the BidCost table that is not yet a column, titled by
    /// its name.
    virtual void customBidCostGridSetting(KDSGridSetting *gridSetting);
    /// A grid data-source model over the bid cost service's views (the caller owns it).
    virtual std::unique_ptr<KDSGridDataSourceModel> getGridDataSourceModel();
    virtual QString getPreviewBidCostGridKDFFilePaht();

    /// Appends the project information views as a table titled "项目信息".
    void LoadBidProjectInfoData() override;
    /// Writes the preview tables to the file as XML, atomically; false when it cannot be written (the
    /// old file stays whole).
    bool doSavePreviewXml(const QString &fileName) override;
    void setjobData(KDSModel jobModel) override;

    IPRXBidProjectService *getBidProjectService() const { return m_projectService; }
    IPRXBidCostService *getBidCostService() const { return m_bidCostService; }
    IPRXProjectInfoService *getProjectInfoService() const { return m_projectInfoService; }
    KDSModel getJobData() const { return m_jobData; }

private:
    IPRXBidProjectService *m_projectService;
    IPRXBidCostService *m_bidCostService = nullptr;
    IPRXProjectInfoService *m_projectInfoService = nullptr;
    KDSModel m_jobData;
};
