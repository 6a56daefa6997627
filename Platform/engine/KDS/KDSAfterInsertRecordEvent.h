#pragma once

#include "kds_export.h"

class KDSAfterInsertRecordImpl;

/// The handle by which an insert sink is attached to and detached from a model. Copies name the same
/// sink; the handle does not own it.
class KDS_EXPORT KDSAfterInsertRecordEvent
{
public:
    KDSAfterInsertRecordEvent() = default;
    explicit KDSAfterInsertRecordEvent(KDSAfterInsertRecordImpl *sink) : m_sink(sink) {}

    bool isNull() const { return !m_sink; }
    KDSAfterInsertRecordImpl *sink() const { return m_sink; }

    bool operator==(const KDSAfterInsertRecordEvent &other) const { return m_sink == other.m_sink; }
    bool operator!=(const KDSAfterInsertRecordEvent &other) const { return m_sink != other.m_sink; }

private:
    KDSAfterInsertRecordImpl *m_sink = nullptr;
};
