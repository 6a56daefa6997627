#pragma once

#include "prx_export.h"

/// What the framework knows about the kind of an opened bid.
class PRX_EXPORT IPRXBidInfo
{
public:
    virtual ~IPRXBidInfo() = default;
    /// Whether the bid offers the options of loading rates into its jobs.
    virtual bool getIsLoadRateOption() = 0;
    virtual int getBidSubType() = 0;
    virtual int getBidType() = 0;
    /// Whether a unit opened from the bid brings up the bid editor.
    virtual bool getIsBidEditorMode() = 0;
    /// Whether a unit opened from the bid brings up the building editor of its building node.
    virtual bool getIsBuildingEditorMode() = 0;
    /// Whether operations on a grouping node visit its units and buildings.
    virtual bool getIsBuildingScope() = 0;
};
