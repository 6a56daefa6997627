#pragma once

#include "KDSTableSchema.h"
#include "kds_export.h"

#include <QSharedPointer>
#include <QString>

namespace kdsp { struct TableData; }
class KDSDatabase;
class KDSField;
class KDSIndexFiles;
class KDSModel;
class KDSRecord;

/// A table: a namespace, a name, a kind (1 = one-record property table), a schema and records in
/// order. A nested table (the content of a kind-7 field) has no database; its model is its owner's.
class KDS_EXPORT KDSTable
{
public:
    KDSTable() = default;
    explicit KDSTable(const QSharedPointer<kdsp::TableData> &data) : d(data) {}

    bool isNull() const { return !d; }
    bool isValid() const { return !isNull(); }
    QString name() const;
    QString nameSpace() const;
    /// Namespace, ":" and name; the name alone for a table without a namespace.
    QString fullName() const;
    int kind() const;
    KDSModel model() const;
    KDSDatabase database() const;
    KDSTableSchema schema() const;
    /// The field that holds this nested table; null for a table of a database.
    KDSField ownerField() const;

    int recordCount() const;
    KDSRecord record(int position) const;
    KDSRecord operator[](int position) const;
    /// Null record when no record has the id. Constant time.
    KDSRecord findByID(int id) const;

    /// A new record of this table, not yet in it; an id left unset is given on insertion.
    KDSRecord newRecord() const;
    /// Throws KDSException when the record belongs to a table already, was made by another table, or
    /// its id is taken.
    void append(const KDSRecord &record);
    void insert(int position, const KDSRecord &record);
    void remove(int position);
    void remove(const KDSRecord &record);
    void move(int from, int to);
    void clear();
    /// Appends a copy of every record of the source table (fields matched by name), keeping ids.
    void appendFrom(const KDSTable &source);
    /// A fresh id, reserved so that it is never given again within the model.
    int primaryKeyNewVal() const;

    KDSIndexFiles indexFiles() const;

    /// Scratch value; not stored in files.
    int tag() const;
    void setTag(int tag);

    bool operator==(const KDSTable &other) const { return d == other.d; }
    bool operator!=(const KDSTable &other) const { return d != other.d; }
    QSharedPointer<kdsp::TableData> data() const { return d; }

private:
    QSharedPointer<kdsp::TableData> d;
};
