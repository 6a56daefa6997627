#pragma once

#include "kds_export.h"

#include <QString>

/// Helpers for writing expressions. Product code builds filters from values; a text value goes
/// through quotedText so that quotes or operators inside it stay part of the value.
class KDS_EXPORT KDSExprUtils
{
public:
    /// The value as a text literal: in single quotes, each quote doubled ("O'Neil" -> "'O''Neil'").
    static QString quotedText(const QString &value);
};
