#pragma once

#include "KDSModel.h"
#include "kds_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

/// Model files: the compact binary format of saved project files and the JSON text of templates and
/// fixtures, both read by one loader that tells them apart by their content (docs/model-files.md).
/// Every failure is a KDSException whose message names the file and what is wrong.
class KDS_EXPORT KDSModelFile
{
public:
    enum Format {
        Binary,  ///< saved project files
        Json     ///< indented text for templates and fixtures
    };

    /// Reads a file of either format; "\" is taken as a folder separator. Removes the temporary files
    /// that killed saves of this file left beside it first, outside a batch (docs/model-files.md).
    static KDSModel load(const QString &path);
    /// The version text of the model in the file (KDSModel::version) without building the model: a
    /// binary file is read only as far as its version, a JSON text as far as its top-level
    /// "version" member where the engine writes it (else it is loaded whole). Throws
    /// KDSException naming the file when it cannot be read or its start is malformed. The body of a
    /// binary file is not checked: load refuses a damaged one.
    static QString readVersion(const QString &path);
    /// Writes atomically: the file is replaced only when every byte is written and flushed to the
    /// disk, so a failed save leaves the previous file as it was; then the folder is flushed too (by
    /// the batch of the file, when one is open). Removes the temporary files that killed saves of this
    /// file left beside it first, outside a batch.
    static void save(const KDSModel &model, const QString &path, Format format = Binary);

    /// The call that flushes a file (folder false: fdatasync) or its folder after the rename (fsync)
    /// and answers 0, else -1 with errno set. A seam for tests that must see a failing flush; null
    /// restores the system's call. Answers the call it replaces. Process-wide: set it only while no
    /// other thread saves.
    using SyncCall = int (*)(int fd, bool folder);
    static SyncCall setSyncCall(SyncCall call);

    /// The loads and saves of a known set of files that one task makes, such as a conversion of a
    /// project (docs/model-files.md, "Batches"). Making it removes the leftovers of its files with one
    /// listing per folder; while it lives, a load or save of one of its files lists no folder, and a
    /// save of one of them flushes its file before the rename as always but leaves the folder's flush to
    /// flush(). Saves and loads may run on any thread meanwhile; make, flush and destroy the batch on
    /// one thread, after the saves that it covers have returned.
    class KDS_EXPORT Batch
    {
    public:
        /// Paths as load and save take them; a link counts as itself and as the file it leads to.
        explicit Batch(const QStringList &files);
        /// Flushes the folders that flush() has not; a failure then is only logged, so call flush() to
        /// learn of it.
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        /// Flushes, once each, the folders in which saves of the batch's files replaced a file since the
        /// last flush; raises KDSException naming the first folder whose flush failed (every folder is
        /// tried). The files are replaced either way: a failure says that they may not be on the disk.
        void flush();

        struct Private;

    private:
        std::unique_ptr<Private> d;
    };

    /// The file content of the model in a format.
    static QByteArray toBytes(const KDSModel &model, Format format);
    /// Reads file content of either format; sourceName stands for the file in messages.
    static KDSModel fromBytes(const QByteArray &bytes, const QString &sourceName);
};
