#pragma once

// Reading and writing the content of one field of a record. Every change of stored content passes
// through the write functions here, so that change tracking has one place to hook into.

#include "KDSData_p.h"

namespace kdsp {

QVariant readValue(const RecordData &record, int index);
bool dataIsNull(const RecordData &record, int index);
QString readExpression(const RecordData &record, int index);

void writeValue(RecordData &record, int index, const QVariant &value);
void writeExpression(RecordData &record, int index, const QString &expression);
/// Clears the stored content (data, or the expression of a kind-4 field, or the nested rows).
void clearData(RecordData &record, int index);
/// Gives a null data field its type's empty value (0, "", false).
void fillDefault(RecordData &record, int index);

/// Copies the stored content of one field into another (data, expression, null state, nested rows).
void copyField(RecordData &target, int targetIndex, const RecordData &source, int sourceIndex);
/// Copies every field both records have, matched by name ignoring case.
void assignRecord(RecordData &target, const RecordData &source);

} // namespace kdsp
