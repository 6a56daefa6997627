#pragma once

#include "kds_export.h"

class KDSAfterUpdateFieldImpl;

/// The handle by which a field sink is attached to and detached from a model. Copies name the same
/// sink; the handle does not own it.
class KDS_EXPORT KDSAfterUpdateFieldEvent
{
public:
    KDSAfterUpdateFieldEvent() = default;
    explicit KDSAfterUpdateFieldEvent(KDSAfterUpdateFieldImpl *sink) : m_sink(sink) {}

    bool isNull() const { return !m_sink; }
    KDSAfterUpdateFieldImpl *sink() const { return m_sink; }

    bool operator==(const KDSAfterUpdateFieldEvent &other) const { return m_sink == other.m_sink; }
    bool operator!=(const KDSAfterUpdateFieldEvent &other) const { return m_sink != other.m_sink; }

private:
    KDSAfterUpdateFieldImpl *m_sink = nullptr;
};
