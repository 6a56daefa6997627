#include "KDSFieldAccess_p.h"

#include "KDSException.h"
#include "journal/KDSJournal_p.h"

#include <QDateTime>

#include <utility>

namespace kdsp {

namespace {

const FieldSchemaData &fieldSchema(const RecordData &record, int index)
{
    return *record.schema()->fields.at(index);
}

bool isKey(const RecordData &record, int index)
{
    return index == record.schema()->primaryKeyIndex;
}

// An evaluated expression reads as a value of the field's type, or as null when it does not fit.
QVariant evaluated(const RecordData &record, int index, const QString &text)
{
    const QVariant raw = evaluateFieldExpression(record, text);
    try {
        return convertForField(fieldSchema(record, index), raw);
    } catch (const KDSException &) {
        return QVariant();
    }
}

// Gives a field new stored content. The one place where the data and expression of a cell change: a
// write that changes nothing is no change (nothing journaled, no sink).
void storeContent(RecordData &record, int index, QVariant data, QString expr)
{
    const ConstFieldCell cell = record.cellAt(index);
    if (cell ? cell.holdsData(data) && cell.expr() == expr : data.isNull() && expr.isEmpty())
        return;
    ChangeScope scope(record.model());
    scope.cellChanging(record, index);
    record.cellForWrite(index).setContent(std::move(data), std::move(expr));
    scope.fieldChanged(record, index);
    scope.finish();
}

QVariant storedData(const RecordData &record, int index)
{
    const ConstFieldCell cell = record.cellAt(index);
    return cell ? cell.data() : QVariant();
}

} // namespace

QVariant readValue(const RecordData &record, int index)
{
    if (isKey(record, index))
        return record.id >= 1 ? QVariant(record.id) : QVariant();
    const FieldSchemaData &schema = fieldSchema(record, index);
    const ConstFieldCell cell = record.cellAt(index);
    switch (schema.kind) {
    case fkExpression:
        return cell && !cell.exprIsEmpty() ? evaluated(record, index, cell.expr()) : QVariant();
    case fkNullExprData:
        if (cell && !cell.dataIsNull())
            return cell.data();
        return schema.nullExpr.isEmpty() ? QVariant() : evaluated(record, index, schema.nullExpr);
    case fkTable:
        return QVariant();
    default:
        return cell ? cell.data() : QVariant();
    }
}

bool dataIsNull(const RecordData &record, int index)
{
    if (isKey(record, index))
        return record.id < 1;
    const ConstFieldCell cell = record.cellAt(index);
    if (!cell)
        return true;
    switch (fieldSchema(record, index).kind) {
    case fkExpression:
        return cell.exprIsEmpty();
    case fkTable:
        return !cell.nested() || cell.nested()->rows.isEmpty();
    default:
        return cell.dataIsNull();
    }
}

QString readExpression(const RecordData &record, int index)
{
    const ConstFieldCell cell = record.cellAt(index);
    return cell ? cell.expr() : QString();
}

void writeValue(RecordData &record, int index, const QVariant &value)
{
    const FieldSchemaData &schema = fieldSchema(record, index);
    if (isKey(record, index)) {
        const QVariant id = convertForField(schema, value);
        record.changeId(id.isNull() ? -1 : id.toInt());
        return;
    }
    switch (schema.kind) {
    case fkExpression:
        writeExpression(record, index, value.isNull() ? QString() : value.toString());
        return;
    case fkTable:
        throw KDSException(QStringLiteral("the table field \"%1\" takes no value").arg(schema.name));
    default:
        storeContent(record, index, convertForField(schema, value), readExpression(record, index));
    }
}

void writeExpression(RecordData &record, int index, const QString &expression)
{
    storeContent(record, index, storedData(record, index), expression);
}

void clearData(RecordData &record, int index)
{
    if (isKey(record, index)) {
        record.changeId(-1);
        return;
    }
    switch (fieldSchema(record, index).kind) {
    case fkExpression:
        storeContent(record, index, storedData(record, index), QString());
        break;
    case fkTable: {
        const ConstFieldCell cell = record.cellAt(index);
        if (!cell || !cell.nested() || cell.nested()->rows.isEmpty())
            break;
        ChangeScope scope(record.model());
        cell.nested()->clearRows();
        scope.fieldChanged(record, index);
        scope.finish();
        break;
    }
    default:
        storeContent(record, index, QVariant(), readExpression(record, index));
    }
}

void fillDefault(RecordData &record, int index)
{
    if (isKey(record, index) || !dataIsNull(record, index))
        return;
    const FieldSchemaData &schema = fieldSchema(record, index);
    QVariant data = storedData(record, index);
    QString expr = readExpression(record, index);
    switch (schema.dataType) {
    case dtInteger: data = QVariant(0); break;
    case dtFloat: data = QVariant(0.0); break;
    case dtBoolean: data = QVariant(false); break;
    case dtString: data = QVariant(QString(QLatin1String(""))); break;
    case dtBytes: data = QVariant(QByteArray("")); break;
    case dtDateTime: data = QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)); break;
    default: break;
    }
    if (schema.kind == fkExpression && expr.isEmpty())
        expr = QStringLiteral("0");
    storeContent(record, index, data, expr);
}

void copyField(RecordData &target, int targetIndex, const RecordData &source, int sourceIndex)
{
    if (&target == &source && targetIndex == sourceIndex)
        return; // a field copied onto itself keeps what it has (a nested table would lose its rows)
    const FieldSchemaData &to = fieldSchema(target, targetIndex);
    const FieldSchemaData &from = fieldSchema(source, sourceIndex);
    if (isKey(target, targetIndex) || isKey(source, sourceIndex)) {
        const QVariant value = readValue(source, sourceIndex);
        if (value.isNull() && isKey(target, targetIndex) && target.table())
            return; // a record in a table keeps its id rather than lose it to a source without one
        writeValue(target, targetIndex, value);
        return;
    }
    const ConstFieldCell cell = source.cellAt(sourceIndex);
    if (to.kind == fkTable || from.kind == fkTable) {
        if (to.kind != fkTable || from.kind != fkTable)
            return; // a nested table and a value have nothing to copy between them
        // held before the target's cells may grow (and move, when target and source are one record)
        const TablePtr sourceRows = cell ? cell.nested() : TablePtr();
        ChangeScope scope(target.model());
        const TablePtr nested = target.nestedTable(targetIndex);
        bool changed = !nested->rows.isEmpty();
        nested->clearRows();
        if (sourceRows) {
            for (const auto &row : qAsConst(sourceRows->rows)) {
                auto copy = RecordData::create(nested->schema, nested->schema->fields.size());
                assignRecord(*copy, *row);
                copy->id = row->id;
                nested->insertRow(nested->rows.size(), copy);
                changed = true;
            }
        }
        if (changed)
            scope.fieldChanged(target, targetIndex);
        scope.finish();
        return;
    }
    storeContent(target, targetIndex, cell ? convertForField(to, cell.data()) : QVariant(),
                 cell ? cell.expr() : QString());
}

void assignRecord(RecordData &target, const RecordData &source)
{
    // one scope over every field, so that the sinks see the record after the whole assign
    ChangeScope scope(target.model());
    const bool sameLayout = target.schema() == source.schema();
    const int count = target.schema()->fields.size();
    // a record in a table keeps its identity: only a record in no table takes over the source's id
    const int keptKey = target.table() ? target.schema()->primaryKeyIndex : -1;
    for (int i = 0; i < count; ++i) {
        if (i == keptKey)
            continue;
        const int from = sameLayout ? i : source.schema()->indexOf(target.schema()->fields.at(i)->name);
        if (from >= 0)
            copyField(target, i, source, from);
    }
    scope.finish();
}

} // namespace kdsp
