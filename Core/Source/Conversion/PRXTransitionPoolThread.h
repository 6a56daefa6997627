#pragma once

#include "TKWService_export.h"

#include "PRXWaitCondition.h"

#include <QThread>

class PRXTransitionRunnable;
class PRXTransitionThreadPoolManager;

/// A reusable thread of PRXTransitionThreadPoolManager. It runs its runnable and then takes the next
/// pending one; a thread made beyond the pool size (an extra thread) runs one and ends.
class TKW_EXPORT PRXTransitionPoolThread : public QThread
{
    Q_OBJECT

public:
    /// Main thread. The manager is the QObject parent.
    explicit PRXTransitionPoolThread(PRXTransitionThreadPoolManager *manager);
    /// Main thread. Waits for the thread to end.
    ~PRXTransitionPoolThread() override;

    /// Main thread, holding the manager's mutex. The runnable to run next and whether this is an extra thread.
    void init(PRXTransitionRunnable *runnable, bool extra);

protected:
    /// Pool thread. Holds the manager's mutex except while a runnable runs and while it waits for memory.
    void run() override;

private:
    friend class PRXTransitionThreadPoolManager;

    PRXWaitCondition m_condition;
    bool m_extra = false;
    PRXTransitionRunnable *m_runnable = nullptr;
    PRXTransitionThreadPoolManager *m_manager;
};
