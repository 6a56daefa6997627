/*
 * Keeps one text in memory; the getter returns what was last set.
 */
#include "PRXConfigInfo.h"

QString PRXConfigInfo::getConfigText() { return m_configText; }
void PRXConfigInfo::setConfigText(const QString &text) { m_configText = text; }
