/*
 * Keeps the given field only when its kind is fkNullExprData, and a null field otherwise.
 */
#include "KDSNullExprDataFieldSchema.h"

KDSNullExprDataFieldSchema::KDSNullExprDataFieldSchema(const KDSFieldSchema &field)
    : m_field(field.kind() == fkNullExprData ? field : KDSFieldSchema())
{
}
