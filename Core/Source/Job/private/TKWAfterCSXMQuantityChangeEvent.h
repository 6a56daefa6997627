#pragma once

#include "KDSAfterUpdateFieldImpl.h"

/// The quantity sink of the measure bills (`CSXM:MeasureItem`), attached to `Quantity`,
/// `JL_ContractQuantity` and `JL_DeclareQuantity`: it keeps the zero-declaration flag of every
/// measure bill, and recomputes the percentages and the norm items' quantity expressions of the
/// quantifiable bills in percent mode (`JL_QuantityCalcStyleID` 3) outside models tagged 1112 or
/// 1113. It does nothing while undo or redo replays.
class TKWAfterCSXMQuantityChangeEvent : public KDSAfterUpdateFieldImpl
{
public:
    TKWAfterCSXMQuantityChangeEvent() = default;
    ~TKWAfterCSXMQuantityChangeEvent() override;

    void afterUpdateField(KDSField field) override;
};
