/*
 * Builds the surroundings of a conversion test: it copies the region, core and sample pricing
 * files into a temporary folder, points the install root there, and offers paths, a provider read
 * from the bid file and byte snapshots of a folder. The copy result is kept in m_valid, so a test
 * has to ask isValid() before it relies on a path. The recording plug-ins and progress form turn
 * calls into strings a test can compare. The install root is set through a static call and not per
 * fixture, so two fixtures must not live at once.
 */
#include "ConversionFixture.h"

#include "FolderCopy.h"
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

} // namespace

PricingFixture::PricingFixture()
    : m_context(QStringLiteral("DemoRegion"), QStringLiteral("Standard"))
{
    m_context.installNormDB(1, QStringLiteral("示例定额库"));
    const QString install = m_dir.path() + QStringLiteral("/install");
    // The chain stops at the first failure, so an unusable temporary folder or a failed copy
    // leaves the later copies undone and m_valid false; the constructor itself reports nothing.
    m_valid = m_dir.isValid() && copyFolder(c_sDataRoot + QStringLiteral("/Region"), install + QStringLiteral("/Region"))
              && copyFolder(c_sDataRoot + QStringLiteral("/Core"), install + QStringLiteral("/Core"))
              && copyFolder(c_sDataRoot + QStringLiteral("/samples/pricing"), projectFolder());
    PRXInstallPathUtils::setInstallRoot(install);
}

PricingFixture::~PricingFixture()
{
    // This body runs before m_dir is destroyed, so the root is reset while the folder it names
    // still exists.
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

void PricingFixture::removeEditors()
{
    KDSModel bid = KDSModel::loadFromFile(bidFile());
    KDSTable nodes = bid.findTable(pdnBusinessDB, ptnBidNode);
    // Walks backwards because removing row i moves the later rows down; going forwards, the row
    // after a removed one would be skipped.
    for (int i = nodes.recordCount() - 1; i >= 0; --i) {
        const int type = nodes.record(i).asInteger(QStringLiteral("NodeType"));
        if (type == 3 || type == 4)
            nodes.remove(i);
    }
    bid.saveToFile(bidFile());
    QFile::remove(projectFolder() + QStringLiteral("KDSFiles/BidEditor.KDS"));
    QFile::remove(projectFolder() + QStringLiteral("KDSFiles/Building21.KDS"));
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
        // A file that cannot be opened is left out instead of being stored as empty. Keys are
        // relative, such as KDSFiles/Job3.KDS, so snapshots of different roots can be compared.
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

void RecordingProgress::setProgress(const QString &text, int percent)
{
    // The two-string arg fills both places in one pass: text 50%2 at 7 gives 50%2@7, where chained
    // arg calls would also replace the %2 inside the text.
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
    // Each list gets this object's own address, so the plug-in has to outlive the calls the
    // service makes to it.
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
    // Plug-ins that share a call list must share this mutex as well; a separate one would not
    // guard the list.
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
    // Overwrites result even when value was never set, unlike the two queries below, which leave
    // the caller's variable alone unless they have an answer.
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
    // Writes only true, so a plug-in with collect off cannot undo the true of one asked earlier.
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
