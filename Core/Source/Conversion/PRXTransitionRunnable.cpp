/*
 * Runs the three parts of a project in order and signals the end on success and on failure, before
 * an exception passes on.
 */
#include "PRXTransitionRunnable.h"

#include "IPRXTransitionProject.h"
#include "PRXBlockRunner.h"

PRXTransitionRunnable::PRXTransitionRunnable(QObject *parent, IPRXTransitionProject *project)
    : QObject(parent)
    , m_project(project)
{
}

PRXTransitionRunnable::~PRXTransitionRunnable() = default;

void PRXTransitionRunnable::run()
{
    if (m_project) {
        try {
            m_project->execute();
            PRXBlockRunner::start([this]() { mainThreadExecute(); });
            m_project->afterExecute();
        } catch (...) {
            Q_EMIT endRunnable();
            throw;
        }
        // Deleted before the signal, so a receiver finds no project left and getFileSize() at 0.
        m_project.reset();
    }
    Q_EMIT endRunnable();
}

quint32 PRXTransitionRunnable::getFileSize() const
{
    return m_project ? m_project->getFileSize() : 0;
}

void PRXTransitionRunnable::mainThreadExecute()
{
    m_project->mainThreadExecute();
}
