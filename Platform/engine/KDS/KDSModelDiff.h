#pragma once

#include "kds_export.h"

#include <QString>

class KDSModel;
class KDSTable;

/// Compares the stored content of two models: databases, tables, schemas, records in order with their
/// ids, every field's data, expression and null state, nested rows and the writing program's version.
/// Scratch tags and the id counter are not compared.
class KDS_EXPORT KDSModelDiff
{
public:
    /// Empty when the two are equal; otherwise where they first differ ("BusinessDB/BidNode row 3 (id 7)
    /// field Name: \"a\" != \"b\"").
    static QString firstDifference(const KDSModel &a, const KDSModel &b);
    static QString firstDifference(const KDSTable &a, const KDSTable &b);
};
