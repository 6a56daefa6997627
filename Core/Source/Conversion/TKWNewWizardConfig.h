#pragma once

#include "PRXBaseNewWizardConfig.h"
#include "TKWService_export.h"

#include <QStringList>

/// Finds the template and the template hash of a measurement job by its series id, its bill standard
/// (BQDBID) and its contract type (JL_HTType: 0 inside the contract, 1 the contract job, 2 outside the
/// contract). Made with new by its owner, given the owner's context service through initData, and
/// deleted by the owner.
///
/// Every lookup takes the first matching record: when the records carry BQDBID, first the record of
/// exactly that bill standard, then the one whose BQDBID is null; otherwise the record of the series.
class TKW_EXPORT TKWNewWizardConfig : public PRXBaseNewWizardConfig
{
public:
    /// Stores the contract-inside template hash of the job's series (the provider's node
    /// classification of the job index) into the provider, an empty text when there is none, whatever
    /// the job's contract type. Nothing is stored without a provider.
    void initJobHashValue(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID) override;
    /// The template of a contract-inside job; empty when there is none.
    QString getConfigJobBySeries(const QString &seriesID, const int &BQDBID) override;
    /// The framework's answer.
    QString getConfigJob(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID) override;
    /// The template hash of a contract-inside job; empty when there is none.
    QString getConfigJobHash(const QString &seriesID, const int &BQDBID) override;
    /// The region folder of the context's region name and second region text.
    QString getRegionPath(IPRXContextService *context) override;

    /// The configuration record of the contract job; null when there is none.
    KDSRecord findHTJobConfigRecord(const QString &seriesID, const int &BQDBID);
    /// The template of the contract job; empty when there is none.
    QString getConfigHTJob(const QString &seriesID, const int &BQDBID);
    /// The template of a contract-outside job, else the contract-inside one (getConfigJobBySeries).
    QString getConfigHTWJob(const QString &seriesID, const int &BQDBID);
    /// The template hash of a contract-outside job. Without one: when the records carry BQDBID, the
    /// contract-inside hash (getConfigJobHash); otherwise an empty text.
    QString getConfigHTWJobHash(const QString &seriesID, const int &BQDBID);
    /// The template hash of the contract job; empty when there is none.
    QString getConfigHTJobHash(const QString &seriesID, const int &BQDBID);

private:
    /// The record of one lookup: its conditions without, with and with a null BQDBID, in this order.
    KDSRecord findRecord(const QStringList &conditions, const QString &seriesID, int BQDBID) const;
};
