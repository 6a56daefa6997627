#pragma once

// The rules the quantity sinks run when a quantity of a bill changed: the completion and declared
// percentages against the contract quantity, the zero-declaration flag and the norm items' quantity
// expressions. Each takes the changed field and reads the bill as it stands.

#include "KDSField.h"

namespace tkwjob {

enum class BillKind { SubItem, Measure };

void calcQuantityPercent(const KDSField &changed, BillKind bill);
void calcDeclarePercent(const KDSField &changed, BillKind bill);
void calcDeclareQuantityIsZero(const KDSField &changed);
void updateNormItemQuantityExpr(const KDSField &changed, BillKind bill);

} // namespace tkwjob
