#pragma once

#include "KDSTableSchema.h"
#include "kds_export.h"

#include <QSharedPointer>
#include <QString>

namespace kdsp { struct DatabaseData; }
class KDSModel;
class KDSTable;

/// A database of a model: tables in order.
class KDS_EXPORT KDSDatabase
{
public:
    KDSDatabase() = default;
    explicit KDSDatabase(const QSharedPointer<kdsp::DatabaseData> &data) : d(data) {}

    bool isNull() const { return !d; }
    QString name() const;
    KDSModel model() const;
    int tableCount() const;
    KDSTable table(int index) const;
    /// By full name ("QTXM:ExtraExpenseDict", or the bare name of a table without a namespace),
    /// ignoring case; null when absent.
    KDSTable findTable(const QString &fullName) const;
    /// A new empty table. Throws KDSException when the full name is taken or the schema is null.
    KDSTable addTable(const KDSTableSchema &schema, const QString &nameSpace, const QString &name, int kind = 0);
    void removeTable(const QString &fullName);

    bool operator==(const KDSDatabase &other) const { return d == other.d; }
    bool operator!=(const KDSDatabase &other) const { return d != other.d; }

private:
    QSharedPointer<kdsp::DatabaseData> d;
};
