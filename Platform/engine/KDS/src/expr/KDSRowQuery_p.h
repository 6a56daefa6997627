#pragma once

#include "KDSRecordPtr.h"

#include <QString>
#include <QVariant>
#include <QVector>

class KDSRecordFilterEvent;

namespace kdsp {

struct RecordData;
struct TableData;

/// The rows that pass the filter (every row for an empty filter) and then the callback, in table
/// order. Throws KDSException for a bad filter, before any callback runs.
QVector<RecordPtr> selectRows(const TableData &table, const QString &filter,
                             KDSRecordFilterEvent *accept);

/// The first row from position `from` whose key fields (names joined by ";") equal the values (one
/// value, or a list with one value per key field); null when none does.
RecordData *locateRow(const TableData &table, const QString &keyFields, const QVariant &values, int from);

/// The first row from position `from` that satisfies the condition; null when none does.
RecordData *locateRowWhere(const TableData &table, const QString &condition, int from);

/// The table name of "select * from <name>"; throws KDSException for any other statement.
QString selectedTableName(const QString &sql);

} // namespace kdsp
