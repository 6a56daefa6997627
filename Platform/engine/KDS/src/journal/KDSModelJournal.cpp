// KDSModel's update brackets, pauses, commands, undo and sinks, and the change stamps the journal moves.

#include "KDSModel.h"

#include "KDSAfterInsertRecordImpl.h"
#include "KDSAfterUpdateFieldImpl.h"
#include "KDSCommand.h"
#include "KDSException.h"
#include "KDSTable.h"
#include "journal/KDSJournal_p.h"
#include "journal/KDSSinks_p.h"

#include <QSet>

#include <utility>

namespace {

using kdsp::ModelJournal;

// Gives the journal of a model, or throws with the name of the calling operation when d is null,
// so callers use the reference without a check of their own. Queries such as hasCommand do not
// come through here; they answer a default for a null model.
ModelJournal &journalOf(const QSharedPointer<kdsp::ModelData> &d, const char *operation)
{
    if (!d)
        throw KDSException(QStringLiteral("%1 on a null model").arg(QLatin1String(operation)));
    return *d->journal;
}

// Undo and redo move whole commands, so they must not start inside an open bracket or change, nor
// inside another replay. A sink called during a replay runs with commandMode set, so an undo or
// redo from within it is refused here too.
void refuseWhileBusy(const ModelJournal &journal, const char *operation)
{
    if (journal.explicitDepth > 0 || journal.scopeDepth > 0 || journal.commandMode != 0)
        throw KDSException(QStringLiteral("%1 cannot run while an update bracket, a change or a replay of the model is in progress")
                               .arg(QLatin1String(operation)));
}

// Keeps one call per field and record: a command that changed a field several times fires its sinks once.
QVector<kdsp::SinkNotification> onePerTarget(const QVector<kdsp::SinkNotification> &owed)
{
    // The first notification of a target keeps its place and later ones are dropped. Inserts carry
    // a negative index, so an insert and a field change of one record stay separate: (A,2),
    // (A,-1), (A,2) becomes (A,2), (A,-1).
    QVector<kdsp::SinkNotification> result;
    QSet<QPair<const kdsp::RecordData *, int>> seen;
    for (const auto &n : owed) {
        if (!seen.contains(qMakePair(n.record.data(), n.index))) {
            seen.insert(qMakePair(n.record.data(), n.index));
            result.append(n);
        }
    }
    return result;
}

// Mode 1 runs the command backward for undo, mode 2 forward for redo. The whole range of entries
// is handled before the first sink is called, so sinks do not see a half-replayed command.
void replay(kdsp::ModelData &model, kdsp::CommandData &command, int mode)
{
    ModelJournal &journal = *model.journal;
    // Clears commandMode on the way out even when a sink throws; a mode left standing would make
    // refuseWhileBusy reject later undo and redo calls.
    struct ModeGuard {
        ModelJournal &j;
        ~ModeGuard() { j.commandMode = 0; }
    } guard{journal};
    journal.commandMode = mode;
    QVector<kdsp::SinkNotification> owed;
    // When the journal fires no sinks, no list is handed over, so owed stays empty and the firing
    // below is skipped.
    kdsp::revertEntries(command.entries, 0, command.entries.size(), mode == 1,
                        journal.firesSinks(model) ? &owed : nullptr);
    // This runs while the guard still holds the mode, so a sink can ask doCommandMode whether an
    // undo or a redo caused the change.
    if (!owed.isEmpty())
        kdsp::fireSinks(model, onePerTarget(owed));
}

// Result of a lookup that does not throw. attachTarget turns missing into an exception, while
// detachFrom and listAt ignore the text and treat an absent target as having no sinks.
struct SinkTarget
{
    kdsp::TableData *table = nullptr;
    int index = -1; // -1: the insert sinks
    QString missing; // what is absent when table is null
};

// The table and field sinks attach to; a null table when either is absent.
SinkTarget findTarget(const KDSModel &model, const QString &databaseName, const QString &tableFullName,
                      const QString *fieldName)
{
    // Without a field name the index stays -1 and the target means the insert sinks. The table is
    // set last, so a failed field lookup leaves it null even though the table itself was found.
    SinkTarget target;
    const KDSTable table = model.findTable(databaseName, tableFullName);
    if (table.isNull()) {
        target.missing = QStringLiteral("the model has no table \"%1\" in database \"%2\"").arg(tableFullName, databaseName);
        return target;
    }
    if (fieldName) {
        target.index = table.data()->schema->indexOf(*fieldName);
        if (target.index < 0) {
            target.missing = QStringLiteral("table \"%1\" has no field \"%2\"").arg(tableFullName, *fieldName);
            return target;
        }
    }
    // A bare pointer that does not keep the table alive; the callers use it at once and do not
    // store it.
    target.table = table.data().data();
    return target;
}

// Checks the model, then the event, then the target, so the message names the first obstacle. The
// event arrives as a flag because field and insert events have different types. On return the
// table is not null.
SinkTarget attachTarget(const KDSModel &model, const QString &databaseName, const QString &tableFullName,
                        const QString *fieldName, bool nullEvent)
{
    if (model.isNull())
        throw KDSException(QStringLiteral("a sink cannot be attached to table \"%1\" of a null model").arg(tableFullName));
    if (nullEvent)
        throw KDSException(QStringLiteral("a null sink cannot be attached to table \"%1\"").arg(tableFullName));
    const SinkTarget target = findTarget(model, databaseName, tableFullName, fieldName);
    if (!target.table)
        throw KDSException(QStringLiteral("a sink cannot be attached: %1").arg(target.missing));
    return target;
}

int detachFrom(const KDSModel &model, const QString &databaseName, const QString &tableFullName,
               const QString *fieldName, const std::function<bool(const kdsp::SinkEntry &)> &matches)
{
    const SinkTarget target = findTarget(model, databaseName, tableFullName, fieldName);
    // sinkList makes a list when there is none, so the lookup without side effects comes first; a
    // detach that has nothing to remove then leaves the table unchanged.
    if (!target.table || !kdsp::findSinkList(*target.table, target.index))
        return 0;
    return kdsp::detachSinks(kdsp::sinkList(*target.table, target.index), matches);
}

const kdsp::SinkList *listAt(const KDSModel &model, const QString &databaseName, const QString &tableFullName,
                             const QString *fieldName)
{
    const SinkTarget target = findTarget(model, databaseName, tableFullName, fieldName);
    return target.table ? kdsp::findSinkList(*target.table, target.index) : nullptr;
}

} // namespace

// ---- brackets and pauses ---------------------------------------------------------------------------

void KDSModel::beginUpdate()
{
    ModelJournal &journal = journalOf(d, "beginUpdate");
    // The mark remembers where this bracket starts in the pending entries: with 3 entries pending
    // it is 3, and cancelUpdate would later revert entries 3 and up but keep 0 to 2. There is one
    // mark for each level of explicitDepth.
    journal.marks.push_back(journal.pending.size());
    ++journal.explicitDepth;
}

void KDSModel::endUpdate()
{
    ModelJournal &journal = journalOf(d, "endUpdate");
    if (journal.explicitDepth == 0)
        throw KDSException(QStringLiteral("endUpdate without an open beginUpdate"));
    // Only the mark goes; the entries of an inner bracket stay pending and now belong to the
    // bracket around it, which can still cancel them.
    journal.marks.pop_back();
    // The commit waits until the last bracket is closed, and is not made here while scopeDepth is
    // above zero.
    if (--journal.explicitDepth == 0 && journal.scopeDepth == 0)
        journal.commit();
}

// Takes back only what was recorded since the matching beginUpdate; outer brackets stay open with
// their earlier entries.
void KDSModel::cancelUpdate()
{
    ModelJournal &journal = journalOf(d, "cancelUpdate");
    if (journal.explicitDepth == 0)
        throw KDSException(QStringLiteral("cancelUpdate without an open beginUpdate"));
    const size_t mark = journal.marks.back();
    // The entries are needed for the way back, so they are reverted before they are erased. The
    // null list means that no notifications are collected and no sinks fire for the reverted
    // changes.
    kdsp::revertEntries(journal.pending, mark, journal.pending.size(), true, nullptr);
    journal.pending.erase(journal.pending.begin() + static_cast<std::ptrdiff_t>(mark), journal.pending.end());
    journal.marks.pop_back();
    if (--journal.explicitDepth == 0 && journal.scopeDepth == 0)
        journal.commit(); // what a sink changed before it opened this bracket
}

void KDSModel::beginPauseEvents()
{
    // A counter, not a flag, so that nested pauses work: after two begins, one end still leaves
    // the events paused.
    ++journalOf(d, "beginPauseEvents").pauseEvents;
}

void KDSModel::endPauseEvents()
{
    ModelJournal &journal = journalOf(d, "endPauseEvents");
    if (journal.pauseEvents == 0)
        throw KDSException(QStringLiteral("endPauseEvents without a beginPauseEvents"));
    // Lowers the count and nothing more; no sinks are called from here when the last pause ends.
    --journal.pauseEvents;
}

void KDSModel::beginPauseCommand()
{
    // Counted separately from the event pauses, so either kind can be opened and closed without
    // touching the other.
    ++journalOf(d, "beginPauseCommand").pauseCommand;
}

void KDSModel::endPauseCommand()
{
    ModelJournal &journal = journalOf(d, "endPauseCommand");
    // The check keeps the counter from going below zero, which would upset the pairing of later
    // begins and ends.
    if (journal.pauseCommand == 0)
        throw KDSException(QStringLiteral("endPauseCommand without a beginPauseCommand"));
    --journal.pauseCommand;
}

// ---- commands and undo -------------------------------------------------------------------------------

bool KDSModel::hasCommand() const
{
    // Looks at the undo stack alone; commands waiting for redo do not count.
    return d && !d->journal->undoStack.isEmpty();
}

// Hands the whole undo stack over as one command and leaves the stack empty, so those changes can
// no longer be undone through undo. A null model or an empty stack gives an empty command.
KDSCommand KDSModel::fetchCommand()
{
    if (!d || d->journal->undoStack.isEmpty())
        return KDSCommand();
    ModelJournal &journal = *d->journal;
    // A single command is handed over as it is, without moving its entries.
    if (journal.undoStack.size() == 1)
        return KDSCommand(journal.undoStack.takeLast());
    auto merged = QSharedPointer<kdsp::CommandData>::create();
    // Oldest command first, so the merged entries keep the order in which the changes were made:
    // commands of 2 and 3 entries give one of 5. The entries are moved out, which is why the stack
    // is cleared right after.
    for (const auto &command : qAsConst(journal.undoStack)) {
        for (kdsp::JournalEntry &entry : command->entries)
            merged->entries.push_back(std::move(entry));
    }
    journal.undoStack.clear();
    return KDSCommand(merged);
}

bool KDSModel::undo()
{
    ModelJournal &journal = journalOf(d, "undo");
    refuseWhileBusy(journal, "undo");
    if (journal.undoStack.isEmpty())
        return false;
    // The command changes stacks before the replay, so if a sink throws after the entries were
    // reverted, it already counts as undone. The local pointer keeps it alive whatever a sink does
    // to the stacks.
    const QSharedPointer<kdsp::CommandData> command = journal.undoStack.takeLast();
    journal.redoStack.append(command);
    replay(*d, *command, 1);
    return true;
}

bool KDSModel::redo()
{
    ModelJournal &journal = journalOf(d, "redo");
    refuseWhileBusy(journal, "redo");
    if (journal.redoStack.isEmpty())
        return false;
    // Mirror of undo: the command returns to the undo stack first and is then replayed forward, so
    // a further undo can take it back.
    const QSharedPointer<kdsp::CommandData> command = journal.redoStack.takeLast();
    journal.undoStack.append(command);
    replay(*d, *command, 2);
    return true;
}

int KDSModel::doCommandMode() const
{
    // 0 outside a replay, 1 during undo, 2 during redo.
    return d ? d->journal->commandMode : 0;
}

// ---- change stamps -----------------------------------------------------------------------------------

quint64 KDSModel::changeStamp() const
{
    // A null model answers 0 instead of throwing.
    return d ? d->changeStamp : 0;
}

quint64 KDSTable::rowsStamp() const
{
    return d ? d->rowsStamp : 0;
}

// A null table gives 0, but an unknown field name on a real table throws.
quint64 KDSTable::fieldStamp(const QString &fieldName) const
{
    if (!d)
        return 0;
    const int index = d->schema->indexOf(fieldName);
    if (index < 0)
        throw KDSException(QStringLiteral("table \"%1\" has no field \"%2\"").arg(d->fullName(), fieldName));
    // fieldStamps can be shorter than the schema. With stamps for 2 fields, the field at index 3
    // answers 0 rather than reading past the end.
    return index < d->fieldStamps.size() ? d->fieldStamps.at(index) : 0;
}

// ---- sinks -----------------------------------------------------------------------------------------------

void KDSModel::attachAfterFieldUpdate(const QString &databaseName, const QString &tableFullName,
                                      const QString &fieldName, const KDSAfterUpdateFieldEvent &event,
                                      const QString &description)
{
    // Throws before anything is created, so a failed attach leaves the lists as they were.
    const SinkTarget target = attachTarget(*this, databaseName, tableFullName, &fieldName, event.isNull());
    auto entry = std::make_shared<kdsp::SinkEntry>();
    entry->fieldSink = event.sink();
    entry->description = description;
    kdsp::attachSink(kdsp::sinkList(*target.table, target.index), entry);
}

int KDSModel::detachAfterFieldUpdate(const QString &databaseName, const QString &tableFullName,
                                     const QString &fieldName, const KDSAfterUpdateFieldEvent &event)
{
    // Compares the sink pointer, not the event object, so another event around the same sink
    // detaches it as well.
    return detachFrom(*this, databaseName, tableFullName, &fieldName,
                      [&event](const kdsp::SinkEntry &entry) { return entry.fieldSink == event.sink(); });
}

int KDSModel::detachAfterFieldUpdate(const QString &databaseName, const QString &tableFullName,
                                     const QString &fieldName, const QString &description)
{
    // Several sinks may share a description; they are all detached and the count can exceed 1.
    return detachFrom(*this, databaseName, tableFullName, &fieldName,
                      [&description](const kdsp::SinkEntry &entry) { return entry.description == description; });
}

void KDSModel::attachAfterInsertRecord(const QString &databaseName, const QString &tableFullName,
                                       const KDSAfterInsertRecordEvent &event, const QString &description)
{
    // The null field name selects the insert sinks, as does the -1 passed to sinkList below.
    const SinkTarget target = attachTarget(*this, databaseName, tableFullName, nullptr, event.isNull());
    auto entry = std::make_shared<kdsp::SinkEntry>();
    entry->insertSink = event.sink();
    entry->description = description;
    kdsp::attachSink(kdsp::sinkList(*target.table, -1), entry);
}

int KDSModel::detachAfterInsertRecord(const QString &databaseName, const QString &tableFullName,
                                      const KDSAfterInsertRecordEvent &event)
{
    return detachFrom(*this, databaseName, tableFullName, nullptr,
                      [&event](const kdsp::SinkEntry &entry) { return entry.insertSink == event.sink(); });
}

int KDSModel::detachAfterInsertRecord(const QString &databaseName, const QString &tableFullName,
                                      const QString &description)
{
    return detachFrom(*this, databaseName, tableFullName, nullptr,
                      [&description](const kdsp::SinkEntry &entry) { return entry.description == description; });
}

QVector<KDSAfterUpdateFieldEvent> KDSModel::fieldTriggers(const QString &databaseName, const QString &tableFullName,
                                                          const QString &fieldName) const
{
    QVector<KDSAfterUpdateFieldEvent> events;
    // The events are a copy in attach order, so the answer at a position belongs to the
    // description at the same position in fieldTriggerDescriptions, as long as no sink is attached
    // or detached in between.
    if (const kdsp::SinkList *list = listAt(*this, databaseName, tableFullName, &fieldName)) {
        for (const auto &entry : *list)
            events.append(KDSAfterUpdateFieldEvent(entry->fieldSink));
    }
    return events;
}

QStringList KDSModel::fieldTriggerDescriptions(const QString &databaseName, const QString &tableFullName,
                                               const QString &fieldName) const
{
    return kdsp::sinkDescriptions(listAt(*this, databaseName, tableFullName, &fieldName));
}

QVector<KDSAfterInsertRecordEvent> KDSModel::insertTriggers(const QString &databaseName,
                                                            const QString &tableFullName) const
{
    QVector<KDSAfterInsertRecordEvent> events;
    if (const kdsp::SinkList *list = listAt(*this, databaseName, tableFullName, nullptr)) {
        for (const auto &entry : *list)
            events.append(KDSAfterInsertRecordEvent(entry->insertSink));
    }
    return events;
}

QStringList KDSModel::insertTriggerDescriptions(const QString &databaseName, const QString &tableFullName) const
{
    // An absent table gives an empty list, not an exception.
    return kdsp::sinkDescriptions(listAt(*this, databaseName, tableFullName, nullptr));
}
