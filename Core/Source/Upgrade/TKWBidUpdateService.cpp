/*
 * Upgrades a bid file: it loads the new bid model from a region template, registers the plug-ins
 * that suit the old file's version, and creates the job update service for the bid's jobs. After a
 * job is upgraded, syncUpdatedJobToBid brings its resources, options and cost indexes into the
 * bid. Cost figures sit in the bid node as text lists of id and value; they are parsed into a map,
 * completed from the job's cost index table and written back as text. That merge applies only to
 * jobs marked as older than the declared amounts. The new model is loaded on first use and then
 * shared by the methods here.
 */
#include "TKWBidUpdateService.h"

#include "IPRXBidDataProvider.h"
#include "KDSDatabase.h"
#include "PRXBidSyncUtils.h"
#include "TKWAfterUpdateFuncDataInLoadPlugin.h"
#include "TKWBeforeUpdatePlugin.h"
#include "TKWJobUpdateService.h"
#include "TKWJobUpdateServiceNames_p.h"
#include "TKWNewWizardConfig.h"
#include "TKWSingleReportUtils.h"
#include "TKWSyncJobResToBid.h"
#include "TKWUpdateNewBidModelHandler.h"
#include "TKWUpgradeNames_p.h"
#include "VNOStrUtils.h"

#include <limits>
#include <set>

using namespace tkwupgrade;

namespace {

// summed into the summed id, before the custom ids of the job
const int c_summedIds[] = {1, 1004011, 1004012, 1004017, 1004013, 1000900, 1000800};

QString joinItems(const QStringList &items, const QString &separator) { return items.join(separator); }

} // namespace

TKWBidUpdateService::TKWBidUpdateService(IPRXContextService *context, IPRXBidDataProvider *provider,
                                         VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXNewBidUpdateService(context, provider, plugins), m_wizardConfig(std::make_unique<TKWNewWizardConfig>())
{
    // getNewProjModel takes the template choice from this configuration, so it has to be filled
    // before the first load.
    m_wizardConfig->initData(context);
}

TKWBidUpdateService::~TKWBidUpdateService()
{
    // The containers belong to the base class and outlive this class's members, so the plug-ins
    // are taken out before they are destroyed.
    unregister(m_beforeUpdate, getBeforeUpdatePluginContainer());
    unregister(m_afterUpdateFuncData, getAfterUpdateFuncDataInLoadPluginContainer());
}

TKWNewWizardConfig *TKWBidUpdateService::getWizardConfig() const { return m_wizardConfig.get(); }
TKWBeforeUpdatePlugin *TKWBidUpdateService::getBeforeUpdatePlugin() const { return m_beforeUpdate.get(); }
TKWAfterUpdateFuncDataInLoadPlugin *TKWBidUpdateService::getAfterUpdateFuncDataInLoadPlugin() const
{
    return m_afterUpdateFuncData.get();
}

QString TKWBidUpdateService::findBidClassificationID()
{
    IPRXBidDataProvider *provider = getBidDataProvider();
    const QString id = provider ? provider->getBidClassificationID() : QString();
    if (!id.isEmpty())
        return id;
    // The provider's answer wins; the old file's own option is asked only when that is empty, and
    // an empty string is returned when neither knows the classification.
    KDSRecord option = firstRecord(getOldProjModel(), ptnBidOption);
    return option.isNull() || !option.hasField(fieldBidClassificationID()) ? QString()
                                                                           : option.asString(fieldBidClassificationID());
}

KDSModel TKWBidUpdateService::getNewProjModel()
{
    // Later calls must get the same model, because callers write into it. A load that gave a null
    // model is tried again on the next call.
    if (!m_newProjModel.isNull())
        return m_newProjModel;
    IPRXBidDataProvider *provider = getBidDataProvider();
    m_newProjModel = loadRegionTemplate(getContextService(), m_wizardConfig->getConfigBid(findBidClassificationID()),
                                        provider ? provider->getBidFile() : QString());
    return m_newProjModel;
}

void TKWBidUpdateService::dealBidProModel()
{
    PRXNewBidUpdateService::dealBidProModel();
    fillBidIdentify();
}

void TKWBidUpdateService::fillBidIdentify()
{
    KDSTable oldOption = businessTable(getOldProjModel(), ptnJL_Option);
    // An old file that had the field keeps its identity; a new one is worked out only for files
    // from before it.
    if (schemaHas(oldOption, fieldBidIdentify()))
        return;
    const KDSModel newModel = getNewProjModel();
    KDSRecord newOption = firstRecord(newModel, ptnJL_Option);
    if (newOption.isNull() || !newOption.hasField(fieldBidIdentify()))
        return;
    newOption.setValue(fieldBidIdentify(), TKWSingleReportUtils::getBidIdentify(newModel));
}

void TKWBidUpdateService::doRegistCommonPluginsBeforeRigons()
{
    PRXNewBidUpdateService::doRegistCommonPluginsBeforeRigons();
    registerOnce(m_beforeUpdate, getBeforeUpdatePluginContainer());
    // Versions are compared as numbers, since comparing the strings would order them character by
    // character. A file exactly at c_s1603Version does not get this plug-in.
    if (getOldVersion() < PRXInstallPathUtils::versionStrToInt64(c_s1603Version))
        registerOnce(m_afterUpdateFuncData, getAfterUpdateFuncDataInLoadPluginContainer());
}

PRXNewJobUpdateService *TKWBidUpdateService::createNewJobUpdateService(IPRXContextService *context,
                                                                       IPRXJobDataProvider *provider,
                                                                       VNOList<IVNOServicePluginFacade *> *plugins)
{
    // Asking for the new model here loads it if need be, so the job service gets the node rows of
    // the upgraded bid, not of the old one.
    return new TKWJobUpdateService(context, provider, plugins, businessTable(getNewProjModel(), ptnBidNode));
}

PRXBaseUpdateModelHandler *TKWBidUpdateService::createUpdateBidModelHandler()
{
    return new TKWUpdateNewBidModelHandler(getBidType(), m_wizardConfig.get(), getContextService(),
                                           getBidClassificationConfig(), getBidDataProvider(), this);
}

void TKWBidUpdateService::syncUpdatedJobToBid(KDSRecord bidNode, KDSModel jobModel)
{
    if (bidNode.isNull() || jobModel.isNull())
        return;
    const KDSModel bidModel = bidNode.model();
    TKWSyncJobResToBid::syncAllJobResToBid(bidModel, jobModel, bidNode.id());
    TKWSyncJobResToBid::upgradeJobOptionPeriod(bidModel, jobModel, bidNode.id());
    // The job's present cost index is copied to the node only when bid and job stand in the same
    // period. Otherwise the node's list is just completed with the ids it lacks. The period data
    // below are completed in both cases.
    if (isSameCurPeriod(bidModel, jobModel))
        PRXBidSyncUtils::syncCostIndex(jobModel, bidNode);
    else
        mergeBidNodeCostList(bidNode, jobModel);
    mergeCostIndexPeriodData(bidNode, jobModel);
}

bool TKWBidUpdateService::isSameCurPeriod(const KDSModel &bidModel, const KDSModel &jobModel)
{
    KDSRecord bidOption = firstRecord(bidModel, ptnJL_Option);
    KDSRecord jobOption = firstRecord(jobModel, ptnJL_Option);
    // An unset period never matches, not even another unset one, so such a job takes the merge
    // path.
    if (bidOption.isNull() || jobOption.isNull() || !bidOption.hasField(fieldCurPeriodID())
        || !jobOption.hasField(fieldCurPeriodID()) || bidOption.isNull(fieldCurPeriodID())
        || jobOption.isNull(fieldCurPeriodID()))
        return false;
    return bidOption.asInteger(fieldCurPeriodID()) == jobOption.asInteger(fieldCurPeriodID());
}

bool TKWBidUpdateService::isBeforeSBAndSDProject(const KDSModel &jobModel)
{
    KDSRecord option = firstRecord(jobModel, ptnOption);
    return !option.isNull() && option.hasField(fieldIsBeforeSBAndSDProject())
           && option.asBoolean(fieldIsBeforeSBAndSDProject());
}

void TKWBidUpdateService::mergeBidNodeCostList(KDSRecord bidNode, const KDSModel &jobModel)
{
    if (!isBeforeSBAndSDProject(jobModel) || !bidNode.hasField(fieldCostList()))
        return;
    // The node's list reads like "1=250;2=30", which gives the entries 1 and 2 with their values
    // kept as text.
    std::map<int, QString> map = parseCostIdList(bidNode.asString(fieldCostList()), QStringLiteral(";"),
                                                 QStringLiteral("="));
    const QStringList items = mergeCostIndexIds(businessTable(jobModel, ptnCostIndex), map, QStringLiteral("="));
    bidNode.setValue(fieldCostList(), joinItems(items, QStringLiteral(";")));
}

void TKWBidUpdateService::mergeCostIndexPeriodData(KDSRecord bidNode, const KDSModel &jobModel)
{
    if (!isBeforeSBAndSDProject(jobModel))
        return;
    KDSTable periods = periodRows(bidNode, fieldPeriodDetail());
    if (periods.isNull())
        return;
    KDSTable costIndex = businessTable(jobModel, ptnCostIndex);
    for (int r = 0; r < periods.recordCount(); ++r) {
        KDSRecord row = periods.record(r);
        if (!row.hasField(fieldBidNodePeriodData()))
            continue;
        // Here the semicolon separates id from value and the bar separates items, as in
        // "1;250|2;30". Swapping the separators with those of the cost list would damage the
        // stored text.
        std::map<int, QString> map =
            parseCostIdList(row.asString(fieldBidNodePeriodData()), QStringLiteral("|"), QStringLiteral(";"));
        // a row that holds the marker was rewritten before
        if (map.count(c_nMarkerId) != 0)
            continue;
        const QStringList items = mergeCostIndexIds(costIndex, map, QStringLiteral(";"));
        row.setValue(fieldBidNodePeriodData(), joinItems(items, QStringLiteral("|")));
    }
}

std::map<int, QString> TKWBidUpdateService::parseCostIdList(const QString &text, const QString &itemSeparator,
                                                            const QString &pairSeparator)
{
    std::map<int, QString> map;
    const QStringList items = text.split(itemSeparator, Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QStringList parts = item.split(pairSeparator, Qt::SkipEmptyParts);
        // An item without a value, such as "7=", splits into one part and is dropped. When an id
        // occurs twice the later value wins: "3=10;x=4;3=12" leaves only 3 with 12.
        if (parts.size() < 2)
            continue;
        // a key that is no integer is a damaged item, not the id 0
        bool ok = false;
        const int id = parts.at(0).trimmed().toInt(&ok);
        if (!ok)
            continue;
        map[id] = parts.at(1);
    }
    return map;
}

std::vector<int> TKWBidUpdateService::getCustomJCCostIds(const KDSTable &costIndex)
{
    std::vector<int> ids;
    if (costIndex.isNull())
        return ids;
    // The option is reached through the database of the cost index table, so the custom ids are
    // those of the same job.
    KDSTable option = costIndex.database().findTable(ptnJL_Option);
    KDSRecord row = option.isNull() || option.recordCount() == 0 ? KDSRecord() : option.record(0);
    if (row.isNull() || !row.hasField(fieldCustomJCCostIds()))
        return ids;
    const QString text = row.asString(fieldCustomJCCostIds());
    if (text.isEmpty())
        return ids;
    const QStringList parts = text.split(QLatin1Char(','));
    // Empty or unreadable parts become 0 and are not dropped: "5,,x" gives 5, 0, 0. The summing
    // below has to cope with such repeats.
    for (const QString &part : parts)
        ids.push_back(strToIntDef(part, 0));
    return ids;
}

// Completes the map in place with ids of the cost index table that it lacks, then returns it as
// text items. Values already in the map are not changed.
QStringList TKWBidUpdateService::mergeCostIndexIds(const KDSTable &costIndex, std::map<int, QString> &map,
                                                   const QString &pairSeparator)
{
    for (int r = 0; !costIndex.isNull() && r < costIndex.recordCount(); ++r) {
        const int id = costIndex.record(r).id();
        if (map.count(id) != 0)
            continue;
        // in 64 bits: no id can make the base id overflow
        const qint64 base = qint64(id) - c_nMappedIdOffset;
        // Ids from the offset up to the offset plus the width mirror a base id: the row with id
        // offset + 7 takes the value of entry 7. This range test gives the first answer, before
        // doQueryNeedUpdateCostList is consulted.
        bool wanted = base >= 0 && base < c_nMappedIdWidth;
        // Below the range of int the base id is pinned to the smallest int, since narrowing it
        // directly would give an unrelated id.
        int baseID = base >= std::numeric_limits<int>::min() ? int(base) : std::numeric_limits<int>::min();
        doQueryNeedUpdateCostList(id, baseID, wanted);
        if (!wanted)
            continue;
        // The lookup also sees entries added for earlier rows, so the order of the table can
        // matter. With no base entry the id is left out, not written as empty.
        const auto source = map.find(baseID);
        if (source != map.end())
            map[id] = source->second;
        // For this id the sum replaces any value just taken from the base id.
        if (id == c_nSummedId) {
            std::vector<int> summed(std::begin(c_summedIds), std::end(c_summedIds));
            const std::vector<int> custom = getCustomJCCostIds(costIndex);
            summed.insert(summed.end(), custom.begin(), custom.end());
            // an id listed twice (a trailing comma, a custom id repeating a fixed one) counts once
            std::set<int> seen;
            double sum = 0.0;
            // With 1 at 100, 1000800 at 20, 5 at 3 and custom ids "1,5", the sum is 123: the
            // second 1 is not added again. Ids without an entry add nothing.
            for (int k : summed) {
                const auto value = map.find(k);
                if (value != map.end() && seen.insert(k).second)
                    sum += strToFloat(value->second);
            }
            map[id] = floatToStr(sum);
        }
    }
    QStringList items;
    // The map is ordered, so the list comes out by ascending id, whatever order the stored text
    // had. Entries without a row in the cost index table are kept.
    for (const auto &entry : map)
        items << QString::number(entry.first) % pairSeparator % entry.second;
    return items;
}
