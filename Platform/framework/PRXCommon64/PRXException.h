#pragma once

#include "prx_export.h"

#include "WHVNException.h"

/// The failure that services report to the host: a user-facing message (read with getMessage(), never
/// with what()) and an integer code.
class PRX_EXPORT PRXException : public WHVNException
{
public:
    PRXException(const QString &message, int code)
        : WHVNException(message, code)
    {
    }
};
