#pragma once

#include "prx_export.h"

#include "VNOException.h"

/// Exception of the framework's service layer. It adds nothing to VNOException; handlers catch it to tell
/// the framework's failures from the engine's.
class PRX_EXPORT WHVNException : public VNOException
{
public:
    using VNOException::VNOException;
};
