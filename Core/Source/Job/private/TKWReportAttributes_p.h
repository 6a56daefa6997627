#pragma once

// Reading the project options that the report attributes carry.

#include "KDSModel.h"

namespace tkwjob {

/// `IsCompleteRate` of the model's `Option`; false when absent.
bool optionIsCompleteRate(const KDSModel &model);
/// `RateTypeID` of row 0 of the model's `Option`; -1 when the field (or the row) is missing.
int optionRateType(const KDSModel &model);
/// `JobTplTypeID` of the model's `Option` read as a number; the default when absent or not a number.
int optionJobTplType(const KDSModel &model, int defaultValue);

} // namespace tkwjob
