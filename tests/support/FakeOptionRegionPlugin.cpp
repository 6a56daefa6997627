/*
 * Answers option switches from a table the test fills and records the keys asked for,
 * getRegionBoolOption going through queryRegionBoolOption for both.
 */
#include "FakeOptionRegionPlugin.h"

namespace tkwtest {

bool FakeOptionRegionPlugin::getRegionBoolOption(const QString &key, const QString &text, bool defaultValue)
{
    bool value = defaultValue;
    return queryRegionBoolOption(key, text, value) ? value : defaultValue;
}

bool FakeOptionRegionPlugin::queryRegionBoolOption(const QString &key, const QString &, bool &value)
{
    asked << key;
    // A missing key leaves value untouched, so getRegionBoolOption falls back to its default.
    if (!values.contains(key))
        return false;
    value = values.value(key);
    return true;
}

} // namespace tkwtest
