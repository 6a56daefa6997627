#pragma once

// The journal of a model. Every change of content reports here through a ChangeScope. Inside an update
// bracket the changes are kept for cancelUpdate; outside every bracket, and when the outermost bracket
// closes, the changes made while commands were recorded become one command on the undo stack.
//
// An entry reverts the change it describes and then describes the inverse change, so one entry serves
// cancel, undo and redo alike. Entries hold the records and tables they touch strongly: a record taken
// out of its table and put back by a revert is the same object, so handles held by callers stay valid.

#include "core/KDSData_p.h"

#include <vector>

namespace kdsp {

struct JournalEntry
{
    enum Kind : quint8 {
        Cell,    // field a of record changed; data and expr hold the other content
        Id,      // the id of record changed; a holds the other id
        Insert,  // record went into table at position a
        Remove,  // record was taken from table at position a
        Move,    // record moved in table from position a to position b
        Reorder, // the rows of table took a new order; rows holds the other order
        Clear,   // rows (in their old order) were taken out of table
        Restore  // rows were put back at the front of table
    };

    Kind kind = Cell;
    bool recorded = true; // made while commands were recorded, so it belongs to the command
    int a = 0;
    int b = 0;
    RecordPtr record;
    TablePtr table;
    QVariant data;
    QString expr;
    QVector<RecordPtr> rows;
};

struct CommandData
{
    std::vector<JournalEntry> entries; // oldest first
};

/// A sink call owed after a change: the field sinks of field index of record, or the insert sinks of
/// record's table when index is -1.
struct SinkNotification
{
    RecordPtr record;
    int index = -1;
};

class ChangeScope;

/// Moves the change stamps for a change of the table's rows, and the stamp of its model (null for a
/// table of no model). The journal's entry points and reverts are the only callers.
inline void stampRows(TableData &table, ModelData *model)
{
    ++table.rowsStamp;
    if (model)
        ++model->changeStamp;
}

/// As stampRows, for a write of field index (-1: none of the table's fields) of the record.
inline void stampField(RecordData &record, int index, ModelData *model)
{
    TableData *table = record.table();
    if (table && index >= 0) {
        if (index >= table->fieldStamps.size())
            table->fieldStamps.resize(index + 1);
        ++table->fieldStamps[index];
    }
    if (model)
        ++model->changeStamp;
}

struct ModelJournal
{
    int explicitDepth = 0;       // open beginUpdate brackets
    std::vector<size_t> marks;   // size of pending at each open beginUpdate
    int scopeDepth = 0;          // open ChangeScopes
    ChangeScope *collector = nullptr; // the scope that fires the sinks of the operation in progress
    int pauseEvents = 0;
    int pauseCommand = 0;
    int commandMode = 0;         // 1 while undo replays, 2 while redo replays
    int sinkDepth = 0;           // sinks running inside each other
    bool pendingHasUnrecorded = false;
    std::vector<JournalEntry> pending;
    QVector<QSharedPointer<CommandData>> undoStack; // the pending commands, oldest first
    QVector<QSharedPointer<CommandData>> redoStack; // undone commands, the next to redo last

    bool recordsCommands(const ModelData &model) const
    {
        return pauseCommand == 0 && commandMode == 0 && !model.loadModelState;
    }
    bool firesSinks(const ModelData &model) const { return pauseEvents == 0 && !model.loadModelState; }
    /// Makes a command of the pending changes (those recorded) and empties them.
    void commit();
};

/// One operation that changes a model's content, opened on the stack by each write and structural
/// function of the data model. It files the operation's journal entries and collects the sinks owed;
/// finish() fires them when this is the outermost scope of the operation, so that a sink sees the
/// record after the whole operation (after every field of an assign). When the last scope ends outside
/// every bracket, the changes become a command. A scope for a null model (a detached record or table)
/// does nothing.
class ChangeScope
{
public:
    explicit ChangeScope(ModelData *model)
    {
        if (model && model->journal)
            open(*model);
    }
    ~ChangeScope()
    {
        if (m_journal)
            close();
    }
    ChangeScope(const ChangeScope &) = delete;
    ChangeScope &operator=(const ChangeScope &) = delete;

    /// Call just before field index of record takes new content.
    void cellChanging(RecordData &record, int index)
    {
        stampField(record, index, m_model);
        if (m_journal)
            fileCell(record, index);
    }
    /// Call after the id of record (which is in a table) changed from oldId.
    void idChanged(RecordData &record, int oldId)
    {
        stampField(record, record.schema()->primaryKeyIndex, m_model);
        if (m_journal)
            fileId(record, oldId);
    }
    void inserted(TableData &table, RecordData &record, int position)
    {
        stampRows(table, m_model);
        if (m_journal)
            fileInsert(table, record, position);
    }
    void removed(TableData &table, const RecordPtr &record, int position)
    {
        stampRows(table, m_model);
        if (m_journal)
            fileRemove(table, record, position);
    }
    void moved(TableData &table, RecordData &record, int from, int to)
    {
        stampRows(table, m_model);
        if (m_journal)
            fileMove(table, record, from, to);
    }
    void reordered(TableData &table, const QVector<RecordPtr> &before)
    {
        stampRows(table, m_model);
        if (m_journal)
            fileRows(JournalEntry::Reorder, table, before);
    }
    void cleared(TableData &table, const QVector<RecordPtr> &before)
    {
        stampRows(table, m_model);
        if (m_journal)
            fileRows(JournalEntry::Clear, table, before);
    }
    /// Owes the field sinks of field index of record a call (after a change of its content).
    void fieldChanged(RecordData &record, int index)
    {
        if (m_journal && record.table() && record.table()->sinks)
            oweField(record, index);
    }

    /// Fires the sinks owed, when this scope collects them. Call it at the end of the operation; a scope
    /// left by an exception fires nothing.
    void finish()
    {
        if (m_collects)
            fire();
    }

private:
    void open(ModelData &model);
    void close();
    JournalEntry *newEntry(JournalEntry::Kind kind);
    void fileCell(RecordData &record, int index);
    void fileId(RecordData &record, int oldId);
    void fileInsert(TableData &table, RecordData &record, int position);
    void fileRemove(TableData &table, const RecordPtr &record, int position);
    void fileMove(TableData &table, RecordData &record, int from, int to);
    void fileRows(JournalEntry::Kind kind, TableData &table, const QVector<RecordPtr> &before);
    void oweField(RecordData &record, int index);
    void owe(RecordData &record, int index);
    void fire();

    ModelData *m_model = nullptr;
    ModelJournal *m_journal = nullptr;
    bool m_collects = false;
    QVector<SinkNotification> m_owed;
};

/// Reverts entries [from, to) of the list: newest first when backwards (cancel, undo), oldest first
/// otherwise (redo). Each reverted entry then describes the inverse change. Fills owed with the sinks
/// the reverted changes would fire, when given.
void revertEntries(std::vector<JournalEntry> &entries, size_t from, size_t to, bool backwards,
                   QVector<SinkNotification> *owed);

} // namespace kdsp
