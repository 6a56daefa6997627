#pragma once

#include "prx_export.h"

#include <functional>

/// Runs work on the main thread (the thread of the QCoreApplication) while the calling thread waits.
class PRX_EXPORT PRXBlockRunner
{
public:
    /// Runs function on the main thread and returns after it has run. On the main thread itself it is
    /// called at once. From another thread it is queued to the main thread, which runs it from its event
    /// loop, local event loops included (a manager's QEventLoop with ExcludeUserInputEvents serves it).
    /// An exception that function throws is carried back and rethrown here as the same exception.
    /// Throws PRXException when there is no application object to run it on. The main thread must not be
    /// waiting for the calling thread, or neither can go on.
    static void start(const std::function<void()> &function);

    /// On the main thread: runs now the work that other threads have queued through start() and wait on,
    /// without going back to the event loop. For main-thread code that must wait for such a thread to end
    /// (a join) and would otherwise wait for ever. Does nothing on any other thread.
    static void servePending();
};
