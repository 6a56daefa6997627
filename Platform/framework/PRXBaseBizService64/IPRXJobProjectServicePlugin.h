#pragma once

#include "IPRXProjectServicePlugin.h"
#include "PRXPluginContainer.h"

class IPRXAfterChangeProjectCaptionPlugin;
class IPRXAfterServiceOpenModelPlugin;

/// The plug-in object of a job project service, with the plug-ins that the job runs after its model
/// opens and after its caption changes.
class PRX_EXPORT IPRXJobProjectServicePlugin : public virtual IPRXProjectServicePlugin
{
public:
    virtual PRXPluginContainer<IPRXAfterServiceOpenModelPlugin> *getAfterServiceOpenModelPluginContainer() = 0;
    virtual PRXPluginContainer<IPRXAfterChangeProjectCaptionPlugin> *getAfterChangeProjectCaptionPluginContainer() = 0;
};
