#pragma once

#include "TKWAndNEBBeforeUpdatePlugin.h"
#include "TKWService_export.h"

/// The before-update plug-in of a bid file; it adds nothing to the framework's.
class TKW_EXPORT TKWBeforeUpdatePlugin : public TKWAndNEBBeforeUpdatePlugin
{
public:
    ~TKWBeforeUpdatePlugin() override;
};
