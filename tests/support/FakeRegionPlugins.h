#pragma once

// The region plug-in fakes together.

#include "FakeBidProjectRegionPlugin.h"
#include "FakeJobHTRegionPlugin.h"
#include "FakeOptionRegionPlugin.h"
#include "FakeRegionPluginPlumbing.h"
