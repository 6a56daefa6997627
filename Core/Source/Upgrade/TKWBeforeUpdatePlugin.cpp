/*
 * Holds only the out-of-line destructor; the behaviour is all inherited.
 */
#include "TKWBeforeUpdatePlugin.h"

TKWBeforeUpdatePlugin::~TKWBeforeUpdatePlugin() = default;
