/*
 * Finds the first point where two tables or two models differ and returns it as a message with a
 * path to the spot; an empty string means no difference. The two public functions handle null
 * handles and model-level values, then pass each pair of tables to diffTable. That compares
 * identity, then schema, then rows, and diffRecord calls it again for nested tables. The order
 * matters: counts and schemas must match before items are paired by index, so reordered items
 * count as a difference. Each level extends the path text it was given and hands the first
 * non-empty result straight up.
 */
#include "KDSModelDiff.h"

#include "KDSDatabase.h"
#include "KDSModel.h"
#include "KDSTable.h"
#include "core/KDSFieldAccess_p.h"

namespace {

using namespace kdsp;

QString show(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    // Only the size is printed, so two arrays of equal length with different content read
    // "bytes(4) != bytes(4)".
    if (value.type() == QVariant::ByteArray)
        return QStringLiteral("bytes(%1)").arg(value.toByteArray().size());
    return QLatin1Char('"') + value.toString() + QLatin1Char('"');
}

// Null equals only null, so a null and a non-null empty string differ. If either side is a double,
// both are compared as doubles without tolerance: an integer 3 equals 3.0, but 0.3 differs from
// 0.1 + 0.2.
bool sameData(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.type() == QVariant::Double || b.type() == QVariant::Double)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Compares definitions only, without touching any row. Fields and macros are paired by position,
// so the size checks must come before the loops that index into b.
QString diffSchema(const TableSchemaData &a, const TableSchemaData &b, const QString &where)
{
    if (a.primaryKey != b.primaryKey)
        return where % QStringLiteral(" primary key: ") % a.primaryKey % QStringLiteral(" != ") % b.primaryKey;
    if (a.fields.size() != b.fields.size())
        return where % QStringLiteral(" field count: %1 != %2").arg(QString::number(a.fields.size()), QString::number(b.fields.size()));
    for (int i = 0; i < a.fields.size(); ++i) {
        const FieldSchemaData &fa = *a.fields.at(i);
        const FieldSchemaData &fb = *b.fields.at(i);
        const QString at = where % QStringLiteral(" field ") % fa.name;
        if (fa.name != fb.name || fa.dataType != fb.dataType || fa.kind != fb.kind || fa.masterTable != fb.masterTable
            || fa.nullExpr != fb.nullExpr)
            return at % QStringLiteral(": definitions differ");
        if (bool(fa.nested) != bool(fb.nested))
            return at % QStringLiteral(": nested schema on one side only");
        // The check above ensures both sides have a nested schema here. The recursion extends the
        // path, giving for example "T field Items field Qty: definitions differ".
        if (fa.nested) {
            const QString nested = diffSchema(*fa.nested, *fb.nested, at);
            if (!nested.isEmpty())
                return nested;
        }
    }
    if (a.indexFields != b.indexFields)
        return where % QStringLiteral(" index fields differ");
    if (a.macros.size() != b.macros.size())
        return where % QStringLiteral(" macro count: %1 != %2").arg(QString::number(a.macros.size()), QString::number(b.macros.size()));
    for (int i = 0; i < a.macros.size(); ++i) {
        const MacroDefData &ma = *a.macros.at(i);
        const MacroDefData &mb = *b.macros.at(i);
        if (ma.code != mb.code || ma.aliasCode != mb.aliasCode || ma.description != mb.description
            || ma.valueExpr != mb.valueExpr || ma.extData != mb.extData || ma.remark != mb.remark)
            return where % QStringLiteral(" macro ") % ma.code % QStringLiteral(" differs");
    }
    return QString();
}

// Declared ahead because diffRecord and diffTable call each other, one level of nesting per round.
QString diffTable(const TableData &a, const TableData &b, const QString &where);

QString diffRecord(const RecordData &a, const RecordData &b, const QString &where)
{
    if (a.id != b.id)
        return where % QStringLiteral(": id %1 != %2").arg(QString::number(a.id), QString::number(b.id));
    // The fields of a's schema drive the loop for both records; diffTable has already found the
    // two table schemas equal, so index i means the same field on each side.
    const int count = a.schema()->fields.size();
    for (int i = 0; i < count; ++i) {
        const FieldSchemaData &field = *a.schema()->fields.at(i);
        const QString at = where % QStringLiteral(" field ") % field.name;
        if (field.kind == fkTable) {
            const ConstFieldCell ca = a.cellAt(i);
            const ConstFieldCell cb = b.cellAt(i);
            const TableData *na = ca ? ca.nested().data() : nullptr;
            const TableData *nb = cb ? cb.nested().data() : nullptr;
            // A missing cell, a missing nested table and a nested table without rows all count as
            // 0 rows and compare equal.
            const int rowsA = na ? na->rows.size() : 0;
            const int rowsB = nb ? nb->rows.size() : 0;
            if (rowsA != rowsB)
                return at % QStringLiteral(": %1 nested rows != %2").arg(QString::number(rowsA), QString::number(rowsB));
            // Equal counts above 0 mean that both pointers are set, so they can be dereferenced.
            if (rowsA > 0) {
                const QString nested = diffTable(*na, *nb, at);
                if (!nested.isEmpty())
                    return nested;
            }
            continue;
        }
        // The id comparison at the top stands in for the primary key field.
        if (i == a.schema()->primaryKeyIndex)
            continue;
        const ConstFieldCell ca = a.cellAt(i);
        const ConstFieldCell cb = b.cellAt(i);
        // A missing cell reads as an invalid QVariant, which is null, so it equals a cell that
        // holds null. Its expression likewise reads as empty.
        const QVariant da = ca ? ca.data() : QVariant();
        const QVariant db = cb ? cb.data() : QVariant();
        if (!sameData(da, db))
            return at % QStringLiteral(": ") % show(da) % QStringLiteral(" != ") % show(db);
        const QString ea = ca ? ca.expr() : QString();
        const QString eb = cb ? cb.expr() : QString();
        if (ea != eb)
            return at % QStringLiteral(" expression: \"") % ea % QStringLiteral("\" != \"") % eb % QLatin1Char('"');
    }
    return QString();
}

QString diffTable(const TableData &a, const TableData &b, const QString &where)
{
    if (a.nameSpace != b.nameSpace || a.name != b.name || a.kind != b.kind)
        return where % QStringLiteral(": table ") % a.fullName() % QStringLiteral(" (kind %1) != ").arg(a.kind)
            % b.fullName() % QStringLiteral(" (kind %1)").arg(b.kind);
    // Must run before the rows are compared, since diffRecord relies on matching field positions.
    const QString schema = diffSchema(*a.schema, *b.schema, where);
    if (!schema.isEmpty())
        return schema;
    if (a.rows.size() != b.rows.size())
        return where % QStringLiteral(": %1 rows != %2").arg(QString::number(a.rows.size()), QString::number(b.rows.size()));
    for (int i = 0; i < a.rows.size(); ++i) {
        // The row index is zero-based and the id is a's, so swapped rows show up as, for example,
        // "row 3 (id 7): id 7 != 9".
        const QString row = diffRecord(*a.rows.at(i), *b.rows.at(i),
                                       where % QStringLiteral(" row %1 (id %2)").arg(QString::number(i), QString::number(a.rows.at(i)->id)));
        if (!row.isEmpty())
            return row;
    }
    return QString();
}

} // namespace

QString KDSModelDiff::firstDifference(const KDSTable &a, const KDSTable &b)
{
    // Two null tables are equal; the return here also keeps null data from being dereferenced
    // below.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? QString() : QStringLiteral("one table is null");
    return diffTable(*a.data(), *b.data(), a.fullName());
}

QString KDSModelDiff::firstDifference(const KDSModel &a, const KDSModel &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? QString() : QStringLiteral("one model is null");
    if (a.version() != b.version())
        return QStringLiteral("version: ") % a.version() % QStringLiteral(" != ") % b.version();
    if (a.databaseCount() != b.databaseCount())
        return QStringLiteral("database count: %1 != %2").arg(QString::number(a.databaseCount()), QString::number(b.databaseCount()));
    // Databases, and the tables inside them, are paired by index; the same names in another order
    // are reported as a difference.
    for (int i = 0; i < a.databaseCount(); ++i) {
        const KDSDatabase da = a.database(i);
        const KDSDatabase db = b.database(i);
        if (da.name() != db.name())
            return QStringLiteral("database %1: ").arg(i) % da.name() % QStringLiteral(" != ") % db.name();
        if (da.tableCount() != db.tableCount())
            return da.name() % QStringLiteral(" table count: %1 != %2").arg(QString::number(da.tableCount()), QString::number(db.tableCount()));
        for (int t = 0; t < da.tableCount(); ++t) {
            const QString table = diffTable(*da.table(t).data(), *db.table(t).data(),
                                            da.name() % QLatin1Char('/') % da.table(t).fullName());
            if (!table.isEmpty())
                return table;
        }
    }
    return QString();
}
