#pragma once

#include "ITKWJobProjectServicePlugin.h"
#include "PRXJobProjectServicePlugin.h"

/// The plug-in object of the measurement product's job project service.
class PRX_EXPORT TKWJobProjectServicePlugin : public PRXJobProjectServicePlugin, public ITKWJobProjectServicePlugin
{
public:
    explicit TKWJobProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade,
                                        const QString &className = QStringLiteral("TKWJobProjectServicePlugin"));
};
