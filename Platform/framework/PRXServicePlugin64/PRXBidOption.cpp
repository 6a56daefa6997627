/*
 * Answers the yes/no options of a bid by asking the plug-in object that LoadServicePlugin builds
 * on a region facade. Until that call every option is false and both plug-in getters return null,
 * so the plug-in has to be loaded before the options mean anything.
 */
#include "PRXBidOption.h"

#include "PRXBidOptionPlugin.h"
#include "PRXNameConsts.h"
#include "PlatformTrace.h"

PRXBidOption::PRXBidOption(IPRXBidProjectService *projectService)
    : m_projectService(projectService)
{
}

// Defined where PRXBidOptionPlugin is a complete type, which deleting the plug-in requires.
PRXBidOption::~PRXBidOption() = default;

bool PRXBidOption::boolOption(const QString &key)
{
    // False serves both as the answer without a plug-in and as the last argument passed to it.
    return m_plugin ? m_plugin->getRegionBoolOption(key, QString(), false) : false;
}

bool PRXBidOption::getIsNeedShowTaxMethodLoadPriceOption()
{
    return boolOption(joIsNeedShowTaxMethodLoadPriceOption);
}

bool PRXBidOption::getIsNeedShowSpecialTaxMetholdLoadPriceOption()
{
    return boolOption(joIsNeedShowSpecialTaxMetholdLoadPriceOption);
}

bool PRXBidOption::getIsPreBalanceAmount()
{
    return boolOption(c_sJLIsPreBalanceAmount);
}

void PRXBidOption::registerRegionOptionFunctions()
{
    PlatformTrace::record(QStringLiteral("PRXBidOption::registerRegionOptionFunctions()"));
}

void PRXBidOption::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
{
    // Loading again deletes the earlier plug-in, so pointers from the getters must be fetched
    // anew.
    m_plugin = std::make_unique<PRXBidOptionPlugin>(facade);
}

IPRXBidOptionPlugin *PRXBidOption::getServicePlugin() { return m_plugin.get(); }
PRXBidOptionPlugin *PRXBidOption::getPRXServicePlugin() const { return m_plugin.get(); }
IPRXBidProjectService *PRXBidOption::getBidProjectService() const { return m_projectService; }
