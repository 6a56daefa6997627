#pragma once

#include "KDSAfterUpdateFieldImpl.h"
#include "prx_export.h"

/// The framework's quantity-expression trigger of bills and norm items: after a record's
/// `QuantityExpr` changed, the record's `Quantity` takes the value of the expression. An expression
/// without a numeric value (a macro the engine does not know, a syntax error) leaves `Quantity` as
/// it is; nothing happens while undo or redo replays, which restores `Quantity` itself.
class PRX_EXPORT PRXQuantityExprAfterFieldUpdate : public KDSAfterUpdateFieldImpl
{
public:
    PRXQuantityExprAfterFieldUpdate() = default;
    ~PRXQuantityExprAfterFieldUpdate() override;

    void afterUpdateField(KDSField field) override;
};
