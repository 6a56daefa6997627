#include "TKWQuantityRules_p.h"

#include "KDSIndexFile.h"
#include "KDSIndexFiles.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "PRXNormItemUtils.h"
#include "TKWJobNames_p.h"
#include "VNOStrUtils.h"

namespace tkwjob {

namespace {

struct PercentRule
{
    const QString &trigger;     // the rule runs for a change of this field or of JL_ContractQuantity
    const QString &numerator;
    const QString &compared;
    const QString &written;
    bool asExpression;          // written as the expression text of the percentage, else as a float
    bool needsQuantityExpr;     // written only while the bill's QuantityExpr holds an expression
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool booleanOf(const KDSRecord &record, const QString &name)
{
    const KDSField field = record.findField(name);
    return field.isValid() && field.asBoolean();
}

void applyPercentRule(const KDSField &changed, const PercentRule &rule)
{
    const QString name = changed.name();
    if (!sameName(name, rule.trigger) && !sameName(name, c_sContractQuantity))
        return;
    const KDSRecord bill = changed.record();
    if (rule.needsQuantityExpr && bill.field(c_sQuantityExpr).dataIsNull())
        return;
    const double numerator = bill.field(rule.numerator).asFloat();
    const double contract = bill.field(c_sContractQuantity).asFloat();
    if (sameValue(contract, 0.0, c_dTolerance))
        return;
    const double percent = numerator / contract * 100.0;
    if (sameValue(percent, bill.field(rule.compared).asFloat(), c_dTolerance))
        return;
    KDSField written = bill.field(rule.written);
    if (rule.asExpression)
        written.setExpression(floatToStr(percent));
    else
        written.setAsFloat(percent);
}

KDSRecordList normItemsOf(const KDSTable &normItems, const QString &billField, int billId)
{
    // the same records in table order either way, and neither costs a pass over every norm item of
    // the job: the engine answers an equality filter from the hash it keeps for the field
    const KDSIndexFile index = normItems.indexFiles().find(billField);
    if (!index.isNull())
        return index.lookup(billId);
    return normItems.createRecordList(QStringLiteral("%1 = %2").arg(billField, QString::number(billId)));
}

} // namespace

void calcQuantityPercent(const KDSField &changed, BillKind bill)
{
    // Intended: the sub-item percentage is taken from the precision-rounded AutoPrecQuantity, and the
    // measure percentage is compared with JL_ActualPercent but written into JL_Percent.
    if (bill == BillKind::SubItem)
        applyPercentRule(changed, {c_sQuantity, c_sAutoPrecQuantity, c_sQuantityPercent, c_sQuantityPercent, true, true});
    else
        applyPercentRule(changed, {c_sQuantity, c_sQuantity, c_sActualPercent, c_sPercent, false, true});
}

void calcDeclarePercent(const KDSField &changed, BillKind bill)
{
    if (bill == BillKind::SubItem)
        applyPercentRule(changed, {c_sDeclareQuantity, c_sDeclareQuantity, c_sDeclareQuantityPercent,
                                   c_sDeclareQuantityPercent, true, false});
    else
        applyPercentRule(changed, {c_sDeclareQuantity, c_sDeclareQuantity, c_sDeclarePercent, c_sDeclarePercent, false, false});
}

void calcDeclareQuantityIsZero(const KDSField &changed)
{
    if (!sameName(changed.name(), c_sDeclareQuantity))
        return;
    KDSField flag = changed.record().findField(c_sDeclareQuantityIsZero);
    if (!flag.isValid())
        return;
    const bool isZero = sameValue(changed.asFloat(), 0.0, c_dTolerance);
    if (isZero != flag.asBoolean())
        flag.setAsBoolean(isZero);
}

void updateNormItemQuantityExpr(const KDSField &changed, BillKind bill)
{
    const KDSRecord record = changed.record();
    const KDSModel model = record.model();
    if (model.doCommandMode() != 0 || booleanOf(record, c_sIsPreDeleted))
        return;
    const bool subItem = bill == BillKind::SubItem;
    const KDSTable normItems = model.findTable(dbnBusinessDB, subItem ? ptnFBFXNormItem : ptnCSXMNormItem);
    const KDSRecordList items = normItemsOf(normItems, subItem ? c_sBQItemID : c_sMeasureItemID, record.id());
    // case-sensitive on purpose: only the declared quantity rebuilds the declared expressions
    const QString exprField = changed.name().contains(c_sDeclarePrefix) ? c_sDeclarePrefix + c_sQuantityExpr : c_sQuantityExpr;
    if (sameValue(changed.asFloat(), 0.0, c_dTolerance))
        return;
    for (const KDSRecord &item : items.records()) {
        QString expression;
        if (PRXNormItemUtils::newExpression(item.expression(exprField), expression))
            KDSRecord(item).setExpression(exprField, expression);
    }
}

} // namespace tkwjob
