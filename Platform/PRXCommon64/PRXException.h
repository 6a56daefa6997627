#pragma once

#include "VNOException.h"
#include "prx_export.h"

/// Exception of the cost framework; no fields of its own.
class PRX_EXPORT WHVNException : public VNOException
{
public:
    using VNOException::VNOException;
};

/// Exception of the framework and the product: a user-facing message and a code (-1 for refusals,
/// 1006 for a failed contract job upgrade, 1007 passed on unchanged).
class PRX_EXPORT PRXException : public WHVNException
{
public:
    PRXException(const QString &message, int code)
        : WHVNException(message, code)
    {
    }
};
