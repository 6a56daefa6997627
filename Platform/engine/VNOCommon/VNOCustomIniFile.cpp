/*
 * Builds typed reads and writes on the virtual readString and writeString, leaving storage to
 * derived classes, and keeps an atomic count of open update brackets.
 */
#include "VNOCustomIniFile.h"

#include "VNOStrUtils.h"

VNOCustomIniFile::~VNOCustomIniFile() = default;

int VNOCustomIniFile::readInteger(const QString &section, const QString &key, int defaultValue)
{
    return strToIntDef(readString(section, key, QString()), defaultValue);
}

void VNOCustomIniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

bool VNOCustomIniFile::readBool(const QString &section, const QString &key, bool defaultValue)
{
    // An absent key and a blank value both end up empty here, so both give the default.
    const QString text = readString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Any nonzero number is true, such as "2"; text that is no number, such as "yes", gives the
    // default.
    return strToIntDef(text, defaultValue ? 1 : 0) != 0;
}

void VNOCustomIniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void VNOCustomIniFile::beginUpdate()
{
    ++m_updateCount;
}

void VNOCustomIniFile::endUpdate()
{
    // an unbalanced end must not drive the counter negative and hide a later lock
    int current = m_updateCount.load();
    // A failed exchange reloads current, so the test for a positive count is repeated on the fresh
    // value.
    while (current > 0 && !m_updateCount.compare_exchange_weak(current, current - 1)) {
    }
}
