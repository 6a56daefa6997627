/*
 * Reads and writes row 0 of the wrapped table by field name; an empty table reads as a null record
 * until setValue adds the row.
 */
#include "KDSPropTable.h"

KDSRecord KDSPropTable::record() const
{
    return m_table.record(0);
}

bool KDSPropTable::hasField(const QString &name) const
{
    // Asks the schema, so the answer holds even before the one record exists.
    return m_table.schema().indexOf(name) >= 0;
}

KDSField KDSPropTable::findField(const QString &name) const
{
    return record().findField(name);
}

QVariant KDSPropTable::value(const QString &name) const
{
    return findField(name).value();
}

void KDSPropTable::setValue(const QString &name, const QVariant &value)
{
    // A null table counts 0 records too, so newRecord throws for it here.
    if (m_table.recordCount() == 0)
        m_table.append(m_table.newRecord());
    record().setValue(name, value);
}
