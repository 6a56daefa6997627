#pragma once

#include "KDSModel.h"
#include "PRXPluginContainer.h"
#include "prx_export.h"

class IPRXAfterJobUpdatePlugin;
class IPRXAfterUpdateFuncDataInLoadPlugin;
class IPRXAfterUpdatePlugin;
class IPRXBeforeUpdateInLoadPlugin;
class IPRXBeforeUpdatePlugin;
class IPRXQueryDefTokenPlugin;

/// The upgrade of one project file to the current data model: the old model as read, the new model
/// the upgrade fills, and the plug-ins registered at its hook points (run in container order).
class PRX_EXPORT IPRXUpdateService
{
public:
    virtual ~IPRXUpdateService() = default;
    virtual KDSModel getOldProjModel() = 0;
    /// The upgraded model; the template until the data are copied into it, the old model itself
    /// when the file's data model was current.
    virtual KDSModel getNewProjModel() = 0;

    virtual PRXPluginContainer<IPRXBeforeUpdatePlugin> *getBeforeUpdatePluginContainer() = 0;
    virtual PRXPluginContainer<IPRXBeforeUpdateInLoadPlugin> *getBeforeUpdateInLoadPluginContainer() = 0;
    virtual PRXPluginContainer<IPRXAfterUpdatePlugin> *getAfterUpdatePluginContainer() = 0;
    virtual PRXPluginContainer<IPRXAfterUpdateFuncDataInLoadPlugin> *getAfterUpdateFuncDataInLoadPluginContainer() = 0;
    virtual PRXPluginContainer<IPRXAfterJobUpdatePlugin> *getAfterJobUpdatePluginContainer() = 0;
    virtual PRXPluginContainer<IPRXQueryDefTokenPlugin> *getQueryNeedUpdateCostListPluginContainer() = 0;
};
