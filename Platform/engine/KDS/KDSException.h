#pragma once

#include "VNOException.h"

/// Raised by the data engine: bad input files, refused inserts, unknown names, bad values.
class KDS_EXPORT KDSException : public VNOException
{
public:
    using VNOException::VNOException;
};
