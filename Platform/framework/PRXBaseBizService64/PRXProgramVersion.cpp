/*
 * Compares two version strings as 64-bit numbers rather than as text; equal versions, or a
 * negative number on either side, answer false.
 */
#include "PRXProgramVersion.h"

#include "PRXInstallPathUtils.h"

const QString c_sPRXProgramVersion = QStringLiteral("5.2400.1.0");

bool prxIsOlderVersion(const QString &fileVersion, const QString &programVersion)
{
    const qint64 file = PRXInstallPathUtils::versionStrToInt64(fileVersion);
    const qint64 program = PRXInstallPathUtils::versionStrToInt64(programVersion);
    return file >= 0 && program >= 0 && file < program;
}
