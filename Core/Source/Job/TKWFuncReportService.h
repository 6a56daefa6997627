#pragma once

#include "PRXBaseFuncReportService.h"
#include "TKWService_export.h"

class IPRXJobProjectService;

/// The function report service of a measurement project: it decides which report templates the
/// report importers bring into the project, for a job node, a bid node or every bid node, and with
/// which attributes.
class TKW_EXPORT TKWFuncReportService : public PRXBaseFuncReportService
{
public:
    explicit TKWFuncReportService(IPRXProjectService *projectService);
    ~TKWFuncReportService() override;

    /// Imports the reports of a job node that has none. A job that is not open is opened for the
    /// import and, unless it is in use, closed again, also when the import fails. Nothing happens
    /// when the project has no bid or the job cannot be opened.
    void importJobNodeReport(KDSRecord jobNode) override;
    /// Imports the reports of a bid node that has none (in single-report mode, of any bid node).
    void importBidNodeReport(KDSRecord bidNode) override;
    /// Runs fillOneBidNodeReport for every row of the record's table, in table order, reporting
    /// c_sOnLoadingReport and i * 100 / N before the i-th of N rows when a progress form is given.
    void fillAllBidNodeReport(KDSRecord record, IPRXProgressForm *progressForm) override;

private:
    /// Fills the attributes of the job node's reports from its open job and imports them.
    void importReportsOfJob(const KDSRecord &jobNode, IPRXBidProjectService *bid, IPRXJobProjectService *jobProjectService);
};
