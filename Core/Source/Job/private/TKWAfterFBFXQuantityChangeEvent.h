#pragma once

#include "KDSAfterUpdateFieldImpl.h"

/// The quantity sink of the sub-item bills (`FBFX:BQItem`), attached to `Quantity`,
/// `JL_ContractQuantity` and `JL_DeclareQuantity`: it recomputes the completion and declared
/// percentages (not in a model tagged 1113), the zero-declaration flag and the norm items' quantity
/// expressions. It does nothing while undo or redo replays.
class TKWAfterFBFXQuantityChangeEvent : public KDSAfterUpdateFieldImpl
{
public:
    TKWAfterFBFXQuantityChangeEvent() = default;
    ~TKWAfterFBFXQuantityChangeEvent() override;

    void afterUpdateField(KDSField field) override;
};
