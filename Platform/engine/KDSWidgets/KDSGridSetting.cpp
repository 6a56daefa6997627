/*
 * Keeps columns as two parallel lists, names and titles, where one position means one column, so
 * additions and removals touch both. Names are matched without regard to case.
 */
#include "KDSGridSetting.h"

int KDSGridSetting::indexOfColumn(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void KDSGridSetting::addColumn(const QString &name, const QString &title)
{
    // A known name keeps its position and spelling and only takes the new title.
    if (!setColumnTitle(name, title)) {
        m_names.append(name);
        m_titles.append(title);
    }
}

bool KDSGridSetting::setColumnTitle(const QString &name, const QString &title)
{
    const int index = indexOfColumn(name);
    if (index < 0)
        return false;
    m_titles[index] = title;
    return true;
}

bool KDSGridSetting::removeColumn(const QString &name)
{
    const int index = indexOfColumn(name);
    if (index < 0)
        return false;
    m_names.removeAt(index);
    m_titles.removeAt(index);
    return true;
}
