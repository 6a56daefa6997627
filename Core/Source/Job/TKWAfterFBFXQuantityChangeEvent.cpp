/*
 * Carries a changed quantity field of a sub-item bill over to its percentages, its declared
 * quantity and the quantity expressions of its norm items. Unlike the measure bill handler, it
 * tests neither the calculation style nor special items.
 */
#include "TKWAfterFBFXQuantityChangeEvent.h"

#include "KDSModel.h"
#include "KDSRecord.h"
#include "TKWQuantityRules_p.h"

namespace {
constexpr int c_nNoPercentTag = 1113;
} // namespace

TKWAfterFBFXQuantityChangeEvent::~TKWAfterFBFXQuantityChangeEvent() = default;

void TKWAfterFBFXQuantityChangeEvent::afterUpdateField(KDSField field)
{
    if (!field.isValid())
        return;
    const KDSModel model = field.record().model();
    if (model.doCommandMode() != 0)
        return;
    // Tag 1113 leaves out the two percentages only; the zero rule and the norm item update below
    // run for every tag, 1112 included.
    if (model.tag() != c_nNoPercentTag) {
        tkwjob::calcQuantityPercent(field, tkwjob::BillKind::SubItem);
        tkwjob::calcDeclarePercent(field, tkwjob::BillKind::SubItem);
    }
    tkwjob::calcDeclareQuantityIsZero(field);
    tkwjob::updateNormItemQuantityExpr(field, tkwjob::BillKind::SubItem);
}
