#pragma once

#include "prx_export.h"

class VNOCustomIniFile;

/// Holds an ini file's update bracket for the lifetime of the locker: taken at construction, released
/// at the end of the scope, also when an exception leaves it. A null file is allowed and locks nothing.
class PRX_EXPORT PRXIniFileUpdateLocker
{
public:
    explicit PRXIniFileUpdateLocker(VNOCustomIniFile *iniFile);
    ~PRXIniFileUpdateLocker();
    PRXIniFileUpdateLocker(const PRXIniFileUpdateLocker &) = delete;
    PRXIniFileUpdateLocker &operator=(const PRXIniFileUpdateLocker &) = delete;

private:
    VNOCustomIniFile *m_iniFile;
};
