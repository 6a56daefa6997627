#pragma once

#include "prx_export.h"

#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QString>
#include <QStringList>

/// Resource codes and resource predicates.
class PRX_EXPORT PRXResourceUtils
{
public:
    /// The code a resource is matched by: the text before the first "#", trimmed ("C0101#2" -> "C0101").
    static QString getRootCode(const QString &code);
    /// Whether a mixed resource's detail rows are in use; true unless the data-model hook says otherwise.
    static bool isMixResLMMDetailUsed(const KDSRecord &resource);
    /// The resource's `IsPercentRes`, false when the table has no such field.
    static bool isPercentResource(const KDSRecord &resource);
    /// Initialises the adjustable-market-rate field of a job's resources (recorded in the call trace).
    static void initAdjustRes(const KDSTable &resources, const QString &field);
    static void initAdjustResRecord(const KDSRecord &resource, const QString &field);
    /// Full names of the resource correlation tables of a schema; none unless the hook names some.
    static QStringList collectCorrelations(const KDSTableSchema &schema);
};
