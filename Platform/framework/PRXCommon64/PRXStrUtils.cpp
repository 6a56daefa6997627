/*
 * Writes a number place by place from ten thousands down to ones, and reads a numeral by summing
 * digit-unit pairs. Both directions use the same two strings, in which a character's index gives
 * its meaning, so the order of the characters must not change.
 */
#include "PRXStrUtils.h"

namespace {

const QString &digits()
{
    static const QString text = QStringLiteral("零一二三四五六七八九");
    return text;
}

const QString &units()
{
    static const QString text = QStringLiteral("十百千万");
    return text;
}

} // namespace

QString PRXStrUtils::toChineseNumber(int number)
{
    if (number < 0 || number > 99999)
        return QString();
    if (number == 0)
        return digits().left(1);
    const int values[] = {10000, 1000, 100, 10, 1};
    QString result;
    // Zeros between digits become a single 零, written only once a later digit turns up: 10005
    // gives 一万零五, while 100 gives just 一百.
    bool pendingZero = false;
    for (int place = 0; place < 5; ++place) {
        const int digit = number / values[place] % 10;
        if (digit == 0) {
            if (!result.isEmpty())
                pendingZero = true;
            continue;
        }
        if (pendingZero)
            result += digits().at(0);
        pendingZero = false;
        // ten to nineteen are read "十", "十一" ... without a leading "一"
        if (!(place == 3 && digit == 1 && result.isEmpty()))
            result += digits().at(digit);
        // The units run upward and the places downward: place 0 takes index 3 (万), place 3 takes
        // index 0 (十), and the ones take no unit.
        if (place < 4)
            result += units().at(3 - place);
    }
    return result;
}

int PRXStrUtils::asChineseNumber(const QString &text)
{
    // read digit-unit pairs, then accept only the canonical spelling, so both directions agree
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return -1;
    int value = 0;
    int current = 0;
    bool sawDigit = false;
    for (const QChar c : trimmed) {
        const int digit = digits().indexOf(c);
        if (digit >= 0) {
            current = digit;
            sawDigit = true;
            continue;
        }
        const int unit = units().indexOf(c);
        if (unit < 0)
            return -1;
        const int factor = unit == 0 ? 10 : unit == 1 ? 100 : unit == 2 ? 1000 : 10000;
        // A unit without a digit before it counts once, so 十二 is 1 * 10 + 2 = 12.
        value += (current == 0 && !sawDigit ? 1 : current) * factor;
        current = 0;
        sawDigit = false;
    }
    value += current;
    // 一十二 also sums to 12, but 12 is written 十二, so it is refused with -1.
    return toChineseNumber(value) == trimmed ? value : -1;
}
