/*
 * Plain storage for the answers about a bid: each setter overwrites one member and the matching
 * getter returns it, with no check of the value, no link between the members and no notice to
 * readers of an earlier answer.
 */
#include "PRXBidInfo.h"

bool PRXBidInfo::getIsLoadRateOption() { return m_isLoadRateOption; }
int PRXBidInfo::getBidSubType() { return m_bidSubType; }
int PRXBidInfo::getBidType() { return m_bidType; }
bool PRXBidInfo::getIsBidEditorMode() { return m_isBidEditorMode; }
bool PRXBidInfo::getIsBuildingEditorMode() { return m_isBuildingEditorMode; }
bool PRXBidInfo::getIsBuildingScope() { return m_isBuildingScope; }

void PRXBidInfo::setIsLoadRateOption(bool value) { m_isLoadRateOption = value; }
void PRXBidInfo::setBidSubType(int value) { m_bidSubType = value; }
void PRXBidInfo::setBidType(int value) { m_bidType = value; }
void PRXBidInfo::setIsBidEditorMode(bool value) { m_isBidEditorMode = value; }
void PRXBidInfo::setIsBuildingEditorMode(bool value) { m_isBuildingEditorMode = value; }
void PRXBidInfo::setIsBuildingScope(bool value) { m_isBuildingScope = value; }
