#pragma once

#include "TKWService_export.h"

#include "KDSRecord.h"

#include <QString>

/// Names of three declared fields of a day-work item (DayWorkItem), each the declared twin of the
/// field whose name follows "JL_Declare". Exported for the host; the library itself builds the names.
TKW_EXPORT extern const QString pfnJL_DeclareTaxRatio;
TKW_EXPORT extern const QString pfnJL_DeclareMarketRate;
TKW_EXPORT extern const QString pfnJL_DeclareMarketPreTaxRate;

/// The declared expressions of a measurement job: the declared twin of an expression over table
/// macros is the same expression with every operand X for which the table's schema defines the
/// custom macro "DL_" + X replaced by that macro. No state; every function works on the handles it is
/// given and lets the engine's exceptions pass (the caller's update bracket decides).
namespace TKWDeclareUtils {

/// The expression of the record's field, each operand rewritten to its declared macro where the
/// schema of the record's table defines one. Operands are the texts between the operator characters
/// + - * / ( ), trimmed; every operator character stays where it was, white space around operands
/// goes, and an empty expression gives the empty text. Macro codes are compared as written.
TKW_EXPORT QString getNewDeclareExpr(KDSRecord record, const QString &fieldName);

} // namespace TKWDeclareUtils
