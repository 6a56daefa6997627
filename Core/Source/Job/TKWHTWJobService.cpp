/*
 * Supplies the project service the inherited code works on: the base's container and typed getter
 * reach it through the virtual getJobProjectService, so this one override changes the service for
 * both of them.
 */
#include "TKWHTWJobService.h"

#include "TKWHTWJobProJectService.h"

TKWHTWJobService::TKWHTWJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                                   VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode)
    : TKWJobService(facade, context, owner, plugins, jobNode)
{
}

TKWHTWJobService::~TKWHTWJobService()
{
    m_tkwHTWJobProjectService = nullptr;
}

IPRXJobProjectService *TKWHTWJobService::getJobProjectService()
{
    // keepJobProjectService overwrites the field without looking at it, so a second call has to
    // return here.
    if (m_jobProjectService)
        return m_jobProjectService;
    return keepJobProjectService(std::make_unique<TKWHTWJobProJectService>(getServiceFacade(), getContextService(),
                                                                           ownerProjectService(), regionPluginFacade(),
                                                                           getJobNodeRecord()));
}

ITKWHTWJobProJectService *TKWHTWJobService::getTKWHTWJobProjectService()
{
    if (!m_tkwHTWJobProjectService)
        m_tkwHTWJobProjectService = dynamic_cast<ITKWHTWJobProJectService *>(getJobProjectService());
    return m_tkwHTWJobProjectService;
}
