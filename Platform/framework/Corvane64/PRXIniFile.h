#pragma once

#include "VNOCustomIniFile.h"
#include "prx_export.h"

#include <QString>
#include <QVector>

#include <mutex>

/// An ini file in UTF-8: "[Section]" lines and "Key=Value" lines; sections and keys are found ignoring
/// case. Writes go to the file at once, or, while an update bracket is open, at the last endUpdate,
/// atomically. A write that cannot be saved raises PRXException and leaves the old file whole.
/// Safe to use from several threads.
class PRX_EXPORT PRXIniFile : public VNOCustomIniFile
{
public:
    explicit PRXIniFile(const QString &path);

    QString fileName() const override;
    QString readString(const QString &section, const QString &key, const QString &defaultValue) override;
    void writeString(const QString &section, const QString &key, const QString &value) override;
    bool valueExists(const QString &section, const QString &key) override;
    void beginUpdate() override;
    void endUpdate() override;

    QStringList sections();
    void eraseSection(const QString &section);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QVector<Entry> entries;
    };

    void load();
    void saveLocked();
    Section *findSection(const QString &name);

    QString m_path;
    QVector<Section> m_sections;
    bool m_dirty = false;
    std::mutex m_mutex;
};
