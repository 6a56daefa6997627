#pragma once

#include "FakeRegionPluginPlumbing.h"
#include "IPRXBidOptionPlugin.h"
#include "IPRXJobOptionPlugin.h"
#include "IVNORegionPlugin.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace tkwtest {

/// A region plug-in answering option switches of bids and jobs from its values.
class FakeOptionRegionPlugin : public IVNORegionPlugin,
                               public FakeRegionPluginPlumbing,
                               public IPRXBidOptionPlugin,
                               public IPRXJobOptionPlugin
{
public:
    bool getRegionBoolOption(const QString &key, const QString &text, bool defaultValue = false) override;
    bool queryRegionBoolOption(const QString &key, const QString &text, bool &value) override;

    QHash<QString, bool> values;
    QStringList asked;
};

} // namespace tkwtest
