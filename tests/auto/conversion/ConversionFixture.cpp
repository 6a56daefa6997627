#include "ConversionFixture.h"

#include "ITKWBidDataProvider.h"
#include "ITKWNewTKWService.h"
#include "IPRXBidProjectReader.h"
#include "KDSDatabase.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBidProjectReader.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "TestModels.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace tkwtest {

namespace {

const QString c_sDataRoot = QStringLiteral(TKW_DATA_ROOT);

bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QDir(from).relativeFilePath(file).prepend(QLatin1Char('/'));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// A small pricing editor file: its options name the series, and one table of its own.
KDSModel editorModel(const QString &what)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(QStringLiteral("BusinessDB"));
    KDSTable option = addTable(db, QStringLiteral("Option"), QStringLiteral("ID:i NormDBSeriesID:s"), 1);
    KDSRecord row = option.newRecord();
    row.setValue(QStringLiteral("NormDBSeriesID"), QStringLiteral("DemoSeries"));
    option.append(row);
    KDSTable items = addTable(db, QStringLiteral("EditorItem"), QStringLiteral("ID:i Description:s"));
    if (!what.isEmpty()) {
        KDSRecord item = items.newRecord();
        item.setValue(QStringLiteral("Description"), what);
        items.append(item);
    }
    return model;
}

} // namespace

PricingFixture::PricingFixture()
    : m_context(QStringLiteral("DemoRegion"), QStringLiteral("Standard"))
{
    m_context.installNormDB(1, QStringLiteral("示例定额库"));
    const QString install = m_dir.path() + QStringLiteral("/install");
    m_valid = m_dir.isValid() && copyFolder(c_sDataRoot + QStringLiteral("/Region"), install + QStringLiteral("/Region"))
              && copyFolder(c_sDataRoot + QStringLiteral("/Core"), install + QStringLiteral("/Core"))
              && copyFolder(c_sDataRoot + QStringLiteral("/samples/pricing"), projectFolder());
    PRXInstallPathUtils::setInstallRoot(install);
}

PricingFixture::~PricingFixture()
{
    PRXInstallPathUtils::setInstallRoot(QString());
}

QString PricingFixture::jobFile(int bidNodeID) const
{
    return projectFolder() + QStringLiteral("KDSFiles/Job%1.KDS").arg(bidNodeID);
}

QString PricingFixture::contractFile(int bidNodeID) const
{
    return projectFolder() + QStringLiteral("KDSFiles/HT%1.KDS").arg(bidNodeID);
}

QString PricingFixture::regionPath() const
{
    return PRXInstallPathUtils::getYFMRegionPath(QStringLiteral("DemoRegion"), QStringLiteral("Standard"));
}

void PricingFixture::addEditors()
{
    KDSModel bid = KDSModel::loadFromFile(bidFile());
    KDSTable nodes = bid.findTable(pdnBusinessDB, ptnBidNode);
    for (int id : {10, 11}) {
        KDSRecord node = nodes.newRecord();
        node.setID(id);
        node.setValue(QStringLiteral("PID"), 1);
        node.setValue(QStringLiteral("NodeType"), id == 10 ? 3 : 4);
        node.setValue(QStringLiteral("NodeName"), id == 10 ? QStringLiteral("Bills") : QStringLiteral("Building"));
        nodes.append(node);
    }
    bid.saveToFile(bidFile());
    editorModel(QStringLiteral("bill editor")).saveToFile(projectFolder() + QStringLiteral("KDSFiles/BidEditor.KDS"));
    editorModel(QStringLiteral("building editor")).saveToFile(projectFolder() + QStringLiteral("KDSFiles/Building11.KDS"));

    // Their templates: the same tables, empty, plus a table the pricing file does not have.
    for (const QString &name : {QStringLiteral("TKWBidEditor"), QStringLiteral("TKWBuildingEditor")}) {
        KDSModel editorTemplate = editorModel(QString());
        addTable(editorTemplate.database(0), QStringLiteral("MeasureOnly"), QStringLiteral("ID:i"));
        editorTemplate.saveToFile(regionPath() + QStringLiteral("KDSFiles/Templates/") + name + QStringLiteral(".KDS"));
    }
    const QString configFile = regionPath() + QStringLiteral("Config/TemplateConfig.KDS");
    KDSModel config = KDSModel::loadFromFile(configFile);
    KDSTable bids = config.findTable(dbnBusinessDB, QStringLiteral("BidConfig"));
    for (const auto &entry : {qMakePair(QStringLiteral("BidEditor"), QStringLiteral("TKWBidEditor")),
                              qMakePair(QStringLiteral("BuildingEditor"), QStringLiteral("TKWBuildingEditor"))}) {
        KDSRecord row = bids.newRecord();
        row.setValue(QStringLiteral("BidClassificationID"), QStringLiteral("DemoBid"));
        row.setValue(QStringLiteral("Name"), entry.first);
        row.setValue(QStringLiteral("Value"), QStringLiteral("KDSFiles/Templates/%1.KDS").arg(entry.second));
        bids.append(row);
    }
    config.saveToFile(configFile);
}

ITKWBidDataProvider *PricingFixture::readProvider(ITKWNewTKWService &service)
{
    PRXBidProjectReader reader(&m_context, nullptr);
    IPRXBidDataProvider *pricing = nullptr;
    bool isUpdated = false;
    if (!reader.read(bidFile(), pricing, QString(), isUpdated, false, false, false, true, false))
        return nullptr;
    std::unique_ptr<IPRXBidDataProvider> owned(pricing);
    return service.createTKWBidDataProvider(owned.get());
}

QMap<QString, QByteArray> PricingFixture::snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

void RecordingProgress::setProgress(const QString &text, int percent)
{
    reports.append(QStringLiteral("%1@%2").arg(text, QString::number(percent)));
}

RecordingPlugins::RecordingPlugins(const QString &name, std::shared_ptr<QStringList> calls,
                                   std::shared_ptr<std::mutex> lock)
    : m_name(name)
    , m_calls(std::move(calls))
    , m_lock(std::move(lock))
{
}

void RecordingPlugins::addTo(ITKWNewTKWService &service)
{
    service.getReservedPluginContainer()->push_back(this);
    service.getTransferBidPluginContainer()->push_back(this);
    service.getAfterCopyJobDataPluginContainer()->push_back(this);
    service.getAfterDealJobDataPluginContainer()->push_back(this);
    service.getNewTKWPluginEventContainer()->push_back(this);
    service.getAfterTransferJobPluginContainer()->push_back(this);
    service.getBeforeCopyJobDataPluginContainer()->push_back(this);
    service.getQueryValuePluginContainer()->push_back(this);
    service.getCheckBidNodePluginContainer()->push_back(this);
    service.getQueryCollectCorrelationsPluginContainer()->push_back(this);
    service.getFirstPluginEventContainer()->push_back(this);
}

void RecordingPlugins::record(const QString &call)
{
    std::lock_guard<std::mutex> guard(*m_lock);
    m_calls->append(m_name + QLatin1Char('.') + call);
}

void RecordingPlugins::doAfterCopyBidData(KDSModel, IPRXBidDataProvider *) { record(QStringLiteral("afterCopyBidData")); }
void RecordingPlugins::doAfterTransferBid(KDSModel, IPRXBidDataProvider *) { record(QStringLiteral("afterTransferBid")); }
void RecordingPlugins::doAfterCopyJobData(KDSModel, KDSModel) { record(QStringLiteral("afterCopyJobData")); }
void RecordingPlugins::doAfterDealJobData(KDSModel) { record(QStringLiteral("afterDealJobData")); }
void RecordingPlugins::doAfterTransferJob(KDSModel, KDSModel) { record(QStringLiteral("afterTransferJob")); }
void RecordingPlugins::doBeforeCopyJobData(KDSModel) { record(QStringLiteral("beforeCopyJobData")); }

void RecordingPlugins::doNewTKWPluginEvent(KDSModel, const QVariant &argument)
{
    record(QStringLiteral("newTKWEvent(%1)").arg(argument.toString()));
}

void RecordingPlugins::queryValue(QVariant &result, const QString &key, const QString &)
{
    record(QStringLiteral("queryValue(%1)").arg(key));
    result = value;
}

void RecordingPlugins::doCheckBidNode(const QString &text, KDSRecord bidNode, const QString &, QString &message)
{
    record(QStringLiteral("checkBidNode(%1,%2)").arg(text, bidNode.isNull() ? QStringLiteral("-") : QString::number(bidNode.id())));
    const QString answer = bidNode.isNull() ? projectMessage : unitMessage;
    if (!answer.isEmpty())
        message = answer;
}

void RecordingPlugins::doQueryCollectCorrelations(bool &isCollect)
{
    record(QStringLiteral("queryCollectCorrelations"));
    if (collect)
        isCollect = true;
}

void RecordingPlugins::doFirstPluginEvent(const QVariant &argument)
{
    record(QStringLiteral("firstEvent(%1)").arg(argument.toString()));
}

int rowCount(const KDSModel &model, const QString &table)
{
    const KDSTable found = model.findTable(dbnBusinessDB, table);
    return found.isNull() ? -1 : found.recordCount();
}

} // namespace tkwtest
