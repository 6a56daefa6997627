#pragma once

#include "prx_export.h"

class IPRXBidOptionPlugin;
class IVNOBizServiveRegionPluginFacade;

/// The option switches of an opened bid; each is answered through the option's plug-in.
class PRX_EXPORT IPRXBidOption
{
public:
    virtual ~IPRXBidOption() = default;
    virtual bool getIsNeedShowTaxMethodLoadPriceOption() = 0;
    virtual bool getIsNeedShowSpecialTaxMetholdLoadPriceOption() = 0;
    virtual bool getIsPreBalanceAmount() = 0;
    virtual void registerRegionOptionFunctions() = 0;
    virtual void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) = 0;
    /// Null before LoadServicePlugin.
    virtual IPRXBidOptionPlugin *getServicePlugin() = 0;
};
