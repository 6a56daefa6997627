#pragma once

#include "IPRXFuncReportService.h"

class IPRXBidProjectService;
class IPRXProjectService;

/// Imports report templates for the bid nodes and jobs of a project. The report import itself
/// belongs to the report importers; the framework's own operations record their calls in the
/// platform trace and change nothing.
class PRX_EXPORT PRXBaseFuncReportService : public IPRXFuncReportService
{
public:
    explicit PRXBaseFuncReportService(IPRXProjectService *projectService);
    ~PRXBaseFuncReportService() override;

    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) override;
    void importJobNodeReport(KDSRecord jobNode) override;
    void importBidNodeReport(KDSRecord bidNode) override;
    /// Runs fillOneBidNodeReport for every row of the record's table, in table order; the framework
    /// reports no progress.
    void fillAllBidNodeReport(KDSRecord record, IPRXProgressForm *progressForm) override;
    void fillJobReport(KDSRecord jobNode) override;
    void fillOneBidNodeReport(KDSRecord bidNode) override;
    void fillReportAttrs(KDSRecord bidNode, KDSModel bidModel) override;

    IPRXProjectService *getProjectService() const;
    /// The project service itself when it is a bid project service, else its job's bid project
    /// service; null for a job outside a bid.
    IPRXBidProjectService *getBidProjectService() const;
    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() const;

private:
    IPRXProjectService *m_projectService;
    IVNOBizServiveRegionPluginFacade *m_regionFacade = nullptr;
};
