/*
 * Turns the tokens of an expression into a tree of ExprNode objects, with one method for each
 * level of precedence. Control runs from parse() through parseOr, parseAnd, parseNot,
 * parseComparison, parseSum, parseProduct and parseUnary to parsePrimary, and comes back to
 * parseOr inside parentheses, function arguments and aggregate brackets. The methods share the
 * read position m_next, the nesting count m_depth and m_syntaxOnly, which switches off field
 * lookup. Errors leave by an exception without winding these back, so a parser serves for one
 * parse.
 */
#include "KDSExprParser_p.h"

#include "core/KDSData_p.h"

namespace kdsp {

namespace {

// A call to name becomes a node of this kind; parseCall refuses a number of arguments other than
// arity.
struct FunctionInfo
{
    const char *name;
    ExprNode::Kind kind;
    int arity;
};

// Names are matched without regard to case. IsNULL(x) gives the same node kind as "x is null".
const FunctionInfo c_functions[] = {
    {"Pos", ExprNode::Pos, 2},
    {"IsNULL", ExprNode::IsNull, 1},
    {"IIF", ExprNode::Iif, 3},
    {"PRX4GetSameOrEmpty", ExprNode::SameOrEmpty, 1},
};

// Words that cannot stand as a bare name. parseName handles true, false and null before it looks
// here, and a name after '.' or '~' is not checked against this list.
const char *const c_keywords[] = {"and", "or", "not", "in", "is", "null", "true", "false"};

} // namespace

// Tokenizes only the span from start to end but keeps the whole text for messages. Text and schema
// are held by reference and must outlive the parser.
ExprParser::ExprParser(const QString &text, int start, int end, const TableSchemaData &schema, ExprMode mode)
    : m_text(text), m_tokens(ExprLexer::tokenize(text, start, end)), m_schema(schema), m_mode(mode)
{
}

std::unique_ptr<ExprNode> ExprParser::parse()
{
    if (peek().kind == ExprToken::End)
        fail(peek(), QStringLiteral("empty expression"));
    NodePtr root = parseOr();
    // Anything left after a complete expression is an error: in "a = b = c" the comparison ends
    // after b, and the second '=' is refused here.
    if (peek().kind != ExprToken::End)
        unexpected(peek());
    return root;
}

const ExprToken &ExprParser::peek(int ahead) const
{
    const int index = qMin(m_next + ahead, m_tokens.size() - 1);
    return m_tokens.at(index);
}

// Stays on the last token once it is reached, so the end can be read repeatedly. The returned
// reference stays valid for the whole parse because m_tokens does not change after construction;
// callers rely on this when they keep a token while reading on.
const ExprToken &ExprParser::take()
{
    const ExprToken &token = m_tokens.at(m_next);
    if (m_next < m_tokens.size() - 1)
        ++m_next;
    return token;
}

// Keywords arrive as ordinary identifiers and are recognised by their text, so "AND" equals "and",
// while a String token with the same text does not match.
bool ExprParser::isWord(const ExprToken &token, const char *word) const
{
    return token.kind == ExprToken::Identifier && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void ExprParser::fail(const ExprToken &token, const QString &what) const
{
    throwExpressionError(m_text, token.start, what);
}

void ExprParser::unexpected(const ExprToken &token) const
{
    if (token.kind == ExprToken::End)
        fail(token, QStringLiteral("unexpected end"));
    fail(token, QStringLiteral("unexpected '%1'").arg(m_text.mid(token.start, token.end - token.start)));
}

const ExprToken &ExprParser::expect(ExprToken::Kind kind, const char *what)
{
    if (peek().kind != kind) {
        const ExprToken &token = peek();
        const QString found = token.kind == ExprToken::End
            ? QStringLiteral("the end")
            : QStringLiteral("'%1'").arg(m_text.mid(token.start, token.end - token.start));
        fail(token, QStringLiteral("expected %1 but found %2").arg(QLatin1String(what), found));
    }
    return take();
}

// Each successful call needs a matching leave(). The outermost parseOr already uses the first
// level, so 63 nested parentheses reach 64 and pass, and one more pair is refused.
void ExprParser::enter(const ExprToken &token)
{
    if (++m_depth > c_maxDepth)
        fail(token, QStringLiteral("the expression is nested too deeply"));
}

ExprParser::NodePtr ExprParser::makeNode(ExprNode::Kind kind, const ExprToken &at) const
{
    auto node = std::make_unique<ExprNode>();
    node->kind = kind;
    node->position = at.start;
    return node;
}

// Collects a chain into one node: "a or b or c" becomes a single Or with three children, so long
// chains add no depth. Without an "or" the operand is returned as it is. Parentheses, arguments
// and aggregate brackets all come through here, so this level counts their nesting.
ExprParser::NodePtr ExprParser::parseOr()
{
    enter(peek());
    NodePtr first = parseAnd();
    if (atWord("or") || peek().kind == ExprToken::OrOr) {
        NodePtr node = makeNode(ExprNode::Or, m_tokens.at(m_next));
        // The position has to be read before first is moved into the children, which leaves the
        // pointer empty.
        node->position = first->position;
        node->children.push_back(std::move(first));
        while (atWord("or") || peek().kind == ExprToken::OrOr) {
            take();
            node->children.push_back(parseAnd());
        }
        first = std::move(node);
    }
    leave();
    return first;
}

// Binds tighter than "or": "a or b and c" becomes Or(a, And(b, c)).
ExprParser::NodePtr ExprParser::parseAnd()
{
    NodePtr first = parseNot();
    if (atWord("and") || peek().kind == ExprToken::AndAnd) {
        NodePtr node = makeNode(ExprNode::And, peek());
        node->position = first->position;
        node->children.push_back(std::move(first));
        while (atWord("and") || peek().kind == ExprToken::AndAnd) {
            take();
            node->children.push_back(parseNot());
        }
        first = std::move(node);
    }
    return first;
}

// Sits above the comparisons, so "not a = b" negates the whole comparison. The call to itself
// allows "not not a"; as it does not pass through parseOr, it has to count its own depth.
ExprParser::NodePtr ExprParser::parseNot()
{
    if (!atWord("not"))
        return parseComparison();
    const ExprToken &word = take();
    enter(word);
    NodePtr node = makeNode(ExprNode::Not, word);
    node->children.push_back(parseNot());
    leave();
    return node;
}

// Takes at most one comparison, "in" or "is" after a sum. Both sides are sums, so "a = not b"
// fails at "not", while "a = (not b)" parses.
ExprParser::NodePtr ExprParser::parseComparison()
{
    NodePtr left = parseSum();
    const ExprToken &token = peek();
    ExprCompare compare = ExprCompare::Equal;
    switch (token.kind) {
    case ExprToken::Equal: compare = ExprCompare::Equal; break;
    case ExprToken::NotEqual: compare = ExprCompare::NotEqual; break;
    case ExprToken::Less: compare = ExprCompare::Less; break;
    case ExprToken::Greater: compare = ExprCompare::Greater; break;
    case ExprToken::LessEqual: compare = ExprCompare::LessEqual; break;
    case ExprToken::GreaterEqual: compare = ExprCompare::GreaterEqual; break;
    default:
        if (isWord(token, "in")) {
            take();
            NodePtr node = makeNode(ExprNode::In, token);
            node->position = left->position;
            // The tested value is the first child and the list entries follow, so "x in [1, 2]"
            // has three children. An empty list is refused because parseSum needs an operand.
            node->children.push_back(std::move(left));
            expect(ExprToken::LeftBracket, "'['");
            node->children.push_back(parseSum());
            while (peek().kind == ExprToken::Comma) {
                take();
                node->children.push_back(parseSum());
            }
            expect(ExprToken::RightBracket, "']'");
            return node;
        }
        if (isWord(token, "is")) {
            take();
            NodePtr node = makeNode(ExprNode::IsNull, token);
            node->position = left->position;
            // "is not null" sets negated on the same node kind instead of wrapping it in a Not
            // node.
            if (atWord("not")) {
                take();
                node->negated = true;
            }
            if (!atWord("null"))
                fail(peek(), QStringLiteral("expected Null after 'is'"));
            take();
            node->children.push_back(std::move(left));
            return node;
        }
        return left;
    }
    take();
    NodePtr node = makeNode(ExprNode::Compare, token);
    node->position = left->position;
    node->compare = compare;
    node->children.push_back(std::move(left));
    node->children.push_back(parseSum());
    return node;
}

// Stores one operator fewer than operands: arith[i] stands between children[i] and children[i +
// 1]. "a - b + c" gives three children and {Subtract, Add}.
ExprParser::NodePtr ExprParser::parseSum()
{
    NodePtr first = parseProduct();
    if (peek().kind != ExprToken::Plus && peek().kind != ExprToken::Minus)
        return first;
    NodePtr node = makeNode(ExprNode::Arith, peek());
    node->position = first->position;
    node->children.push_back(std::move(first));
    while (peek().kind == ExprToken::Plus || peek().kind == ExprToken::Minus) {
        node->arith.push_back(take().kind == ExprToken::Plus ? ExprArith::Add : ExprArith::Subtract);
        node->children.push_back(parseProduct());
    }
    return node;
}

// Same layout as parseSum, one level tighter: "a + b * c" is a sum whose second child is the
// product. Operands may carry a sign, as in "a * -b".
ExprParser::NodePtr ExprParser::parseProduct()
{
    NodePtr first = parseUnary();
    if (peek().kind != ExprToken::Star && peek().kind != ExprToken::Slash)
        return first;
    NodePtr node = makeNode(ExprNode::Arith, peek());
    node->position = first->position;
    node->children.push_back(std::move(first));
    while (peek().kind == ExprToken::Star || peek().kind == ExprToken::Slash) {
        node->arith.push_back(take().kind == ExprToken::Star ? ExprArith::Multiply : ExprArith::Divide);
        node->children.push_back(parseUnary());
    }
    return node;
}

// Signs may repeat, so each one counts as a level while its operand is parsed. A plus sign leaves
// no node behind.
ExprParser::NodePtr ExprParser::parseUnary()
{
    if (peek().kind != ExprToken::Minus && peek().kind != ExprToken::Plus)
        return parsePrimary();
    const ExprToken &sign = take();
    enter(sign);
    NodePtr operand = parseUnary();
    leave();
    if (sign.kind == ExprToken::Plus)
        return operand;
    // A negative number has to stay a Literal, because collectTerms in the row query only accepts
    // "field = literal". "- -.2" passes here twice: ".2" becomes "-.2" and then ".2" again.
    if (operand->kind == ExprNode::Literal && operand->literal.type == ExprValue::Number) {
        // a negative literal keeps its spelling ("-.2"), see ExprValue
        const QString &spelling = operand->literal.text;
        const QString negated = spelling.startsWith(QLatin1Char('-')) ? spelling.mid(1)
                                                                      : QString(QLatin1Char('-') + spelling);
        operand->literal = ExprValue::fromNumber(-operand->literal.number, negated);
        operand->position = sign.start;
        return operand;
    }
    NodePtr node = makeNode(ExprNode::Negate, sign);
    node->children.push_back(std::move(operand));
    return node;
}

ExprParser::NodePtr ExprParser::parsePrimary()
{
    const ExprToken &token = peek();
    switch (token.kind) {
    case ExprToken::Number: {
        take();
        NodePtr node = makeNode(ExprNode::Literal, token);
        node->literal = ExprValue::fromNumber(token.number, token.text);
        return node;
    }
    case ExprToken::String: {
        take();
        NodePtr node = makeNode(ExprNode::Literal, token);
        node->literal = ExprValue::fromText(token.text);
        return node;
    }
    case ExprToken::LeftParen: {
        take();
        // Parentheses leave no node of their own; their content starts again at the loosest level.
        NodePtr inner = parseOr();
        expect(ExprToken::RightParen, "')'");
        return inner;
    }
    case ExprToken::Tilde:
        return parsePath();
    case ExprToken::Identifier:
        return parseName();
    default:
        unexpected(token);
    }
}

// The token after the name decides: '(' makes a call, '.' an aggregate, anything else a field. The
// literal words are settled first, so they cannot serve as field names here.
ExprParser::NodePtr ExprParser::parseName()
{
    const ExprToken &token = take();
    if (isWord(token, "true") || isWord(token, "false") || isWord(token, "null")) {
        NodePtr node = makeNode(ExprNode::Literal, token);
        // For "null" the literal stays as created, which is the Null value.
        if (!isWord(token, "null"))
            node->literal = ExprValue::fromBoolean(isWord(token, "true"));
        return node;
    }
    for (const char *keyword : c_keywords) {
        if (isWord(token, keyword))
            unexpected(token);
    }
    if (peek().kind == ExprToken::LeftParen)
        return parseCall(token);
    if (peek().kind == ExprToken::Dot)
        return parseAggregate(token);
    // Inside aggregate brackets the name belongs to another table, so a lookup in m_schema could
    // report a false error.
    if (m_syntaxOnly > 0)
        return makeNode(ExprNode::Unknown, token);
    NodePtr node = makeNode(ExprNode::Field, token);
    node->field = m_schema.indexOf(token.text);
    if (node->field < 0) {
        // Outside condition mode an unknown name is no error but becomes an Unknown node.
        if (m_mode == ExprMode::Condition)
            fail(token, QStringLiteral("unknown field \"%1\"").arg(token.text));
        node->kind = ExprNode::Unknown;
    }
    return node;
}

// For "~A.~B.C" field is the position of A in the schema and names holds {"B", "C"}. Each further
// '~' continues the path, and the first name without one ends it. Only A is looked up here.
ExprParser::NodePtr ExprParser::parsePath()
{
    const ExprToken &tilde = take();
    const ExprToken &link = expect(ExprToken::Identifier, "a field name after '~'");
    NodePtr node = makeNode(ExprNode::Path, tilde);
    if (m_syntaxOnly == 0) {
        node->field = m_schema.indexOf(link.text);
        if (node->field < 0) {
            if (m_mode == ExprMode::Condition)
                fail(link, QStringLiteral("unknown field \"%1\"").arg(link.text));
            node->kind = ExprNode::Unknown;
        } else if (m_schema.fields.at(node->field)->masterTable.isEmpty()) {
            if (m_mode == ExprMode::Condition)
                fail(link, QStringLiteral("the field \"%1\" references no table").arg(link.text));
            node->kind = ExprNode::Unknown;
        }
    }
    // The rest is read even when the first name was not resolved, so that syntax errors are still
    // found and m_next ends up behind the path.
    while (true) {
        expect(ExprToken::Dot, "'.' after a reference");
        const bool isLink = peek().kind == ExprToken::Tilde;
        if (isLink)
            take();
        node->names.append(expect(ExprToken::Identifier, "a field name").text);
        if (!isLink)
            return node;
    }
}

ExprParser::NodePtr ExprParser::parseCall(const ExprToken &name)
{
    const FunctionInfo *function = nullptr;
    for (const FunctionInfo &info : c_functions) {
        if (name.text.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0)
            function = &info;
    }
    // Functions do not depend on a table, so an unknown one is refused inside aggregate brackets
    // as well.
    if (!function && m_mode == ExprMode::Condition)
        fail(name, QStringLiteral("unknown function \"%1\"").arg(name.text));
    const ExprToken &open = take();
    // A call with arguments costs two levels, one here and one in parseOr: 31 nested calls reach 1
    // + 2 * 31 = 63, and an argument of a 32nd would be level 65.
    enter(open);
    NodePtr node = makeNode(function ? function->kind : ExprNode::Unknown, name);
    if (peek().kind != ExprToken::RightParen) {
        node->children.push_back(parseOr());
        while (peek().kind == ExprToken::Comma) {
            take();
            node->children.push_back(parseOr());
        }
    }
    expect(ExprToken::RightParen, "')'");
    leave();
    if (function && static_cast<int>(node->children.size()) != function->arity) {
        fail(name, QStringLiteral("%1 takes %2 argument(s)")
                       .arg(QLatin1String(function->name), QString::number(function->arity)));
    }
    // The arguments of an unknown function were read for their syntax only; the node remains as a
    // leaf.
    if (!function)
        node->children.clear();
    return node;
}

// Reads "Table.Field[condition]" with an optional ".Sum". The node keeps the condition as a span
// of the text: for "Lines.Qty[Qty > 1].Sum" spanStart is 10 and spanEnd is 17, the position of
// ']'. Empty brackets are refused because parseOr needs an operand.
ExprParser::NodePtr ExprParser::parseAggregate(const ExprToken &table)
{
    take(); // the dot
    const ExprToken &field = expect(ExprToken::Identifier, "a field name after the table name");
    const ExprToken &open = expect(ExprToken::LeftBracket, "'[' after Table.Field");
    enter(open);
    NodePtr node = makeNode(ExprNode::Aggregate, table);
    node->names << table.text << field.text;
    node->spanStart = peek().start;
    // A counter and not a flag, since aggregates may nest: leaving an inner one must not switch
    // field lookup back on within the outer brackets.
    ++m_syntaxOnly;
    parseOr(); // checked here, compiled against the aggregated table when it runs
    --m_syntaxOnly;
    node->spanEnd = expect(ExprToken::RightBracket, "']'").start;
    leave();
    if (peek().kind == ExprToken::Dot) {
        take();
        const ExprToken &suffix = expect(ExprToken::Identifier, "Sum");
        if (!isWord(suffix, "sum"))
            fail(suffix, QStringLiteral("unknown aggregate \"%1\"").arg(suffix.text));
        node->sum = true;
    }
    // An aggregate within the brackets of another belongs to that other table, so only the
    // outermost one is resolved against m_schema.
    if (m_syntaxOnly == 0) {
        const int index = m_schema.indexOf(table.text);
        if (index >= 0 && m_schema.fields.at(index)->kind == fkTable)
            node->field = index;
        const TableSchemaData *nested = node->field >= 0 ? m_schema.fields.at(node->field)->nested.data() : nullptr;
        if (nested && m_mode == ExprMode::Condition) {
            // the nested schema is known now: report its unknown names before any record is read
            if (nested->indexOf(field.text) < 0)
                fail(table, QStringLiteral("unknown field \"%1\" in table \"%2\"").arg(field.text, table.text));
            // Parses the span again just for its errors and drops the tree. The new parser starts
            // with m_syntaxOnly at 0, so aggregates inside the brackets are resolved against the
            // nested schema in turn.
            ExprParser(m_text, node->spanStart, node->spanEnd, *nested, m_mode).parse();
        }
    }
    return node;
}

} // namespace kdsp
