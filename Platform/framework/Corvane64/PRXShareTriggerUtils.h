#pragma once

#include "prx_export.h"

#include "KDSAfterInsertRecordEvent.h"
#include "KDSAfterUpdateFieldEvent.h"
#include "KDSModel.h"

#include <QString>

/// Attaching and detaching the engine's sinks. A model without the table or field attaches nothing
/// (templates of older data models lack optional tables); a null model is ignored.
class PRX_EXPORT PRXShareTriggerUtils
{
public:
    static void attachAfterFieldUpdate(const KDSModel &model, const QString &database, const QString &table,
                                       const QString &field, const KDSAfterUpdateFieldEvent &event, const QString &description);
    static void detachAfterFieldUpdate(const KDSModel &model, const QString &database, const QString &table,
                                       const QString &field, const KDSAfterUpdateFieldEvent &event);
    /// Detaches every sink of the field attached with the description.
    static void detachAfterFieldUpdate(const KDSModel &model, const QString &database, const QString &table,
                                       const QString &field, const QString &description);
    static void attachAfterInsertRecord(const KDSModel &model, const QString &database, const QString &table,
                                        const KDSAfterInsertRecordEvent &event, const QString &description);
    static void detachAfterInsertRecord(const KDSModel &model, const QString &database, const QString &table,
                                        const KDSAfterInsertRecordEvent &event);
};
