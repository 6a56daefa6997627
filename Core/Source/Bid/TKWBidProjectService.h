#pragma once

#include "ITKWBidProjectService.h"
#include "PRXBaseBidProjectService.h"
#include "TKWService_export.h"

#include <memory>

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

    bool m_flag = true;
    ITKWBidProjectServicePlugin *m_tkwServicePlugin = nullptr;
    std::unique_ptr<TKWNewWizardConfig> m_wizardConfig;
};
