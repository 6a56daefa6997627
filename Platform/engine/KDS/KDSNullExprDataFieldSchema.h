#pragma once

#include "KDSFieldSchema.h"

/// The schema of a null-expression data field (kind 6). Null when made from a field of another kind.
class KDS_EXPORT KDSNullExprDataFieldSchema
{
public:
    KDSNullExprDataFieldSchema() = default;
    explicit KDSNullExprDataFieldSchema(const KDSFieldSchema &field);

    bool isNull() const { return m_field.isNull(); }
    QString nullExpr() const { return m_field.nullExpr(); }
    KDSFieldSchema fieldSchema() const { return m_field; }

private:
    KDSFieldSchema m_field;
};
