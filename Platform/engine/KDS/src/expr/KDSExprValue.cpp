/*
 * Builds, converts and compares the values that expressions work with. Field data enters through
 * fromVariant and literals through the other factories; results leave through toVariant, truth,
 * toText and toNumber. All comparisons end in compareValues, which sends mixed pairs with a text
 * to compareTextWith, while valuesEqual and identicalValues add their own rules for nulls and
 * lists. Reading a text as a number goes through textToNumber, so the same texts count as numbers
 * in comparisons, conditions and arithmetic.
 */
#include "KDSExprValue_p.h"

#include <QDateTime>
#include <QVariantList>

#include <cmath>

namespace kdsp {

namespace {

// A NaN would come out as equal to any number; fromNumber keeps such values out by turning them
// into Null.
int compareNumbers(double x, double y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Reduces the result to -1, 0 or 1, the same range as compareNumbers.
int compareTexts(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Accepts only the two words, in any case and with blanks around them. Other texts, "1" included,
// answer false and leave *out untouched.
bool textToBoolean(const QString &text, bool *out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    return false;
}

// A text on the left, a number or a boolean on the right.
int compareTextWith(const QString &text, const ExprValue &other)
{
    double n = 0.0;
    // Against a boolean the text is tried as a word, then as a number, then compared as plain
    // text: "TRUE" and "1" both equal true, while "yes" is compared with "true" letter by letter.
    if (other.type == ExprValue::Boolean) {
        bool b = false;
        if (textToBoolean(text, &b))
            return compareNumbers(b ? 1 : 0, other.boolean ? 1 : 0);
        if (textToNumber(text, &n))
            return compareNumbers(n, other.boolean ? 1 : 0);
        return compareTexts(text, other.toText());
    }
    if (!other.text.isEmpty()) {
        // a number literal: only its exact spelling is equal; the order stays numeric where it can
        if (text == other.text)
            return 0;
        // Differing numbers are ordered numerically, so "10" sorts after the literal 9. Equal
        // numbers with different spellings fall through to the text order, which cannot give 0:
        // "1.10" against the literal 1.1 gives 1.
        if (textToNumber(text, &n) && n != other.number)
            return compareNumbers(n, other.number);
        return compareTexts(text, other.text);
    }
    // A computed number has no spelling to match, so here "1.10" does equal 1.1.
    if (textToNumber(text, &n))
        return compareNumbers(n, other.number);
    return compareTexts(text, other.toText());
}

} // namespace

ExprValue ExprValue::fromBoolean(bool value)
{
    ExprValue v;
    v.type = Boolean;
    v.boolean = value;
    return v;
}

// An infinite or NaN result, such as 1e308 * 10, becomes Null and then equals nothing under
// valuesEqual.
ExprValue ExprValue::fromNumber(double value, const QString &spelling)
{
    if (!std::isfinite(value))
        return ExprValue();
    ExprValue v;
    v.type = Number;
    v.number = value;
    v.text = spelling;
    return v;
}

ExprValue ExprValue::fromText(const QString &value)
{
    ExprValue v;
    v.type = Text;
    v.text = value;
    return v;
}

// A value of type List must have its list pointer set, since toVariant and identicalValues use it
// without a check. Copies of the value share one constant vector.
ExprValue ExprValue::fromList(const QVector<ExprValue> &values)
{
    ExprValue v;
    v.type = List;
    v.list = QSharedPointer<const QVector<ExprValue>>::create(values);
    return v;
}

// Numbers from data get no spelling, so they compare numerically with texts. They are held as
// double, which represents integers exactly up to 2^53. Null items in a list are kept as Null
// entries, so positions do not shift.
ExprValue ExprValue::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ExprValue();
    switch (value.userType()) {
    case QMetaType::Bool:
        return fromBoolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return fromNumber(value.toDouble());
    case QMetaType::QString:
        return fromText(value.toString());
    case QMetaType::QByteArray:
        return fromText(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QDateTime:
        return fromText(value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList: {
        const QVariantList items = value.toList();
        QVector<ExprValue> values;
        values.reserve(items.size());
        for (const QVariant &item : items)
            values.append(fromVariant(item));
        return fromList(values);
    }
    default:
        break;
    }
    // Remaining types take part through their text form when they have one, otherwise they become
    // Null.
    return value.canConvert<QString>() ? fromText(value.toString()) : ExprValue();
}

QVariant ExprValue::toVariant() const
{
    switch (type) {
    case Boolean:
        return QVariant(boolean);
    case Number:
        return QVariant(number);
    case Text:
        return QVariant(text);
    case List: {
        QVariantList items;
        items.reserve(list->size());
        for (const ExprValue &item : *list)
            items.append(item.toVariant());
        return QVariant(items);
    }
    case Null:
        break;
    }
    return QVariant();
}

// A text is tried as a boolean word before it is tried as a number: " False " and "0.0" are false,
// and so is a text that reads as neither. Null and lists are false, even a list with entries.
bool ExprValue::truth() const
{
    switch (type) {
    case Boolean:
        return boolean;
    case Number:
        return number != 0.0;
    case Text: {
        bool b = false;
        if (textToBoolean(text, &b))
            return b;
        double n = 0.0;
        return textToNumber(text, &n) && n != 0.0;
    }
    case Null:
    case List:
        break;
    }
    return false;
}

QString ExprValue::toText() const
{
    switch (type) {
    case Boolean:
        return boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Number:
        // Fifteen digits hide the rounding noise of double arithmetic: 0.1 + 0.2 gives "0.3".
        return text.isEmpty() ? QString::number(number, 'g', 15) : text;
    case Text:
        return text;
    case Null:
    case List:
        break;
    }
    return QString();
}

bool ExprValue::toNumber(double *out) const
{
    switch (type) {
    case Boolean:
        *out = boolean ? 1.0 : 0.0;
        return true;
    case Number:
        *out = number;
        return true;
    case Text:
        return textToNumber(text, out);
    case Null:
    case List:
        break;
    }
    return false;
}

bool textToNumber(const QString &text, double *out)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return false;
    *out = n;
    return true;
}

// Both sides must be scalar: a Null or a list would be read through its unused number, 0.0, and
// equal zero. Two texts are never compared as numbers, so "10" comes before "9".
int compareValues(const ExprValue &a, const ExprValue &b)
{
    if (a.type == ExprValue::Text && b.type == ExprValue::Text)
        return compareTexts(a.text, b.text);
    if (a.type == ExprValue::Text)
        return compareTextWith(a.text, b);
    // compareTextWith expects the text on the left, so the sides are swapped and the sign turned
    // back: 2 against "10" gives -(1) = -1.
    if (b.type == ExprValue::Text)
        return -compareTextWith(b.text, a);
    const double x = a.type == ExprValue::Boolean ? (a.boolean ? 1.0 : 0.0) : a.number;
    const double y = b.type == ExprValue::Boolean ? (b.boolean ? 1.0 : 0.0) : b.number;
    return compareNumbers(x, y);
}

bool valuesEqual(const ExprValue &a, const ExprValue &b)
{
    return a.isScalar() && b.isScalar() && compareValues(a, b) == 0;
}

bool identicalValues(const ExprValue &a, const ExprValue &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.type == ExprValue::List || b.type == ExprValue::List) {
        // The type test comes first, because only a List has a vector to ask for its size.
        if (a.type != b.type || a.list->size() != b.list->size())
            return false;
        for (int i = 0; i < a.list->size(); ++i) {
            if (!identicalValues(a.list->at(i), b.list->at(i)))
                return false;
        }
        return true;
    }
    return compareValues(a, b) == 0;
}

} // namespace kdsp
