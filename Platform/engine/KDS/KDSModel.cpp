/*
 * Keeps the model's databases in order, finds them by name and makes deep copies. The handle
 * shares its data with its copies, so a setting or a database added through one is seen through
 * the others. On a null handle, reads give defaults and the plain setters do nothing, but
 * addDatabase throws. Each database gets a bare pointer back to its model, which has to be set
 * whenever one is created.
 */
#include "KDSModel.h"

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSTable.h"
#include "core/KDSData_p.h"

KDSModel KDSModel::create()
{
    return KDSModel(QSharedPointer<kdsp::ModelData>::create());
}

bool KDSModel::isEmpty() const
{
    if (!d)
        return true;
    // Databases without tables do not count as content, so a model with two of them is still
    // empty.
    for (const auto &database : qAsConst(d->databases)) {
        if (!database->tables.isEmpty())
            return false;
    }
    return true;
}

int KDSModel::databaseCount() const
{
    return d ? d->databases.size() : 0;
}

KDSDatabase KDSModel::database(int index) const
{
    if (!d || index < 0 || index >= d->databases.size())
        return KDSDatabase();
    return KDSDatabase(d->databases.at(index));
}

KDSDatabase KDSModel::operator[](int index) const
{
    return database(index);
}

KDSDatabase KDSModel::find(const QString &name) const
{
    if (!d)
        return KDSDatabase();
    for (const auto &database : qAsConst(d->databases)) {
        if (database->name.compare(name, Qt::CaseInsensitive) == 0)
            return KDSDatabase(database);
    }
    return KDSDatabase();
}

KDSDatabase KDSModel::getBusinessDB() const
{
    // The business database is known by its position alone; a model without databases gives a null
    // handle.
    return database(0);
}

KDSDatabase KDSModel::addDatabase(const QString &name)
{
    if (!d)
        throw KDSException(QStringLiteral("a database cannot be added to a null model"));
    if (name.trimmed().isEmpty())
        throw KDSException(QStringLiteral("a database needs a name"));
    // find ignores case, so \"Main\" is refused once \"main\" exists. All checks come before the
    // database is created, so a refusal leaves the model unchanged.
    if (!find(name).isNull())
        throw KDSException(QStringLiteral("the model already holds a database \"%1\"").arg(name));
    auto database = QSharedPointer<kdsp::DatabaseData>::create();
    database->model = d.data();
    database->name = name;
    d->databases.append(database);
    return KDSDatabase(database);
}

KDSTable KDSModel::findTable(const QString &databaseName, const QString &tableFullName) const
{
    const KDSDatabase database = find(databaseName);
    return database.isNull() ? KDSTable() : database.findTable(tableFullName);
}

int KDSModel::tag() const { return d ? d->tag : 0; }
void KDSModel::setTag(int tag) { if (d) d->tag = tag; }
int KDSModel::mode() const { return d ? d->mode : 0; }
void KDSModel::setMode(int mode) { if (d) d->mode = mode; }
bool KDSModel::loadModelState() const { return d && d->loadModelState; }
void KDSModel::setLoadModelState(bool loading) { if (d) d->loadModelState = loading; }
QString KDSModel::version() const { return d ? d->version : QString(); }
void KDSModel::setVersion(const QString &version) { if (d) d->version = version; }
// A null model answers 1 here, not 0 as for the tag and mode.
int KDSModel::nextRecordID() const { return d ? d->nextId : 1; }
void KDSModel::reserveRecordID(int id) { if (d) d->noteId(id); }

KDSModel KDSModel::clone() const
{
    if (!d)
        return KDSModel();
    auto copy = QSharedPointer<kdsp::ModelData>::create();
    // Model settings are copied one by one; one not named here starts in the copy with its
    // default. Taking over nextId matters because the copied records keep their ids: new records
    // in the copy must continue from the same number.
    copy->nextId = d->nextId;
    copy->tag = d->tag;
    copy->mode = d->mode;
    copy->loadModelState = d->loadModelState;
    copy->version = d->version;
    for (const auto &database : qAsConst(d->databases)) {
        auto db = QSharedPointer<kdsp::DatabaseData>::create();
        // Links must lead to the new objects, not the source's, or the copy would reach back into
        // the model it came from.
        db->model = copy.data();
        db->name = database->name;
        for (const auto &table : qAsConst(database->tables)) {
            // Each table gets its own schema clone, so a later schema change in the copy does not
            // touch the source.
            auto t = kdsp::cloneTable(*table, table->schema->clone());
            t->setDatabase(db.data());
            db->tables.append(t);
        }
        copy->databases.append(db);
    }
    return KDSModel(copy);
}
