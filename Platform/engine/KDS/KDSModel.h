#pragma once

#include "KDSAfterInsertRecordEvent.h"
#include "KDSAfterUpdateFieldEvent.h"
#include "KDSCommand.h"
#include "kds_export.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kdsp { struct ModelData; }
class KDSDatabase;
class KDSTable;

/// A model: the data of one project file, databases in order (database 0 is the business database).
/// A value handle: copies refer to one model; the default handle is null.
class KDS_EXPORT KDSModel
{
public:
    KDSModel() = default;
    explicit KDSModel(const QSharedPointer<kdsp::ModelData> &data) : d(data) {}
    /// A new model without databases.
    static KDSModel create();

    bool isNull() const { return !d; }
    /// Null, or a model without any table.
    bool isEmpty() const;

    int databaseCount() const;
    KDSDatabase database(int index) const;
    KDSDatabase operator[](int index) const;
    KDSDatabase find(const QString &name) const;
    KDSDatabase getBusinessDB() const;
    /// Throws KDSException when a database of that name (ignoring case) exists.
    KDSDatabase addDatabase(const QString &name);
    /// The table of the named database with the full name ("QTXM:ExtraExpenseDict"); null when absent.
    KDSTable findTable(const QString &databaseName, const QString &tableFullName) const;

    /// Scratch value set by the framework; not stored in files.
    int tag() const;
    void setTag(int tag);
    int mode() const;
    void setMode(int mode);
    bool loadModelState() const;
    void setLoadModelState(bool loading);
    /// The version of the program that wrote the model's file.
    QString version() const;
    void setVersion(const QString &version);
    /// The id the next inserted record without an id will get.
    int nextRecordID() const;
    void reserveRecordID(int id);

    /// A deep copy with the same ids, schemas copied.
    KDSModel clone() const;

    /// Writes the model to a file (see docs/model-files.md); atomic: a failed save leaves the old file.
    /// Throws KDSException naming the file on failure.
    void saveToFile(const QString &path, bool compress = false, bool encrypt = false) const;
    /// Reads a model file written by saveToFile, or a JSON model text. Throws KDSException naming the
    /// file and what is wrong with it.
    static KDSModel loadFromFile(const QString &path);

    // ---- update brackets, pauses, commands and undo, sinks (docs/engine.md) -----------------------

    /// Opens an update bracket. Brackets nest.
    void beginUpdate();
    /// Closes the innermost bracket. Closing the outermost one makes its changes one pending command,
    /// leaving out those made while commands were paused or the load state was on. Throws
    /// KDSException, changing nothing, when no bracket is open.
    void endUpdate();
    /// Reverts every change since the innermost beginUpdate, newest first, and closes that bracket; no
    /// sink fires and nothing is recorded. Records taken out and put back are the same objects.
    /// Throws KDSException, changing nothing, when no bracket is open.
    void cancelUpdate();
    /// Sinks stay silent while more begins than ends were called. An end without a begin throws
    /// KDSException.
    void beginPauseEvents();
    void endPauseEvents();
    /// Changes made while more begins than ends were called make no command (they are still kept for
    /// cancelUpdate inside a bracket). An end without a begin throws KDSException.
    void beginPauseCommand();
    void endPauseCommand();
    /// Whether the undo stack holds a command: a change made outside every bracket, or a closed
    /// outermost bracket, that has been neither fetched nor undone.
    bool hasCommand() const;
    /// Takes every command off the undo stack, merged into one, oldest change first: a later undo()
    /// never reverts them. Null when there is none. The redo stack is left as it is.
    KDSCommand fetchCommand();
    /// Reverts the newest command (redo() makes it again), firing the sinks with doCommandMode() 1
    /// (redo: 2); changes the sinks make meanwhile are not recorded. Answers false when there is nothing
    /// to undo (redo). Throws KDSException while a bracket or a change of this model is in progress.
    bool undo();
    bool redo();
    /// 0, or 1 while undo replays, 2 while redo replays.
    int doCommandMode() const;
    /// A count that moves with every change of the model's content (field contents, ids, rows, nested
    /// rows; cancelUpdate, undo and redo too; paused or not) and never with a read: code that derived
    /// something from the model knows it still holds while the stamp is the same. Not moved by what the
    /// journal does not keep either (tables added or removed, schemas, tags). 0 for a null model.
    quint64 changeStamp() const;

    /// Attaches a sink told after each change of the field's stored content, after those attached
    /// before it. A sink attached to the field already stays as it is. Throws KDSException for a null
    /// event or a missing database, table or field.
    void attachAfterFieldUpdate(const QString &databaseName, const QString &tableFullName, const QString &fieldName,
                                const KDSAfterUpdateFieldEvent &event, const QString &description = QString());
    /// Detaches the sink from the field (safe from inside a sink); answers how many attachments went.
    int detachAfterFieldUpdate(const QString &databaseName, const QString &tableFullName, const QString &fieldName,
                               const KDSAfterUpdateFieldEvent &event);
    /// Detaches every sink of the field attached with exactly this description.
    int detachAfterFieldUpdate(const QString &databaseName, const QString &tableFullName, const QString &fieldName,
                               const QString &description);
    /// Attaches a sink told after each record that goes into the table. As attachAfterFieldUpdate.
    void attachAfterInsertRecord(const QString &databaseName, const QString &tableFullName,
                                 const KDSAfterInsertRecordEvent &event, const QString &description = QString());
    int detachAfterInsertRecord(const QString &databaseName, const QString &tableFullName,
                                const KDSAfterInsertRecordEvent &event);
    int detachAfterInsertRecord(const QString &databaseName, const QString &tableFullName, const QString &description);
    /// The sinks attached, in attach order, and their descriptions; empty for a missing table or field.
    QVector<KDSAfterUpdateFieldEvent> fieldTriggers(const QString &databaseName, const QString &tableFullName,
                                                    const QString &fieldName) const;
    QStringList fieldTriggerDescriptions(const QString &databaseName, const QString &tableFullName,
                                         const QString &fieldName) const;
    QVector<KDSAfterInsertRecordEvent> insertTriggers(const QString &databaseName, const QString &tableFullName) const;
    QStringList insertTriggerDescriptions(const QString &databaseName, const QString &tableFullName) const;

    bool operator==(const KDSModel &other) const { return d == other.d; }
    bool operator!=(const KDSModel &other) const { return d != other.d; }
    QSharedPointer<kdsp::ModelData> data() const { return d; }

private:
    QSharedPointer<kdsp::ModelData> d;
};
