#pragma once

// Saving a model in a test: a failure fails the test with the engine's message.

#include "KDSModel.h"

#include <QString>
#include <QtTest>

namespace tkwtest {

/// Saves the model; false with the engine's message when the save failed.
bool saveModel(const KDSModel &model, const QString &path, QString *error);

} // namespace tkwtest

/// Saves the model to the path, or fails the test with the reason.
#define TKW_SAVE_MODEL(model, path)                                                                  \
    do {                                                                                             \
        QString tkwSaveError_;                                                                       \
        if (!tkwtest::saveModel((model), (path), &tkwSaveError_))                                    \
            QFAIL(qPrintable(tkwSaveError_));                                                        \
    } while (false)
