#pragma once

#include "prx_export.h"

#include <QString>

/// The version of the program, against which the readers judge whether a project file is old.
PRX_EXPORT extern const QString c_sPRXProgramVersion;

/// Whether a file written by the version is older than the given program version. A file without a
/// readable version is never judged old: nothing is known to upgrade it from.
PRX_EXPORT bool prxIsOlderVersion(const QString &fileVersion, const QString &programVersion);
