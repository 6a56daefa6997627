#pragma once

#include "PRXServiceKDSEngineLoader.h"
#include "TKWService_export.h"

/// The library's engine loader: the framework's engine services, then the data engine. It keeps no
/// state; copies and moves are the implicit ones.
class TKW_EXPORT TKWServiceKDSEngineLoader : public PRXServiceKDSEngineLoader
{
public:
    /// The framework loader's initEngine with the text, then the data engine's; the data engine's
    /// answer is dropped and the text is never read here.
    void initEngine(QString &text) override;
};
