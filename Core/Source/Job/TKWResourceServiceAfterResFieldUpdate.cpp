/*
 * Pushes a job resource into the job's bid after one of its fields changes, unless undo or redo is
 * replaying or the sync setting is off. The setting is read once per object.
 */
#include "TKWResourceServiceAfterResFieldUpdate.h"

#include "IPRXJobProjectService.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "TKWJobNames_p.h"
#include "TKWResourceSinkUtils_p.h"

TKWResourceServiceAfterResFieldUpdate::TKWResourceServiceAfterResFieldUpdate(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

TKWResourceServiceAfterResFieldUpdate::~TKWResourceServiceAfterResFieldUpdate() = default;

bool TKWResourceServiceAfterResFieldUpdate::isNeedSyncJobToBid()
{
    if (!m_isSettingRead) {
        m_isNeedSyncJobToBid = tkwjob::readSyncJobToBidSetting(m_projectService);
        m_isSettingRead = true;
    }
    return m_isNeedSyncJobToBid;
}

void TKWResourceServiceAfterResFieldUpdate::afterUpdateField(KDSField field)
{
    if (!field.isValid())
        return;
    const KDSRecord resource = field.record();
    if (resource.model().doCommandMode() != 0 || !isNeedSyncJobToBid())
        return;
    // Here only IsSysDeltaRes holds a record back; IsRefered and IsDeltaRes, which the insert sink
    // tests, play no part. A table without the field counts as false.
    if (tkwjob::booleanOf(resource, tkwjob::c_sIsSysDeltaRes) || !m_projectService->getBidProjectService())
        return;
    tkwjob::pushJobResource(m_projectService, resource);
}
