#pragma once

#include "IPRXJobProjectServicePlugin.h"
#include "PRXServicePlugin.h"

/// The framework's plug-in object of a job project service: it holds the plug-ins the job runs after
/// its model opens and after its caption changes (registered by others, not owned).
class PRX_EXPORT PRXJobProjectServicePlugin : public PRXServicePlugin, public virtual IPRXJobProjectServicePlugin
{
public:
    explicit PRXJobProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade,
                                        const QString &className = QStringLiteral("PRXJobProjectServicePlugin"));

    PRXPluginContainer<IPRXAfterServiceOpenModelPlugin> *getAfterServiceOpenModelPluginContainer() override;
    PRXPluginContainer<IPRXAfterChangeProjectCaptionPlugin> *getAfterChangeProjectCaptionPluginContainer() override;

private:
    PRXPluginContainer<IPRXAfterServiceOpenModelPlugin> m_afterServiceOpenModelPlugins;
    PRXPluginContainer<IPRXAfterChangeProjectCaptionPlugin> m_afterChangeProjectCaptionPlugins;
};
