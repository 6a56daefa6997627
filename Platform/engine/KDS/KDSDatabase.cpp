/*
 * Hands out tables from the database's ordered list and keeps each table's link back to its
 * database in step with that list: set before the table is appended, cleared before it is removed.
 * Names are compared without regard to case, on the full name that the table itself builds.
 */
#include "KDSDatabase.h"

#include "KDSException.h"
#include "KDSModel.h"
#include "KDSTable.h"
#include "core/KDSData_p.h"

QString KDSDatabase::name() const
{
    return d ? d->name : QString();
}

KDSModel KDSDatabase::model() const
{
    if (!d || !d->model)
        return KDSModel();
    // sharedFromThis joins the count of the model's existing owners; a QSharedPointer made from
    // the bare pointer would start a second count and free the model twice.
    return KDSModel(d->model->sharedFromThis());
}

int KDSDatabase::tableCount() const
{
    return d ? d->tables.size() : 0;
}

KDSTable KDSDatabase::table(int index) const
{
    if (!d || index < 0 || index >= d->tables.size())
        return KDSTable();
    return KDSTable(d->tables.at(index));
}

KDSTable KDSDatabase::findTable(const QString &fullName) const
{
    if (!d)
        return KDSTable();
    for (const auto &table : qAsConst(d->tables)) {
        if (table->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
            return KDSTable(table);
    }
    return KDSTable();
}

KDSTable KDSDatabase::addTable(const KDSTableSchema &schema, const QString &nameSpace, const QString &name, int kind)
{
    if (!d)
        throw KDSException(QStringLiteral("a table cannot be added to a null database"));
    if (schema.isNull())
        throw KDSException(QStringLiteral("the table \"%1\" needs a schema").arg(name));
    // The colon separates namespace from name in a full name, so neither part may contain one.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char(':')) || nameSpace.contains(QLatin1Char(':')))
        throw KDSException(QStringLiteral("\"%1\" is no valid table name").arg(name));
    const kdsp::TablePtr table = kdsp::TableData::create(schema.data());
    table->nameSpace = nameSpace;
    table->name = name;
    table->kind = kind;
    // The table is built first because its own fullName is what gets compared. When the name is
    // taken, the local pointer drops the new table and the list is untouched.
    if (!findTable(table->fullName()).isNull())
        throw KDSException(QStringLiteral("the database \"%1\" already holds a table \"%2\"").arg(d->name, table->fullName()));
    table->setDatabase(d.data());
    d->tables.append(table);
    return KDSTable(table);
}

void KDSDatabase::removeTable(const QString &fullName)
{
    if (!d)
        return;
    for (int i = 0; i < d->tables.size(); ++i) {
        if (d->tables.at(i)->fullName().compare(fullName, Qt::CaseInsensitive) == 0) {
            // A handle may keep the table alive after its removal, so it must not go on pointing
            // at this database.
            d->tables.at(i)->setDatabase(nullptr);
            d->tables.remove(i);
            return;
        }
    }
}
