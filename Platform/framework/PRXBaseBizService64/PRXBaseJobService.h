#pragma once

#include "IPRXJobService.h"
#include "KDSRecord.h"
#include "PRXBaseService.h"

/// The framework's job service. It makes its job project service and its container on first
/// request and releases both (the container first); a job service deleted while its job is open
/// closes it first.
class PRX_EXPORT PRXBaseJobService : public PRXBaseService, public virtual IPRXJobService
{
    Q_OBJECT

public:
    PRXBaseJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                      VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode);
    ~PRXBaseJobService() override;

    /// getJobProjectService, called virtually.
    IPRXProjectService *getProjectService() override;
    /// A PRXBaseJobProjectService (owner: the owner service's project service, or null; the region
    /// plug-ins of the service's own plug-in; the job node), owned by this service; its plug-in is made
    /// and given the service's plug-in functions.
    IPRXJobProjectService *getJobProjectService() override;
    /// A PRXJobServiceContainer on this service and getJobProjectService (called virtually).
    IPRXJobServiceContainer *getJobServiceContainer() override;
    /// Gets the project service through the virtual getter and opens the job model in it (see
    /// PRXBaseJobProjectService::openProjModel); answers true.
    bool open(IPRXJobDataProvider *provider, KDSModel model, const QString &fileName, const QString &password,
              bool isReadOnly, bool isShowProgress) override;
    void close() override;
    IPRXJobInfo *getJobInfo() override;
    IPRXJobContextProxy *getJobContextProxy() override;

    /// The job-node record the service was made for.
    KDSRecord getJobNodeRecord() const;

protected:
    /// The job project service and the container, released by this base.
    IPRXJobProjectService *m_jobProjectService = nullptr;
    IPRXJobServiceContainer *m_jobServiceContainer = nullptr;

private:
    KDSRecord m_jobNode;
};
