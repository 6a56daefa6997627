#pragma once

#include "KDSIndexFile.h"

/// The indexes a table's schema declares.
class KDS_EXPORT KDSIndexFiles
{
public:
    KDSIndexFiles() = default;
    explicit KDSIndexFiles(const kdsp::TablePtr &table) : d(table) {}

    int count() const;
    KDSIndexFile item(int index) const;
    /// The index on the field (ignoring case); null when the schema declares none.
    KDSIndexFile find(const QString &fieldName) const;

private:
    kdsp::TablePtr d;
};
