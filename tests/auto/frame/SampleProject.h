#pragma once

// The measurement sample project of data/samples, copied into a folder of the test.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tkwtest {

/// Copies the sample into the folder and answers the copy's bid file; empty when something could not
/// be copied.
inline QString copyMeasurementSample(const QString &folder)
{
    const QDir source(QStringLiteral(TKW_MEASUREMENT_SAMPLE));
    QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = folder + QLatin1Char('/') + source.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return QString();
    }
    return folder + QStringLiteral("/DemoProject.KDS");
}

} // namespace tkwtest
