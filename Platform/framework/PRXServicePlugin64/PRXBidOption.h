#pragma once

#include "IPRXBidOption.h"

#include <QString>

#include <memory>

class IPRXBidProjectService;
class PRXBidOptionPlugin;

/// The option switches of a bid, answered by the option's plug-in (PRXBidOptionPlugin). The
/// framework's own answer to every switch, when no value is known, is false.
class PRX_EXPORT PRXBidOption : public virtual IPRXBidOption
{
public:
    explicit PRXBidOption(IPRXBidProjectService *projectService);
    ~PRXBidOption() override;
    PRXBidOption(const PRXBidOption &) = delete;
    PRXBidOption &operator=(const PRXBidOption &) = delete;

    bool getIsNeedShowTaxMethodLoadPriceOption() override;
    bool getIsNeedShowSpecialTaxMetholdLoadPriceOption() override;
    bool getIsPreBalanceAmount() override;
    void registerRegionOptionFunctions() override;
    /// Makes the option's plug-in on the facade (a later call replaces it).
    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) override;
    IPRXBidOptionPlugin *getServicePlugin() override;

    IPRXBidProjectService *getBidProjectService() const;
    /// The plug-in as the framework class, for setting switch values; null before LoadServicePlugin.
    PRXBidOptionPlugin *getPRXServicePlugin() const;

private:
    bool boolOption(const QString &key);

    IPRXBidProjectService *m_projectService;
    std::unique_ptr<PRXBidOptionPlugin> m_plugin;
};
