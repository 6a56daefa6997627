#pragma once

#include "KDSModel.h"
#include "kds_export.h"

#include <QByteArray>
#include <QString>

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

    /// Reads a file of either format; "\" is taken as a folder separator.
    static KDSModel load(const QString &path);
    /// Writes atomically: the file is replaced only when every byte is written, so a failed save
    /// leaves the previous file as it was.
    static void save(const KDSModel &model, const QString &path, Format format = Binary);

    /// The file content of the model in a format.
    static QByteArray toBytes(const KDSModel &model, Format format);
    /// Reads file content of either format; sourceName stands for the file in messages.
    static KDSModel fromBytes(const QByteArray &bytes, const QString &sourceName);
};
