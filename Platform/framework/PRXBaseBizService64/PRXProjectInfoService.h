#pragma once

#include "IPRXProjectInfoService.h"
#include "KDSView.h"
#include "VNOVector.h"

#include <QString>

#include <memory>

class IPRXProjectService;
class IVNOBizServiveRegionPluginFacade;

/// The framework's project information service: the views of a project's information tables and the
/// schema their grid is built from.
class PRX_EXPORT PRXProjectInfoService : public virtual IPRXProjectInfoService
{
public:
    explicit PRXProjectInfoService(IPRXProjectService *projectService);
    ~PRXProjectInfoService() override;
    PRXProjectInfoService(const PRXProjectInfoService &) = delete;
    PRXProjectInfoService &operator=(const PRXProjectInfoService &) = delete;

    IPRXServicePlugin *getServicePlugin() override;
    /// The core folder's "KDFFiles/Bid/ProjectInfo.KDF".
    virtual QString getBidPrijectInfoKDFFilePaht();
    /// Views of every ProjectInfoTitle and ProjectInfo row of the project's model, in this order; a
    /// table the model lacks gives no view.
    virtual VNOVector<KDSView> getProjectInfoViews();

    /// Makes the service's plug-in on the facade (a later call replaces it).
    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade);
    IPRXProjectService *getProjectService() const { return m_projectService; }

private:
    IPRXProjectService *m_projectService;
    std::unique_ptr<IPRXServicePlugin> m_plugin;
};
