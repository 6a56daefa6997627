#pragma once

#include "KDSAfterInsertRecordImpl.h"

class IPRXJobProjectService;

/// The sink on records inserted into a job's `Resource` table: while the job option's switch
/// "IsNeedSyncTKWJobToBid" is on and the job belongs to a bid, a referenced, non-delta resource whose
/// mixed-resource details are in use goes into the bid's resource summary at once. Nothing happens
/// while undo or redo replays.
class TKWResourceServiceAfterInsertResRecord : public KDSAfterInsertRecordImpl
{
public:
    /// The owning job project service is borrowed.
    explicit TKWResourceServiceAfterInsertResRecord(IPRXJobProjectService *projectService);
    ~TKWResourceServiceAfterInsertResRecord() override;

    void afterInsertRecord(KDSRecord record) override;

private:
    /// The switch, read from the job option on the first event outside undo and redo and kept.
    bool isNeedSyncJobToBid();

    IPRXJobProjectService *m_projectService;
    bool m_isNeedSyncJobToBid = false;
    bool m_isSettingRead = false;
};
