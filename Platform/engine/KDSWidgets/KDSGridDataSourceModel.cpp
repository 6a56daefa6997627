/*
 * Adds the views to a data source before activating it, so that the row tree is built once instead
 * of after each view.
 */
#include "KDSGridDataSourceModel.h"

#include "KDSDataSource.h"

KDSGridDataSourceModel::KDSGridDataSourceModel(const QVector<KDSView> &views, const QString &schemaPath)
    : m_views(views), m_schemaPath(schemaPath), m_dataSource(new KDSDataSource)
{
    for (const KDSView &view : views)
        m_dataSource->addViewNode(view);
    m_dataSource->setActive(true);
}

KDSGridDataSourceModel::~KDSGridDataSourceModel() = default;
