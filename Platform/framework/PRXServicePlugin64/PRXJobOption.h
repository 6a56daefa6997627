#pragma once

#include "IPRXJobOption.h"

#include <memory>

class IPRXJobProjectService;
class PRXJobOptionPlugin;

/// The option switches of a job, answered by the option's plug-in (PRXJobOptionPlugin).
class PRX_EXPORT PRXJobOption : public virtual IPRXJobOption
{
public:
    explicit PRXJobOption(IPRXJobProjectService *projectService);
    ~PRXJobOption() override;
    PRXJobOption(const PRXJobOption &) = delete;
    PRXJobOption &operator=(const PRXJobOption &) = delete;

    /// Makes the option's plug-in on the facade (a later call replaces it).
    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) override;
    IPRXJobOptionPlugin *getServicePlugin() override;

    IPRXJobProjectService *getJobProjectService() const;
    /// The plug-in as the framework class, for setting switch values; null before LoadServicePlugin.
    PRXJobOptionPlugin *getPRXServicePlugin() const;

private:
    IPRXJobProjectService *m_projectService;
    std::unique_ptr<PRXJobOptionPlugin> m_plugin;
};
