/*
 * Reads and writes the texts of one macro through a pointer to shared data, so a change made
 * through one handle shows in each copy of it and in the schema that holds the macro. On a null
 * handle a getter answers a null string and a setter drops the value without an error.
 */
#include "KDSCustomMacroDef.h"

#include "core/KDSData_p.h"

QString KDSCustomMacroDef::code() const { return d ? d->code : QString(); }
QString KDSCustomMacroDef::aliasCode() const { return d ? d->aliasCode : QString(); }
QString KDSCustomMacroDef::description() const { return d ? d->description : QString(); }
QString KDSCustomMacroDef::valueExpr() const { return d ? d->valueExpr : QString(); }
QString KDSCustomMacroDef::extData() const { return d ? d->extData : QString(); }
QString KDSCustomMacroDef::remark() const { return d ? d->remark : QString(); }

void KDSCustomMacroDef::setCode(const QString &value) { if (d) d->code = value; }
void KDSCustomMacroDef::setAliasCode(const QString &value) { if (d) d->aliasCode = value; }
void KDSCustomMacroDef::setDescription(const QString &value) { if (d) d->description = value; }
void KDSCustomMacroDef::setValueExpr(const QString &value) { if (d) d->valueExpr = value; }
void KDSCustomMacroDef::setExtData(const QString &value) { if (d) d->extData = value; }
void KDSCustomMacroDef::setRemark(const QString &value) { if (d) d->remark = value; }
