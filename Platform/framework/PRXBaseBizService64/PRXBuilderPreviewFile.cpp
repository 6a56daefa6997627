/*
 * Turns views into a grid model, and an active data source into a table of plain texts.
 * doTanslateKDSDataSource reads the column names from the first view's schema, then walks the row
 * nodes and adds one row of texts for each; title and schemaPath stay empty for the caller to
 * fill.
 */
#include "PRXBuilderPreviewFile.h"

#include "KDSDataSource.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSGridDataSourceModel.h"
#include "KDSRecord.h"
#include "KDSRowNode.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

std::unique_ptr<KDSGridDataSourceModel> PRXBuilderPreviewFile::getGridDataSourceModel(const VNOVector<KDSView> &views,
                                                                                      const QString &schemaPath)
{
    return std::make_unique<KDSGridDataSourceModel>(views, schemaPath);
}

PreviewTable PRXBuilderPreviewFile::doTanslateKDSDataSource(KDSDataSource *dataSource)
{
    PreviewTable table;
    if (!dataSource || !dataSource->isActive() || !dataSource->rootRowNode())
        return table;
    const KDSView first = dataSource->viewNode(0);
    // A null first view gives no columns, but the rows below are still collected.
    const KDSTableSchema schema = first.isNull() ? KDSTableSchema() : first.table().schema();
    for (int i = 0; !schema.isNull() && i < schema.fieldCount(); ++i) {
        if (schema.field(i).kind() != fkTable)
            table.columns << schema.field(i).name();
    }
    const QList<KDSRowNode *> nodes = dataSource->rootRowNode()->allRowNodes();
    for (const KDSRowNode *node : nodes) {
        const KDSRecord record = node->record();
        QStringList row;
        for (int i = 0; i < record.fieldCount(); ++i) {
            const KDSField field = record.fields(i);
            // The same test as for the columns, so texts and names line up for records with the
            // first view's schema.
            if (field.fieldKind() != fkTable)
                row << field.asString();
        }
        table.rows << row;
    }
    return table;
}
