/*
 * Reads, writes, clears and copies single fields of a record, choosing by key and field kind where
 * the content lives: the key in the record's id, an expression in the cell's text, a nested table
 * in the cell's table, other values in the cell's data. Expressions are stored as text and
 * evaluated at each read, while plain values are converted to the field's type when written.
 * copyField and assignRecord call each other, which carries nested tables over to any depth.
 */
#include "KDSFieldAccess_p.h"

#include "KDSException.h"

#include <QDateTime>

namespace kdsp {

namespace {

const FieldSchemaData &fieldSchema(const RecordData &record, int index)
{
    return *record.schema->fields.at(index);
}

bool isKey(const RecordData &record, int index)
{
    return index == record.schema->primaryKeyIndex;
}

// An evaluated expression reads as a value of the field's type, or as null when it does not fit.
QVariant evaluated(const RecordData &record, int index, const QString &text)
{
    // The raw result is a double or null: "25" gives 25.0, which the conversion then fits to the
    // field's type. A conversion that throws is caught here, so that reading a field does not fail
    // over a bad expression.
    const QVariant raw = evaluateFieldExpression(record, text);
    try {
        return convertForField(fieldSchema(record, index), raw);
    } catch (const KDSException &) {
        return QVariant();
    }
}

} // namespace

QVariant readValue(const RecordData &record, int index)
{
    // The key has no cell of its own. Ids start at 1, so 0 and -1 both mean "not given yet" and
    // read as null.
    if (isKey(record, index))
        return record.id >= 1 ? QVariant(record.id) : QVariant();
    const FieldSchemaData &schema = fieldSchema(record, index);
    const FieldCell *cell = record.cellAt(index);
    switch (schema.kind) {
    case fkExpression:
        return cell && !cell->expr.isEmpty() ? evaluated(record, index, cell->expr) : QVariant();
    case fkNullExprData:
        // Stored data wins over the schema's fallback expression. With the fallback "0" a numeric
        // field without data reads as zero, yet dataIsNull still reports it as null.
        if (cell && !cell->data.isNull())
            return cell->data;
        return schema.nullExpr.isEmpty() ? QVariant() : evaluated(record, index, schema.nullExpr);
    case fkTable:
        return QVariant();
    default:
        return cell ? cell->data : QVariant();
    }
}

bool dataIsNull(const RecordData &record, int index)
{
    if (isKey(record, index))
        return record.id < 1;
    const FieldCell *cell = record.cellAt(index);
    if (!cell)
        return true;
    // Looks at what is stored and not at what readValue returns: an expression counts as present
    // by its text alone, whether or not it evaluates, and a nested table without rows counts as
    // null.
    switch (fieldSchema(record, index).kind) {
    case fkExpression:
        return cell->expr.isEmpty();
    case fkTable:
        return !cell->nested || cell->nested->rows.isEmpty();
    default:
        return cell->data.isNull();
    }
}

QString readExpression(const RecordData &record, int index)
{
    const FieldCell *cell = record.cellAt(index);
    return cell ? cell->expr : QString();
}

void writeValue(RecordData &record, int index, const QVariant &value)
{
    const FieldSchemaData &schema = fieldSchema(record, index);
    if (isKey(record, index)) {
        const QVariant id = convertForField(schema, value);
        // A null value unsets the id, for which -1 stands.
        record.changeId(id.isNull() ? -1 : id.toInt());
        return;
    }
    switch (schema.kind) {
    case fkExpression:
        // An expression field keeps text: writing the number 25 stores "25", and writing null
        // empties the expression.
        writeExpression(record, index, value.isNull() ? QString() : value.toString());
        return;
    case fkTable:
        throw KDSException(QStringLiteral("the table field \"%1\" takes no value").arg(schema.name));
    default:
        record.cellForWrite(index).data = convertForField(schema, value);
    }
}

// Stores the text whatever the field's kind and without evaluating it; the data of the cell stays
// as it is.
void writeExpression(RecordData &record, int index, const QString &expression)
{
    record.cellForWrite(index).expr = expression;
}

void clearData(RecordData &record, int index)
{
    if (isKey(record, index)) {
        record.changeId(-1);
        return;
    }
    FieldCell &cell = record.cellForWrite(index);
    switch (fieldSchema(record, index).kind) {
    case fkExpression:
        cell.expr.clear();
        break;
    // The rows go but the nested table object stays in the cell, so it can be filled again. A
    // field that has no nested table yet is left without one.
    case fkTable:
        if (cell.nested)
            cell.nested->clearRows();
        break;
    default:
        cell.data = QVariant();
    }
}

void fillDefault(RecordData &record, int index)
{
    // Only fields that dataIsNull reports as null are filled, so stored values survive. A key is
    // skipped because its id is given on insertion.
    if (isKey(record, index) || !dataIsNull(record, index))
        return;
    const FieldSchemaData &schema = fieldSchema(record, index);
    FieldCell &cell = record.cellForWrite(index);
    switch (schema.dataType) {
    case dtInteger: cell.data = QVariant(0); break;
    case dtFloat: cell.data = QVariant(0.0); break;
    case dtBoolean: cell.data = QVariant(false); break;
    case dtString: cell.data = QVariant(QString(QLatin1String(""))); break;
    case dtBytes: cell.data = QVariant(QByteArray("")); break;
    case dtDateTime: cell.data = QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)); break;
    default: break;
    }
    // Reading an expression field ignores the data set above, so the default has to be an
    // expression as well for the field to read as zero.
    if (schema.kind == fkExpression && cell.expr.isEmpty())
        cell.expr = QStringLiteral("0");
}

void copyField(RecordData &target, int targetIndex, const RecordData &source, int sourceIndex)
{
    const FieldSchemaData &to = fieldSchema(target, targetIndex);
    const FieldSchemaData &from = fieldSchema(source, sourceIndex);
    // With a key on either side the value has to pass through readValue and writeValue, because an
    // id is not kept in a cell.
    if (isKey(target, targetIndex) || isKey(source, sourceIndex)) {
        const QVariant value = readValue(source, sourceIndex);
        if (value.isNull() && isKey(target, targetIndex) && target.table)
            return; // a record in a table keeps its id rather than lose it to a source without one
        writeValue(target, targetIndex, value);
        return;
    }
    const FieldCell *cell = source.cellAt(sourceIndex);
    if (to.kind == fkTable || from.kind == fkTable) {
        if (to.kind != fkTable || from.kind != fkTable)
            return; // a nested table and a value have nothing to copy between them
        const QSharedPointer<TableData> nested = target.nestedTable(targetIndex);
        // Cleared before the source is looked at, so that a source without a nested table leaves
        // the target empty and not with its old rows.
        nested->clearRows();
        if (!cell || !cell->nested)
            return;
        for (const auto &row : qAsConst(cell->nested->rows)) {
            // Each row is built on the target's nested schema, with one cell per field, and filled
            // by assignRecord. The id is set before insertRow, so that the copy enters the table
            // under the source row's id.
            auto copy = QSharedPointer<RecordData>::create(nested->schema);
            copy->cells.resize(static_cast<size_t>(nested->schema->fields.size()));
            assignRecord(*copy, *row);
            copy->id = row->id;
            nested->insertRow(nested->rows.size(), copy);
        }
        return;
    }
    FieldCell &out = target.cellForWrite(targetIndex);
    // The expression is copied as text, so it remains an expression and is not frozen to its
    // current value. A source without a cell blanks the target.
    out.expr = cell ? cell->expr : QString();
    out.data = cell ? convertForField(to, cell->data) : QVariant();
}

void assignRecord(RecordData &target, const RecordData &source)
{
    // Records that share one schema object match by position. Otherwise fields match by name, and
    // a target field the source does not know keeps its content.
    const bool sameLayout = target.schema == source.schema;
    const int count = target.schema->fields.size();
    for (int i = 0; i < count; ++i) {
        const int from = sameLayout ? i : source.schema->indexOf(target.schema->fields.at(i)->name);
        if (from >= 0)
            copyField(target, i, source, from);
    }
}

} // namespace kdsp
