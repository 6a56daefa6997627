#pragma once

#include "IPRXServicePlugin.h"

#include <QString>

/// Answers the option switches of a bid. A switch is named by its key; the text narrows it.
class PRX_EXPORT IPRXBidOptionPlugin : public virtual IPRXServicePlugin
{
public:
    /// The switch's value; the default when nobody has a value for it.
    virtual bool getRegionBoolOption(const QString &key, const QString &text, bool defaultValue = false) = 0;
    /// Writes the switch's value into value and answers true; answers false and leaves value alone
    /// when nobody has a value for it.
    virtual bool queryRegionBoolOption(const QString &key, const QString &text, bool &value) = 0;
};
