/*
 * Turns cost rows and project information into preview tables and writes the collected tables as
 * XML. Both loaders take the same path: views from a service, a grid data source model, then a
 * translation by builder() into a table appended to m_previewTables. init has to supply the
 * services first; a loader whose service is missing or of another class adds nothing. Saving
 * writes what has been loaded so far, in loading order.
 */
#include "PRXBidPreviewService.h"

#include "PRXBidCostService.h"
#include "IPRXBidProjectService.h"
#include "KDSDatabase.h"
#include "KDSFieldSchema.h"
#include "KDSGridDataSourceModel.h"
#include "KDSGridSetting.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "PRXProjectInfoService.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

PRXBidPreviewService::PRXBidPreviewService(IPRXBidProjectService *projectService)
    : m_projectService(projectService)
{
}

PRXBidPreviewService::~PRXBidPreviewService() = default;

void PRXBidPreviewService::init(IPRXBidCostService *bidCostService, IPRXProjectInfoService *projectInfoService)
{
    m_bidCostService = bidCostService;
    m_projectInfoService = projectInfoService;
}

void PRXBidPreviewService::LoadProjectOverviewData() {}

void PRXBidPreviewService::LoadBidPreviewData()
{
    LoadBidCostData();
}

void PRXBidPreviewService::LoadBidCostData()
{
    auto *costs = dynamic_cast<PRXBidCostService *>(m_bidCostService);
    if (!costs)
        return;
    // The refresh must precede getGridDataSourceModel, which reads its views from the model that
    // refresh loads and fills.
    costs->refresh();
    // The local variable keeps the model alive while its data source is being translated.
    const std::unique_ptr<KDSGridDataSourceModel> model = getGridDataSourceModel();
    PreviewTable table = builder()->doTanslateKDSDataSource(model->gridDataSource());
    // The columns take a detour through a grid setting so that customBidCostGridSetting can change
    // them before the titles are read back. Translated columns A and B with cost fields A and C
    // give the titles A, B, C.
    KDSGridSetting setting;
    for (const QString &column : qAsConst(table.columns))
        setting.addColumn(column, column);
    customBidCostGridSetting(&setting);
    table.columns.clear();
    for (int i = 0; i < setting.columnCount(); ++i)
        table.columns << setting.columnTitle(i);
    table.title = QStringLiteral("造价分析");
    m_previewTables.append(table);
}

bool PRXBidPreviewService::isPreviewFlag() { return true; }

void PRXBidPreviewService::customBidCostGridSetting(KDSGridSetting *gridSetting)
{
    auto *costService = dynamic_cast<PRXBidCostService *>(m_bidCostService);
    const KDSModel model = costService ? costService->getBidCostModel() : KDSModel();
    const KDSTable costs = model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, ptnBidCost);
    if (!gridSetting || costs.isNull())
        return;
    const KDSTableSchema schema = costs.schema();
    for (int i = 0; i < schema.fieldCount(); ++i) {
        const QString name = schema.field(i).name();
        // Fields of kind fkTable are left out, and the index test keeps a column that is already
        // there from being added twice.
        if (schema.field(i).kind() != fkTable && gridSetting->indexOfColumn(name) < 0)
            gridSetting->addColumn(name, name);
    }
}

std::unique_ptr<KDSGridDataSourceModel> PRXBidPreviewService::getGridDataSourceModel()
{
    auto *costs = dynamic_cast<PRXBidCostService *>(m_bidCostService);
    const QVector<KDSView> views = costs ? costs->getBidCostViews() : QVector<KDSView>();
    // The views are copied one by one because the service answers a QVector and the builder is
    // given a VNOVector. Without a cost service the builder gets an empty list and an empty path.
    VNOVector<KDSView> list;
    for (const KDSView &view : views)
        list << view;
    return builder()->getGridDataSourceModel(list, getPreviewBidCostGridKDFFilePaht());
}

QString PRXBidPreviewService::getPreviewBidCostGridKDFFilePaht()
{
    auto *costs = dynamic_cast<PRXBidCostService *>(m_bidCostService);
    return costs ? costs->getKDFFile() : QString();
}

void PRXBidPreviewService::LoadBidProjectInfoData()
{
    auto *info = dynamic_cast<PRXProjectInfoService *>(m_projectInfoService);
    if (!info)
        return;
    const std::unique_ptr<KDSGridDataSourceModel> model =
        builder()->getGridDataSourceModel(info->getProjectInfoViews(), info->getBidPrijectInfoKDFFilePaht());
    PreviewTable table = builder()->doTanslateKDSDataSource(model->gridDataSource());
    table.title = QStringLiteral("项目信息");
    m_previewTables.append(table);
}

bool PRXBidPreviewService::doSavePreviewXml(const QString &fileName)
{
    // QSaveFile writes to a temporary file, so the existing target stays untouched until the
    // commit, whichever return is taken before it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Preview"));
    for (const PreviewTable &table : qAsConst(m_previewTables)) {
        xml.writeStartElement(QStringLiteral("Table"));
        xml.writeAttribute(QStringLiteral("title"), table.title);
        xml.writeAttribute(QStringLiteral("schema"), table.schemaPath);
        // Columns and rows each become one tab-separated text: the columns A and B are written as
        // A, a tab and B. Cells match their columns by position alone.
        xml.writeTextElement(QStringLiteral("Columns"), table.columns.join(QLatin1Char('\t')));
        for (const QStringList &row : table.rows)
            xml.writeTextElement(QStringLiteral("Row"), row.join(QLatin1Char('\t')));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Write failures are collected by the stream writer and tested once at the end. Cancelling
    // discards the temporary file's content, so a half-written preview never replaces an earlier
    // one.
    if (xml.hasError()) {
        file.cancelWriting();
        return false;
    }
    // atomically replace the old file with the new one
    return file.commit();
}

void PRXBidPreviewService::setjobData(KDSModel jobModel) { m_jobData = jobModel; }
