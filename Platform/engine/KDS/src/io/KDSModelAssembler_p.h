#pragma once

// Builds a model while a reader walks a file, with every check the file must pass, and keeps the place
// the reader is at so that an error names the file and where in it the fault is.

#include "core/KDSData_p.h"

#include <QSet>
#include <QString>
#include <QVector>

namespace kdsp {

class ModelAssembler
{
public:
    /// source names the file in messages; inputSize bounds the memory the model may take.
    ModelAssembler(const QString &source, qint64 inputSize);

    const QSharedPointer<ModelData> &model() const { return m_model; }

    /// Throws KDSException: "Cannot read the model file "<source>": <place>: <what>".
    [[noreturn]] void fail(const QString &what) const;

    /// Places for messages: a frame per database, table, schema field or nested table.
    void enter(const char *kind, const QString &name);
    void leave() { m_frames.removeLast(); }
    void setRow(int row) { m_frames.last().row = row; }

    DatabaseData &addDatabase(const QString &name);
    TableData &addTable(DatabaseData &database, const QString &nameSpace, const QString &name, int kind,
                        const SchemaPtr &schema);
    FieldSchemaData &addField(TableSchemaData &schema, const QString &name, KDSDataType type, int kind);
    void setPrimaryKey(TableSchemaData &schema, const QString &name);
    /// Refuses a count that would need more than the input holds: a row or a cell takes at least
    /// minBytes of input each.
    void checkCount(qint64 count, qint64 remaining, qint64 minBytes, const char *what) const;
    /// Takes from the budget of record cells, which is a multiple of the input size.
    void chargeCells(qint64 cells);

    /// A new record of the table (cells left to the caller), id checked; inserted at the end.
    RecordPtr appendRecord(TableData &table, int id, int cellCount);
    /// The nested table of a kind-7 field of a record that is being read.
    TableData &nestedTable(RecordData &record, int fieldIndex);

    /// Checks what needs the whole model (master tables) and sets the id counter.
    QSharedPointer<ModelData> finish(qint64 nextRecordID);

private:
    struct Frame
    {
        const char *kind;
        QString name;
        int row;
    };

    QString place() const;

    QString m_source;
    QSharedPointer<ModelData> m_model;
    // held aside while the model is built: filling a file's rows is no change anybody can undo
    std::unique_ptr<ModelJournal, JournalPartDeleter> m_journal;
    QVector<Frame> m_frames;
    QSet<QString> m_databaseNames;
    QSet<QString> m_tableNames;  // "<database>/<full name>", folded
    qint64 m_cellBudget;
};

} // namespace kdsp
