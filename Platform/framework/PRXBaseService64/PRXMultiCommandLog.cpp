/*
 * Counts mark points in memory and traces each mark and each clear under the file name. The
 * recording switch is stored for callers to read; markPoint counts whether it is on or off.
 */
#include "PRXMultiCommandLog.h"

#include "PlatformTrace.h"

PRXMultiCommandLog::PRXMultiCommandLog(const QString &fileName)
    : m_fileName(fileName)
{
}

PRXMultiCommandLog::~PRXMultiCommandLog() = default;

void PRXMultiCommandLog::markPoint()
{
    ++m_markPointCount;
    PlatformTrace::record(QStringLiteral("PRXMultiCommandLog::markPoint(%1)").arg(m_fileName));
}

void PRXMultiCommandLog::setNeedAddCommandLog(bool isNeed)
{
    m_needAddCommandLog = isNeed;
}

bool PRXMultiCommandLog::getNeedAddCommandLog() { return m_needAddCommandLog; }
QString PRXMultiCommandLog::getFileName() { return m_fileName; }
int PRXMultiCommandLog::markPointCount() const { return m_markPointCount; }

// Resets the count but leaves the recording switch as it was.
void PRXMultiCommandLog::clear()
{
    m_markPointCount = 0;
    PlatformTrace::record(QStringLiteral("PRXMultiCommandLog::clear(%1)").arg(m_fileName));
}
