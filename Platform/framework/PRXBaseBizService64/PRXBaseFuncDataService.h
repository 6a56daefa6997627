#pragma once

#include "IPRXFuncDataService.h"

class IPRXProjectService;

/// The function data of a project service: the function data model and the report service.
class PRX_EXPORT PRXBaseFuncDataService : public IPRXFuncDataService
{
public:
    explicit PRXBaseFuncDataService(IPRXProjectService *projectService);
    ~PRXBaseFuncDataService() override;
    PRXBaseFuncDataService(const PRXBaseFuncDataService &) = delete;
    PRXBaseFuncDataService &operator=(const PRXBaseFuncDataService &) = delete;

    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) override;
    KDSModel getFuncDataModel() override;
    void setFuncDataModel(KDSModel model) override;
    /// Made on first request: a PRXBaseFuncReportService given the region plug-ins.
    IPRXFuncReportService *getFuncReportService() override;

    IPRXProjectService *getProjectService() const;
    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() const;

protected:
    /// The report service, released by this base.
    IPRXFuncReportService *m_funcReportService = nullptr;

private:
    IPRXProjectService *m_projectService;
    IVNOBizServiveRegionPluginFacade *m_regionFacade = nullptr;
    KDSModel m_funcDataModel;
};
