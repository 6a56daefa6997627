#pragma once

#include "KDSAfterUpdateFieldImpl.h"

class IPRXJobProjectService;

/// The sink on the observed fields of a job's `Resource` table: while the job option's switch
/// "IsNeedSyncTKWJobToBid" is on and the job belongs to a bid, a changed resource that is not a
/// system delta resource goes into the bid's resource summary at once (whether referenced or not,
/// so that a resource no longer referenced updates its row there). Nothing happens while undo or
/// redo replays.
class TKWResourceServiceAfterResFieldUpdate : public KDSAfterUpdateFieldImpl
{
public:
    /// The owning job project service is borrowed.
    explicit TKWResourceServiceAfterResFieldUpdate(IPRXJobProjectService *projectService);
    ~TKWResourceServiceAfterResFieldUpdate() override;

    void afterUpdateField(KDSField field) override;

private:
    /// The switch, read from the job option on the first event outside undo and redo and kept.
    bool isNeedSyncJobToBid();

    IPRXJobProjectService *m_projectService;
    bool m_isNeedSyncJobToBid = false;
    bool m_isSettingRead = false;
};
