/*
 * Gives access to the services around one bid through plain pointers and creates none of them
 * itself. The bid service, project service and region facade come from the constructor and are
 * only borrowed, so they must stay valid while the container is used.
 */
#include "PRXBaseBidServiceContioner.h"

#include "IPRXBidCostService.h"
#include "IPRXBidPreviewService.h"
#include "IPRXProjectInfoService.h"

PRXBaseBidServiceContioner::PRXBaseBidServiceContioner(IPRXBidService *bidService, IPRXBidProjectService *projectService,
                                                       IVNOBizServiveRegionPluginFacade *regionFacade)
    : m_bidService(bidService)
    , m_projectService(projectService)
    , m_regionFacade(regionFacade)
{
}

PRXBaseBidServiceContioner::~PRXBaseBidServiceContioner()
{
    // A derived class that deletes one of these itself must also null the member, since its
    // destructor runs before this one. Members that were not filled are null, which delete
    // ignores.
    delete m_bidPreviewService;
    delete m_projectInfoService;
    delete m_bidCostService;
}

IPRXBidCostService *PRXBaseBidServiceContioner::getBidCostService() { return m_bidCostService; }
IPRXBidPreviewService *PRXBaseBidServiceContioner::getBidPreviewService() { return m_bidPreviewService; }
IPRXProjectInfoService *PRXBaseBidServiceContioner::getProjectInfoService() { return m_projectInfoService; }
PRXBidResourceService *PRXBaseBidServiceContioner::getBidResourceService() { return nullptr; }
IPRXBidService *PRXBaseBidServiceContioner::getBidService() const { return m_bidService; }
IPRXBidProjectService *PRXBaseBidServiceContioner::getBidProjectService() const { return m_projectService; }
IVNOBizServiveRegionPluginFacade *PRXBaseBidServiceContioner::getRegionPluginFacade() const { return m_regionFacade; }
