#pragma once

#include "TKWAndNEBAfterUpdateFuncDataInLoadPlugin.h"
#include "TKWService_export.h"

/// The function-data plug-in of bid files older than c_s1603Version; it adds nothing to the
/// framework's.
class TKW_EXPORT TKWAfterUpdateFuncDataInLoadPlugin : public TKWAndNEBAfterUpdateFuncDataInLoadPlugin
{
public:
    ~TKWAfterUpdateFuncDataInLoadPlugin() override;
};
