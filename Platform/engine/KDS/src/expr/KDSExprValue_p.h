#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kdsp {

/// A value met while evaluating an expression. A number written as a literal keeps its spelling, so
/// that a text field compared with an unquoted number ("SequenceNo = -.2") can compare the text
/// exactly instead of numerically (which would make "-.20" and "1.10" equal to other spellings).
struct ExprValue
{
    enum Type : unsigned char { Null, Boolean, Number, Text, List };

    Type type = Null;
    bool boolean = false;
    double number = 0.0;
    QString text;  // Text: the text; Number: the literal's spelling, empty for a computed number
    QSharedPointer<const QVector<ExprValue>> list;

    static ExprValue fromBoolean(bool value);
    static ExprValue fromNumber(double value, const QString &spelling = QString());
    static ExprValue fromText(const QString &value);
    static ExprValue fromList(const QVector<ExprValue> &values);
    /// Null for an invalid or null variant; lists become lists.
    static ExprValue fromVariant(const QVariant &value);

    bool isNull() const { return type == Null; }
    /// Null and lists take no part in comparisons or arithmetic.
    bool isScalar() const { return type != Null && type != List; }
    /// A number answers a double; a list its values.
    QVariant toVariant() const;
    /// As a condition: true, a non-zero number, or a text reading "true" or a non-zero number.
    bool truth() const;
    /// The text form: a number's spelling, or the number with up to 15 significant digits.
    QString toText() const;
    /// Numbers, booleans (0/1) and texts that read as a finite number.
    bool toNumber(double *out) const;
};

/// Three-way comparison of two scalar values. Numbers compare numerically, texts by code point and
/// case-sensitively; a text against a number compares numerically when the text reads as one, except
/// against a number literal, whose spelling the text must match exactly to be equal.
int compareValues(const ExprValue &a, const ExprValue &b);
/// Equality as the comparison operators see it: never true when a side is null or a list.
bool valuesEqual(const ExprValue &a, const ExprValue &b);
/// The same value, where null equals null.
bool identicalValues(const ExprValue &a, const ExprValue &b);
/// Reads a text as a finite number (surrounding blanks allowed).
bool textToNumber(const QString &text, double *out);

} // namespace kdsp
