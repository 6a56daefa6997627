#include "PRXUpdateServiceMgr.h"

#include "IPRXBidDataProvider.h"
#include "IPRXJobDataProvider.h"
#include "PlatformTrace.h"

PRXUpdateServiceMgr::PRXUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                         IPRXDataProvider *provider)
    : m_context(context)
    , m_plugins(plugins)
    , m_provider(provider)
{
}

PRXUpdateServiceMgr::~PRXUpdateServiceMgr() = default;

bool PRXUpdateServiceMgr::runUpdate()
{
    PlatformTrace::record(QStringLiteral("PRXUpdateServiceMgr::runUpdate()"));
    return false;
}

IPRXJobDataProvider *PRXUpdateServiceMgr::getJobDataProvider() { return dynamic_cast<IPRXJobDataProvider *>(m_provider); }
IPRXBidDataProvider *PRXUpdateServiceMgr::getBidDataProvider() { return dynamic_cast<IPRXBidDataProvider *>(m_provider); }
IPRXContextService *PRXUpdateServiceMgr::getContextService() const { return m_context; }
VNOList<IVNOServicePluginFacade *> *PRXUpdateServiceMgr::getServicePluginList() const { return m_plugins; }
IPRXDataProvider *PRXUpdateServiceMgr::getDataProvider() const { return m_provider; }
