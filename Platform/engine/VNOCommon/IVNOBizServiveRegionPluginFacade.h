#pragma once

#include "kds_export.h"

#include <QList>

class IVNORegionPlugin;

/// The region plug-ins that take part in the services of a project, in the order in which they are
/// asked. The facade does not own them.
class KDS_EXPORT IVNOBizServiveRegionPluginFacade
{
public:
    virtual ~IVNOBizServiveRegionPluginFacade() = default;
    virtual QList<IVNORegionPlugin *> regionPlugins() const = 0;
};
