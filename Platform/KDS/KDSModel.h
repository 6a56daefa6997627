#pragma once

#include "kds_export.h"

#include <QSharedPointer>
#include <QString>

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

    bool operator==(const KDSModel &other) const { return d == other.d; }
    bool operator!=(const KDSModel &other) const { return d != other.d; }
    QSharedPointer<kdsp::ModelData> data() const { return d; }

private:
    QSharedPointer<kdsp::ModelData> d;
};
