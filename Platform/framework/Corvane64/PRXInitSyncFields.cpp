/*
 * Keeps three table schemas in fixed slots, so a caller picks one by number once initFields has
 * filled them.
 */
#include "PRXInitSyncFields.h"

void PRXInitSyncFields::initFields(const KDSTableSchema &bidResource, const KDSTableSchema &jobResource, const KDSTableSchema &detail)
{
    m_schemas[0] = bidResource;
    m_schemas[1] = jobResource;
    m_schemas[2] = detail;
}

KDSTableSchema PRXInitSyncFields::schema(int index) const
{
    return index >= 0 && index < 3 ? m_schemas[index] : KDSTableSchema();
}
