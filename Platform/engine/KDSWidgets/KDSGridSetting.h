#pragma once

#include "kds_export.h"

#include <QString>
#include <QStringList>

/// The column layout of a grid: column names in display order, each with a title.
class KDS_EXPORT KDSGridSetting
{
public:
    int columnCount() const { return m_names.size(); }
    QString columnName(int index) const { return m_names.value(index); }
    QString columnTitle(int index) const { return m_titles.value(index); }
    /// Position of the column (names compared ignoring case); -1 when absent.
    int indexOfColumn(const QString &name) const;
    /// Appends a column, or gives an existing one the new title.
    void addColumn(const QString &name, const QString &title);
    /// False when there is no such column.
    bool setColumnTitle(const QString &name, const QString &title);
    /// False when there is no such column.
    bool removeColumn(const QString &name);

private:
    QStringList m_names;
    QStringList m_titles;
};
