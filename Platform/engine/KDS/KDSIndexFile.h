#pragma once

#include "KDSRecordList.h"
#include "KDSTablePtr.h"
#include "kds_export.h"

#include <QString>
#include <QVariant>

/// An index of a table on one field: the records holding a value, in table order, equal as a
/// locate compares (the "=" of the expression language; null equals nothing). The table keeps its
/// records by value from the first lookup until its rows or that field change, so repeated lookups
/// cost what they find, not the size of the table.
class KDS_EXPORT KDSIndexFile
{
public:
    KDSIndexFile() = default;
    KDSIndexFile(const kdsp::TablePtr &table, int fieldIndex) : d(table), m_field(fieldIndex) {}

    bool isNull() const { return !d || m_field < 0; }
    QString fieldName() const;
    KDSRecordList lookup(const QVariant &value) const;

private:
    kdsp::TablePtr d;
    int m_field = -1;
};
