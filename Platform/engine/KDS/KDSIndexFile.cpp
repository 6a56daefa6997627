/*
 * Finds the records whose field equals a value and returns them as handles. findEqualRows is asked
 * first; when it answers false, each row's value is read and compared instead. A null index gives
 * an empty list.
 */
#include "KDSIndexFile.h"

#include "core/KDSFieldAccess_p.h"
#include "expr/KDSExprValue_p.h"

QString KDSIndexFile::fieldName() const
{
    return isNull() ? QString() : d->schema->fields.at(m_field)->name;
}

KDSRecordList KDSIndexFile::lookup(const QVariant &value) const
{
    KDSRecordList result;
    if (isNull())
        return result;
    const kdsp::ExprValue wanted = kdsp::ExprValue::fromVariant(value);
    kdsp::EqualRows rows;
    if (kdsp::findEqualRows(*d, m_field, wanted, 0, &rows)) {
        // next hands out one matching row per call and ends the loop with a null pointer.
        while (kdsp::RecordData *row = rows.next(*d))
            result.append(KDSRecord(row->handle()));
        return result;
    }
    // an expression field's value is computed: compared row by row
    for (const auto &row : qAsConst(d->rows)) {
        if (kdsp::valuesEqual(kdsp::ExprValue::fromVariant(kdsp::readValue(*row, m_field)), wanted))
            result.append(KDSRecord(row));
    }
    return result;
}
