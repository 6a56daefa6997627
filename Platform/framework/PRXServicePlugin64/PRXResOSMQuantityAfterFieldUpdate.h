#pragma once

#include "KDSAfterUpdateFieldImpl.h"
#include "prx_export.h"

class IPRXJobProjectService;

/// The framework's sink on Resource.OSMQuantity of a job (the quantity of owner-supplied material).
/// The job project service attaches it through PRXShareTriggerUtils. What the framework does with the
/// change is outside the measurement product; the sink records each change made outside undo and redo
/// in the platform trace ("PRXResOSMQuantityAfterFieldUpdate::afterUpdateField(<resource id>)").
class PRX_EXPORT PRXResOSMQuantityAfterFieldUpdate : public KDSAfterUpdateFieldImpl
{
public:
    explicit PRXResOSMQuantityAfterFieldUpdate(IPRXJobProjectService *projectService);
    ~PRXResOSMQuantityAfterFieldUpdate() override;

    void afterUpdateField(KDSField field) override;
    IPRXJobProjectService *getJobProjectService() const;

private:
    IPRXJobProjectService *m_projectService;
};
