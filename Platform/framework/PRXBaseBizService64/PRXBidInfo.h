#pragma once

#include "IPRXBidInfo.h"

/// The bid information of the framework. Every answer can be set; the defaults are: load-rate
/// options offered, bid type 1, sub-type 0, no editor modes, no building scope.
class PRX_EXPORT PRXBidInfo : public IPRXBidInfo
{
public:
    bool getIsLoadRateOption() override;
    int getBidSubType() override;
    int getBidType() override;
    bool getIsBidEditorMode() override;
    bool getIsBuildingEditorMode() override;
    bool getIsBuildingScope() override;

    void setIsLoadRateOption(bool value);
    void setBidSubType(int value);
    void setBidType(int value);
    void setIsBidEditorMode(bool value);
    void setIsBuildingEditorMode(bool value);
    void setIsBuildingScope(bool value);

private:
    bool m_isLoadRateOption = true;
    int m_bidSubType = 0;
    int m_bidType = 1;
    bool m_isBidEditorMode = false;
    bool m_isBuildingEditorMode = false;
    bool m_isBuildingScope = false;
};
