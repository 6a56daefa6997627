#pragma once

#include "kds_export.h"

/// A plug-in of a region (a province or city edition of the product). It takes part in a hook by
/// implementing the hook's interface as well; the framework finds it by a run-time cast.
class KDS_EXPORT IVNORegionPlugin
{
public:
    virtual ~IVNORegionPlugin() = default;
};
