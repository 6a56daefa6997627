/*
 * Holds only the out-of-line destructor; the behaviour is all inherited.
 */
#include "TKWAfterUpdateFuncDataInLoadPlugin.h"

TKWAfterUpdateFuncDataInLoadPlugin::~TKWAfterUpdateFuncDataInLoadPlugin() = default;
