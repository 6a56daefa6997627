/*
 * Translates data types to and from their names in a model file, and walks a model to refuse what
 * could not be read back. Both name lookups scan one table, so a type is added in one place. The
 * walk first gathers the folded full names of the tables of all databases, then checks each
 * table's schema and, by recursion, its nested schemas against that set. The first rule broken
 * ends the walk with an exception.
 */
#include "KDSModelFileRules_p.h"

#include "KDSException.h"

#include <QSet>

namespace kdsp {
namespace modelfile {

namespace {

struct TypeName
{
    KDSDataType type;
    const char *name;
};

constexpr TypeName c_typeNames[] = {
    {dtInteger, "int"}, {dtFloat, "float"},   {dtString, "string"}, {dtBoolean, "bool"},
    {dtDateTime, "datetime"}, {dtBytes, "bytes"}, {dtTable, "table"}, {dtUnknown, "unknown"},
};

void checkSchema(const TableSchemaData &schema, const QSet<QString> &tables, const QString &where, int depth)
{
    // A table's own schema counts as level 1, so 32 levels pass and the 33rd throws.
    if (depth > c_nMaxNestingDepth)
        throw KDSException(where % QStringLiteral(": nested tables are deeper than %1 levels").arg(c_nMaxNestingDepth));
    if (!schema.primaryKey.isEmpty() && schema.indexOf(schema.primaryKey) < 0)
        throw KDSException(where % QStringLiteral(": the primary key \"") % schema.primaryKey
                           % QStringLiteral("\" names no field"));
    for (const auto &field : schema.fields) {
        if (!field->masterTable.isEmpty() && !tables.contains(field->masterTable.toLower()))
            throw KDSException(where % QStringLiteral(": field \"") % field->name % QStringLiteral("\" refers to table \"")
                               % field->masterTable % QStringLiteral("\", which is not in the model"));
        if (field->kind == fkTable && field->nested)
            checkSchema(*field->nested, tables, where % QLatin1Char('.') % field->name, depth + 1);
    }
}

} // namespace

QString dataTypeName(KDSDataType type)
{
    for (const TypeName &entry : c_typeNames) {
        if (entry.type == type)
            return QLatin1String(entry.name);
    }
    return QStringLiteral("unknown");
}

// The match is case-sensitive, and *type keeps its old value when the result is false.
bool dataTypeFromName(const QString &name, KDSDataType *type)
{
    for (const TypeName &entry : c_typeNames) {
        if (name == QLatin1String(entry.name)) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

void checkWritable(const ModelData &model)
{
    QSet<QString> tables;
    for (const auto &database : model.databases) {
        for (const auto &table : database->tables)
            tables.insert(table->fullName().toLower());
    }
    // A second pass, so that a master table may stand later in the list or in another database.
    for (const auto &database : model.databases) {
        for (const auto &table : database->tables)
            checkSchema(*table->schema, tables, QStringLiteral("table ") % table->fullName(), 1);
    }
}

} // namespace modelfile
} // namespace kdsp
