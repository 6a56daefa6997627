#pragma once

#include "TKWAndNEBBeforeUpdateInLoadPlugin.h"
#include "TKWService_export.h"

/// The before-update-in-load plug-in of job files older than c_s1603Version; it adds nothing to
/// the framework's.
class TKW_EXPORT TKWBeforeUpdateInLoadPlugin : public TKWAndNEBBeforeUpdateInLoadPlugin
{
public:
    ~TKWBeforeUpdateInLoadPlugin() override;
};
