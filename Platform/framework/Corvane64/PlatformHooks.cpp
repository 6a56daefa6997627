/*
 * Holds the one process-wide set of hooks, created on first use.
 */
#include "PlatformHooks.h"

PlatformHooks &PlatformHooks::instance()
{
    static PlatformHooks hooks;
    return hooks;
}

// Assigns into the existing instance, so references from instance() stay valid.
void PlatformHooks::reset()
{
    *this = PlatformHooks();
}
