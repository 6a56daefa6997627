/*
 * Ties the general project information service to a bid: the base class works with the project
 * service, and this class keeps the same borrowed pointer so that getBidProjectService returns it
 * with its bid type.
 */
#pragma once

#include "IPRXBidProjectInfoService.h"
#include "PRXProjectInfoService.h"

class IPRXBidProjectService;

/// The framework's project information service of a bid.
class PRX_EXPORT PRXBidProjectInfoService : public PRXProjectInfoService, public virtual IPRXBidProjectInfoService
{
public:
    explicit PRXBidProjectInfoService(IPRXBidProjectService *projectService);
    ~PRXBidProjectInfoService() override;

    IPRXBidProjectService *getBidProjectService() const { return m_bidProjectService; }

private:
    IPRXBidProjectService *m_bidProjectService;
};
