#pragma once

#include "KDSRecord.h"
#include "kds_export.h"

#include <QVector>

/// Records picked from a table, in table order. A snapshot: later changes of the table do not
/// change the list.
class KDS_EXPORT KDSRecordList
{
public:
    KDSRecordList() = default;
    explicit KDSRecordList(const QVector<KDSRecord> &records) : m_records(records) {}

    int count() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    KDSRecord record(int index) const { return m_records.value(index); }
    KDSRecord operator[](int index) const { return m_records.value(index); }
    void append(const KDSRecord &record) { m_records.append(record); }
    const QVector<KDSRecord> &records() const { return m_records; }

private:
    QVector<KDSRecord> m_records;
};
