/*
 * Installs its own plug-in through the inherited installServicePlugin and hands it out under its
 * own interface, by a cast made on first use and remembered until the plug-in is replaced.
 */
#include "TKWHTWJobProJectService.h"

#include "PRXNameConsts.h"
#include "TKWHTWJobProjectServicePlugin.h"

TKWHTWJobProJectService::TKWHTWJobProJectService(IPRXServiceFacade *facade, IPRXContextService *context,
                                                 IPRXProjectService *owner, IVNOBizServiveRegionPluginFacade *regionFacade,
                                                 KDSRecord jobNode)
    : TKWJobProjectService(facade, context, owner, regionFacade, jobNode)
{
}

TKWHTWJobProJectService::~TKWHTWJobProJectService()
{
    m_tkwHTWServicePlugin = nullptr;
}

int TKWHTWJobProJectService::getProjectType()
{
    return c_nTKWProjType;
}

IPRXJobProjectServicePlugin *TKWHTWJobProJectService::initServicePlugin()
{
    // installServicePlugin clears only the base class's cast, so this one is cleared here;
    // otherwise the getter would go on returning a pointer into the replaced plug-in.
    m_tkwHTWServicePlugin = nullptr;
    installServicePlugin(new TKWHTWJobProjectServicePlugin(getRegionPluginFacade()));
    return getServicePlugin();
}

ITKWJobHTWProjectServicePlugin *TKWHTWJobProJectService::getTKWHTWServicePlugin()
{
    if (!m_tkwHTWServicePlugin)
        m_tkwHTWServicePlugin = dynamic_cast<ITKWJobHTWProjectServicePlugin *>(getServicePlugin());
    return m_tkwHTWServicePlugin;
}
