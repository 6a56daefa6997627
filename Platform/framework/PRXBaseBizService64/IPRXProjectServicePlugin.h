#pragma once

#include "IPRXServicePlugin.h"

/// The plug-in object of a project service.
class PRX_EXPORT IPRXProjectServicePlugin : public virtual IPRXServicePlugin
{
};
