/*
 * Forwards attach and detach calls to a model only when it has the table and, for field updates,
 * the field. The public methods ask hasTable or hasField first and then pass their arguments on
 * unchanged. A failed check returns silently, so a caller cannot tell from the call that nothing
 * was attached.
 */
#include "PRXShareTriggerUtils.h"

#include "KDSTable.h"

namespace {

// The null test has to come first, so that findTable is not asked of a null model.
bool hasTable(const KDSModel &model, const QString &database, const QString &table)
{
    return !model.isNull() && !model.findTable(database, table).isNull();
}

bool hasField(const KDSModel &model, const QString &database, const QString &table, const QString &field)
{
    // hasTable guards the schema access after it; a negative index means that the schema lacks the
    // field.
    return hasTable(model, database, table) && model.findTable(database, table).schema().indexOf(field) >= 0;
}

} // namespace

void PRXShareTriggerUtils::attachAfterFieldUpdate(const KDSModel &model, const QString &database, const QString &table,
                                                  const QString &field, const KDSAfterUpdateFieldEvent &event,
                                                  const QString &description)
{
    // The temporary copy gets round the const reference. This relies on copies of a KDSModel
    // sharing one underlying model, or the sink would be lost with the temporary.
    if (hasField(model, database, table, field))
        KDSModel(model).attachAfterFieldUpdate(database, table, field, event, description);
}

void PRXShareTriggerUtils::detachAfterFieldUpdate(const KDSModel &model, const QString &database, const QString &table,
                                                  const QString &field, const KDSAfterUpdateFieldEvent &event)
{
    // The same check as for attaching, so a detach after a skipped attach is skipped too.
    if (hasField(model, database, table, field))
        KDSModel(model).detachAfterFieldUpdate(database, table, field, event);
}

void PRXShareTriggerUtils::detachAfterFieldUpdate(const KDSModel &model, const QString &database, const QString &table,
                                                  const QString &field, const QString &description)
{
    if (hasField(model, database, table, field))
        KDSModel(model).detachAfterFieldUpdate(database, table, field, description);
}

void PRXShareTriggerUtils::attachAfterInsertRecord(const KDSModel &model, const QString &database, const QString &table,
                                                   const KDSAfterInsertRecordEvent &event, const QString &description)
{
    // An insert concerns the whole table, so there is no field to check.
    if (hasTable(model, database, table))
        KDSModel(model).attachAfterInsertRecord(database, table, event, description);
}

void PRXShareTriggerUtils::detachAfterInsertRecord(const KDSModel &model, const QString &database, const QString &table,
                                                   const KDSAfterInsertRecordEvent &event)
{
    if (hasTable(model, database, table))
        KDSModel(model).detachAfterInsertRecord(database, table, event);
}
