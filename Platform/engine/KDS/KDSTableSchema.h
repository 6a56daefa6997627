#pragma once

#include "KDSCustomMacroDefs.h"
#include "KDSFieldSchema.h"

#include <QStringList>

/// The schema of a table: fields in order, the primary-key field (whose value is the record id),
/// custom macros and index fields. Field names are unique ignoring case and found ignoring case.
class KDS_EXPORT KDSTableSchema
{
public:
    // out of line: the count they move lives in the private schema
    KDSTableSchema() noexcept;
    explicit KDSTableSchema(const kdsp::SchemaPtr &data);
    KDSTableSchema(const KDSTableSchema &other);
    KDSTableSchema(KDSTableSchema &&other) noexcept;
    KDSTableSchema &operator=(const KDSTableSchema &other);
    KDSTableSchema &operator=(KDSTableSchema &&other) noexcept;
    ~KDSTableSchema();
    static KDSTableSchema create();

    bool isNull() const { return !d; }
    int fieldCount() const;
    KDSFieldSchema field(int index) const;
    KDSFieldSchema findFieldSchema(const QString &name) const;
    int indexOf(const QString &name) const;
    /// Throws KDSException for an empty or duplicate name. A kind-7 field gets an empty nested schema.
    KDSFieldSchema addField(const QString &name, KDSDataType type, KDSFieldKind kind = fkData);
    QString primaryKey() const;
    void setPrimaryKey(const QString &fieldName);
    KDSCustomMacroDefs customMacroDefs() const;
    QStringList indexFields() const;
    void addIndexField(const QString &fieldName);
    /// A deep copy, nested schemas and macros included.
    KDSTableSchema clone() const;

    bool operator==(const KDSTableSchema &other) const { return d == other.d; }
    bool operator!=(const KDSTableSchema &other) const { return d != other.d; }
    kdsp::SchemaPtr data() const;

private:
    kdsp::SchemaPtr d;
};
