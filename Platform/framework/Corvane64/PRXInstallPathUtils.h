#pragma once

#include "prx_export.h"

#include <QString>

/// Folders of the installation. The region folders come from two texts of the context service (the
/// region and its sub-region); every folder answered ends with "/". The install root is the folder set
/// with setInstallRoot, else the environment variable TKW_INSTALL_ROOT, else "data" beside the program.
class PRX_EXPORT PRXInstallPathUtils
{
public:
    static void setInstallRoot(const QString &root);
    static QString installRoot();

    /// root/Region/<region>/<subRegion>/
    static QString getYFMRegionPath(const QString &region, const QString &subRegion);
    /// root/Region/<region>/<subRegion>/KDSFiles/
    static QString getYFMRegionKDSPath(const QString &region, const QString &subRegion);
    /// root/Core/
    static QString getYFMCorePath();
    /// root/Core/KDSFiles/
    static QString getYFMCoreKDSPath();
    /// root/Core/KDFFiles/
    static QString getYFMCoreKDFPath();

    /// A new, empty folder under the system's temporary folder.
    static QString getUniqueTempPath();
    /// "a.b.c.d" as a·10^12 + b·10^8 + c·10^4 + d, so that versions compare as numbers; -1 for an empty
    /// or malformed text or a part outside 0..9999 (a..d may be fewer than four parts: missing ones are 0).
    static qint64 versionStrToInt64(const QString &version);
};
