/*
 * Traces changes of a job resource's quantity field and leaves the data as it is.
 */
#include "PRXResOSMQuantityAfterFieldUpdate.h"

#include "KDSModel.h"
#include "KDSRecord.h"
#include "PlatformTrace.h"

PRXResOSMQuantityAfterFieldUpdate::PRXResOSMQuantityAfterFieldUpdate(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

PRXResOSMQuantityAfterFieldUpdate::~PRXResOSMQuantityAfterFieldUpdate() = default;

void PRXResOSMQuantityAfterFieldUpdate::afterUpdateField(KDSField field)
{
    // Validity is tested first because the record and model are reached through the field. A
    // nonzero command mode means undo or redo, which is not recorded.
    if (!field.isValid() || field.record().model().doCommandMode() != 0)
        return;
    PlatformTrace::record(QStringLiteral("PRXResOSMQuantityAfterFieldUpdate::afterUpdateField(%1)").arg(field.record().id()));
}

IPRXJobProjectService *PRXResOSMQuantityAfterFieldUpdate::getJobProjectService() const
{
    return m_projectService;
}
