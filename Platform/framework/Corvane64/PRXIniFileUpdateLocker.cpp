#include "PRXIniFileUpdateLocker.h"

#include "PRXLogCategories.h"
#include "VNOCustomIniFile.h"
#include "VNOException.h"

PRXIniFileUpdateLocker::PRXIniFileUpdateLocker(VNOCustomIniFile *iniFile)
    : m_iniFile(iniFile)
{
    if (m_iniFile)
        m_iniFile->beginUpdate();
}

PRXIniFileUpdateLocker::~PRXIniFileUpdateLocker()
{
    if (!m_iniFile)
        return;
    // the last release flushes buffered writes; a destructor must not throw, so a failed flush is logged
    try {
        m_iniFile->endUpdate();
    } catch (const VNOException &e) {
        qCWarning(prxLog, "%s", qUtf8Printable(e.getMessage()));
    }
}
