#pragma once

#include "IPRXBidServiceContioner.h"

class IPRXBidProjectService;
class IPRXBidService;
class IVNOBizServiveRegionPluginFacade;
class PRXBidResourceService;

/// The sub-services of an opened bid. The framework's bid cost, preview and project information
/// services are not part of it: each getter answers the service a derived container stored in its
/// member (null until then), and the base releases what the members hold.
class PRX_EXPORT PRXBaseBidServiceContioner : public virtual IPRXBidServiceContioner
{
public:
    PRXBaseBidServiceContioner(IPRXBidService *bidService, IPRXBidProjectService *projectService,
                               IVNOBizServiveRegionPluginFacade *regionFacade);
    ~PRXBaseBidServiceContioner() override;
    PRXBaseBidServiceContioner(const PRXBaseBidServiceContioner &) = delete;
    PRXBaseBidServiceContioner &operator=(const PRXBaseBidServiceContioner &) = delete;

    IPRXBidCostService *getBidCostService() override;
    IPRXBidPreviewService *getBidPreviewService() override;
    IPRXProjectInfoService *getProjectInfoService() override;

    /// The editing of the bid's resource summary, as a product's container makes it; the framework
    /// has none (null).
    virtual PRXBidResourceService *getBidResourceService();

    IPRXBidService *getBidService() const;
    IPRXBidProjectService *getBidProjectService() const;
    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() const;

protected:
    /// Released by this base: the preview first, since it uses the two others.
    IPRXBidCostService *m_bidCostService = nullptr;
    IPRXBidPreviewService *m_bidPreviewService = nullptr;
    IPRXProjectInfoService *m_projectInfoService = nullptr;

private:
    IPRXBidService *m_bidService;
    IPRXBidProjectService *m_projectService;
    IVNOBizServiveRegionPluginFacade *m_regionFacade;
};
