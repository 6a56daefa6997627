/*
 * Carries a changed quantity field of a measure bill over to the values that depend on it. The
 * zero rule for the declared quantity runs first and for nearly every change; the percentages and
 * the norm items' quantity expressions follow only for quantifiable bills in percent mode that the
 * special-item test lets through.
 */
#include "TKWAfterCSXMQuantityChangeEvent.h"

#include "KDSDatabase.h"
#include "KDSIndexFile.h"
#include "KDSIndexFiles.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXMeasureItemUtils.h"
#include "PRXNameConsts.h"
#include "PRXSpecialNormItemUtils.h"
#include "TKWJobNames_p.h"
#include "TKWQuantityRules_p.h"

namespace {
constexpr int c_nPercentTagA = 1112;
constexpr int c_nPercentTagB = 1113;
constexpr int c_nPercentCalcStyle = 3;
} // namespace

TKWAfterCSXMQuantityChangeEvent::~TKWAfterCSXMQuantityChangeEvent() = default;

void TKWAfterCSXMQuantityChangeEvent::afterUpdateField(KDSField field)
{
    if (!field.isValid())
        return;
    const KDSRecord bill = field.record();
    const KDSModel model = bill.model();
    if (model.doCommandMode() != 0)
        return;
    // Placed before the tag test, so that models tagged 1112 or 1113 still get this rule and skip
    // just the rest.
    tkwjob::calcDeclareQuantityIsZero(field);
    if (model.tag() == c_nPercentTagA || model.tag() == c_nPercentTagB)
        return;
    const KDSTable normItems = bill.table().database().findTable(ptnCSXMNormItem);
    // A database without the norm item table yields an empty index, and the checks below still run
    // with it.
    const KDSIndexFile index = normItems.isNull() ? KDSIndexFile() : normItems.indexFiles().find(tkwjob::c_sMeasureItemID);
    if (!PRXMeasureItemUtils::isQuantifiableBill(bill))
        return;
    // a special bill item is left alone, unless it contains CZYSGRHJ
    if (PRXSpecialNormItemUtils::isSpecialBillItem(bill, index) && !PRXSpecialNormItemUtils::isBQContainsCZYSGRHJ(bill))
        return;
    // A bill with style 2, for example, ends here with only the zero rule applied; style 3 goes on
    // to all three updates.
    if (bill.asInteger(tkwjob::c_sQuantityCalcStyleID) != c_nPercentCalcStyle)
        return;
    tkwjob::calcQuantityPercent(field, tkwjob::BillKind::Measure);
    tkwjob::calcDeclarePercent(field, tkwjob::BillKind::Measure);
    tkwjob::updateNormItemQuantityExpr(field, tkwjob::BillKind::Measure);
}
