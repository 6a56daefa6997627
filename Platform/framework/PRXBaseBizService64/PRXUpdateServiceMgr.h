#pragma once

#include "PRXMutex.h"
#include "VNOList.h"
#include "prx_export.h"

#include <memory>

class IPRXBidDataProvider;
class IPRXContextService;
class IPRXDataProvider;
class IPRXJobDataProvider;
class IPRXProgressForm;
class IPRXUpdateService;
class IVNOServicePluginFacade;

/// Runs the upgrade of an old bid project through the update services. The bid project reader makes
/// it with creatUpdateServiceMgr when the bid file or one of its job files is older than the program,
/// and deletes it after the run.
class PRX_EXPORT PRXUpdateServiceMgr
{
public:
    PRXUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                        IPRXDataProvider *provider);
    virtual ~PRXUpdateServiceMgr();
    PRXUpdateServiceMgr(const PRXUpdateServiceMgr &) = delete;
    PRXUpdateServiceMgr &operator=(const PRXUpdateServiceMgr &) = delete;

    /// Upgrades the bid and its job files (docs/PLATFORM.md, "Upgrading old files", gives the order)
    /// and saves each upgraded file, every job before the bid, each save atomic. True when files were
    /// written; false, writing nothing, without a bid data provider or a bid update service (a
    /// service that is no PRXNewBidUpdateService counts as none). An exception before the saves
    /// leaves every file as it was and takes back the template hashes the upgrade stored; one during
    /// the saves leaves the files not yet saved as they were. It passes on.
    virtual bool runUpdate();

    /// The service of the bid upgrade; the manager owns it. The framework's: null (no upgrade).
    virtual IPRXUpdateService *createBidUpdateService();
    /// The job update service of the job being upgraded; null outside runUpdate.
    virtual IPRXUpdateService *getJobUpdateService();
    /// The bid update service while runUpdate runs; null otherwise.
    virtual IPRXUpdateService *getBidUpdateService();
    /// The data provider when it is a job's; null otherwise.
    virtual IPRXJobDataProvider *getJobDataProvider();
    /// The data provider when it is a bid's; null otherwise.
    virtual IPRXBidDataProvider *getBidDataProvider();

    IPRXContextService *getContextService() const;
    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;
    IPRXDataProvider *getDataProvider() const;
    /// The form the services report their progress to; none by default.
    void setUpdateProgressForm(IPRXProgressForm *progressForm);
    IPRXProgressForm *getUpdateProgressForm() const;

private:
    IPRXContextService *m_context;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    IPRXDataProvider *m_provider;
    IPRXProgressForm *m_progressForm = nullptr;
    IPRXUpdateService *m_bidService = nullptr;
    IPRXUpdateService *m_jobService = nullptr;
    PRXMutex m_mutex;
};
