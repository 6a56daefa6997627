#pragma once

// A table's rows as texts, for tests that compare a table before and after a call.

#include "KDSModel.h"
#include "KDSTable.h"

#include <QStringList>

namespace tkwtest {

/// A line per row: its id and every value, a nested table's rows joined inside it, ids included.
QStringList dumpRows(const KDSTable &table);
/// "Code=Quantity" of every sub-item bill of a job, in row order: what a job file says was measured.
QStringList billQuantities(const KDSModel &job);

} // namespace tkwtest
