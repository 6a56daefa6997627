/*
 * Passes the bid's project service to the base class and also keeps it under its bid type.
 */
#include "PRXBidProjectInfoService.h"

#include "IPRXBidProjectService.h"

PRXBidProjectInfoService::PRXBidProjectInfoService(IPRXBidProjectService *projectService)
    : PRXProjectInfoService(projectService)
    , m_bidProjectService(projectService)
{
}

PRXBidProjectInfoService::~PRXBidProjectInfoService() = default;
