#pragma once

#include "PRXBidOption.h"
#include "TKWService_export.h"

/// The option switches of a measurement bid. Three are answered with the product's defaults when no
/// region plug-in has a value; every other switch is the framework's.
class TKW_EXPORT TKWBidOption : public PRXBidOption
{
public:
    explicit TKWBidOption(IPRXBidProjectService *projectService);
    ~TKWBidOption() override;

    /// True unless a region plug-in says otherwise.
    bool getIsNeedShowTaxMethodLoadPriceOption() override;
    /// False unless a region plug-in says otherwise.
    bool getIsNeedShowSpecialTaxMetholdLoadPriceOption() override;
    /// False unless a region plug-in says otherwise.
    bool getIsPreBalanceAmount() override;
};
