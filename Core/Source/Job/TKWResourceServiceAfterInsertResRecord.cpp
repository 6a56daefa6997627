/*
 * Hands a resource just inserted into a job on to the job's bid, once the record and the job pass
 * a chain of tests. The sync setting is read at the first need and kept, so later changes to it do
 * not reach this object.
 */
#include "TKWResourceServiceAfterInsertResRecord.h"

#include "IPRXJobProjectService.h"
#include "KDSModel.h"
#include "PRXResourceUtils.h"
#include "TKWJobNames_p.h"
#include "TKWResourceSinkUtils_p.h"

TKWResourceServiceAfterInsertResRecord::TKWResourceServiceAfterInsertResRecord(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

TKWResourceServiceAfterInsertResRecord::~TKWResourceServiceAfterInsertResRecord() = default;

bool TKWResourceServiceAfterInsertResRecord::isNeedSyncJobToBid()
{
    if (!m_isSettingRead) {
        m_isNeedSyncJobToBid = tkwjob::readSyncJobToBidSetting(m_projectService);
        m_isSettingRead = true;
    }
    return m_isNeedSyncJobToBid;
}

void TKWResourceServiceAfterInsertResRecord::afterInsertRecord(KDSRecord record)
{
    if (record.isNull() || record.model().doCommandMode() != 0)
        return;
    // pushJobResource uses the bid project service without a null test, so a job without a bid
    // must stop here.
    if (!isNeedSyncJobToBid() || !m_projectService->getBidProjectService())
        return;
    if (!tkwjob::booleanOf(record, tkwjob::c_sIsRefered) || tkwjob::booleanOf(record, tkwjob::c_sIsDeltaRes))
        return;
    if (!PRXResourceUtils::isMixResLMMDetailUsed(record))
        return;
    tkwjob::pushJobResource(m_projectService, record);
}
