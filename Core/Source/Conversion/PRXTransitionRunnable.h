#pragma once

#include "TKWService_export.h"

#include <QObject>

#include <memory>

class IPRXTransitionProject;

/// One conversion queued on PRXTransitionThreadPoolManager and run by one of its pool threads. It owns its
/// project and deletes it when the work is done, or when it is destroyed with the project still held.
class TKW_EXPORT PRXTransitionRunnable : public QObject
{
    Q_OBJECT

public:
    /// Main thread. Takes ownership of project (which may be null).
    explicit PRXTransitionRunnable(QObject *parent = nullptr, IPRXTransitionProject *project = nullptr);
    /// Thread of its parent (the main thread). Deletes a project still held (one whose work failed).
    ~PRXTransitionRunnable() override;

    /// Pool thread. The project's execute, its main-thread part through the block runner, its after part;
    /// then the project is deleted and endRunnable() emitted. On an exception endRunnable() is emitted too
    /// and the exception passes on (the project is kept and goes with the runnable).
    virtual void run();
    /// Any thread. The project's file size, 0 without a project.
    virtual quint32 getFileSize() const;

Q_SIGNALS:
    /// Emitted on the pool thread when the runnable has run, successfully or not.
    void endRunnable();

protected:
    /// Main thread. The project's main-thread part.
    void mainThreadExecute();

private:
    std::unique_ptr<IPRXTransitionProject> m_project;
};
