#pragma once

#include "KDSModel.h"
#include "prx_export.h"

class IPRXFuncReportService;
class IVNOBizServiveRegionPluginFacade;

/// The function data of a project: the model that holds its reports and report settings.
class PRX_EXPORT IPRXFuncDataService
{
public:
    virtual ~IPRXFuncDataService() = default;
    virtual void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) = 0;
    virtual KDSModel getFuncDataModel() = 0;
    virtual void setFuncDataModel(KDSModel model) = 0;
    /// Made on first request and kept.
    virtual IPRXFuncReportService *getFuncReportService() = 0;
};
