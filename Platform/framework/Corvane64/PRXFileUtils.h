#pragma once

#include "prx_export.h"

#include <QString>

/// File utilities of the core library.
class PRX_EXPORT PRXFileUtils
{
public:
    /// The version text of the program that wrote the project in the work path: the version of its
    /// bid file, the first ".KDS" file directly in the folder by name (as a bid data provider finds
    /// it). Empty when the folder holds none or its start cannot be read.
    static QString getProjVersionInfo(const QString &workPath);
};
