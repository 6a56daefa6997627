#pragma once

#include "KDSTypes.h"
#include "kds_export.h"

#include <QSharedPointer>
#include <QString>

namespace kdsp { struct FieldSchemaData; }
class KDSTableSchema;
class KDSNullExprDataFieldSchema;

/// The schema of one field: name, data type, kind, the referenced master table, the null expression
/// of a kind-6 field and the nested schema of a kind-7 field. A null handle stands for "no such field".
class KDS_EXPORT KDSFieldSchema
{
public:
    KDSFieldSchema() = default;
    explicit KDSFieldSchema(const QSharedPointer<kdsp::FieldSchemaData> &data) : d(data) {}

    bool isNull() const { return !d; }
    bool isValid() const { return !isNull(); }
    QString name() const;
    int index() const;
    KDSFieldKind kind() const;
    KDSDataType dataType() const;
    /// Full name of the table whose record id this field holds; empty when it references none.
    QString masterTable() const;
    void setMasterTable(const QString &fullName);
    /// Kind 6: the expression read while the stored data is null.
    QString nullExpr() const;
    void setNullExpr(const QString &expression);
    /// Kind 7: the schema of the nested table (shared: changing it changes every nested table).
    KDSTableSchema nestedSchema() const;
    KDSNullExprDataFieldSchema toNullExprSchema() const;

    bool operator==(const KDSFieldSchema &other) const { return d == other.d; }
    bool operator!=(const KDSFieldSchema &other) const { return d != other.d; }

private:
    QSharedPointer<kdsp::FieldSchemaData> d;
};
