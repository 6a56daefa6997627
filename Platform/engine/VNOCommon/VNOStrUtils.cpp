/*
 * Converts between text and numbers without throwing, and compares floating-point values within
 * absolute bounds.
 */
#include "VNOStrUtils.h"

#include <QtGlobal>

#include <cmath>

int strToInt(const QString &text)
{
    return strToIntDef(text, 0);
}

int strToIntDef(const QString &text, int defaultValue)
{
    bool ok = false;
    // The whole trimmed text must be a decimal int: " 42 " gives 42, while "12.5" or an
    // overflowing "3000000000" gives the default.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

double strToFloat(const QString &text)
{
    return strToFloatDef(text, 0.0);
}

double strToFloatDef(const QString &text, double defaultValue)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

QString floatToStr(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // also turns -0 into "0"
    return QString::number(value, 'g', 15);
}

QString intToStr(int value)
{
    return QString::number(value);
}

QString trim(const QString &text)
{
    return text.trimmed();
}

QString upperCase(const QString &text)
{
    return text.toUpper();
}

QString lowerCase(const QString &text)
{
    return text.toLower();
}

bool sameValue(double a, double b, double tolerance)
{
    // The bound is inclusive; a NaN on either side compares false.
    return std::fabs(a - b) <= tolerance;
}

bool sameFloat(float a, float b)
{
    return std::fabs(a - b) < 1e-6f;
}
