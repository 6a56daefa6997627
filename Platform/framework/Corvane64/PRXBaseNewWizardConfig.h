#pragma once

#include "prx_export.h"

#include "KDSModel.h"
#include "KDSRecord.h"

#include <QString>

class IPRXBidDataProvider;
class IPRXContextService;

/// The template configuration of a region: which template file a new bid, job or editor is built
/// from, and which template hash identifies it. initData reads it from the region folder
/// (getRegionPath + "Config/TemplateConfig.KDS", see docs/PLATFORM.md for its tables); a region
/// without that file has an empty configuration, in which every lookup finds nothing.
///
/// Template answers are paths relative to the region folder; hash answers are texts. Values taken
/// from project files (series and classification ids) go into the conditions as quoted text
/// literals, so that a quote inside one stays part of the value.
class PRX_EXPORT PRXBaseNewWizardConfig
{
public:
    PRXBaseNewWizardConfig();
    virtual ~PRXBaseNewWizardConfig();
    PRXBaseNewWizardConfig(const PRXBaseNewWizardConfig &) = delete;
    PRXBaseNewWizardConfig &operator=(const PRXBaseNewWizardConfig &) = delete;

    /// Reads the configuration of the context's region (getRegionPath, called virtually), replacing
    /// what was read before. Without a context, or when the region has no configuration file, the
    /// configuration is empty. A file that cannot be read throws KDSException.
    void initData(IPRXContextService *context);

    /// Stores the template hash of the job at that index of the provider's job list (getConfigJobHash
    /// of its series) into the provider; an empty text when there is none.
    virtual void initJobHashValue(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID);
    /// The job template of the series: the first job record of the classification that is no hash
    /// record (see docs/PLATFORM.md for the choice of classification by BQDBID).
    virtual QString getConfigJobBySeries(const QString &seriesID, const int &BQDBID);
    /// getConfigJobBySeries for the series of the job at that index of the provider's job list.
    virtual QString getConfigJob(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID);
    /// The first hash record of the classification.
    virtual QString getConfigJobHash(const QString &seriesID, const int &BQDBID);
    /// The region folder of the context's two region texts.
    virtual QString getRegionPath(IPRXContextService *context);

    /// The bid template of the bid classification; empty when there is none.
    QString getConfigBid(const QString &classificationID);
    /// The template hash of the bid classification; empty when there is none.
    QString getConfigBidHsah(const QString &classificationID);
    /// The bid editor template of the classification for the series, else the one for every series.
    QString getConfigBidEditor(const QString &classificationID, const QString &seriesID);
    /// The building editor template, chosen as getConfigBidEditor chooses.
    QString getConfigBuildingEditor(const QString &classificationID, const QString &seriesID);
    /// Stores the template hash of the provider's classification into the provider.
    void initBidHashValue(IPRXBidDataProvider *provider);

    /// Whether the job classifications carry a bill standard id (BQDBID).
    bool isExistBQDBID() const;
    /// The configuration as read; null before initData or when the region has none.
    KDSModel getConfigModel() const;

protected:
    /// The first job record, in table order, that satisfies the condition (an expression of the
    /// engine's language over the job records); null when none does. A bad condition throws
    /// KDSException.
    KDSRecord getJobConfigFileRecord(const QString &filter) const;

private:
    QString bidValue(const QString &name, const QString &classificationID, const QString &seriesID, bool bySeries) const;
    KDSRecord jobRecord(const QString &condition, const QString &seriesID, int BQDBID) const;

    KDSModel m_config;
};
