#pragma once

#include "prx_export.h"

#include <QString>

/// The host's progress form, fed by long operations with a text and a percentage. Called on the main
/// thread only.
class PRX_EXPORT IPRXProgressForm
{
public:
    virtual ~IPRXProgressForm() = default;

    /// Opens the progress with its first text.
    virtual void start(const QString &text) = 0;
    /// Shows text and percent (0 to 100).
    virtual void setProgress(const QString &text, int percent) = 0;
    /// Closes the progress.
    virtual void finish() = 0;
};
