#pragma once

#include "prx_export.h"

#include <QString>

/// Chinese numerals of sequence numbers ("一", "十", "二十一", "一百零五"), 0 to 99999.
class PRX_EXPORT PRXStrUtils
{
public:
    /// Empty for a number outside 0..99999.
    static QString toChineseNumber(int number);
    /// The number a numeral stands for; -1 when the text is no numeral of toChineseNumber's form.
    static int asChineseNumber(const QString &text);
};
