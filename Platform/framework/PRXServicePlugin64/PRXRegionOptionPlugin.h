#pragma once

#include "PRXServicePlugin.h"

#include <QHash>
#include <QString>

/// An option plug-in (Interface is IPRXBidOptionPlugin or IPRXJobOptionPlugin). A switch is answered
/// by the value set on the plug-in itself (setRegionBoolOption), else by the first region plug-in of
/// the same interface that has a value, else by the default.
template<class Interface>
class PRXRegionOptionPlugin : public PRXServicePlugin, public virtual Interface
{
public:
    PRXRegionOptionPlugin(IVNOBizServiveRegionPluginFacade *facade, const QString &className)
        : PRXServicePlugin(facade, className)
    {
    }

    bool getRegionBoolOption(const QString &key, const QString &text, bool defaultValue = false) override
    {
        bool value = defaultValue;
        return queryRegionBoolOption(key, text, value) ? value : defaultValue;
    }

    bool queryRegionBoolOption(const QString &key, const QString &text, bool &value) override
    {
        const auto own = m_values.constFind(key);
        if (own != m_values.constEnd()) {
            value = own.value();
            return true;
        }
        const QList<Interface *> regions = this->template regionPlugins<Interface>();
        for (Interface *region : regions) {
            if (region->queryRegionBoolOption(key, text, value))
                return true;
        }
        return false;
    }

    /// Gives the switch a value of the plug-in's own, which takes precedence over the regions'.
    void setRegionBoolOption(const QString &key, bool value) { m_values.insert(key, value); }
    void clearRegionBoolOption(const QString &key) { m_values.remove(key); }

private:
    QHash<QString, bool> m_values;
};
