/*
 * Turns the part [start, end) of an expression text into a token list in one pass from left to
 * right. Each round skips white space, picks the kind of token by its first character, reads as
 * far as that kind allows and records the offsets in the whole text. The list closes with an End
 * token, so a reader of it can stop on a kind instead of counting. Characters that fit no token
 * are reported through throwExpressionError.
 */
#include "KDSExprLexer_p.h"

#include "KDSException.h"

namespace kdsp {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Accepts ASCII digits only, unlike isLetterOrNumber above, which lets digits of other scripts
// into names.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

void throwExpressionError(const QString &text, int position, const QString &what)
{
    // The three-argument form of arg fills all places in one step, so a "%1" inside the user's
    // text is not taken for a placeholder.
    throw KDSException(QStringLiteral("%1 at position %2 of the expression \"%3\"")
                           .arg(what, QString::number(position + 1), text));
}

QVector<ExprToken> ExprLexer::tokenize(const QString &text, int start, int end)
{
    QVector<ExprToken> tokens;
    int i = start;
    // Past the end of the part this gives a null character, which matches none of the tests below,
    // so looking ahead cannot read text behind the part.
    auto at = [&](int k) { return k < end ? text.at(k) : QChar(); };
    while (true) {
        while (i < end && text.at(i).isSpace())
            ++i;
        ExprToken token;
        token.start = i;
        if (i >= end) {
            token.kind = ExprToken::End;
            token.end = i;
            tokens.append(token);
            return tokens;
        }
        const QChar c = text.at(i);
        if (isNameStart(c)) {
            int j = i + 1;
            while (j < end && isNamePart(text.at(j)))
                ++j;
            // a table's full name "Namespace:Table" is one name; only a table may be named so
            if (at(j) == QLatin1Char(':') && isNameStart(at(j + 1))) {
                // Skips the colon and the first letter after it, both just checked. With a space
                // after the colon the name ends before it, and the colon then fails as an
                // unexpected character.
                j += 2;
                while (j < end && isNamePart(text.at(j)))
                    ++j;
            }
            token.kind = ExprToken::Identifier;
            token.text = text.mid(i, j - i);
            i = j;
        } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(at(i + 1)))) {
            int j = i;
            while (j < end && isDigit(text.at(j)))
                ++j;
            // A point followed by another point is left alone: "1..2" reads as 1, a Dot and .2.
            if (at(j) == QLatin1Char('.') && at(j + 1) != QLatin1Char('.')) {
                // "12." is a number too, as the engine's number reader takes it
                ++j;
                while (j < end && isDigit(text.at(j)))
                    ++j;
            }
            if (at(j) == QLatin1Char('e') || at(j) == QLatin1Char('E')) {
                int k = j + 1;
                if (at(k) == QLatin1Char('+') || at(k) == QLatin1Char('-'))
                    ++k;
                // The exponent belongs to the number only if a digit follows: "2e3" is 2000, while
                // "2em" gives the number 2 and the name em.
                if (isDigit(at(k))) {
                    while (k < end && isDigit(text.at(k)))
                        ++k;
                    j = k;
                }
            }
            token.kind = ExprToken::Number;
            token.text = text.mid(i, j - i);
            bool ok = false;
            token.number = token.text.toDouble(&ok);
            // A spelling such as "1e999" exceeds the range of a double and is refused here, so no
            // token carries an infinity.
            if (!ok || qIsInf(token.number))
                throwExpressionError(text, i, QStringLiteral("number out of range"));
            i = j;
        } else if (c == QLatin1Char('\'')) {
            QString value;
            int j = i + 1;
            while (true) {
                // The error points to the opening quote, not to the end of the text where the
                // closing one was missed.
                if (j >= end)
                    throwExpressionError(text, i, QStringLiteral("unterminated text"));
                if (text.at(j) == QLatin1Char('\'')) {
                    // A quote directly after a quote adds one to the value and reading goes on, so
                    // 'it''s' gives it's; a single one closes the text.
                    if (at(j + 1) == QLatin1Char('\'')) {
                        value.append(QLatin1Char('\''));
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value.append(text.at(j));
                ++j;
            }
            token.kind = ExprToken::String;
            token.text = value;
            i = j;
        } else {
            const QChar next = at(i + 1);
            // Two-character operators raise this to 2, so "<=" becomes one token and not Less
            // followed by Equal.
            int length = 1;
            switch (c.unicode()) {
            case '=': token.kind = ExprToken::Equal; break;
            case '<':
                if (next == QLatin1Char('>')) {
                    token.kind = ExprToken::NotEqual;
                    length = 2;
                } else if (next == QLatin1Char('=')) {
                    token.kind = ExprToken::LessEqual;
                    length = 2;
                } else {
                    token.kind = ExprToken::Less;
                }
                break;
            case '>':
                if (next == QLatin1Char('=')) {
                    token.kind = ExprToken::GreaterEqual;
                    length = 2;
                } else {
                    token.kind = ExprToken::Greater;
                }
                break;
            case '+': token.kind = ExprToken::Plus; break;
            case '-': token.kind = ExprToken::Minus; break;
            case '*': token.kind = ExprToken::Star; break;
            case '/': token.kind = ExprToken::Slash; break;
            case '(': token.kind = ExprToken::LeftParen; break;
            case ')': token.kind = ExprToken::RightParen; break;
            case '[': token.kind = ExprToken::LeftBracket; break;
            case ']': token.kind = ExprToken::RightBracket; break;
            case ',': token.kind = ExprToken::Comma; break;
            case '.': token.kind = ExprToken::Dot; break;
            case '~': token.kind = ExprToken::Tilde; break;
            case '&':
                if (next != QLatin1Char('&'))
                    throwExpressionError(text, i, QStringLiteral("unexpected character '&'"));
                token.kind = ExprToken::AndAnd;
                length = 2;
                break;
            case '|':
                if (next != QLatin1Char('|'))
                    throwExpressionError(text, i, QStringLiteral("unexpected character '|'"));
                token.kind = ExprToken::OrOr;
                length = 2;
                break;
            default:
                throwExpressionError(text, i, QStringLiteral("unexpected character '%1'").arg(c));
            }
            i += length;
        }
        token.end = i;
        tokens.append(token);
    }
}

} // namespace kdsp
