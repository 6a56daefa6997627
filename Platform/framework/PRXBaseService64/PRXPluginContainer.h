#pragma once

#include <QVector>

/// The plug-ins registered at one hook point, in the order in which the framework runs them. The
/// container does not own them: whoever registers a plug-in removes and deletes it.
template<class T>
class PRXPluginContainer
{
public:
    int count() const { return m_plugins.size(); }
    bool isEmpty() const { return m_plugins.isEmpty(); }
    T *at(int index) const { return m_plugins.at(index); }
    int indexOf(T *plugin) const { return m_plugins.indexOf(plugin); }
    bool contains(T *plugin) const { return m_plugins.contains(plugin); }
    /// Appends the plug-in even when it is registered already.
    void append(T *plugin) { m_plugins.append(plugin); }
    /// Appends the plug-in unless the container holds that pointer; true when it was appended.
    bool appendUnique(T *plugin)
    {
        if (!plugin || m_plugins.contains(plugin))
            return false;
        m_plugins.append(plugin);
        return true;
    }
    /// Removes the first entry that is the plug-in; the entries behind it move up. True when found.
    bool removeOne(T *plugin) { return m_plugins.removeOne(plugin); }
    void removeAt(int index) { m_plugins.removeAt(index); }
    void clear() { m_plugins.clear(); }
    /// A copy, so that a plug-in run may change the container.
    QVector<T *> plugins() const { return m_plugins; }
    QVector<T *> &list() { return m_plugins; }

private:
    QVector<T *> m_plugins;
};
