#pragma once

#include "IPRXAfterUpdatePlugin.h"
#include "KDSTable.h"
#include "TKWService_export.h"

/// Runs after the old data of a job file were copied into its new template: brings the old
/// measurement data into the shape of the new model (period rows, period quantity expressions,
/// contract rates, norm expressions) and, for a file from before the declared amounts, its declared
/// values. Every step tests the tables and fields it needs and skips what is absent.
class TKW_EXPORT TKWAfterUpdateInLoadPlugin : public IPRXAfterUpdatePlugin
{
public:
    ~TKWAfterUpdateInLoadPlugin() override;
    /// The seven steps, in this order.
    void doAfterUpdate(KDSModel oldModel, KDSModel newModel, int version) override;

    static void moveOldPeriodDataToDetails(KDSModel oldModel, KDSModel newModel);
    static void removePeriodRowZero(KDSModel newModel);
    static void fillPeriodQuantityExprs(KDSModel newModel);
    static void initContractOrgRates(KDSModel oldModel, KDSModel newModel);
    static void initNewPercentQuantityMode(KDSModel oldModel, KDSModel newModel);
    /// Norm items of zero quantity whose bill is of zero quantity too (or cannot be found) get the
    /// rebuilt form of an expression over "QDL".
    static void rebuildZeroQuantityNormExprs(KDSModel newModel, const QString &normTable);
    /// True (and the new Option marked) for a job from before the declared amounts that was never
    /// marked: the old Option lacks IsBeforeSBAndSDProject, the new one has it, and the old Summary
    /// has no JL_DeclareAmount.
    static bool markBeforeSBAndSDProject(KDSModel oldModel, KDSModel newModel);
    /// For a marked job: its values into the declared fields, then the declare initialisers, each
    /// only on a table the new model has.
    static void migrateDeclaredValues(KDSModel oldModel, KDSModel newModel);
};
