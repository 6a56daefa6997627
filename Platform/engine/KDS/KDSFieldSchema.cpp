/*
 * Gives access to one field's schema through a shared pointer, so setting the master table or the
 * null expression takes effect for every holder of that schema. On a null handle the getters
 * answer neutral values (index -1, unknown kind and type, null strings) and the setters do
 * nothing.
 */
#include "KDSFieldSchema.h"

#include "KDSNullExprDataFieldSchema.h"
#include "KDSTableSchema.h"
#include "core/KDSData_p.h"

QString KDSFieldSchema::name() const { return d ? d->name : QString(); }
int KDSFieldSchema::index() const { return d ? d->index : -1; }
KDSFieldKind KDSFieldSchema::kind() const { return d ? d->kind : fkUnknown; }
KDSDataType KDSFieldSchema::dataType() const { return d ? d->dataType : dtUnknown; }
QString KDSFieldSchema::masterTable() const { return d ? d->masterTable : QString(); }
QString KDSFieldSchema::nullExpr() const { return d ? d->nullExpr : QString(); }

void KDSFieldSchema::setMasterTable(const QString &fullName)
{
    if (d)
        d->masterTable = fullName;
}

void KDSFieldSchema::setNullExpr(const QString &expression)
{
    if (d)
        d->nullExpr = expression;
}

KDSTableSchema KDSFieldSchema::nestedSchema() const
{
    // A null handle leads to a null table schema.
    return KDSTableSchema(d ? d->nested : kdsp::SchemaPtr());
}

KDSNullExprDataFieldSchema KDSFieldSchema::toNullExprSchema() const
{
    return KDSNullExprDataFieldSchema(*this);
}
