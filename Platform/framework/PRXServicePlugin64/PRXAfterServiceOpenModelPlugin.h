#pragma once

#include "IPRXAfterServiceOpenModelPlugin.h"

class IPRXBidProjectService;
class IPRXJobService;

/// Links a job opened outside the bid's own job management (a contract job, a converted pricing
/// job) to the bid project service: when the job's model has opened, the job's project service
/// answers the bid project service from getBidProjectService.
class PRX_EXPORT PRXAfterServiceOpenModelPlugin : public IPRXAfterServiceOpenModelPlugin
{
public:
    explicit PRXAfterServiceOpenModelPlugin(IPRXBidProjectService *bidProjectService);

    void setJobService(IPRXJobService *jobService);
    IPRXJobService *getJobService() const;
    IPRXBidProjectService *getBidProjectService() const;

    void doAfterServiceOpenModel(IPRXJobProjectService *projectService) override;

private:
    IPRXBidProjectService *m_bidProjectService;
    IPRXJobService *m_jobService = nullptr;
};
