/*
 * Keeps an ini file in memory as ordered sections of key and value entries, read once by the
 * constructor and written back whole by saveLocked. The methods that read or change entries take
 * m_mutex first and then use findSection and saveLocked, which do not lock. A change sets m_dirty
 * and is saved at once, unless an update is open; then the closing endUpdate saves it. Section and
 * key names are compared without regard to case.
 */
#include "PRXIniFile.h"

#include "PRXException.h"
#include "VNOFileUtils.h"

#include <QFile>
#include <QSaveFile>

namespace {

// A value has to fit on one line of the file, so line breaks become \n and \r, and backslashes are
// doubled to keep a literal backslash followed by n distinct from a line break.
QString escaped(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    return result;
}

QString unescaped(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has no partner and is kept; before a character other than n
        // or r it is dropped and that character is taken as it is.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            result += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next == QLatin1Char('r') ? QChar(QLatin1Char('\r')) : next;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

PRXIniFile::PRXIniFile(const QString &path)
    : m_path(normalizePath(path))
{
    load();
}

QString PRXIniFile::fileName() const
{
    return m_path;
}

void PRXIniFile::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing file is an empty ini
    const QString text = QString::fromUtf8(file.readAll());
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Also drops the carriage return of files with Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                // Taken anew after the append, which may move the sections in memory.
                current = &m_sections.last();
            }
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Skips lines without a key and entries that stand before the first section header.
        if (equals <= 0 || !current)
            continue;
        const QString key = line.left(equals).trimmed();
        // Only the first equals sign splits, so a=b=c gives key a and value b=c.
        const QString value = unescaped(line.mid(equals + 1));
        bool replaced = false;
        for (Entry &entry : current->entries) {
            // A repeated key keeps its first position but takes the last value.
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
                entry.value = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->entries.append(Entry{key, value});
    }
}

// The pointer is good only until m_sections grows or shrinks.
PRXIniFile::Section *PRXIniFile::findSection(const QString &name)
{
    for (Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

QString PRXIniFile::readString(const QString &section, const QString &key, const QString &defaultValue)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (const Section *s = findSection(section)) {
        for (const Entry &entry : s->entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return entry.value;
        }
    }
    return defaultValue;
}

bool PRXIniFile::valueExists(const QString &section, const QString &key)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (const Section *s = findSection(section)) {
        for (const Entry &entry : s->entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

void PRXIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    bool found = false;
    for (Entry &entry : s->entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            found = true;
            // An unchanged value leaves m_dirty alone and causes no write.
            if (entry.value == value)
                return;
            entry.value = value;
        }
    }
    if (!found)
        s->entries.append(Entry{key, value});
    m_dirty = true;
    if (!isUpdating())
        saveLocked();
}

QStringList PRXIniFile::sections()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    QStringList names;
    for (const Section &section : qAsConst(m_sections))
        names << section.name;
    return names;
}

void PRXIniFile::eraseSection(const QString &section)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.remove(i);
            m_dirty = true;
            if (!isUpdating())
                saveLocked();
            return;
        }
    }
}

void PRXIniFile::beginUpdate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    VNOCustomIniFile::beginUpdate();
}

void PRXIniFile::endUpdate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    VNOCustomIniFile::endUpdate();
    if (!isUpdating() && m_dirty)
        saveLocked();
}

// Must be called with m_mutex held. Only sections and entries are written, so comment lines and
// others that load skipped are gone after a save.
void PRXIniFile::saveLocked()
{
    QString text;
    for (const Section &section : qAsConst(m_sections)) {
        text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        for (const Entry &entry : section.entries)
            text += entry.key + QLatin1Char('=') + escaped(entry.value) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // leaves the old file intact.
    QSaveFile file(m_path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PRXException(QStringLiteral("the ini file \"%1\" cannot be written: %2").arg(m_path, file.errorString()), -1);
    // Reached only after a successful commit; after a failure m_dirty stays set and a later
    // endUpdate tries again.
    m_dirty = false;
}
