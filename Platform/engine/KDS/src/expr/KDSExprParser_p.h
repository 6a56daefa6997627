#pragma once

#include "KDSExprLexer_p.h"
#include "KDSExprNode_p.h"

namespace kdsp {

struct TableSchemaData;

/// Recursive-descent parser of the expression language. Field names of the given schema are resolved
/// to positions while parsing; the conditions inside an aggregate's brackets are only checked for
/// syntax, because they run on another table's rows and are compiled for that table when they run.
class ExprParser
{
public:
    /// Expressions nested deeper than this (brackets, functions, signs, "not") are refused, so that
    /// neither parsing nor evaluating can exhaust the stack.
    static constexpr int c_maxDepth = 64;

    ExprParser(const QString &text, int start, int end, const TableSchemaData &schema, ExprMode mode);

    /// Throws KDSException with the text and the position of a syntax error, and in condition mode of
    /// an unknown name.
    std::unique_ptr<ExprNode> parse();

private:
    using NodePtr = std::unique_ptr<ExprNode>;

    const ExprToken &peek(int ahead = 0) const;
    const ExprToken &take();
    bool isWord(const ExprToken &token, const char *word) const;
    bool atWord(const char *word) const { return isWord(peek(), word); }
    [[noreturn]] void fail(const ExprToken &token, const QString &what) const;
    [[noreturn]] void unexpected(const ExprToken &token) const;
    const ExprToken &expect(ExprToken::Kind kind, const char *what);
    void enter(const ExprToken &token);
    void leave() { --m_depth; }
    NodePtr makeNode(ExprNode::Kind kind, const ExprToken &at) const;

    NodePtr parseOr();
    NodePtr parseAnd();
    NodePtr parseNot();
    NodePtr parseComparison();
    NodePtr parseSum();
    NodePtr parseProduct();
    NodePtr parseUnary();
    NodePtr parsePrimary();
    NodePtr parseName();
    NodePtr parsePath();
    NodePtr parseCall(const ExprToken &name);
    NodePtr parseAggregate(const ExprToken &table);

    const QString &m_text;
    QVector<ExprToken> m_tokens;
    int m_next = 0;
    const TableSchemaData &m_schema;
    ExprMode m_mode;
    int m_depth = 0;
    int m_syntaxOnly = 0;  // > 0 inside aggregate brackets
};

} // namespace kdsp
