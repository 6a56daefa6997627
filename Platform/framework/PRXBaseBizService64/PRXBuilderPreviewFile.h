#pragma once

#include "KDSView.h"
#include "VNOVector.h"
#include "prx_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class KDSDataSource;
class KDSGridDataSourceModel;

/// One table of a preview: its title, the schema its grid was built from, its column names and its
/// rows (each the texts of its record's fields, in the record's schema order, display-tree order).
struct PreviewTable
{
    QString title;
    QString schemaPath;
    QStringList columns;
    QList<QStringList> rows;
};

/// Builds the preview's tables from views, as the host's grids would show them.
class PRX_EXPORT PRXBuilderPreviewFile
{
public:
    /// A grid data-source model over the views; the caller owns it (so that whoever asks deletes it,
    /// whatever the step).
    std::unique_ptr<KDSGridDataSourceModel> getGridDataSourceModel(const VNOVector<KDSView> &views, const QString &schemaPath);
    /// The data source's rows in display-tree order; the columns are the fields (nested tables left
    /// out) of its first view's table. A null or inactive source gives an empty table.
    PreviewTable doTanslateKDSDataSource(KDSDataSource *dataSource);
};
