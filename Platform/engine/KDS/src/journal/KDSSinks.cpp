/*
 * Keeps the lists of sinks on each table and calls them for the changes a caller reports. Lists
 * are made on first use by sinkList, while findSinkList only looks. fireSinks walks copies of the
 * lists, because a sink may attach, detach, write or pause events while it runs; the attached flag
 * of the shared entries carries a detach into a copy already being walked. The journal's sinkDepth
 * is shared by nested firings and bounds them.
 */
#include "journal/KDSSinks_p.h"

#include "KDSAfterInsertRecordImpl.h"
#include "KDSAfterUpdateFieldImpl.h"
#include "KDSException.h"

namespace kdsp {

// Defined where TableSinks is a complete type, so code that knows only its declaration can still
// own one.
void JournalPartDeleter::operator()(TableSinks *sinks) const
{
    delete sinks;
}

bool TableSinks::watchesField(int index) const
{
    // A list emptied by detaching stays in the hash, so finding it is not enough; it must also
    // hold an entry.
    const auto it = fields.constFind(index);
    return it != fields.constEnd() && !it->isEmpty();
}

SinkList &sinkList(TableData &table, int index)
{
    if (!table.sinks)
        table.sinks.reset(new TableSinks);
    // Indexing the hash inserts an empty list for a field that has none.
    return index < 0 ? table.sinks->inserts : table.sinks->fields[index];
}

const SinkList *findSinkList(const TableData &table, int index)
{
    if (!table.sinks)
        return nullptr;
    // The insert list is returned even when it is empty, so a caller that needs sinks checks for
    // null and for empty.
    if (index < 0)
        return &table.sinks->inserts;
    const auto it = table.sinks->fields.constFind(index);
    return it == table.sinks->fields.constEnd() ? nullptr : &it.value();
}

void attachSink(SinkList &list, const std::shared_ptr<SinkEntry> &entry)
{
    for (const auto &present : qAsConst(list)) {
        // Both pointers are compared so that one function serves both kinds; in an insert list the
        // field pointers are null on both sides and the insert sink decides.
        if (present->fieldSink == entry->fieldSink && present->insertSink == entry->insertSink)
            return;
    }
    list.append(entry);
}

int detachSinks(SinkList &list, const std::function<bool(const SinkEntry &)> &matches)
{
    int count = 0;
    // Runs from the back, so a removal shifts only entries already visited. If entries 1 and 2 of
    // 3 match, 2 goes first and 1 keeps its position.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (matches(*list.at(i))) {
            // Must precede the removal, which may drop the last reference to the entry.
            list.at(i)->attached = false;
            list.remove(i);
            ++count;
        }
    }
    return count;
}

QStringList sinkDescriptions(const SinkList *list)
{
    QStringList descriptions;
    if (list) {
        for (const auto &entry : *list)
            descriptions.append(entry->description);
    }
    return descriptions;
}

namespace {

// Counts one running sink for as long as it lives, also when the sink throws.
class SinkDepthGuard
{
public:
    SinkDepthGuard(ModelJournal &journal, const TableData &table, const SinkNotification &owed)
        : m_journal(journal)
    {
        // With 64 sinks running inside each other the next one throws. The count is raised only
        // after this check, because the destructor does not run for a constructor that throws.
        if (m_journal.sinkDepth >= c_nKDSMaxSinkDepth) {
            const QString what = owed.index < 0
                ? QStringLiteral("an insert into table \"%1\"").arg(table.fullName())
                : QStringLiteral("field \"%1\" of table \"%2\"")
                      .arg(owed.record->schema()->fields.at(owed.index)->name, table.fullName());
            throw KDSException(QStringLiteral("sinks ran inside each other more than %1 levels deep, at %2")
                                   .arg(QString::number(c_nKDSMaxSinkDepth), what));
        }
        ++m_journal.sinkDepth;
    }
    ~SinkDepthGuard() { --m_journal.sinkDepth; }
    SinkDepthGuard(const SinkDepthGuard &) = delete;
    SinkDepthGuard &operator=(const SinkDepthGuard &) = delete;

private:
    ModelJournal &m_journal;
};

} // namespace

void fireSinks(ModelData &model, const QVector<SinkNotification> &owed)
{
    ModelJournal &journal = *model.journal;
    for (const SinkNotification &n : owed) {
        if (!n.record->table())
            continue; // taken out of its table by an earlier sink
        // held, so that a sink that removes the table from its database cannot pull it away under the loop
        const TablePtr table = n.record->table()->handle();
        // Looked up anew for each notification, so a sink attached by an earlier one is called for
        // the later ones, though not within the copy being walked.
        const SinkList *list = findSinkList(*table, n.index);
        if (!list || list->isEmpty())
            continue;
        const SinkList sinks = *list;
        for (const auto &entry : sinks) {
            if (!journal.firesSinks(model))
                return; // a sink paused the events
            if (!entry->attached)
                continue;
            // Lives for one call, so sinks that run one after another do not add up; only nesting
            // raises the depth.
            SinkDepthGuard guard(journal, *table, n);
            if (n.index < 0)
                entry->insertSink->afterInsertRecord(KDSRecord(n.record));
            else
                entry->fieldSink->afterUpdateField(KDSField(n.record, n.index));
        }
    }
}

} // namespace kdsp
