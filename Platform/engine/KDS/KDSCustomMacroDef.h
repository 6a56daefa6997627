#pragma once

#include "kds_export.h"

#include <QSharedPointer>
#include <QString>

namespace kdsp { struct MacroDefData; }

/// One custom macro of a table schema ("DL_QDL"): code, alias code, description, value expression,
/// extra data and remark. A null handle stands for "no such macro".
class KDS_EXPORT KDSCustomMacroDef
{
public:
    KDSCustomMacroDef() = default;
    explicit KDSCustomMacroDef(const QSharedPointer<kdsp::MacroDefData> &data) : d(data) {}

    bool isNull() const { return !d; }
    QString code() const;
    QString aliasCode() const;
    QString description() const;
    QString valueExpr() const;
    QString extData() const;
    QString remark() const;
    void setCode(const QString &value);
    void setAliasCode(const QString &value);
    void setDescription(const QString &value);
    void setValueExpr(const QString &value);
    void setExtData(const QString &value);
    void setRemark(const QString &value);

private:
    QSharedPointer<kdsp::MacroDefData> d;
};
