#pragma once

#include "KDSExprValue_p.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kdsp {

/// How names that the engine does not know are treated. A condition (filter, locate, evalExpr)
/// reports them; the expression of a field value reads as null instead, because templates hold
/// custom macros that the engine does not compute.
enum class ExprMode : unsigned char { Condition, FieldValue };

enum class ExprCompare : unsigned char { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
enum class ExprArith : unsigned char { Add, Subtract, Multiply, Divide };

/// One node of a parsed expression. Names of the own table are resolved to field positions when the
/// expression is compiled; names in other tables (behind "~" links and in aggregates) are looked up
/// when the expression runs, because those tables are only known from a record's model.
struct ExprNode
{
    enum Kind : unsigned char {
        Literal,     // literal
        Field,       // field: position in the own schema
        Unknown,     // a name the field-value mode could not resolve: reads as null
        Path,        // field: the first "~" link; names: further links, then the field read there
        Not,         // children[0]
        And,         // children
        Or,          // children
        Compare,     // children[0] compare children[1]
        In,          // children[0] in children[1..]
        IsNull,      // children[0]; negated for "is not Null"
        Negate,      // children[0]
        Arith,       // children, arith[i - 1] between children[i - 1] and children[i]
        Pos,         // Pos(children[0], children[1])
        Iif,         // IIF(children[0], children[1], children[2])
        SameOrEmpty, // PRX4GetSameOrEmpty(children[0])
        Aggregate    // names[0].names[1][condition text from spanStart to spanEnd], sum or a list
    };

    Kind kind = Literal;
    int position = 0;  // offset of the node's first character in the expression text
    ExprCompare compare = ExprCompare::Equal;
    bool negated = false;  // IsNull
    bool sum = false;      // Aggregate
    int field = -1;        // Field, Path; Aggregate: the nested-table field, -1 for a table of the model
    ExprValue literal;
    QStringList names;
    int spanStart = 0;
    int spanEnd = 0;
    std::vector<std::unique_ptr<ExprNode>> children;
    std::vector<ExprArith> arith;
};

/// An expression compiled against one table schema. Immutable once made, so that one compiled
/// expression can serve several threads.
struct CompiledExpr
{
    QString text;   // the whole text; positions in nodes and messages refer to it
    ExprMode mode = ExprMode::Condition;
    int fieldCount = 0;  // the schema's field count when compiled
    std::unique_ptr<ExprNode> root;  // null: the text did not compile (field-value mode only)
};

} // namespace kdsp
