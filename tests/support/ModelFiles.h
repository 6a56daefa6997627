#pragma once

// Tests that need model files on disk turn on by themselves once the engine writes and reads model
// files: until then saving answers "not built yet", and such a test is skipped with that reason.

#include "KDSModel.h"

#include <QString>
#include <QtTest>

namespace tkwtest {

/// Saves the model; false with the reason when the engine cannot write model files yet. Any other
/// failure throws.
bool saveModel(const KDSModel &model, const QString &path, QString *reason);
/// Whether the engine writes and reads model files (probed once in a temporary folder).
bool modelFilesAvailable(QString *reason);

} // namespace tkwtest

/// Saves the model to the path, or skips the test while the engine cannot write model files.
#define TKW_SAVE_MODEL_OR_SKIP(model, path)                                                          \
    do {                                                                                             \
        QString tkwSkipReason_;                                                                      \
        if (!tkwtest::saveModel((model), (path), &tkwSkipReason_))                                   \
            QSKIP(qPrintable(tkwSkipReason_));                                                       \
    } while (false)

/// Skips the test while the engine cannot write and read model files.
#define TKW_REQUIRE_MODEL_FILES()                                                                    \
    do {                                                                                             \
        QString tkwSkipReason_;                                                                      \
        if (!tkwtest::modelFilesAvailable(&tkwSkipReason_))                                          \
            QSKIP(qPrintable(tkwSkipReason_));                                                       \
    } while (false)
