#pragma once

#include "KDSAfterUpdateFieldEvent.h"
#include "KDSField.h"
#include "VNONoRefCountObject.h"
#include "kds_export.h"

/// Base of a sink told after the stored content of a field changed: its data, its expression or its
/// null state, through a setter, an assign or a field copy, and also while undo or redo replays. A
/// write that changes nothing tells nothing. Attached per (database, table, field) with
/// KDSModel::attachAfterFieldUpdate; its owner detaches it before deleting it.
class KDS_EXPORT KDSAfterUpdateFieldImpl : public VNONoRefCountObject
{
public:
    KDSAfterUpdateFieldImpl() = default;
    KDSAfterUpdateFieldImpl(const KDSAfterUpdateFieldImpl &) = delete;
    KDSAfterUpdateFieldImpl &operator=(const KDSAfterUpdateFieldImpl &) = delete;
    ~KDSAfterUpdateFieldImpl() override;

    /// The changed field. The sink may write, which may fire further sinks.
    virtual void afterUpdateField(KDSField field) = 0;
    /// The handle to attach and detach this sink with.
    KDSAfterUpdateFieldEvent event() { return KDSAfterUpdateFieldEvent(this); }
};
