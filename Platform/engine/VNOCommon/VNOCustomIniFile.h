#pragma once

#include "kds_export.h"

#include <QString>

#include <atomic>

/// An ini file: sections of keys with text values. Derived classes give the storage; this base gives
/// typed reads and the update counter that a scoped update lock raises while a long operation relies
/// on the file not changing under it.
class KDS_EXPORT VNOCustomIniFile
{
public:
    VNOCustomIniFile() = default;
    VNOCustomIniFile(const VNOCustomIniFile &) = delete;
    VNOCustomIniFile &operator=(const VNOCustomIniFile &) = delete;
    virtual ~VNOCustomIniFile();

    virtual QString fileName() const = 0;
    virtual QString readString(const QString &section, const QString &key, const QString &defaultValue) = 0;
    virtual void writeString(const QString &section, const QString &key, const QString &value) = 0;
    virtual bool valueExists(const QString &section, const QString &key) = 0;

    int readInteger(const QString &section, const QString &key, int defaultValue);
    void writeInteger(const QString &section, const QString &key, int value);
    bool readBool(const QString &section, const QString &key, bool defaultValue);
    void writeBool(const QString &section, const QString &key, bool value);

    /// Brackets may nest; isUpdating() is true while at least one is open.
    virtual void beginUpdate();
    virtual void endUpdate();
    bool isUpdating() const { return m_updateCount.load() > 0; }

private:
    std::atomic<int> m_updateCount{0};
};
