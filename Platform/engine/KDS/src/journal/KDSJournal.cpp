/*
 * Files each change of a model as an entry, turns the entries into undo commands and reverts them.
 * A change opens a ChangeScope, which appends entries to the journal's pending list and gathers
 * the sink calls owed; finish() fires those, and the close of the last scope outside every bracket
 * commits the pending entries. Reverting works directly on rows, ids and cells without opening a
 * scope, so it files nothing, and rewrites each entry so that the next revert goes the other way.
 * Sinks owed by a revert are handed to the caller instead of being fired.
 */
#include "journal/KDSJournal_p.h"

#include "journal/KDSSinks_p.h"

#include <QSet>

#include <utility>

namespace kdsp {

// Defined where ModelJournal is complete, so a std::unique_ptr with this deleter can be held where
// the type is only declared.
void JournalPartDeleter::operator()(ModelJournal *journal) const
{
    delete journal;
}

namespace {

// ---- the data model's own changes, without journal and sinks -----------------------------------

void putRow(TableData &table, const RecordPtr &record, int position)
{
    table.rows.insert(position, record);
    table.byId.inserted(position);
    record->attach(table);
    record->positionHint = position;
    table.noteRowInserted(position);
}

void takeRowAt(TableData &table, int position)
{
    // This reference keeps the record alive once rows has let go of it.
    const RecordPtr record = table.rows.takeAt(position);
    table.byId.remove(record->id);
    record->detach();
    record->positionHint = -1;
    table.noteRowRemoved(*record, position);
}

// A revert puts a row back only where it fits: a change made while nothing was recorded (commands
// paused, or the load state on) may have put it elsewhere or given its id to another row meanwhile.
bool canPutBack(const TableData &table, const RecordData &record)
{
    return !record.table() && record.id >= 1 && !table.byId.contains(record.id);
}

// The row's place, trying the place the entry remembers before searching.
int positionOf(const TableData &table, const RecordData &record, int guess)
{
    // The remembered place may be stale, so it counts only when this very record stands there.
    if (guess >= 0 && guess < table.rows.size() && table.rows.at(guess).data() == &record)
        return guess;
    return record.recNo();
}

// Unlike ChangeScope::oweField, this does not ask whether the sinks watch the field.
void owe(QVector<SinkNotification> *owed, const RecordPtr &record, int index)
{
    if (owed && record->table() && record->table()->sinks)
        owed->append(SinkNotification{record, index});
}

// ---- reverts: each undoes its change and then describes the inverse -----------------------------

void revertCell(JournalEntry &e, QVector<SinkNotification> *owed)
{
    // The swap leaves the replaced content in the entry: with 5 in the cell and 3 in the entry, a
    // revert gives 3 and 5, and the next one restores 5.
    e.record->cellForWrite(e.a).swapContent(e.data, e.expr);
    owe(owed, e.record, e.a);
}

void revertId(JournalEntry &e, QVector<SinkNotification> *owed)
{
    RecordData &record = *e.record;
    const int other = e.a;
    if (TableData *table = record.table()) {
        // The record itself is the default, so a free id passes as well as its own. A refused
        // entry stays unchanged, and a later revert tries the same id again. A record outside a
        // table takes the id unchecked.
        if (other < 1 || table->byId.value(other, &record) != &record)
            return; // the id went to another row meanwhile
        table->byId.rekey(record.id, other, &record);
    }
    e.a = record.id;
    record.id = other;
    if (record.schema()->primaryKeyIndex >= 0)
        owe(owed, e.record, record.schema()->primaryKeyIndex);
}

void revertInsert(JournalEntry &e)
{
    // A record no longer in this table is left alone, yet the kind still flips, so that the entry
    // keeps step with undo and redo.
    TableData &table = *e.table;
    if (e.record->table() == &table) {
        // The place is looked up afresh, so that putting the row back uses the position it was
        // really taken from.
        e.a = positionOf(table, *e.record, e.a);
        takeRowAt(table, e.a);
    }
    e.kind = JournalEntry::Remove;
}

void revertRemove(JournalEntry &e, QVector<SinkNotification> *owed)
{
    TableData &table = *e.table;
    if (canPutBack(table, *e.record)) {
        // The table may have shrunk since; a position equal to the row count appends.
        e.a = qBound(0, e.a, table.rows.size());
        putRow(table, e.record, e.a);
        owe(owed, e.record, -1);
    }
    e.kind = JournalEntry::Insert;
}

void revertMove(JournalEntry &e)
{
    TableData &table = *e.table;
    if (e.record->table() == &table) {
        // The row is still in the list while it moves, so the last valid target is size - 1. A
        // move from 2 to 5 is reverted from 5 to 2, and the swap below then describes that move.
        const int target = qBound(0, e.a, table.rows.size() - 1);
        table.shiftRow(positionOf(table, *e.record, e.b), target);
        e.record->positionHint = target;
        table.byId.moved(target);
        table.noteRowMoved(target);
    }
    std::swap(e.a, e.b);
}

void revertReorder(JournalEntry &e)
{
    TableData &table = *e.table;
    // The order changes as a whole, without a note for each row, so the indexes are dropped
    // instead.
    table.dropIndexes();
    const QVector<RecordPtr> current = table.rows;
    bool sameRows = e.rows.size() == current.size();
    for (int i = 0; sameRows && i < e.rows.size(); ++i)
        sameRows = e.rows.at(i)->table() == &table;
    if (sameRows) {
        table.rows = e.rows;
    } else {
        // rows that came or went without a record keep their place after the restored order
        QVector<RecordPtr> order;
        // With the saved order A B C and the present rows C D A, B having left, the result is A C
        // D.
        QSet<const RecordData *> placed;
        for (const auto &row : qAsConst(e.rows)) {
            if (row->table() == &table) {
                order.append(row);
                placed.insert(row.data());
            }
        }
        for (const auto &row : current) {
            if (!placed.contains(row.data()))
                order.append(row);
        }
        table.rows = order;
    }
    table.byId.reordered();
    // The entry keeps the full order found here, newcomers included, for the next revert.
    e.rows = current;
}

void revertClear(JournalEntry &e, QVector<SinkNotification> *owed)
{
    TableData &table = *e.table;
    table.dropIndexes();
    QVector<RecordPtr> back;
    back.reserve(e.rows.size());
    QSet<int> taken; // rows written while out of the table may have come to share an id
    for (const auto &row : qAsConst(e.rows)) {
        // byId is refilled only after the loop, so canPutBack cannot see the ids put back in this
        // pass; taken covers those.
        if (!canPutBack(table, *row) || taken.contains(row->id))
            continue;
        taken.insert(row->id);
        row->attach(table);
        row->positionHint = back.size();
        back.append(row);
    }
    // Rows added since the clear follow the returning ones, so the position hints set above,
    // counted from the front, hold.
    table.rows = table.rows.isEmpty() ? back : back + table.rows;
    table.byId.refill();
    for (const auto &row : qAsConst(back))
        owe(owed, row, -1);
    // Only the rows really put back are remembered, so the inverse takes out no others.
    e.rows = back;
    e.kind = JournalEntry::Restore;
}

void revertRestore(JournalEntry &e)
{
    TableData &table = *e.table;
    table.dropIndexes();
    QVector<RecordPtr> taken;
    // When the entry's rows are all the table has, it is emptied at once; otherwise the rows are
    // picked out and later additions stay.
    bool allRows = e.rows.size() == table.rows.size();
    for (int i = 0; allRows && i < e.rows.size(); ++i)
        allRows = e.rows.at(i)->table() == &table;
    if (allRows) {
        // Taken in the table's present order, not the entry's, so that the next revert brings the
        // rows back as they stood.
        taken = table.rows;
        table.rows.clear();
        table.byId.clear();
    } else {
        QSet<const RecordData *> restored;
        for (const auto &row : qAsConst(e.rows))
            restored.insert(row.data());
        QVector<RecordPtr> remaining;
        for (const auto &row : qAsConst(table.rows)) {
            if (restored.contains(row.data())) {
                table.byId.remove(row->id);
                taken.append(row);
            } else {
                remaining.append(row);
            }
        }
        table.rows = remaining;
    }
    for (const auto &row : qAsConst(taken)) {
        row->detach();
        row->positionHint = -1;
    }
    e.rows = taken;
    e.kind = JournalEntry::Clear;
}

void revert(JournalEntry &e, QVector<SinkNotification> *owed)
{
    // a revert is a change like any other: it moves the stamps, also where it finds nothing to put back
    if (e.kind == JournalEntry::Cell || e.kind == JournalEntry::Id)
        stampField(*e.record, e.kind == JournalEntry::Cell ? e.a : e.record->schema()->primaryKeyIndex, e.record->model());
    else
        stampRows(*e.table, e.table->model());
    // The stamps were moved first because several reverts overwrite e.kind, which decides the
    // stamp.
    switch (e.kind) {
    case JournalEntry::Cell: revertCell(e, owed); break;
    case JournalEntry::Id: revertId(e, owed); break;
    case JournalEntry::Insert: revertInsert(e); break;
    case JournalEntry::Remove: revertRemove(e, owed); break;
    case JournalEntry::Move: revertMove(e); break;
    case JournalEntry::Reorder: revertReorder(e); break;
    case JournalEntry::Clear: revertClear(e, owed); break;
    case JournalEntry::Restore: revertRestore(e); break;
    }
}

} // namespace

// Order matters, since an entry's positions fit the state its neighbours leave behind.
void revertEntries(std::vector<JournalEntry> &entries, size_t from, size_t to, bool backwards,
                   QVector<SinkNotification> *owed)
{
    if (backwards) {
        // Comparing before decrementing lets from be 0 with an unsigned index; from 2 to 5 visits
        // 4, 3, 2.
        for (size_t i = to; i-- > from;)
            revert(entries[i], owed);
    } else {
        for (size_t i = from; i < to; ++i)
            revert(entries[i], owed);
    }
}

// ---- the journal ---------------------------------------------------------------------------------

void ModelJournal::commit()
{
    if (pending.empty())
        return;
    auto command = QSharedPointer<CommandData>::create();
    if (!pendingHasUnrecorded) {
        command->entries = std::move(pending);
    } else {
        // Unrecorded entries served only a possible cancel and are dropped here.
        for (JournalEntry &entry : pending) {
            if (entry.recorded)
                command->entries.push_back(std::move(entry));
        }
    }
    pending.clear();
    pendingHasUnrecorded = false;
    // Changes that were all unrecorded make no command and leave the redo stack as it is.
    if (command->entries.empty())
        return;
    undoStack.append(command);
    // The undone commands were filed against content that this command has now changed.
    redoStack.clear();
}

// ---- change scopes ---------------------------------------------------------------------------------

void ChangeScope::open(ModelData &model)
{
    m_model = &model;
    m_journal = model.journal.get();
    ++m_journal->scopeDepth;
    // The first scope to open collects for the scopes nested in it, whose finish() then does
    // nothing.
    if (!m_journal->collector) {
        m_journal->collector = this;
        m_collects = true;
    }
}

// Runs on an exception too: the sinks owed are lost, but entries already filed still become a
// command. While sinks run inside finish(), the outer scope is still open, so the scopes they open
// do not commit by themselves.
void ChangeScope::close()
{
    if (m_collects)
        m_journal->collector = nullptr;
    if (--m_journal->scopeDepth == 0 && m_journal->explicitDepth == 0)
        m_journal->commit();
}

// The pointer is valid only until the next entry is added, as pending may move its elements.
JournalEntry *ChangeScope::newEntry(JournalEntry::Kind kind)
{
    const bool recorded = m_journal->recordsCommands(*m_model);
    // outside every bracket only what becomes a command is kept; inside, everything, for cancelUpdate
    if (!recorded && m_journal->explicitDepth == 0)
        return nullptr;
    m_journal->pending.emplace_back();
    JournalEntry &entry = m_journal->pending.back();
    entry.kind = kind;
    entry.recorded = recorded;
    if (!recorded)
        m_journal->pendingHasUnrecorded = true;
    return &entry;
}

void ChangeScope::fileCell(RecordData &record, int index)
{
    JournalEntry *e = newEntry(JournalEntry::Cell);
    if (!e)
        return;
    e->a = index;
    e->record = record.handle();
    // When there is no cell yet, data and expr stay empty, and a revert puts that emptiness back.
    if (const ConstFieldCell cell = record.cellAt(index)) {
        e->data = cell.data();
        e->expr = cell.expr();
    }
}

void ChangeScope::fileId(RecordData &record, int oldId)
{
    if (JournalEntry *e = newEntry(JournalEntry::Id)) {
        e->a = oldId;
        e->record = record.handle();
    }
}

void ChangeScope::fileInsert(TableData &table, RecordData &record, int position)
{
    if (JournalEntry *e = newEntry(JournalEntry::Insert)) {
        e->a = position;
        e->record = record.handle();
        e->table = table.handle();
    }
    // Owed even when no entry was kept, since sinks and commands are paused separately.
    if (table.sinks && table.sinks->watchesInserts())
        owe(record, -1);
}

void ChangeScope::fileRemove(TableData &table, const RecordPtr &record, int position)
{
    if (JournalEntry *e = newEntry(JournalEntry::Remove)) {
        e->a = position;
        e->record = record;
        e->table = table.handle();
    }
}

void ChangeScope::fileMove(TableData &table, RecordData &record, int from, int to)
{
    if (JournalEntry *e = newEntry(JournalEntry::Move)) {
        e->a = from;
        e->b = to;
        e->record = record.handle();
        e->table = table.handle();
    }
}

void ChangeScope::fileRows(JournalEntry::Kind kind, TableData &table, const QVector<RecordPtr> &before)
{
    if (JournalEntry *e = newEntry(kind)) {
        e->rows = before;
        e->table = table.handle();
    }
}

void ChangeScope::oweField(RecordData &record, int index)
{
    // fieldChanged() has already made sure of the table and its sinks.
    if (record.table()->sinks->watchesField(index))
        owe(record, index);
}

void ChangeScope::owe(RecordData &record, int index)
{
    // Calls that fall into a pause are dropped, not kept for later.
    if (!m_journal->firesSinks(*m_model))
        return;
    ChangeScope *collector = m_journal->collector ? m_journal->collector : this;
    collector->m_owed.append(SinkNotification{record.handle(), index});
}

void ChangeScope::fire()
{
    // the sinks' own writes collect and fire for themselves, inside the sink that made them
    m_collects = false;
    m_journal->collector = nullptr;
    if (m_owed.isEmpty())
        return;
    const QVector<SinkNotification> owed = std::move(m_owed);
    // A moved-from list has no promised content, so it is emptied explicitly.
    m_owed.clear();
    fireSinks(*m_model, owed);
}

} // namespace kdsp
