#pragma once

#include <QString>
#include <QVector>

namespace kdsp {

struct ExprToken
{
    enum Kind : unsigned char {
        End, Identifier, Number, String,
        Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
        Plus, Minus, Star, Slash, AndAnd, OrOr,
        LeftParen, RightParen, LeftBracket, RightBracket, Comma, Dot, Tilde
    };

    Kind kind = End;
    int start = 0;  // offset in the expression text
    int end = 0;
    QString text;   // Identifier: the name; String: the unquoted text; Number: the spelling
    double number = 0.0;
};

/// Splits (a part of) an expression text into tokens. Numbers may start with a point (".5"); texts are
/// quoted with ' and a doubled '' stands for one quote. A table's full name ("FBFX:BQItem", no space
/// around the colon) is one Identifier.
class ExprLexer
{
public:
    /// Throws KDSException naming the text and the position of the first character it cannot read.
    static QVector<ExprToken> tokenize(const QString &text, int start, int end);
};

/// Throws KDSException: what went wrong, where (counted from 1) and the whole expression text.
[[noreturn]] void throwExpressionError(const QString &text, int position, const QString &what);

} // namespace kdsp
