/*
 * Answers three option switches from the region plug-in, each with a fixed fallback that also
 * holds when no plug-in is loaded.
 */
#include "TKWBidOption.h"

#include "IPRXBidOptionPlugin.h"
#include "PRXNameConsts.h"

TKWBidOption::TKWBidOption(IPRXBidProjectService *projectService)
    : PRXBidOption(projectService)
{
}

TKWBidOption::~TKWBidOption() = default;

bool TKWBidOption::getIsNeedShowTaxMethodLoadPriceOption()
{
    IPRXBidOptionPlugin *plugin = getServicePlugin();
    return plugin ? plugin->getRegionBoolOption(joIsNeedShowTaxMethodLoadPriceOption, QString(), true) : true;
}

bool TKWBidOption::getIsNeedShowSpecialTaxMetholdLoadPriceOption()
{
    IPRXBidOptionPlugin *plugin = getServicePlugin();
    return plugin ? plugin->getRegionBoolOption(joIsNeedShowSpecialTaxMetholdLoadPriceOption, QString(), false) : false;
}

bool TKWBidOption::getIsPreBalanceAmount()
{
    // The query writes its answer into this variable, so false must be set first to stand when
    // there is no plug-in to ask.
    bool value = false;
    if (IPRXBidOptionPlugin *plugin = getServicePlugin())
        plugin->queryRegionBoolOption(c_sJLIsPreBalanceAmount, QString(), value);
    return value;
}
