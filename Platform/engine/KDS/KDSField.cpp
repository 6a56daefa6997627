/*
 * Reads and writes one cell of a record, named by a record pointer and a field index; the work on
 * the stored content is done by the kdsp access functions. Reads on an invalid handle give empty
 * results, while writes pass through checked and throw. The typed getters and setters all go
 * through value and setValue, so they follow the same rules.
 */
#include "KDSField.h"

#include "KDSException.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "core/KDSFieldAccess_p.h"

namespace {

// Gate for writes: the index must also lie within the schema's fields, so with 5 fields 0 to 4
// pass and 5 throws before anything is changed.
kdsp::RecordData &checked(const kdsp::RecordPtr &d, int index)
{
    if (!d || index < 0 || index >= d->schema()->fields.size())
        throw KDSException(QStringLiteral("operation on a null field"));
    return *d;
}

} // namespace

QString KDSField::name() const
{
    return isValid() ? d->schema()->fields.at(m_index)->name : QString();
}

KDSRecord KDSField::record() const
{
    return KDSRecord(d);
}

KDSFieldSchema KDSField::schema() const
{
    return isValid() ? KDSFieldSchema(d->schema()->fields.at(m_index)) : KDSFieldSchema();
}

KDSFieldKind KDSField::fieldKind() const
{
    // An invalid field has a null schema, which answers fkUnknown here and dtUnknown for the data
    // type.
    return schema().kind();
}

KDSDataType KDSField::dataType() const
{
    return schema().dataType();
}

QVariant KDSField::value() const
{
    return isValid() ? kdsp::readValue(*d, m_index) : QVariant();
}

void KDSField::setValue(const QVariant &value)
{
    kdsp::writeValue(checked(d, m_index), m_index, value);
}

bool KDSField::isNull() const
{
    // Tests the value as read, not the stored data, so it can differ from dataIsNull.
    return value().isNull();
}

void KDSField::setIsNull(bool isNull)
{
    kdsp::RecordData &record = checked(d, m_index);
    // Leaving the null state needs some content, so false writes the field's default through
    // fillDefault.
    if (isNull)
        kdsp::clearData(record, m_index);
    else
        kdsp::fillDefault(record, m_index);
}

bool KDSField::dataIsNull() const
{
    return !isValid() || kdsp::dataIsNull(*d, m_index);
}

void KDSField::setDataIsNull(bool isNull)
{
    // The two null states differ only when read; setting either is the same operation.
    setIsNull(isNull);
}

QString KDSField::expression() const
{
    return isValid() ? kdsp::readExpression(*d, m_index) : QString();
}

void KDSField::setExpression(const QString &expression)
{
    kdsp::writeExpression(checked(d, m_index), m_index, expression);
}

int KDSField::asInteger() const
{
    const QVariant v = value();
    // A double is rounded to the nearest integer, so 2.6 gives 3. Other types follow QVariant's
    // conversion, which gives 0 for text that is no number.
    if (v.type() == QVariant::Double)
        return qRound(v.toDouble());
    return v.toInt();
}

double KDSField::asFloat() const { return value().toDouble(); }
bool KDSField::asBoolean() const { return value().toBool(); }
QString KDSField::asString() const { return value().toString(); }
QByteArray KDSField::asBytes() const { return value().toByteArray(); }
void KDSField::setAsInteger(int value) { setValue(QVariant(value)); }
void KDSField::setAsFloat(double value) { setValue(QVariant(value)); }
void KDSField::setAsBoolean(bool value) { setValue(QVariant(value)); }
void KDSField::setAsString(const QString &value) { setValue(QVariant(value)); }
void KDSField::setAsBytes(const QByteArray &value) { setValue(QVariant(value)); }

KDSTable KDSField::asTable() const
{
    // The kind is tested first so that nestedTable is asked only for table fields.
    if (!isValid() || d->schema()->fields.at(m_index)->kind != fkTable)
        return KDSTable();
    return KDSTable(d->nestedTable(m_index));
}

void KDSField::assign(const KDSField &source)
{
    if (!source.isValid())
        throw KDSException(QStringLiteral("the field \"%1\" cannot take over a null field").arg(name()));
    kdsp::copyField(checked(d, m_index), m_index, *source.d, source.m_index);
}

KDSRecord KDSField::masterRecord() const
{
    return isValid() ? KDSRecord(d).masterRecord(name()) : KDSRecord();
}
