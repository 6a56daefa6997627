#pragma once

#include "KDSRecordPtr.h"

#include <QString>
#include <QVector>

namespace kdsp {

struct RecordData;
struct TableSchemaData;

/// Sort keys: field names joined by ";", each optionally followed by " DESC" or " ASC"; "@Tag" is the
/// record's tag. Ascending puts nulls first; numbers compare numerically, texts by code point.
class SortKeys
{
public:
    /// Throws KDSException for an empty key, an unknown field or a word after a key that is not
    /// ASC or DESC.
    SortKeys(const TableSchemaData &schema, const QString &keys);

    /// Sorts stably (records with equal keys keep their order); answers whether the order changed.
    bool sort(QVector<RecordPtr> &rows) const;

private:
    struct Key
    {
        int field;  // -1 for the record tag
        bool descending;
    };
    QVector<Key> m_keys;
};

} // namespace kdsp
