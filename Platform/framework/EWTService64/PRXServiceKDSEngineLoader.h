#pragma once

#include "prx_export.h"

#include <QString>

/// Starts the supplier services of the data engine. It keeps no state.
class PRX_EXPORT PRXServiceKDSEngineLoader
{
public:
    PRXServiceKDSEngineLoader() = default;
    PRXServiceKDSEngineLoader(const PRXServiceKDSEngineLoader &) = default;
    PRXServiceKDSEngineLoader(PRXServiceKDSEngineLoader &&) = default;
    PRXServiceKDSEngineLoader &operator=(const PRXServiceKDSEngineLoader &) = default;
    PRXServiceKDSEngineLoader &operator=(PRXServiceKDSEngineLoader &&) = default;
    virtual ~PRXServiceKDSEngineLoader();

    /// The framework has no supplier service to start; the call is recorded with its text.
    virtual void initEngine(QString &text);
};
