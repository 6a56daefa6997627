#pragma once

#include "prx_export.h"

#include <QString>

/// An installed norm database, as the context service's registry knows it.
class PRX_EXPORT IPRXNormDBInfo
{
public:
    virtual ~IPRXNormDBInfo() = default;
    virtual int getNormDBID() = 0;
    virtual QString getNormDBName() = 0;
};
