/*
 * Loads a region's template configuration into m_config and answers template and hash lookups from
 * three of its tables. initData has to run first; until then the model is null and the lookups
 * return empty texts. Job lookups write a condition with a %1 placeholder and go through jobRecord
 * and getJobConfigFileRecord, while bid and editor lookups share bidValue. Where a row can be
 * specific or general, the specific one is tried first, and valueOf turns the row found into text.
 */
#include "PRXBaseNewWizardConfig.h"

#include "IPRXBidDataProvider.h"
#include "IPRXContextService.h"
#include "KDSDatabase.h"
#include "KDSExprUtils.h"
#include "KDSTable.h"
#include "PRXDebugLogUtils.h"
#include "PRXInstallPathUtils.h"
#include "PRXShareKDSUtils.h"
#include "VNOFileUtils.h"

namespace {

const QString c_sConfigFile = QStringLiteral("Config/TemplateConfig.KDS");
const QString c_sJobConfig = QStringLiteral("JobConfig");
const QString c_sJobClassification = QStringLiteral("JobClassification");
const QString c_sBidConfig = QStringLiteral("BidConfig");
const QString c_sBQDBID = QStringLiteral("BQDBID");
const QString c_sValue = QStringLiteral("Value");

const QString c_sBidTemplate = QStringLiteral("BidTemplate");
const QString c_sBidHash = QStringLiteral("BidHash");
const QString c_sBidEditor = QStringLiteral("BidEditor");
const QString c_sBuildingEditor = QStringLiteral("BuildingEditor");

// Covers both a null model and one without databases, so the lookups only have to test the
// returned table for null.
KDSTable configTable(const KDSModel &config, const QString &name)
{
    return config.isNull() || config.databaseCount() == 0 ? KDSTable() : config.database(0).findTable(name);
}

QString valueOf(const KDSRecord &record)
{
    return record.isNull() ? QString() : record.asString(c_sValue);
}

} // namespace

PRXBaseNewWizardConfig::PRXBaseNewWizardConfig() = default;
PRXBaseNewWizardConfig::~PRXBaseNewWizardConfig() = default;

KDSModel PRXBaseNewWizardConfig::getConfigModel() const { return m_config; }

void PRXBaseNewWizardConfig::initData(IPRXContextService *context)
{
    // Cleared before the checks, so neither an early return nor a throwing load leaves the
    // previous region's model in place.
    m_config = KDSModel();
    if (!context)
        return;
    // Joined without a separator, so getRegionPath, overrides included, must return a folder that
    // ends with one.
    const QString file = getRegionPath(context) + c_sConfigFile;
    if (!fileExists(file)) {
        PRXDebugLogUtils::getInstance()->writeLog(QStringLiteral("the region has no template configuration \"%1\"").arg(file),
                                                  __FILE__, QStringLiteral("PRXBaseNewWizardConfig::initData"), __LINE__);
        return;
    }
    m_config = PRXShareKDSUtils::loadKDSModel(file, true, true, false, false);
}

QString PRXBaseNewWizardConfig::getRegionPath(IPRXContextService *context)
{
    return PRXInstallPathUtils::getYFMRegionPath(context->getRegionName(), context->getRegionSecondText());
}

bool PRXBaseNewWizardConfig::isExistBQDBID() const
{
    const KDSTable classifications = configTable(m_config, c_sJobClassification);
    return !classifications.isNull() && classifications.schema().findFieldSchema(c_sBQDBID).isValid();
}

KDSRecord PRXBaseNewWizardConfig::getJobConfigFileRecord(const QString &filter) const
{
    const KDSTable jobs = configTable(m_config, c_sJobConfig);
    return jobs.isNull() ? KDSRecord() : jobs.locateEx(filter, 0);
}

// The condition names the series as %1. With bill standards the classification of exactly that
// BQDBID comes first, then the one for every bill standard (BQDBID null).
KDSRecord PRXBaseNewWizardConfig::jobRecord(const QString &condition, const QString &seriesID, int BQDBID) const
{
    const QString series = KDSExprUtils::quotedText(seriesID);
    // Without the column the condition must not name BQDBID, so the series alone decides.
    if (!isExistBQDBID())
        return getJobConfigFileRecord(condition.arg(series));
    // Both values go in through one arg() call, so a %2 inside the series id is not filled in a
    // second time. For BQDBID 3 the added part compares with 3; the rows where it is null are
    // asked only when this finds none.
    const KDSRecord exact = getJobConfigFileRecord(
        QString(condition + QStringLiteral(" and (~JobClassificationID.BQDBID = %2)")).arg(series, QString::number(BQDBID)));
    if (!exact.isNull())
        return exact;
    return getJobConfigFileRecord(QString(condition + QStringLiteral(" and (~JobClassificationID.BQDBID is Null)")).arg(series));
}

QString PRXBaseNewWizardConfig::getConfigJobBySeries(const QString &seriesID, const int &BQDBID)
{
    // A Name containing Hash marks a hash record, so the zero test for Pos leaves the template
    // records. The series stays %1 here because jobRecord quotes and inserts it.
    return valueOf(jobRecord(QStringLiteral("(~JobClassificationID.SeriesID = %1) and (Pos('Hash', Name) = 0)"), seriesID, BQDBID));
}

QString PRXBaseNewWizardConfig::getConfigJobHash(const QString &seriesID, const int &BQDBID)
{
    return valueOf(jobRecord(QStringLiteral("(~JobClassificationID.SeriesID = %1) and (Pos('Hash', Name) > 0)"), seriesID, BQDBID));
}

QString PRXBaseNewWizardConfig::getConfigJob(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID)
{
    return provider ? getConfigJobBySeries(provider->getNodeClassificationID(jobIndex), BQDBID) : QString();
}

void PRXBaseNewWizardConfig::initJobHashValue(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID)
{
    if (provider)
        provider->setNodeTemplateHash(jobIndex, getConfigJobHash(provider->getNodeClassificationID(jobIndex), BQDBID));
}

QString PRXBaseNewWizardConfig::bidValue(const QString &name, const QString &classificationID, const QString &seriesID,
                                         bool bySeries) const
{
    const KDSTable bids = configTable(m_config, c_sBidConfig);
    if (bids.isNull())
        return QString();
    const QString condition = QStringLiteral("(Name = %1) and (BidClassificationID = %2)")
                                  .arg(KDSExprUtils::quotedText(name), KDSExprUtils::quotedText(classificationID));
    // Without bySeries the SeriesID column is left out of the condition, so the first row of that
    // name and classification is taken whatever its series.
    if (!bySeries)
        return valueOf(bids.locateEx(condition, 0));
    // The series is joined on with + and not with another arg(), because a % followed by a digit
    // in the classification id would then be taken for a placeholder.
    const KDSRecord exact = bids.locateEx(condition + QStringLiteral(" and (SeriesID = ") + KDSExprUtils::quotedText(seriesID)
                                              + QLatin1Char(')'),
                                          0);
    // A row for the exact series wins even when its Value is empty; the search falls back only
    // when there is no such row.
    if (!exact.isNull())
        return valueOf(exact);
    return valueOf(bids.locateEx(condition + QStringLiteral(" and (SeriesID is Null)"), 0));
}

QString PRXBaseNewWizardConfig::getConfigBid(const QString &classificationID)
{
    return bidValue(c_sBidTemplate, classificationID, QString(), false);
}

QString PRXBaseNewWizardConfig::getConfigBidHsah(const QString &classificationID)
{
    return bidValue(c_sBidHash, classificationID, QString(), false);
}

QString PRXBaseNewWizardConfig::getConfigBidEditor(const QString &classificationID, const QString &seriesID)
{
    return bidValue(c_sBidEditor, classificationID, seriesID, true);
}

QString PRXBaseNewWizardConfig::getConfigBuildingEditor(const QString &classificationID, const QString &seriesID)
{
    return bidValue(c_sBuildingEditor, classificationID, seriesID, true);
}

void PRXBaseNewWizardConfig::initBidHashValue(IPRXBidDataProvider *provider)
{
    if (provider)
        provider->setBidTemplateHash(getConfigBidHsah(provider->getClassificationID()));
}
