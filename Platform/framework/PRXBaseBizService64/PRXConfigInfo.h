#pragma once

#include "IPRXConfigInfo.h"

/// The configuration information of the framework: a settable text, empty by default.
class PRX_EXPORT PRXConfigInfo : public IPRXConfigInfo
{
public:
    QString getConfigText() override;
    void setConfigText(const QString &text);

private:
    QString m_configText;
};
