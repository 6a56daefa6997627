#pragma once

#include "IPRXServicePlugin.h"
#include "IVNOBizServiveRegionPluginFacade.h"
#include "IVNORegionPlugin.h"
#include "VNOList.h"

#include <QString>

#include <memory>

class IVNOServicePluginFacade;

/// The framework's plug-in object. A hook is answered from the region plug-ins of the facade that
/// implement the hook's interface, in the facade's order: a hook without answer is run by each of
/// them; a query whose answer comes back by reference starts from the framework's default, which each
/// of them may change in turn; a query with a return value is answered by the first of them. Without
/// such a region plug-in the framework's default stands.
class PRX_EXPORT PRXServicePlugin : public virtual IPRXServicePlugin
{
public:
    /// A plug-in of a project service or sub-service, on a facade it borrows (null for none).
    explicit PRXServicePlugin(IVNOBizServiveRegionPluginFacade *facade,
                              const QString &className = QStringLiteral("PRXServicePlugin"));
    /// The own plug-in of a service, on the region plug-ins of the host's plug-in list (null for none).
    explicit PRXServicePlugin(VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXServicePlugin() override;
    PRXServicePlugin(const PRXServicePlugin &) = delete;
    PRXServicePlugin &operator=(const PRXServicePlugin &) = delete;

    IVNOBizServiveRegionPluginFacade *getBizServicePluginFacade() override;
    void doRegisterRegionPlugin() override;
    void unRegisterRegionPlugin() override;
    /// How many registrations are open.
    int registeredCount() const;

protected:
    /// The region plug-ins that implement the interface, in order; never this plug-in itself.
    template<class T>
    QList<T *> regionPlugins() const
    {
        QList<T *> result;
        const QList<IVNORegionPlugin *> all = m_facade->regionPlugins();
        for (IVNORegionPlugin *plugin : all) {
            T *hooks = dynamic_cast<T *>(plugin);
            if (hooks && dynamic_cast<const void *>(hooks) != dynamic_cast<const void *>(this))
                result.append(hooks);
        }
        return result;
    }
    /// Records "<class>::<operation>" in the platform trace.
    void trace(const QString &operation) const;

private:
    std::unique_ptr<IVNOBizServiveRegionPluginFacade> m_ownFacade;
    IVNOBizServiveRegionPluginFacade *m_facade;
    QString m_className;
    int m_registeredCount = 0;
};
