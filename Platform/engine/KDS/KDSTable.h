#pragma once

#include "KDSTablePtr.h"
#include "KDSTableSchema.h"
#include "kds_export.h"

#include <QString>
class KDSDatabase;
class KDSField;
class KDSIndexFiles;
class KDSModel;
class KDSRecord;
class KDSRecordFilterEvent;
class KDSRecordList;
class KDSView;

/// A table: a namespace, a name, a kind (1 = one-record property table), a schema and records in
/// order. A nested table (the content of a kind-7 field) has no database; its model is its owner's.
class KDS_EXPORT KDSTable
{
public:
    KDSTable() = default;
    explicit KDSTable(const kdsp::TablePtr &data) : d(data) {}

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

    /// Counts of changes, as KDSModel::changeStamp, for this table alone (the rows of its nested tables
    /// count on their own stamps): rowsStamp goes up by one with each insert, removal, move, sort and
    /// clear of its rows, fieldStamp with each write of the field's content in any of its rows (the key
    /// field: each id change); each revert of one counts once more. 0 for a null table; fieldStamp
    /// throws KDSException for a field the table does not have.
    quint64 rowsStamp() const;
    quint64 fieldStamp(const QString &fieldName) const;

    // ---- record lists, views, locate, sort and queries ----
    // Filters and conditions are expressions of the engine's language (docs/engine.md, "Expressions").
    // A bad filter, condition or key throws KDSException with the text; "not found" is a null handle.

    /// The records that pass the filter (all for an empty filter) and then the callback, in table order.
    KDSRecordList createRecordList(const QString &filter, KDSRecordFilterEvent *accept = nullptr) const;
    /// A live view: refresh() picks its records again. The callback must outlive the view's refreshes.
    KDSView createView(const QString &filter, KDSRecordFilterEvent *accept = nullptr) const;
    /// A view of the records that pass the filter now.
    KDSView createStaticView(const QString &filter) const;
    /// The first record from position `from` whose key fields (names joined by ";") equal the values:
    /// one value, or a list of one per key field (varArrayOf). Equality as "=" in a condition.
    KDSRecord locate(const QString &keyFields, const QVariant &values, int from = 0) const;
    /// The first record from position `from` that satisfies the condition.
    KDSRecord locateEx(const QString &condition, int from = 0) const;
    /// Reorders the records in place, stably, by keys joined by ";": a field name or "@Tag" (the
    /// record tag), each optionally followed by " DESC" (or " ASC"). Ascending puts nulls first.
    void sort(const QString &keys);
    /// Builds now the index that equality lookups of the field (locate, "Field = value" in a filter or
    /// condition) build on their first use, so that the first of them costs no pass over the table;
    /// nothing when the index is current. Answers whether the field's lookups now find a kept index:
    /// false for the primary key (found by id), a field the index cannot key (an expression, a null
    /// expression, a nested table) and a table of fewer than 8 rows (read row by row). Throws
    /// KDSException for a null table or a field the table does not have.
    bool prepareIndex(const QString &fieldName);
    /// "select * from <table>" (a table of this table's model, or this table by its name): a detached
    /// deep copy of that table with its ids, nested rows and schema, in no database; changing it leaves
    /// the source alone. The flag is reserved: every answer is such a copy.
    KDSTable executeSQL(const QString &sql, bool reserved = false) const;

    bool operator==(const KDSTable &other) const { return d == other.d; }
    bool operator!=(const KDSTable &other) const { return d != other.d; }
    kdsp::TablePtr data() const { return d; }

private:
    kdsp::TablePtr d;
};
