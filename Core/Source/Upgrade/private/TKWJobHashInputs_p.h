#pragma once

// What the job handlers' hash test reads from the old job model.

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "TKWUpgradeNames_p.h"

namespace tkwupgrade {

/// Row 0 of the model's Option table; null when there is none.
inline KDSRecord optionRecord(const KDSModel &model)
{
    const KDSTable option = model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, ptnOption);
    return option.isNull() || option.recordCount() == 0 ? KDSRecord() : option.record(0);
}

/// Option.BQDBID of the old model; -1, the bill standard of no classification, without one.
inline int bqdbidOf(const KDSModel &model)
{
    const KDSRecord option = optionRecord(model);
    return option.isNull() || !option.hasField(fieldBQDBID()) || option.isNull(fieldBQDBID())
               ? -1
               : option.asInteger(fieldBQDBID());
}

} // namespace tkwupgrade
