/*
 * Loads the library and looks up its entry points by name, all in the constructor, so an object
 * that exists has both pointers set.
 */
#include "HostPlugin.h"

#include "HostException.h"

namespace {

const char *const c_getServiceFacadeName = "getYFMServiceFacade";
const char *const c_initEngineName = "initEngine";

} // namespace

HostPlugin::HostPlugin(const QString &fileName)
    : m_library(fileName)
{
    if (!m_library.load())
        throw HostException(QStringLiteral("cannot load the plug-in \"%1\": %2").arg(fileName, m_library.errorString()));
    // The cast is unchecked: the library's functions must have exactly these signatures.
    m_getServiceFacade = reinterpret_cast<TKWGetServiceFacadeFunction>(m_library.resolve(c_getServiceFacadeName));
    m_initEngine = reinterpret_cast<TKWInitEngineFunction>(m_library.resolve(c_initEngineName));
    // Both names are collected before throwing, so one message can report "getYFMServiceFacade and
    // initEngine".
    QStringList missing;
    if (!m_getServiceFacade)
        missing.append(QString::fromLatin1(c_getServiceFacadeName));
    if (!m_initEngine)
        missing.append(QString::fromLatin1(c_initEngineName));
    if (!missing.isEmpty()) {
        throw HostException(QStringLiteral("the plug-in \"%1\" does not export %2").arg(
            m_library.fileName(), missing.join(QStringLiteral(" and "))));
    }
}

QString HostPlugin::fileName() const
{
    return m_library.fileName();
}
