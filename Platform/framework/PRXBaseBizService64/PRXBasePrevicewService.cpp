/*
 * Holds the plug-in of a preview service, which is null until LoadServicePlugin has asked the
 * sub-service plug-in maker for one under this class's name.
 */
#include "PRXBasePrevicewService.h"

#include "IPRXServicePlugin.h"
#include "PRXBizServiceMakers_p.h"

PRXBasePrevicewService::PRXBasePrevicewService() = default;
PRXBasePrevicewService::~PRXBasePrevicewService() = default;

IPRXServicePlugin *PRXBasePrevicewService::getServicePlugin() { return m_plugin.get(); }

void PRXBasePrevicewService::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
{
    m_plugin = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().subServicePlugin,
                                             "sub-service plug-ins")(facade, "PRXBasePrevicewService");
}
