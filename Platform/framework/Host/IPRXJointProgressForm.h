#pragma once

#include "prx_export.h"

/// Implemented by a progress form that can join the progress of several steps into one bar. A threaded
/// conversion switches joint progress off while its workers report and back on when it is done; callers
/// find the interface on their IPRXProgressForm with dynamic_cast. Called on the main thread only.
class PRX_EXPORT IPRXJointProgressForm
{
public:
    virtual ~IPRXJointProgressForm() = default;

    virtual void setJointProgress(bool on) = 0;
};
