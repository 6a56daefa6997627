#pragma once

#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "kds_export.h"

/// A one-record property table (Option, JL_Option) read and written by field name.
class KDS_EXPORT KDSPropTable
{
public:
    KDSPropTable() = default;
    explicit KDSPropTable(const KDSTable &table) : m_table(table) {}

    bool isNull() const { return m_table.isNull(); }
    KDSTable table() const { return m_table; }
    /// The one record; null while the table is empty.
    KDSRecord record() const;
    bool hasField(const QString &name) const;
    KDSField findField(const QString &name) const;
    QVariant value(const QString &name) const;
    /// Adds the one record first when the table is empty.
    void setValue(const QString &name, const QVariant &value);

private:
    KDSTable m_table;
};
