/*
 * Wraps one QVariant and converts it on request; a value that cannot be converted gives an empty
 * text, zero or false, so isNull() is what tells a missing value from a stored zero.
 */
#pragma once

#include "kds_export.h"

#include <QString>
#include <QVariant>

/// A data value of the engine: what an evaluated expression answers.
class KDS_EXPORT UXCData
{
public:
    UXCData() = default;
    explicit UXCData(const QVariant &value) : m_value(value) {}

    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; }
    QString asString() const { return m_value.toString(); }
    double asFloat() const { return m_value.toDouble(); }
    int asInteger() const { return m_value.toInt(); }
    bool asBoolean() const { return m_value.toBool(); }

private:
    QVariant m_value;
};
