#pragma once

#include "VNONoRefCountObject.h"
#include "prx_export.h"

class IPRXJobProjectService;

/// The framework's sink on Resource.OSMQuantity of a job (the quantity of owner-supplied material).
/// TODO(lead): derive from the engine's field-sink base once the sinks are in, so that the job
/// project service can attach it through PRXShareTriggerUtils; until then it only keeps its job.
class PRX_EXPORT PRXResOSMQuantityAfterFieldUpdate : public VNONoRefCountObject
{
public:
    explicit PRXResOSMQuantityAfterFieldUpdate(IPRXJobProjectService *projectService);
    IPRXJobProjectService *getJobProjectService() const;

private:
    IPRXJobProjectService *m_projectService;
};
