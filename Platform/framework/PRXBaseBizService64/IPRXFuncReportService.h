#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "prx_export.h"

class IPRXProgressForm;
class IVNOBizServiveRegionPluginFacade;

/// Imports report templates into a project for its bid nodes and jobs.
class PRX_EXPORT IPRXFuncReportService
{
public:
    virtual ~IPRXFuncReportService() = default;
    virtual void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) = 0;
    virtual void importJobNodeReport(KDSRecord jobNode) = 0;
    virtual void importBidNodeReport(KDSRecord bidNode) = 0;
    /// Fills the reports of every row of the record's table; the progress form may be null.
    virtual void fillAllBidNodeReport(KDSRecord record, IPRXProgressForm *progressForm) = 0;
    virtual void fillJobReport(KDSRecord jobNode) = 0;
    virtual void fillOneBidNodeReport(KDSRecord bidNode) = 0;
    /// Gives a new bid node the report attributes of its kind.
    virtual void fillReportAttrs(KDSRecord bidNode, KDSModel bidModel) = 0;
};
