#pragma once

#include "kds_export.h"

#include <QString>

/// Number and text conversions of the foundation library. Empty or malformed text converts to 0
/// (or to the given default), never to an exception: callers read keys and ids out of stored texts.
KDS_EXPORT int strToInt(const QString &text);
KDS_EXPORT int strToIntDef(const QString &text, int defaultValue);
KDS_EXPORT double strToFloat(const QString &text);
KDS_EXPORT double strToFloatDef(const QString &text, double defaultValue);
/// Shortest text that reads back as the same double: "25", "120.5", "0".
KDS_EXPORT QString floatToStr(double value);
KDS_EXPORT QString intToStr(int value);
KDS_EXPORT QString trim(const QString &text);
KDS_EXPORT QString upperCase(const QString &text);
KDS_EXPORT QString lowerCase(const QString &text);
/// True when the two values differ by no more than the tolerance.
KDS_EXPORT bool sameValue(double a, double b, double tolerance);
/// Zero and equality test for single-precision quantities.
KDS_EXPORT bool sameFloat(float a, float b);
