#pragma once

#include "KDSView.h"
#include "kds_export.h"

#include <QString>
#include <QVector>

#include <memory>

class KDSDataSource;

/// What a grid is built from: views and the path of the grid's schema file, with an active data
/// source over the views.
class KDS_EXPORT KDSGridDataSourceModel
{
public:
    KDSGridDataSourceModel(const QVector<KDSView> &views, const QString &schemaPath);
    ~KDSGridDataSourceModel();
    KDSGridDataSourceModel(const KDSGridDataSourceModel &) = delete;
    KDSGridDataSourceModel &operator=(const KDSGridDataSourceModel &) = delete;

    QVector<KDSView> views() const { return m_views; }
    QString schemaPath() const { return m_schemaPath; }
    /// Owned by the model.
    KDSDataSource *gridDataSource() const { return m_dataSource.get(); }

private:
    QVector<KDSView> m_views;
    QString m_schemaPath;
    std::unique_ptr<KDSDataSource> m_dataSource;
};
