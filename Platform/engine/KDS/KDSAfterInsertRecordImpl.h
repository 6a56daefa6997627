#pragma once

#include "KDSAfterInsertRecordEvent.h"
#include "KDSRecord.h"
#include "VNONoRefCountObject.h"
#include "kds_export.h"

/// Base of a sink told after a record went into a table (append or insert, also when undo or redo
/// puts a record back). Attached per (database, table) with KDSModel::attachAfterInsertRecord; its
/// owner detaches it before deleting it.
class KDS_EXPORT KDSAfterInsertRecordImpl : public VNONoRefCountObject
{
public:
    KDSAfterInsertRecordImpl() = default;
    KDSAfterInsertRecordImpl(const KDSAfterInsertRecordImpl &) = delete;
    KDSAfterInsertRecordImpl &operator=(const KDSAfterInsertRecordImpl &) = delete;
    ~KDSAfterInsertRecordImpl() override;

    /// The inserted record, already in its table. The sink may write, which may fire further sinks.
    virtual void afterInsertRecord(KDSRecord record) = 0;
    /// The handle to attach and detach this sink with.
    KDSAfterInsertRecordEvent event() { return KDSAfterInsertRecordEvent(this); }
};
