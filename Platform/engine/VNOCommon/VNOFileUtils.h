#pragma once

#include "kds_export.h"

#include <QString>

/// File-name utilities. Every function accepts "\" as well as "/" as a separator, because stored
/// project texts carry Windows-style relative paths ("Bid\JL_BidCost.KDS").

/// The path with every "\" turned into "/".
KDS_EXPORT QString normalizePath(const QString &path);
/// True for an existing file; false for a folder or nothing.
KDS_EXPORT bool fileExists(const QString &path);
KDS_EXPORT bool directoryExists(const QString &path);
/// The extension with its dot (".KDS"); empty when the name has none.
KDS_EXPORT QString extractFileExt(const QString &path);
/// The file name without folder ("a/b/Job1.KDS" -> "Job1.KDS").
KDS_EXPORT QString extractFileName(const QString &path);
/// The folder with a trailing "/" ("a/b/Job1.KDS" -> "a/b/"); empty for a bare name.
KDS_EXPORT QString extractFilePath(const QString &path);
/// The file name without folder and extension ("a/Report.KDR" -> "Report").
KDS_EXPORT QString extractFileTemplName(const QString &path);
/// The folder with exactly one trailing "/".
KDS_EXPORT QString includeTrailingPathDelimiter(const QString &path);
