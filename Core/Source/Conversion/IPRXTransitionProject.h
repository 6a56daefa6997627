#pragma once

#include "TKWService_export.h"

#include <QtGlobal>

/// One conversion run by the transition thread manager or the thread pool: a worker part, the size of the
/// file it converts (the only input of the memory estimate), a main-thread part and an after part. The
/// machinery owns a project once it is handed over and deletes it through this interface.
class TKW_EXPORT IPRXTransitionProject
{
public:
    virtual ~IPRXTransitionProject();

    /// The worker part; runs on a worker thread.
    virtual void execute() = 0;
    /// Size in bytes of the file the project converts; asked on the main thread or a pool thread.
    virtual quint32 getFileSize() const = 0;
    /// The main-thread part; runs on the main thread.
    virtual void mainThreadExecute() = 0;
    /// The after part; runs on the worker after the main-thread part.
    virtual void afterExecute() = 0;
    /// Asked on the worker and on the main thread. true: the worker runs the main-thread part through the
    /// block runner and then the after part. false: the manager runs the main-thread part when the worker
    /// has ended, and never the after part.
    virtual bool isBlockRunMainThread() const = 0;

    /// A file size as the protocol's 32-bit answer: sizes beyond 32 bits saturate at the largest value, so
    /// that a huge file keeps a huge memory estimate instead of wrapping to a small one. Negative sizes
    /// (a file that cannot be read) count 0. Any thread.
    static quint32 fileSizeOf(qint64 bytes);
};
