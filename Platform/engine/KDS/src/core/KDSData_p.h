#pragma once

// Private data behind the engine's value handles. Every structural change of a table passes through
// insertRow, takeRow, moveRow, reorderRows and clearRows, and every change of a record's id through
// changeId; field contents change only through KDSFieldAccess_p.h. Each of them reports its change to
// the model's journal (journal/KDSJournal_p.h), which keeps it for cancelUpdate and undo and fires the
// sinks attached to the table.
//
// Handles hold a QSharedPointer to a model or a database; records, tables and schemas carry their own
// count instead (RecordPtr in KDSRecordPtr.h, TablePtr in KDSTablePtr.h, SchemaPtr), so that none
// needs a control block beside it, a record holds its schema without one (in the word that names its
// table, see RecordData), and a handle can be made from the bare record or table. Owners hold their children
// strongly and children point back with raw pointers, which the owner
// clears when it dies or lets a child go, so a handle that outlives its owner sees a detached object
// instead of a dangling one. Nothing here is global: different models may be used on different
// threads at once.

#include "KDSTablePtr.h"
#include "KDSTypes.h"
#include "core/KDSCellArray_p.h"
#include "core/KDSIdIndex_p.h"
#include "core/KDSTableIndex_p.h"

#include <QEnableSharedFromThis>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QSharedData>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

namespace kdsp {

class ExprCache;

constexpr int c_nKDSMaxRecordID = 2147483647;

struct TableSchemaData;
using SchemaPtr = QExplicitlySharedDataPointer<TableSchemaData>;
struct TableData;
struct DatabaseData;
struct ModelData;
struct ModelJournal;
struct TableSinks;

/// Frees the journal parts the data model holds. Defined beside them in journal/, so that this header
/// needs only their names.
struct JournalPartDeleter
{
    void operator()(ModelJournal *journal) const;
    void operator()(TableSinks *sinks) const;
};

struct FieldSchemaData
{
    QString name;
    KDSDataType dataType = dtString;
    KDSFieldKind kind = fkData;
    QString masterTable;                     // full name of the referenced table, empty for none
    QString nullExpr;                        // kind 6: the value while the stored data is null
    SchemaPtr nested;                        // kind 7: schema of the nested table
    int index = -1;
};

struct MacroDefData
{
    QString code;
    QString aliasCode;
    QString description;
    QString valueExpr;
    QString extData;
    QString remark;
};

struct TableSchemaData : QSharedData
{
    QVector<QSharedPointer<FieldSchemaData>> fields;
    QHash<QString, int> byName;        // exact spelling
    QHash<QString, int> byFoldedName;  // lower case, for case-insensitive lookups
    QString primaryKey;
    int primaryKeyIndex = -1;
    QVector<QSharedPointer<MacroDefData>> macros;
    QStringList indexFields;
    /// Expressions compiled against this schema (see expr/KDSExprCache_p.h), made on first use; a
    /// clone starts without.
    mutable std::shared_ptr<ExprCache> exprCache;

    int indexOf(const QString &name) const;
    /// Throws KDSException for an empty or duplicate (case-insensitive) name.
    QSharedPointer<FieldSchemaData> addField(const QString &name, KDSDataType type, KDSFieldKind kind);
    void setPrimaryKey(const QString &name);
    /// A deep copy: nested schemas and macros are copied too.
    SchemaPtr clone() const;
};

struct RecordData : RecordCount
{
    /// A new record with cellCount empty cells, made in one block with room for the schema's cells.
    static RecordPtr create(const SchemaPtr &schema, int cellCount);

    ~RecordData();
    RecordData(const RecordData &) = delete;
    RecordData &operator=(const RecordData &) = delete;
    // the block create made holds the cells' room too; destroyRecord frees it here
    static void operator delete(void *block) { ::operator delete(block); }

    /// A new reference to this record (a handle, a journal entry), made from the bare record.
    RecordPtr handle() const { return RecordPtr(const_cast<RecordData *>(this)); }

    /// The owning table, null while detached.
    TableData *table() const
    {
        return m_owner & c_ownSchema ? nullptr : reinterpret_cast<TableData *>(m_owner);
    }
    /// The record's schema: its table's while it is a row (insertRow takes only records of the
    /// table's schema, and a table keeps its schema for life), its own while detached.
    TableSchemaData *schema() const;
    /// Makes the record a row of the table, whose schema it has; its own schema reference goes, the
    /// table's holds the schema now.
    void attach(TableData &table);
    /// Lets the record go from its table: it takes a reference to the table's schema of its own, so
    /// that it keeps its schema after the table is gone.
    void detach();

    // in this order the members fill the record without a gap: 32 bytes before the cells, the cell
    // array (4 bytes) ending where the record does, so that the room after it is 8-aligned
    int id = -1;                 // an id below 1 is unset: the table gives one on insertion
private:
    // The owning table, or while detached the schema with the low bit set (both are 8-aligned): a
    // row reads its schema from its table, so that the two cost the record one word.
    static constexpr quintptr c_ownSchema = 1;
    quintptr m_owner = 0;
public:
    int tag = 0;
    mutable int positionHint = -1;
    quint32 orderLabel = 0;      // rises along the table while it keeps lookup indexes (core/KDSTableIndex_p.h)
    CellArray cells;             // last: the room for the cells follows the record

    /// The cell of the field, or none (testing false) for a field beyond the record's cells.
    ConstFieldCell cellAt(int index) const
    {
        if (index < 0 || index >= static_cast<int>(cells.size()))
            return ConstFieldCell();
        return cells[static_cast<size_t>(index)];
    }
    FieldCell cellForWrite(int index);
    /// The nested table of a kind-7 field, made on first use.
    TablePtr nestedTable(int index);
    ModelData *model() const;
    int recNo() const;
    /// Changes the id; keeps the owning table's index right and refuses a duplicate.
    void changeId(int newId);

private:
    // only create makes records: the block must hold the room for the cells
    RecordData(TableSchemaData &schema, unsigned room);
};

struct TableData : TableCount
{
    /// A new table, held by the reference answered.
    static TablePtr create(const SchemaPtr &schema) { return TablePtr(new TableData(schema)); }

    ~TableData();
    TableData(const TableData &) = delete;
    TableData &operator=(const TableData &) = delete;

    /// A new reference to this table (a handle, a journal entry), made from the bare table.
    TablePtr handle() const { return TablePtr(const_cast<TableData *>(this)); }

    /// The database of a table of a database, the record of a nested table: a table has one owner
    /// or none (detached), never both, so one word holds it, and the owner field tells which.
    DatabaseData *database() const { return ownerFieldIndex < 0 ? m_owner.database : nullptr; }
    RecordData *ownerRecord() const { return ownerFieldIndex >= 0 ? m_owner.record : nullptr; }
    /// A record that lets its nested table go sets no owner but keeps the field: a nested table stays one.
    void setDatabase(DatabaseData *owner) { Q_ASSERT(ownerFieldIndex < 0); m_owner.database = owner; }
    void setOwnerRecord(RecordData *owner, int field) { ownerFieldIndex = field; m_owner.record = owner; }

    // in this order the members leave one gap of 4 bytes (after ownerFieldIndex), which the watch
    // flag takes: kind fills the word the count begins
    int kind = 0;
    union Owner {
        DatabaseData *database; // while ownerFieldIndex < 0
        RecordData *record;     // while ownerFieldIndex >= 0
    } m_owner{nullptr};         // read and set through the four functions above
    SchemaPtr schema;
    QString nameSpace;
    QString name;
    int tag = 0;
    int localNextId = 1;
    int ownerFieldIndex = -1;           // for a nested table: the field of its record that holds it
    /// Set once a TableWeakPtr watches the table: its end then tells the watch (core/KDSData.cpp).
    std::atomic<bool> watched{false};
    QVector<RecordPtr> rows;
    IdIndex byId{&rows};
    std::unique_ptr<TableSinks, JournalPartDeleter> sinks; // null until a sink is attached
    // Most tables are nested tables of a few rows that nobody looks up by value: their indexes with
    // the lock stay unmade, so that such a table costs little more than its row list. Owned.
    mutable std::atomic<TableIndexes *> m_lookupIndexes{nullptr};
    /// Hash indexes for equality lookups (core/KDSTableIndex_p.h): built by the first lookup of a
    /// field, updated by an append, an insert, a removal or a move of one row (noteRowInserted,
    /// noteRowRemoved, noteRowMoved), dropped by every other change of the rows (dropIndexes) and by
    /// every write of the field (noteFieldWritten), so that no lookup answers an older state. Made on first use, also
    /// by readers of a shared read-only table at once.
    TableIndexes &lookupIndexes() const;
    /// Change stamps (KDSTable::rowsStamp, fieldStamp), moved by the journal's entry points and reverts
    /// only (journal/KDSJournal_p.h): rowsStamp by every insert, removal, move, reorder and clear of the
    /// rows, fieldStamps[i] by every write of field i in any row. Never by a read.
    quint64 rowsStamp = 0;
    QVector<quint64> fieldStamps; // one pointer while no field was written: most nested tables

    QString fullName() const;
    ModelData *model() const;
    int allocateId();
    /// Keeps the id counters above an id that is now in use (also of every nested row of the record).
    void noteIdsInUse(const RecordData &record);
    void insertRow(int position, const RecordPtr &record);
    RecordPtr takeRow(int position);
    void moveRow(int from, int to);
    /// Moves a row within `rows` and nothing else (the journal's revert and moveRow share it).
    void shiftRow(int from, int to);
    /// Puts the rows into a new order (a permutation of the current rows, as sorting makes).
    void reorderRows(const QVector<RecordPtr> &newOrder);
    void clearRows();
    /// Every other row change calls this (sorts, clears), the journal's reverts included.
    void dropIndexes()
    {
        if (TableIndexes *indexes = m_lookupIndexes.load(std::memory_order_acquire))
            indexes->dropAll();
    }
    /// A row put in at the position (appended or in the middle), the journal's reverts included.
    void noteRowInserted(int position)
    {
        if (TableIndexes *indexes = m_lookupIndexes.load(std::memory_order_acquire))
            indexes->rowInserted(*this, position);
    }
    /// A row moved to the position, the journal's reverts included.
    void noteRowMoved(int position)
    {
        if (TableIndexes *indexes = m_lookupIndexes.load(std::memory_order_acquire))
            indexes->rowMoved(*this, position);
    }
    /// The row that was taken out of the position, the journal's reverts included.
    void noteRowRemoved(const RecordData &row, int position)
    {
        if (TableIndexes *indexes = m_lookupIndexes.load(std::memory_order_acquire))
            indexes->rowRemoved(*this, row, position);
    }
    /// Every write of a cell's stored content calls this, the journal's reverts included.
    void noteFieldWritten(int field)
    {
        if (TableIndexes *indexes = m_lookupIndexes.load(std::memory_order_acquire))
            indexes->dropField(field);
    }

private:
    // only create makes tables: a table lives by its count, so it never sits on the stack
    explicit TableData(const SchemaPtr &s) : schema(s) {}
};

inline TableSchemaData *RecordData::schema() const
{
    if (m_owner & c_ownSchema)
        return reinterpret_cast<TableSchemaData *>(m_owner & ~c_ownSchema);
    return reinterpret_cast<const TableData *>(m_owner)->schema.data();
}

struct DatabaseData : QEnableSharedFromThis<DatabaseData>
{
    ~DatabaseData();
    ModelData *model = nullptr;
    QString name;
    QVector<TablePtr> tables;
};

struct ModelData : QEnableSharedFromThis<ModelData>
{
    ModelData();
    ~ModelData();
    ModelData(const ModelData &) = delete;
    ModelData &operator=(const ModelData &) = delete;

    QVector<QSharedPointer<DatabaseData>> databases;
    int nextId = 1;  // ids are given from here and never reused within the model
    int tag = 0;
    int mode = 0;
    bool loadModelState = false;
    QString version;
    std::unique_ptr<ModelJournal, JournalPartDeleter> journal; // brackets, pauses, pending changes, undo
    /// Moves by every change of content, nested rows, cancel, undo and redo included (KDSModel::changeStamp).
    quint64 changeStamp = 0;

    // the counter stops at the largest int instead of overflowing; allocateId then refuses
    void noteId(int id) { if (id >= nextId) nextId = id < c_nKDSMaxRecordID ? id + 1 : c_nKDSMaxRecordID; }
};

/// Deep copies that keep ids. The copy is detached; nested tables are copied row by row. The copy
/// uses the given schema, which must have the source's layout (the source's own, or a clone of it).
TablePtr cloneTable(const TableData &source, const SchemaPtr &schema);
RecordPtr cloneRecord(const RecordData &source, const SchemaPtr &schema);

/// Converts a value to the field's type; throws KDSException when it cannot be stored there.
QVariant convertForField(const FieldSchemaData &field, const QVariant &value);

/// Evaluates the expression text of a kind-4 or kind-6 field on a record. An expression that cannot
/// be evaluated answers a null value; it never throws.
QVariant evaluateFieldExpression(const RecordData &record, const QString &text);

} // namespace kdsp
