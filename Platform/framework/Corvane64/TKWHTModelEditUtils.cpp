/*
 * Contract-data operations that mostly leave just a trace line. The two lock methods also write to
 * the bill through lockRate, and the expression test returns an answer without tracing. The trace
 * helpers put the class name before the operation, so callers pass the bare method name.
 */
#include "TKWHTModelEditUtils.h"

#include "KDSField.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"

#include <QRegularExpression>

namespace {


void traceModel(const char *operation, const KDSModel &model)
{
    PlatformTrace::record(QStringLiteral("TKWHTModelEditUtils::") + QLatin1String(operation) + QLatin1Char('(')
                          + PlatformTrace::modelText(model) + QLatin1Char(')'));
}

// Identifies the record by its id alone, unlike traceModel, which takes its text from
// PlatformTrace.
void traceRecord(const char *operation, const KDSRecord &record)
{
    PlatformTrace::record(QStringLiteral("TKWHTModelEditUtils::%1(%2)").arg(QLatin1String(operation), QString::number(record.id())));
}

void lockRate(const KDSRecord &bill)
{
    // The field object writes through to the bill, so the const reference does not prevent the
    // change. A bill without the field is left as it is.
    KDSField locked = bill.findField(QStringLiteral("BQRateLocked"));
    if (locked.isValid())
        locked.setAsBoolean(true);
}

} // namespace

void TKWHTModelEditUtils::dealBQTitleQuantity(const KDSModel &model) { traceModel("dealBQTitleQuantity", model); }
void TKWHTModelEditUtils::deleteHTCommentAndColor(const KDSModel &model) { traceModel("deleteHTCommentAndColor", model); }
void TKWHTModelEditUtils::preDealContractData(const KDSModel &model) { traceModel("preDealContractData", model); }
void TKWHTModelEditUtils::beforeContracData(const KDSModel &model) { traceModel("beforeContracData", model); }
void TKWHTModelEditUtils::clearNormInvalidRecord(const KDSModel &model) { traceModel("clearNormInvalidRecord", model); }
void TKWHTModelEditUtils::initContractData(const KDSModel &model) { traceModel("initContractData", model); }
void TKWHTModelEditUtils::afterSyncHTtoJSNromItem(const KDSRecord &normItem) { traceRecord("afterSyncHTtoJSNromItem", normItem); }

void TKWHTModelEditUtils::dealFBFXAZFTLMMBaseQuantity(const KDSModel &first, const KDSModel &second)
{
    PlatformTrace::record(QStringLiteral("TKWHTModelEditUtils::dealFBFXAZFTLMMBaseQuantity(%1, %2)").arg(PlatformTrace::modelText(first), PlatformTrace::modelText(second)));
}

void TKWHTModelEditUtils::lockBQItemRate(const KDSRecord &bill)
{
    traceRecord("lockBQItemRate", bill);
    lockRate(bill);
}

void TKWHTModelEditUtils::lockBQItemRateAndSetLockedBQRate(const KDSRecord &bill, double rate)
{
    PlatformTrace::record(QStringLiteral("TKWHTModelEditUtils::lockBQItemRateAndSetLockedBQRate(%1, %2)").arg(QString::number(bill.id()), QString::number(rate)));
    lockRate(bill);
    // Independent of the lock: a bill that lacks BQRateLocked still gets its Rate, and one that
    // lacks Rate is still locked.
    KDSField field = bill.findField(QStringLiteral("Rate"));
    if (field.isValid())
        field.setAsFloat(rate);
}

bool TKWHTModelEditUtils::IsPlusOrMinusNumberInExpr(const QString &expression)
{
    // An installed hook replaces the pattern below altogether, for true and false answers alike.
    const auto &hook = PlatformHooks::instance().isPlusOrMinusNumberInExpr;
    if (hook)
        return hook(expression);
    // Matches a sign, optional white space and a digit anywhere in the text: "10+2" matches at
    // "+2" and "- 3" matches too, but "a+b" and "-(3)" do not. Being static, the pattern is built
    // once.
    static const QRegularExpression signedNumber(QStringLiteral("[+-]\\s*\\d"));
    return signedNumber.match(expression).hasMatch();
}
