#pragma once

#include "prx_export.h"

#include "KDSTableSchema.h"

/// The three schemas a resource merge works on: 0 the bid resource table, 1 the job resource table,
/// 2 the bid resource detail table.
class PRX_EXPORT PRXInitSyncFields
{
public:
    void initFields(const KDSTableSchema &bidResource, const KDSTableSchema &jobResource, const KDSTableSchema &detail);
    /// Null for an index outside 0..2.
    KDSTableSchema schema(int index) const;

private:
    KDSTableSchema m_schemas[3];
};
