#include "KDSIndexFile.h"

#include "core/KDSFieldAccess_p.h"

namespace {

bool isIntegral(const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

using Buckets = QHash<qint64, QVector<kdsp::RecordData *>>;

// The table's rows by the field's value, made when the table has none for the field. Null when a
// stored value is no integer (the caller then compares row by row).
const Buckets *bucketsOf(kdsp::TableData &table, int field)
{
    const auto kept = table.indexes.constFind(field);
    if (kept != table.indexes.constEnd())
        return &kept.value();
    Buckets buckets;
    for (const auto &row : qAsConst(table.rows)) {
        const QVariant value = kdsp::readValue(*row, field);
        if (value.isNull())
            continue;
        if (!isIntegral(value))
            return nullptr;
        buckets[value.toLongLong()].append(row.data());
    }
    return &table.indexes.insert(field, buckets).value();
}

} // namespace

QString KDSIndexFile::fieldName() const
{
    return isNull() ? QString() : d->schema->fields.at(m_field)->name;
}

KDSRecordList KDSIndexFile::lookup(const QVariant &value) const
{
    KDSRecordList result;
    if (isNull())
        return result;
    const kdsp::FieldSchemaData &field = *d->schema->fields.at(m_field);
    // integer ids (the usual index: a bill's id in its norm items) are looked up in a hash; any
    // other value is compared with every row
    if (field.dataType == dtInteger && field.kind == fkData && m_field != d->schema->primaryKeyIndex && isIntegral(value)) {
        if (const Buckets *buckets = bucketsOf(*d, m_field)) {
            for (kdsp::RecordData *row : buckets->value(value.toLongLong()))
                result.append(KDSRecord(row->sharedFromThis()));
            return result;
        }
    }
    for (const auto &row : qAsConst(d->rows)) {
        if (kdsp::readValue(*row, m_field) == value)
            result.append(KDSRecord(row));
    }
    return result;
}
