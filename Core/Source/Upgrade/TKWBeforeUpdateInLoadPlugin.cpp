/*
 * Holds only the out-of-line destructor; the behaviour is all inherited.
 */
#include "TKWBeforeUpdateInLoadPlugin.h"

TKWBeforeUpdateInLoadPlugin::~TKWBeforeUpdateInLoadPlugin() = default;
