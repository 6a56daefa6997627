#pragma once

#include "KDSFieldSchema.h"
#include "KDSRecordPtr.h"
#include "kds_export.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class KDSRecord;
class KDSTable;

/// One field of one record. isValid() tells whether the handle refers to a field; isNull() is the
/// null state of the field's value, dataIsNull() that of its stored data. They differ for kind 4
/// (the stored content is the expression) and kind 6 (a null data reads the null expression).
class KDS_EXPORT KDSField
{
public:
    KDSField() = default;
    KDSField(const kdsp::RecordPtr &record, int index) : d(record), m_index(index) {}

    bool isValid() const { return d && m_index >= 0; }
    explicit operator bool() const { return isValid(); }
    QString name() const;
    int index() const { return m_index; }
    KDSRecord record() const;
    KDSFieldSchema schema() const;
    KDSFieldKind fieldKind() const;
    KDSDataType dataType() const;

    QVariant value() const;
    /// Converts to the field's type; throws KDSException when the value does not fit. On a kind-4
    /// field the value's text becomes the expression.
    void setValue(const QVariant &value);
    bool isNull() const;
    void setIsNull(bool isNull);
    bool dataIsNull() const;
    void setDataIsNull(bool isNull);
    QString expression() const;
    void setExpression(const QString &expression);

    int asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QString asString() const;
    QByteArray asBytes() const;
    void setAsInteger(int value);
    void setAsFloat(double value);
    void setAsBoolean(bool value);
    void setAsString(const QString &value);
    void setAsBytes(const QByteArray &value);

    /// Kind 7: the nested table (made empty on first use). Null for other kinds.
    KDSTable asTable() const;
    /// Takes over the source field's data, expression, null state and nested rows.
    void assign(const KDSField &source);
    /// The record whose id this field holds in the schema's master table.
    KDSRecord masterRecord() const;

    bool operator==(const KDSField &other) const { return d == other.d && m_index == other.m_index; }
    bool operator!=(const KDSField &other) const { return !(*this == other); }

private:
    kdsp::RecordPtr d;
    int m_index = -1;
};
