#pragma once

#include "TKWServiceEntry.h"

#include <QLibrary>
#include <QString>

/// The plug-in library, loaded at run time, and its two entry points resolved by name.
class HostPlugin
{
public:
    /// Loads the library and resolves both entry points; throws HostException naming the file and
    /// what is missing. The library stays loaded for the life of the process.
    explicit HostPlugin(const QString &fileName);

    QString fileName() const;
    TKWGetServiceFacadeFunction getServiceFacade() const { return m_getServiceFacade; }
    TKWInitEngineFunction initEngine() const { return m_initEngine; }

private:
    QLibrary m_library;
    TKWGetServiceFacadeFunction m_getServiceFacade = nullptr;
    TKWInitEngineFunction m_initEngine = nullptr;
};
