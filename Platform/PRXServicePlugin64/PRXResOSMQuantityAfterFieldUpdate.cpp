/*
 * Keeps a plain pointer to its job's project service and hands it back; it does not own the
 * service.
 */
#include "PRXResOSMQuantityAfterFieldUpdate.h"

PRXResOSMQuantityAfterFieldUpdate::PRXResOSMQuantityAfterFieldUpdate(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

IPRXJobProjectService *PRXResOSMQuantityAfterFieldUpdate::getJobProjectService() const
{
    return m_projectService;
}
