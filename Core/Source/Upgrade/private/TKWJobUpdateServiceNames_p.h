#pragma once

// Names and small helpers of the job and bid update services and their plug-ins.

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "IPRXContextService.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXPluginContainer.h"
#include "PRXShareKDSUtils.h"

#include <QString>

#include <memory>

namespace tkwupgrade {

#define TKW_UPGRADE_NAME(function, text)                                                                              \
    inline const QString &function()                                                                                   \
    {                                                                                                                  \
        static const QString n = QStringLiteral(text);                                                                 \
        return n;                                                                                                      \
    }

TKW_UPGRADE_NAME(fieldIsBeforeSBAndSDProject, "IsBeforeSBAndSDProject")
TKW_UPGRADE_NAME(fieldCustomJCCostIds, "JL_CustomJCCostIds")
TKW_UPGRADE_NAME(fieldCostList, "CostList")
TKW_UPGRADE_NAME(fieldCurPeriodID, "JL_CurPeriodID")
TKW_UPGRADE_NAME(fieldBidIdentify, "BidIdentify")
TKW_UPGRADE_NAME(fieldQuantityExpr, "QuantityExpr")
TKW_UPGRADE_NAME(fieldIndex, "Index")
TKW_UPGRADE_NAME(fieldContractOrgRate, "JL_ContractOrgRate")
TKW_UPGRADE_NAME(fieldIsNewPercentQuantityMode, "JL_IsNewPercentQuantityMode")
TKW_UPGRADE_NAME(fieldBQItemID, "BQItemID")
TKW_UPGRADE_NAME(fieldMeasureItemID, "MeasureItemID")
TKW_UPGRADE_NAME(fieldQuantityCalcStyleID, "JL_QuantityCalcStyleID")
TKW_UPGRADE_NAME(fieldInputAmount, "JL_InputAmount")
TKW_UPGRADE_NAME(fieldAmount, "Amount")
TKW_UPGRADE_NAME(fieldPercent, "JL_Percent")
TKW_UPGRADE_NAME(fieldActualPercent, "JL_ActualPercent")
TKW_UPGRADE_NAME(fieldDeclareBaseAmount, "JL_DeclareBaseAmount")
TKW_UPGRADE_NAME(fieldDeclareAmount, "JL_DeclareAmount")
TKW_UPGRADE_NAME(regionShangHai, "ShangHai")

#undef TKW_UPGRADE_NAME

inline KDSTable businessTable(const KDSModel &model, const QString &table)
{
    return model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, table);
}

/// Row 0 of a property table of the model; null when the table or its row is missing.
inline KDSRecord firstRecord(const KDSModel &model, const QString &table)
{
    const KDSTable t = businessTable(model, table);
    return t.isNull() || t.recordCount() == 0 ? KDSRecord() : t.record(0);
}

inline bool schemaHas(const KDSTable &table, const QString &field)
{
    return !table.isNull() && !table.schema().isNull() && table.schema().indexOf(field) >= 0;
}

/// The record's nested period rows; null when it has none.
inline KDSTable periodRows(const KDSRecord &record, const QString &periodField)
{
    return record.isNull() || !record.hasField(periodField) ? KDSTable() : record.field(periodField).asTable();
}

/// Option.BQDBID of the model for the template choice; 0 when the table, its row or the field is
/// missing or null.
inline int templateBQDBID(const KDSModel &model)
{
    const KDSRecord option = firstRecord(model, ptnOption);
    return option.isNull() || !option.hasField(QStringLiteral("BQDBID")) || option.isNull(QStringLiteral("BQDBID"))
               ? 0
               : option.asInteger(QStringLiteral("BQDBID"));
}

/// Loads a template of the region folder. An empty name is refused before anything is loaded: the
/// region folder itself is no template, and an upgrade must never save an empty model over a file.
inline KDSModel loadRegionTemplate(IPRXContextService *context, const QString &name, const QString &forFile)
{
    if (name.isEmpty())
        throw PRXException(QStringLiteral("No template is configured for the upgrade of %1.").arg(forFile), -1);
    const QString region = context ? context->getRegionName() : QString();
    const QString second = context ? context->getRegionSecondText() : QString();
    return PRXShareKDSUtils::loadKDSModel(PRXInstallPathUtils::getYFMRegionPath(region, second) + name, true, false,
                                          false, false);
}

/// Creates the plug-in and appends it to the container unless the field holds one already: a
/// second registration neither leaks the first plug-in nor leaves it in the container.
template <typename Plugin, typename Interface, typename... Args>
void registerOnce(std::unique_ptr<Plugin> &field, PRXPluginContainer<Interface> *container, Args &&...args)
{
    if (!field)
        field = std::make_unique<Plugin>(std::forward<Args>(args)...);
    container->appendUnique(field.get());
}

/// Takes the plug-in out of the container (its first occurrence) before it is deleted, so that no
/// container is left holding a deleted plug-in.
template <typename Plugin, typename Interface>
void unregister(std::unique_ptr<Plugin> &field, PRXPluginContainer<Interface> *container)
{
    if (!field)
        return;
    container->removeOne(field.get());
    field.reset();
}

} // namespace tkwupgrade
