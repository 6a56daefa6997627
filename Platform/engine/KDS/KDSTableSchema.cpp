/*
 * Wraps a shared table schema in a handle that finds, adds and lists its fields. Queries on a null
 * handle answer empty values, and field positions are 0-based with -1 for "not found". A new
 * schema starts with create() and is filled through addField.
 */
#include "KDSTableSchema.h"

#include "KDSException.h"
#include "core/KDSData_p.h"

KDSTableSchema::KDSTableSchema() noexcept = default;
KDSTableSchema::KDSTableSchema(const kdsp::SchemaPtr &data) : d(data) {}
KDSTableSchema::KDSTableSchema(const KDSTableSchema &other) = default;
KDSTableSchema::KDSTableSchema(KDSTableSchema &&other) noexcept = default;
KDSTableSchema &KDSTableSchema::operator=(const KDSTableSchema &other) = default;
KDSTableSchema &KDSTableSchema::operator=(KDSTableSchema &&other) noexcept = default;
KDSTableSchema::~KDSTableSchema() = default;
kdsp::SchemaPtr KDSTableSchema::data() const { return d; }

KDSTableSchema KDSTableSchema::create()
{
    return KDSTableSchema(kdsp::SchemaPtr(new kdsp::TableSchemaData));
}

int KDSTableSchema::fieldCount() const
{
    return d ? d->fields.size() : 0;
}

KDSFieldSchema KDSTableSchema::field(int index) const
{
    // Also catches the -1 of a failed indexOf, so findFieldSchema answers a null field for an
    // unknown name.
    if (!d || index < 0 || index >= d->fields.size())
        return KDSFieldSchema();
    return KDSFieldSchema(d->fields.at(index));
}

KDSFieldSchema KDSTableSchema::findFieldSchema(const QString &name) const
{
    return field(indexOf(name));
}

int KDSTableSchema::indexOf(const QString &name) const
{
    return d ? d->indexOf(name) : -1;
}

KDSFieldSchema KDSTableSchema::addField(const QString &name, KDSDataType type, KDSFieldKind kind)
{
    // Throws because the caller expects a field back; setPrimaryKey and addIndexField return
    // nothing and simply ignore a null schema.
    if (!d)
        throw KDSException(QStringLiteral("a field cannot be added to a null schema"));
    return KDSFieldSchema(d->addField(name, type, kind));
}

QString KDSTableSchema::primaryKey() const
{
    return d ? d->primaryKey : QString();
}

void KDSTableSchema::setPrimaryKey(const QString &fieldName)
{
    if (d)
        d->setPrimaryKey(fieldName);
}

KDSCustomMacroDefs KDSTableSchema::customMacroDefs() const
{
    return KDSCustomMacroDefs(d);
}

QStringList KDSTableSchema::indexFields() const
{
    return d ? d->indexFields : QStringList();
}

void KDSTableSchema::addIndexField(const QString &fieldName)
{
    // Case is ignored, so adding "Code" and then "CODE" keeps one entry, in the first spelling.
    if (d && !d->indexFields.contains(fieldName, Qt::CaseInsensitive))
        d->indexFields.append(fieldName);
}

KDSTableSchema KDSTableSchema::clone() const
{
    // Copying a handle copies only its pointer; clone() is the way to get schema data of one's
    // own. A null schema clones to a null one.
    return KDSTableSchema(d ? d->clone() : kdsp::SchemaPtr());
}
