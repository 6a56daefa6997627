#pragma once

#include "PRXUpdateNewBidModelHandler.h"
#include "TKWService_export.h"

class TKWNewWizardConfig;

/// The bid file's model handler: decides by template hash whether the bid model is current, leaves
/// the cost-set table to the template, and moves the period values older bid files kept as text in
/// their bid nodes into the nested period rows.
class TKW_EXPORT TKWUpdateNewBidModelHandler : public PRXUpdateNewBidModelHandler
{
public:
    /// The wizard configuration is borrowed. The project version is read here, once, from the bid
    /// data provider's work path.
    TKWUpdateNewBidModelHandler(PRXBidType bidType, TKWNewWizardConfig *wizardConfig, IPRXContextService *context,
                                PRXClassificationConfig *bidClassificationConfig, IPRXBidDataProvider *provider,
                                PRXNewBidUpdateService *service);
    ~TKWUpdateNewBidModelHandler() override;

    /// The template-hash test, decided once per handler: a stored hash that equals the expected one
    /// ignoring case is current (nothing written); otherwise the expected hash is stored (taken back
    /// should the upgrade fail) and the model changed. Without a provider or a configuration the
    /// model counts as changed and nothing is stored.
    bool isSameModel() override;
    /// ptnJC_CostSetType.
    QStringList getBidUpdateIgnoreTables() override;
    /// migratePeriodData.
    void afterBidModelUpdate() override;

    /// The provider's classification id, else BidOption.BidClassificationID of the old model (empty
    /// when neither has one).
    QString findBidClassificationID();
    /// Moves the old bid nodes' period text into the new model, then the summary's period data.
    /// Nothing when either model is empty.
    void migratePeriodData();
    /// The old nodes' JL_PeriodData items into the nested period rows of the new nodes of the same
    /// id. Items whose period id is no positive integer and malformed items are skipped; an empty
    /// rest makes its row but adds no empty part, and a part a row holds already is not appended
    /// again, so a second run appends nothing.
    void migratePeriodDataOfBidNode(KDSModel newModel, KDSModel oldModel);
    /// The repair of period text written by the version "5.2300.2.527": items of keys starting
    /// with "0" and malformed items dropped, one value per key (the last), keys in text order, each
    /// item closed by "|".
    static QString adjustPeriodDataText(const QString &text);

    /// versionStrToInt64 of the project's version text; -1 for none.
    qint64 getProjectVersion() const;

private:
    TKWNewWizardConfig *m_wizardConfig;
    qint64 m_projectVersion;
    bool m_decided = false;
    bool m_isSame = false;
};
