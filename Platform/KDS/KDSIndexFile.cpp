/*
 * Finds records by scanning all rows and comparing each row's read value, so a lookup takes time
 * linear in the table's size.
 */
#include "KDSIndexFile.h"

#include "core/KDSFieldAccess_p.h"

QString KDSIndexFile::fieldName() const
{
    return isNull() ? QString() : d->schema->fields.at(m_field)->name;
}

KDSRecordList KDSIndexFile::lookup(const QVariant &value) const
{
    KDSRecordList result;
    // A null handle has no rows to scan and yields an empty list.
    if (isNull())
        return result;
    for (const auto &row : qAsConst(d->rows)) {
        if (kdsp::readValue(*row, m_field) == value)
            result.append(KDSRecord(row));
    }
    return result;
}
