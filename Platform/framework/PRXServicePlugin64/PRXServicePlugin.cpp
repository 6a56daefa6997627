/*
 * Keeps the facade, trace name and registration count that the derived plug-ins share. The facade
 * is either borrowed or made here, and m_facade is never null after construction.
 */
#include "PRXServicePlugin.h"

#include "PRXBizServiceRegionPluginFacade.h"
#include "PlatformTrace.h"

PRXServicePlugin::PRXServicePlugin(IVNOBizServiveRegionPluginFacade *facade, const QString &className)
    : m_facade(facade)
    , m_className(className)
{
    // An empty facade stands in for a missing one, so regionPlugins() can use m_facade without a
    // test.
    if (!m_facade) {
        m_ownFacade = std::make_unique<PRXBizServiceRegionPluginFacade>(nullptr);
        m_facade = m_ownFacade.get();
    }
}

// m_ownFacade must stay declared before m_facade, which is initialised from it.
PRXServicePlugin::PRXServicePlugin(VNOList<IVNOServicePluginFacade *> *plugins)
    : m_ownFacade(std::make_unique<PRXBizServiceRegionPluginFacade>(plugins))
    , m_facade(m_ownFacade.get())
    , m_className(QStringLiteral("PRXServicePlugin"))
{
}

PRXServicePlugin::~PRXServicePlugin() = default;

IVNOBizServiveRegionPluginFacade *PRXServicePlugin::getBizServicePluginFacade()
{
    return m_facade;
}

void PRXServicePlugin::doRegisterRegionPlugin()
{
    ++m_registeredCount;
    trace(QStringLiteral("doRegisterRegionPlugin()"));
}

void PRXServicePlugin::unRegisterRegionPlugin()
{
    // A surplus call leaves the count at 0 instead of -1, yet is still traced.
    if (m_registeredCount > 0)
        --m_registeredCount;
    trace(QStringLiteral("unRegisterRegionPlugin()"));
}

int PRXServicePlugin::registeredCount() const
{
    return m_registeredCount;
}

void PRXServicePlugin::trace(const QString &operation) const
{
    PlatformTrace::record(m_className + QStringLiteral("::") + operation);
}
