#pragma once

#include "TKWCopyPRXToVELD.h"

/// Converts a pricing job model that the caller has loaded into a job outside the contract, and hands
/// the converted model back instead of saving it. Runs wholly on the caller's thread.
class TKW_EXPORT TKWHTWCopyPRXToVELD : public TKWCopyPRXToVELD
{
public:
    using TKWCopyPRXToVELD::TKWCopyPRXToVELD;

    /// The contract-outside template of the source's series and bill standard (the contract-inside one
    /// when the series has none).
    QString getTemplateFile(KDSModel source) override;
    /// A job outside the contract has no adjustable resources.
    void initResourceData(KDSModel model) override;
    /// A job outside the contract keeps its pricing summary.
    void translateSummary(KDSModel model) override;
    QString getCoreCostIndexFile(const QString &regionName, const QString &secondText) override;
    QString getRegionCostIndexFile(const QString &regionName, const QString &secondText) override;

    /// Caller's thread. Loads the template, converts source into it and keeps it as the result; nothing
    /// is saved. On a failure the result stays empty and the exception passes on.
    virtual void transitionFromModel(KDSModel source);
    /// Caller's thread. The converted model; null before transitionFromModel succeeded.
    KDSModel getResultModel() const;
};
