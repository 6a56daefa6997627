#pragma once

#include "VNOList.h"
#include "prx_export.h"

class IPRXBidDataProvider;
class IPRXContextService;
class IPRXDataProvider;
class IPRXJobDataProvider;
class IVNOServicePluginFacade;

/// Runs the upgrade of an old project through the update services. The bid project reader makes it
/// with creatUpdateServiceMgr when the bid file is older than the program and deletes it after the
/// run.
class PRX_EXPORT PRXUpdateServiceMgr
{
public:
    PRXUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                        IPRXDataProvider *provider);
    virtual ~PRXUpdateServiceMgr();
    PRXUpdateServiceMgr(const PRXUpdateServiceMgr &) = delete;
    PRXUpdateServiceMgr &operator=(const PRXUpdateServiceMgr &) = delete;

    /// Upgrades the project; true when files were written.
    /// TODO(lead): the update pipeline (bid update service, job update services, model handlers)
    /// lands with the upgrade; until then nothing is upgraded and the answer is false.
    virtual bool runUpdate();

    /// The data provider when it is a job's; null otherwise.
    virtual IPRXJobDataProvider *getJobDataProvider();
    /// The data provider when it is a bid's; null otherwise.
    virtual IPRXBidDataProvider *getBidDataProvider();

    IPRXContextService *getContextService() const;
    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;
    IPRXDataProvider *getDataProvider() const;

private:
    IPRXContextService *m_context;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    IPRXDataProvider *m_provider;
};
