#pragma once

#include "KDSIndexFile.h"

/// The indexes a table's schema declares.
class KDS_EXPORT KDSIndexFiles
{
public:
    KDSIndexFiles() = default;
    explicit KDSIndexFiles(const QSharedPointer<kdsp::TableData> &table) : d(table) {}

    int count() const;
    KDSIndexFile item(int index) const;
    /// The index on the field (ignoring case); null when the schema declares none.
    KDSIndexFile find(const QString &fieldName) const;

private:
    QSharedPointer<kdsp::TableData> d;
};
