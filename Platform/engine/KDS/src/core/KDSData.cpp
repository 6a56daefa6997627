/*
 * Holds and changes the data behind schemas, records, tables, databases and models. A record's
 * owner word names its table or, while the record is detached, a schema it holds itself; nested
 * tables point back to their record, and a table finds its model by climbing these links. Row
 * changes check their arguments first, then keep rows, id index and links in step and report
 * through a ChangeScope. Deep copies skip that path and refill the id index at the end.
 * convertForField() turns incoming values into a field's type.
 */
#include "KDSData_p.h"

#include "KDSException.h"
#include "journal/KDSJournal_p.h"

#include <QDateTime>
#include <QSet>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace kdsp {

// ---- schemas ------------------------------------------------------------------------------------

int TableSchemaData::indexOf(const QString &name) const
{
    // The exact spelling is tried first, which spares such a lookup the lower-cased copy. Names
    // are unique ignoring case, so both maps lead to the same field; an unknown name gives -1.
    const auto exact = byName.constFind(name);
    if (exact != byName.constEnd())
        return exact.value();
    return byFoldedName.value(name.toLower(), -1);
}

QSharedPointer<FieldSchemaData> TableSchemaData::addField(const QString &name, KDSDataType type, KDSFieldKind kind)
{
    if (name.trimmed().isEmpty())
        throw KDSException(QStringLiteral("a field needs a name"));
    const QString folded = name.toLower();
    if (byFoldedName.contains(folded))
        throw KDSException(QStringLiteral("the field \"%1\" is defined twice").arg(name));
    if (static_cast<unsigned>(fields.size()) >= CellArray::maxSize)
        throw KDSException(QStringLiteral("a table holds at most %1 fields").arg(CellArray::maxSize));
    auto field = QSharedPointer<FieldSchemaData>::create();
    field->name = name;
    field->dataType = kind == fkTable ? dtTable : type;
    field->kind = kind;
    field->index = fields.size();
    if (kind == fkTable)
        field->nested = SchemaPtr(new TableSchemaData);
    fields.append(field);
    byName.insert(name, field->index);
    byFoldedName.insert(folded, field->index);
    // The primary key may be named before its field exists: setPrimaryKey("Id") on an empty schema
    // leaves the index at -1, and adding "ID" here sets it to 0.
    if (!primaryKey.isEmpty() && primaryKeyIndex < 0 && folded == primaryKey.toLower())
        primaryKeyIndex = field->index;
    return field;
}

void TableSchemaData::setPrimaryKey(const QString &name)
{
    primaryKey = name;
    primaryKeyIndex = name.isEmpty() ? -1 : indexOf(name);
}

// Fields keep their order, so the name maps and the primary key index copy over unchanged. New
// objects are made for what is held by pointer: fields, nested schemas and macros.
SchemaPtr TableSchemaData::clone() const
{
    auto copy = SchemaPtr(new TableSchemaData);
    copy->byName = byName;
    copy->byFoldedName = byFoldedName;
    copy->primaryKey = primaryKey;
    copy->primaryKeyIndex = primaryKeyIndex;
    copy->indexFields = indexFields;
    copy->fields.reserve(fields.size());
    for (const auto &field : fields) {
        // This copy still shares the nested schema with the source field until the next lines
        // replace it; otherwise a nested field added to the clone would appear in the source too.
        auto f = QSharedPointer<FieldSchemaData>::create(*field);
        if (field->nested)
            f->nested = field->nested->clone();
        copy->fields.append(f);
    }
    copy->macros.reserve(macros.size());
    for (const auto &macro : macros)
        copy->macros.append(QSharedPointer<MacroDefData>::create(*macro));
    return copy;
}

// ---- records ------------------------------------------------------------------------------------

RecordPtr RecordData::create(const SchemaPtr &schema, int cellCount)
{
    // one block holds the record and the room for its cells (RecordData::operator delete frees it)
    // room for one cell at least, which holds the address of cells that outgrow it
    const size_t room = static_cast<size_t>(qMax(1, qMax(schema->fields.size(), cellCount)));
    if (room > CellArray::maxSize)
        throw KDSException(QStringLiteral("a record holds at most %1 fields, not %2")
                               .arg(QString::number(CellArray::maxSize), QString::number(room)));
    static_assert(sizeof(RecordData) % alignof(CellPayload) == 0, "the cells follow the record");
    // the cell array must end where the record does, or the cells would start inside the record's
    // padding, off their alignment (a 4-byte member after the order label once put them at 44)
    static_assert(sizeof(void *) != 8 || sizeof(RecordData) == 32, "a record is 32 bytes before its cells");
    // With five fields and no cells yet, on a 64-bit platform: 32 bytes for the record, 8 for the
    // kinds (5 padded to a multiple of 8) and 5 * 8 for the payloads, 80 in all.
    void *block = ::operator new(sizeof(RecordData) + CellArray::roomBytes(room));
    RecordPtr record(new (block) RecordData(*schema, static_cast<unsigned>(room)));
    // the cell array finds its room right after itself: it must end where the record does
    Q_ASSERT(reinterpret_cast<unsigned char *>(&record->cells + 1) == static_cast<unsigned char *>(block) + sizeof(RecordData));
    // Only cellCount cells come into being and the rest of the room waits: a record may hold fewer
    // cells than its schema has fields, and cellForWrite() adds them when needed.
    record->cells.resize(static_cast<size_t>(qMax(0, cellCount)));
    return record;
}

void destroyRecord(RecordCount *record) noexcept
{
    delete static_cast<RecordData *>(record);
}

namespace {

void releaseSchema(TableSchemaData *schema)
{
    if (!schema->ref.deref())
        delete schema;
}

} // namespace

// a new record is detached: it holds its schema itself until a table takes it
RecordData::RecordData(TableSchemaData &schema, unsigned room)
    : m_owner(reinterpret_cast<quintptr>(&schema) | c_ownSchema), cells(room)
{
    static_assert(alignof(TableSchemaData) > c_ownSchema && alignof(TableData) > c_ownSchema,
                  "the low bit of a table's or schema's address is free for the tag");
    schema.ref.ref();
}

RecordData::~RecordData()
{
    // Nested tables held elsewhere outlive the record, so their link back is cleared. The field
    // index stays, because an index of 0 or more tells TableData::model() to read the owner as a
    // record and not as a database.
    cells.forEachNested([this](size_t, TableData *nested) {
        if (nested->ownerRecord() == this)
            nested->setOwnerRecord(nullptr, nested->ownerFieldIndex);
    });
    // the cells, which go after this, do not read the schema
    if (m_owner & c_ownSchema)
        releaseSchema(schema());
}

void RecordData::attach(TableData &table)
{
    Q_ASSERT(!this->table() && schema() == table.schema.data());
    TableSchemaData *const own = schema();
    m_owner = reinterpret_cast<quintptr>(&table);
    releaseSchema(own); // the table holds it too
}

void RecordData::detach()
{
    TableData *const owner = table();
    if (!owner)
        return;
    // The schema is counted before the owner word changes to it, so the record can outlive the
    // table. The tag tells the two apart: a schema at address 4096 is stored as 4097, a table
    // there as 4096.
    TableSchemaData *const own = owner->schema.data();
    own->ref.ref();
    m_owner = reinterpret_cast<quintptr>(own) | c_ownSchema;
}

FieldCell RecordData::cellForWrite(int index)
{
    // the schema may have grown since the record was made
    if (index >= static_cast<int>(cells.size()))
        cells.resize(static_cast<size_t>(schema()->fields.size()));
    if (TableData *const owner = table())
        owner->noteFieldWritten(index);
    return cells[static_cast<size_t>(index)];
}

TablePtr RecordData::nestedTable(int index)
{
    // The cell is a handle onto the record's storage, so setNested() below changes the record
    // itself. The table is made on first use; a call that finds it already made still counts as a
    // write to the field.
    FieldCell cell = cellForWrite(index);
    if (!cell.nested()) {
        const auto &field = schema()->fields.at(index);
        if (!field->nested)
            field->nested = SchemaPtr(new TableSchemaData);
        TablePtr made = TableData::create(field->nested);
        made->name = field->name;
        made->setOwnerRecord(this, index);
        cell.setNested(std::move(made));
    }
    return cell.nested();
}

ModelData *RecordData::model() const
{
    const TableData *const owner = table();
    return owner ? owner->model() : nullptr;
}

int RecordData::recNo() const
{
    const TableData *const table = this->table();
    if (!table)
        return -1;
    const auto &rows = table->rows;
    // The hint may be stale, since moves and inserts set only that of the row they handle. It
    // counts only if the row at that place is this record, so a wrong hint costs time but gives no
    // wrong answer.
    if (positionHint >= 0 && positionHint < rows.size() && rows.at(positionHint).data() == this)
        return positionHint;
    // a table with lookup indexes keeps its rows' order labels: a binary search finds the row
    if (const TableIndexes *indexes = table->m_lookupIndexes.load(std::memory_order_acquire)) {
        const int position = indexes->positionOf(*table, *this);
        if (position >= 0) {
            positionHint = position;
            return position;
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).data() == this) {
            positionHint = i;
            return i;
        }
    }
    return -1;
}

void RecordData::changeId(int newId)
{
    // Ids below 1 mean no id: 0 and -7 both become -1.
    if (newId < 1)
        newId = -1;
    // An unchanged id must return here, or the duplicate check below would find the record's own
    // entry and refuse it.
    if (newId == id)
        return;
    if (TableData *const table = this->table()) {
        if (newId < 1)
            throw KDSException(QStringLiteral("the id of a record in table \"%1\" cannot be cleared").arg(table->fullName()));
        if (table->byId.contains(newId))
            throw KDSException(QStringLiteral("table \"%1\" already holds a record with id %2").arg(table->fullName(), QString::number(newId)));
        ChangeScope scope(model());
        const int oldId = id;
        table->byId.rekey(id, newId, this);
        id = newId;
        table->noteIdsInUse(*this);
        scope.idChanged(*this, oldId);
        // The id is also the value of the primary key field, so the change is reported for that
        // field too.
        if (table->schema->primaryKeyIndex >= 0)
            scope.fieldChanged(*this, table->schema->primaryKeyIndex);
        scope.finish();
        return;
    }
    // A detached record takes the id unchecked; insertRow() looks for duplicates when the record
    // joins a table.
    id = newId;
}

// ---- tables -------------------------------------------------------------------------------------

struct TableWatch
{
    TableCount *table = nullptr; // guarded by TableWatches::mutex; null once the table went
};

namespace {

// The tables that a TableWeakPtr watches, by address. A table's end clears its watch under the lock
// before the table is freed, so a weak reference that raises the count under the lock never touches
// a freed table; tables nobody watches never take the lock. Never freed: a table held by a static
// may go after every other static.
struct TableWatches
{
    std::mutex mutex;
    std::unordered_map<const TableCount *, std::shared_ptr<TableWatch>> byTable;
};

TableWatches &tableWatches()
{
    static TableWatches *const watches = new TableWatches;
    return *watches;
}

} // namespace

void destroyTable(TableCount *count) noexcept
{
    auto *const table = static_cast<TableData *>(count);
    if (table->watched.load(std::memory_order_relaxed)) {
        TableWatches &watches = tableWatches();
        const std::lock_guard<std::mutex> lock(watches.mutex);
        const auto it = watches.byTable.find(count);
        if (it != watches.byTable.end()) {
            it->second->table = nullptr;
            watches.byTable.erase(it);
        }
    }
    delete table;
}

TableWeakPtr::TableWeakPtr() noexcept = default;
TableWeakPtr::TableWeakPtr(const TableWeakPtr &other) noexcept = default;
TableWeakPtr::TableWeakPtr(TableWeakPtr &&other) noexcept = default;
TableWeakPtr &TableWeakPtr::operator=(const TableWeakPtr &other) noexcept = default;
TableWeakPtr &TableWeakPtr::operator=(TableWeakPtr &&other) noexcept = default;
TableWeakPtr::~TableWeakPtr() = default;

TableWeakPtr::TableWeakPtr(const TablePtr &table)
{
    if (!table)
        return;
    TableWatches &watches = tableWatches();
    const std::lock_guard<std::mutex> lock(watches.mutex);
    std::shared_ptr<TableWatch> &watch = watches.byTable[table.m_d];
    if (!watch) {
        watch = std::make_shared<TableWatch>();
        watch->table = table.m_d;
        table->watched.store(true, std::memory_order_relaxed);
    }
    m_watch = watch;
}

TablePtr TableWeakPtr::toStrongRef() const
{
    if (!m_watch)
        return TablePtr();
    const std::lock_guard<std::mutex> lock(tableWatches().mutex);
    TableCount *const table = m_watch->table;
    if (!table)
        return TablePtr();
    // the last reference may be going on another thread: a count that reached 0 stays there
    for (int count = table->ref.loadAcquire(); count > 0; count = table->ref.loadAcquire()) {
        // Raises the count only if it is still the one just read: 2 becomes 3, while a change by
        // another thread fails the test and the loop reads again. The result adopts this count, so
        // it must not raise it a second time.
        if (table->ref.testAndSetOrdered(count, count + 1))
            return TablePtr(table, TablePtr::Adopt());
    }
    return TablePtr();
}

bool TableWeakPtr::isNull() const
{
    if (!m_watch)
        return true;
    const std::lock_guard<std::mutex> lock(tableWatches().mutex);
    return m_watch->table == nullptr;
}

// a nested table of a few rows is mostly this block: what it holds stays within 104 bytes (112 as
// the allocator rounds it), where a control block, a self reference and an owner pointer of each
// kind once made it 152 (160)
static_assert(sizeof(void *) != 8 || sizeof(TableData) == 104, "a table is 104 bytes");

TableData::~TableData()
{
    // Rows held elsewhere outlive the table. detach() reads the table's schema, so it must run
    // here, while the members still exist.
    for (const auto &row : qAsConst(rows)) {
        if (row->table() == this)
            row->detach();
    }
    delete m_lookupIndexes.load(std::memory_order_acquire);
}

TableIndexes &TableData::lookupIndexes() const
{
    TableIndexes *indexes = m_lookupIndexes.load(std::memory_order_acquire);
    if (indexes)
        return *indexes;
    // readers of a shared table may get here together: one of them makes the indexes, the others
    // take those and let their own go
    auto made = std::make_unique<TableIndexes>();
    // On success release() hands the object to the member, which the destructor deletes. On
    // failure the exchange puts the winner's pointer into indexes, which the last line returns,
    // and made deletes the loser's object.
    if (m_lookupIndexes.compare_exchange_strong(indexes, made.get(), std::memory_order_acq_rel,
                                                std::memory_order_acquire))
        return *made.release();
    return *indexes;
}

QString TableData::fullName() const
{
    return nameSpace.isEmpty() ? name : nameSpace + QLatin1Char(':') + name;
}

ModelData *TableData::model() const
{
    // A field index below 0 marks a table owned by a database; otherwise the owner is a record.
    // The climb goes from nested table to record to outer table until it meets a database, and a
    // missing link on the way gives null.
    if (ownerFieldIndex < 0)
        return m_owner.database ? m_owner.database->model : nullptr;
    return m_owner.record ? m_owner.record->model() : nullptr;
}

int TableData::allocateId()
{
    ModelData *m = model();
    // In a model the ids come from its shared counter, otherwise from the table's own. With the
    // counter at 5 and rows 5 and 6 present, the loop below gives 7.
    int id = m ? m->nextId : localNextId;
    // a detached table's own rows may already hold ids above the model's counter
    while (byId.contains(id) && id < c_nKDSMaxRecordID)
        ++id;
    if (id >= c_nKDSMaxRecordID)
        throw KDSException(QStringLiteral("no record id is left for table \"%1\"").arg(fullName()));
    if (m)
        m->noteId(id);
    // The table's own counter follows along in a model too, so the table can go on numbering
    // without one.
    if (id >= localNextId)
        localNextId = id + 1;
    return id;
}

void TableData::noteIdsInUse(const RecordData &record)
{
    // At the highest id the counter stays there, where allocateId() refuses, instead of stepping
    // past the limit.
    if (record.id >= localNextId)
        localNextId = record.id < c_nKDSMaxRecordID ? record.id + 1 : c_nKDSMaxRecordID;
    ModelData *m = model();
    if (!m)
        return;
    m->noteId(record.id);
    // Nested rows may have got their ids while the record was detached, so the model's counter
    // must pass these too. Each level repeats this for the tables inside it.
    record.cells.forEachNested([](size_t, TableData *nested) {
        for (const auto &row : qAsConst(nested->rows))
            nested->noteIdsInUse(*row);
    });
}

void TableData::insertRow(int position, const RecordPtr &record)
{
    if (!record)
        throw KDSException(QStringLiteral("a null record cannot be added to table \"%1\"").arg(fullName()));
    if (const TableData *const owner = record->table())
        throw KDSException(QStringLiteral("the record already belongs to table \"%1\"").arg(owner->fullName()));
    // The same schema object is required, not an equal one: attach() gives up the record's hold on
    // its schema and relies on the table's.
    if (record->schema() != schema.data())
        throw KDSException(QStringLiteral("the record was not made by table \"%1\"").arg(fullName()));
    if (position < 0 || position > rows.size())
        throw KDSException(QStringLiteral("position %1 is outside table \"%2\"").arg(QString::number(position), fullName()));
    if (record->id < 1)
        record->id = allocateId();
    // one call both checks the id and files the row (rows in id order: a comparison with its neighbours)
    if (!byId.insertNew(record->id, record.data(), position))
        throw KDSException(QStringLiteral("table \"%1\" already holds a record with id %2").arg(fullName(), QString::number(record->id)));
    ChangeScope scope(model());
    try {
        if (position == rows.size())
            rows.append(record); // the usual case, and a load's every row
        else
            rows.insert(position, record);
    } catch (...) {
        // The id was filed before the row went in, so a failed insert must take it out again, or
        // the index would name a row the table lacks.
        byId.remove(record->id);
        throw;
    }
    // Attached before noteIdsInUse(), since nested tables find the model through the record's
    // owner.
    record->attach(*this);
    record->positionHint = position;
    noteRowInserted(position);
    noteIdsInUse(*record);
    scope.inserted(*this, *record, position);
    scope.finish();
}

RecordPtr TableData::takeRow(int position)
{
    if (position < 0 || position >= rows.size())
        throw KDSException(QStringLiteral("position %1 is outside table \"%2\"").arg(QString::number(position), fullName()));
    ChangeScope scope(model());
    // This handle keeps the record alive once the rows let go of it. The record leaves with its
    // id, so it can return under the same one if that is still free.
    RecordPtr record = rows.takeAt(position);
    byId.remove(record->id);
    record->detach();
    record->positionHint = -1;
    noteRowRemoved(*record, position);
    scope.removed(*this, record, position);
    scope.finish();
    return record;
}

void TableData::moveRow(int from, int to)
{
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size())
        throw KDSException(QStringLiteral("cannot move row %1 to %2 in table \"%3\" of %4 rows")
                               .arg(QString::number(from), QString::number(to), fullName(), QString::number(rows.size())));
    if (from == to)
        return;
    ChangeScope scope(model());
    // The target is the place after the move: rows A B C D with from 0 and to 2 become B C A D.
    // Only the moved row's hint is set; recNo() notices when the others are stale.
    shiftRow(from, to);
    rows.at(to)->positionHint = to;
    byId.moved(to);
    noteRowMoved(to);
    scope.moved(*this, *rows.at(to), from, to);
    scope.finish();
}

// QVector::move rotates element by element; the row handles are relocatable (Qt moves them with
// memmove in insert and erase too), so the rows between are shifted as bytes: a move across a large
// table costs a memmove, not a loop of pointer moves.
void TableData::shiftRow(int from, int to)
{
    if (from == to)
        return;
    using Row = RecordPtr;
    static_assert(QTypeInfo<Row>::isRelocatable, "rows are moved as bytes");
    // data() first parts the vector from any copy that shares its storage, so a list saved
    // elsewhere keeps its order.
    Row *const begin = rows.data();
    alignas(Row) unsigned char moved[sizeof(Row)];
    std::memcpy(moved, static_cast<void *>(begin + from), sizeof(Row));
    // From 1 to 3, rows 2 and 3 go down one place; from 3 to 1, rows 1 and 2 go up one. The ranges
    // overlap, hence memmove. Each handle ends up in one place, so no reference count changes.
    if (from < to)
        std::memmove(static_cast<void *>(begin + from), static_cast<const void *>(begin + from + 1), size_t(to - from) * sizeof(Row));
    else
        std::memmove(static_cast<void *>(begin + to + 1), static_cast<const void *>(begin + to), size_t(from - to) * sizeof(Row));
    std::memcpy(static_cast<void *>(begin + to), moved, sizeof(Row));
}

void TableData::reorderRows(const QVector<RecordPtr> &newOrder)
{
    if (newOrder.size() != rows.size())
        throw KDSException(QStringLiteral("a new order of table \"%1\" must hold every row once").arg(fullName()));
    QSet<const RecordData *> seen;
    seen.reserve(newOrder.size());
    for (const auto &row : newOrder) {
        // Equal size, membership and no repeats together prove that no row is missing: for rows A
        // B C, the list A B B fails at the second B.
        if (!row || row->table() != this || seen.contains(row.data()))
            throw KDSException(QStringLiteral("a new order of table \"%1\" must hold every row once").arg(fullName()));
        seen.insert(row.data());
    }
    if (newOrder == rows)
        return;
    ChangeScope scope(model());
    const QVector<RecordPtr> before = rows;
    dropIndexes();
    rows = newOrder;
    byId.reordered();
    scope.reordered(*this, before);
    scope.finish();
}

void TableData::clearRows()
{
    if (rows.isEmpty())
        return;
    ChangeScope scope(model());
    // Serves the report and keeps the records alive until it is made.
    const QVector<RecordPtr> before = rows;
    dropIndexes();
    for (const auto &row : qAsConst(rows)) {
        row->detach();
        row->positionHint = -1;
    }
    rows.clear();
    byId.clear();
    scope.cleared(*this, before);
    scope.finish();
}

// ---- databases and models -----------------------------------------------------------------------

DatabaseData::~DatabaseData()
{
    for (const auto &table : qAsConst(tables)) {
        // A table held elsewhere outlives the database, and it may belong to another one by now,
        // so only a link that still points here is cleared.
        if (table->database() == this)
            table->setDatabase(nullptr);
    }
}

ModelData::ModelData()
    : journal(new ModelJournal)
{
}

ModelData::~ModelData()
{
    for (const auto &database : qAsConst(databases)) {
        if (database->model == this)
            database->model = nullptr;
    }
}

// ---- deep copies --------------------------------------------------------------------------------

RecordPtr cloneRecord(const RecordData &source, const SchemaPtr &schema)
{
    auto copy = RecordData::create(schema, static_cast<int>(source.cells.size()));
    copy->id = source.id;
    copy->tag = source.tag;
    for (size_t i = 0; i < source.cells.size(); ++i) {
        const ConstFieldCell from = source.cells[i];
        const TablePtr &nested = from.nested();
        FieldCell to = copy->cells[i];
        if (!nested) {
            to.assign(from); // the texts are shared, not copied
            continue;
        }
        to.setContent(from.data(), from.expr());
        // With the source's own schema the nested schemas are shared as well; with another one,
        // such as a clone, the nested schema at the same field index is used.
        const auto &nestedSchema = schema.data() == source.schema() ? nested->schema
                                                           : schema->fields.at(static_cast<int>(i))->nested;
        auto table = cloneTable(*nested, nestedSchema);
        table->setOwnerRecord(copy.data(), static_cast<int>(i));
        to.setNested(std::move(table));
    }
    return copy;
}

// Copies the rows with their ids and nested tables, without the checks and change reports of
// insertRow(). The schema must match the source's field by field, since cells are copied by index.
// The copy is given no database here.
TablePtr cloneTable(const TableData &source, const SchemaPtr &schema)
{
    TablePtr copy = TableData::create(schema);
    copy->nameSpace = source.nameSpace;
    copy->name = source.name;
    copy->kind = source.kind;
    copy->tag = source.tag;
    copy->localNextId = source.localNextId;
    copy->rows.reserve(source.rows.size());
    for (const auto &row : source.rows) {
        auto r = cloneRecord(*row, schema);
        r->attach(*copy);
        copy->rows.append(r);
    }
    // The rows were appended without filing their ids, so the id index is built once from the
    // finished list.
    copy->byId.refill();
    return copy;
}

// ---- values -------------------------------------------------------------------------------------

namespace {

[[noreturn]] void refuse(const FieldSchemaData &field, const QVariant &value, const char *typeName)
{
    throw KDSException(QStringLiteral("the value \"%1\" cannot be stored in the %2 field \"%3\"")
                           .arg(value.toString(), QLatin1String(typeName), field.name));
}

} // namespace

QVariant convertForField(const FieldSchemaData &field, const QVariant &value)
{
    // A missing value becomes a null variant for every type, even for a table field, which refuses
    // all else.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (field.dataType) {
    case dtInteger: {
        if (value.type() == QVariant::String && value.toString().trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        if (value.type() == QVariant::Double) {
            const double d = value.toDouble();
            // The range is checked before rounding, so llround() gets only numbers that fit an
            // int. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0)
                refuse(field, value, "integer");
            return QVariant(static_cast<int>(std::llround(d)));
        }
        const qlonglong n = value.type() == QVariant::String ? value.toString().trimmed().toLongLong(&ok)
                                                             : value.toLongLong(&ok);
        if (!ok || n > 2147483647LL || n < -2147483648LL)
            refuse(field, value, "integer");
        return QVariant(static_cast<int>(n));
    }
    case dtFloat: {
        if (value.type() == QVariant::String && value.toString().trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        const double d = value.type() == QVariant::String ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
        if (!ok)
            refuse(field, value, "float");
        return QVariant(d);
    }
    case dtBoolean: {
        if (value.type() == QVariant::String) {
            const QString text = value.toString().trimmed().toLower();
            // Case and outer spaces do not matter, so " TRUE " gives true, and blank text gives
            // null; a word such as "yes" is refused.
            if (text == QLatin1String("true") || text == QLatin1String("1"))
                return QVariant(true);
            if (text == QLatin1String("false") || text == QLatin1String("0"))
                return QVariant(false);
            if (text.isEmpty())
                return QVariant();
            refuse(field, value, "boolean");
        }
        if (!value.canConvert<bool>())
            refuse(field, value, "boolean");
        return QVariant(value.toBool());
    }
    case dtDateTime: {
        QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            refuse(field, value, "date-time");
        return QVariant(dt);
    }
    case dtBytes:
        return QVariant(value.toByteArray());
    case dtTable:
        // refuse() does not return, so this case cannot run on into the string conversion.
        refuse(field, value, "table");
    case dtString:
    case dtUnknown:
        break;
    }
    return QVariant(value.toString());
}

} // namespace kdsp
