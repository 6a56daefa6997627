#pragma once

// The sinks attached to a table of a database: insert sinks, and field sinks per field, each list in
// attach order. The engine does not own the sinks; their owner detaches them before deleting them.

#include "journal/KDSJournal_p.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class KDSAfterInsertRecordImpl;
class KDSAfterUpdateFieldImpl;

namespace kdsp {

struct SinkEntry
{
    KDSAfterUpdateFieldImpl *fieldSink = nullptr;
    KDSAfterInsertRecordImpl *insertSink = nullptr;
    QString description;
    bool attached = true; // cleared on detach, so that a firing already under way skips the sink
};

// Entries are shared so that a firing can walk a copy of the list while sinks detach themselves or others.
using SinkList = QVector<std::shared_ptr<SinkEntry>>;

struct TableSinks
{
    SinkList inserts;
    QHash<int, SinkList> fields; // by field index

    bool watchesField(int index) const;
    bool watchesInserts() const { return !inserts.isEmpty(); }
};

/// How deep sinks may run inside each other (a sink writes, which fires a sink, which writes ...).
constexpr int c_nKDSMaxSinkDepth = 64;

/// The list of field index of table, or of its insert sinks when index is -1; made when absent.
SinkList &sinkList(TableData &table, int index);
/// Null when none is attached.
const SinkList *findSinkList(const TableData &table, int index);
/// Appends the sink unless it is attached to the list already (then it keeps its first description).
void attachSink(SinkList &list, const std::shared_ptr<SinkEntry> &entry);
/// Detaches every entry of the list that matches; answers how many.
int detachSinks(SinkList &list, const std::function<bool(const SinkEntry &)> &matches);
QStringList sinkDescriptions(const SinkList *list);

/// Calls the sinks owed, in order, each list in attach order, while the model fires sinks (a sink may
/// pause them). Throws KDSException when sinks run inside each other deeper than c_nKDSMaxSinkDepth.
void fireSinks(ModelData &model, const QVector<SinkNotification> &owed);

} // namespace kdsp
