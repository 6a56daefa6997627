#pragma once

// One apply of a contract job to its measurement job (the target): the run of
// TKWHTJobProJectService::applyHTsyncJS with its steps, the resource pass and the table passes of the
// bills, measures, other items and summary. Made for one run on the caller's (main) thread and thrown
// away after it.

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class IPRXJobProjectService;
class IPRXProgressForm;
class ITKWJobHTProjectServicePlugin;

class TKWHTApplyRun
{
public:
    /// The quantity cache of the contract job project service, keyed by record id.
    struct QuantityCache
    {
        QMap<int, QString> &normItemQuantityDetails;
        QMap<int, QString> &normItemQuantityExprs;
        QMap<int, QString> &billQuantityExprs;
        QMap<int, double> &billTitleQuantities;
    };

    /// The job-service mode of the target while the run writes to it.
    static constexpr int c_nApplyJobServiceMode = 55;

    /// Borrows everything; the plug-in and the progress form may be null.
    TKWHTApplyRun(IPRXJobProjectService *contract, IPRXJobProjectService *target,
                  ITKWJobHTProjectServicePlugin *plugin, IPRXProgressForm *progress, QuantityCache cache,
                  QJsonObject &actionLogFlags);
    TKWHTApplyRun(const TKWHTApplyRun &) = delete;
    TKWHTApplyRun &operator=(const TKWHTApplyRun &) = delete;

    /// Throws PRXException, changing nothing, when the run cannot start (no target model, no
    /// CostIndex row 1). A failure inside the passes leaves both jobs as they were.
    void applyHTsyncJS();

private:
    // the steps of the run, in their order
    void runPasses();
    void cacheContractQuantities();
    void restoreContractQuantities();
    void rollUpContractAmount();
    void syncResources();
    void markAdjustMarketRate(const KDSTable &resources);
    void mirrorPluginTables();
    bool isTargetContractOutside();

    // the sub-item part
    void syncFBFXTables();
    void syncBQItemTitles();
    void syncBQItems(QSet<int> &changedBills);
    void syncNormItems(const QSet<int> &changedBills);
    void syncLMMDetails();
    void syncMixResLMMDetails();
    void applyBQItemContractValues(const KDSRecord &s, KDSRecord &t);
    void applyNormItemContractValues(const KDSRecord &s, KDSRecord &t);
    void copyMakeNormItem(const KDSRecord &s, const KDSRecord &t);
    // the measure part, the other items, the summary
    void syncMeasureTables();
    void syncMeasureTitle(const KDSRecord &s, KDSTable targetTable);
    void syncMeasureItem(const KDSRecord &s, KDSTable targetTable);
    void syncMeasureNormItem(const KDSRecord &s, KDSTable targetTable);
    void syncMeasureLMMDetail(const KDSRecord &s, KDSTable targetTable);
    void syncOtherItems();
    void syncSummary();

    KDSTable contractTable(const QString &name) const;
    KDSTable targetTable(const QString &name) const;
    /// Copies s into an existing t except the listed fields and what the measurement job measures and
    /// declares itself; a created t (in no table yet) gets the full copy but the listed fields.
    void copyRecord(const KDSRecord &s, const KDSRecord &t, bool created, const QStringList &ignored);
    void copyContractExtra(const KDSRecord &s, const KDSRecord &t);
    void tag(const KDSRecord &record, int tag);
    void putTagsBack();
    void setFlag(const QString &key, bool value);
    void report(int percent);
    void closeProgress();

    IPRXJobProjectService *m_contract;
    IPRXJobProjectService *m_target;
    ITKWJobHTProjectServicePlugin *m_plugin;
    IPRXProgressForm *m_progress;
    QuantityCache m_cache;
    QJsonObject &m_flags;
    KDSModel m_contractModel;
    KDSModel m_targetModel;
    bool m_progressOpen = false;
    // records tagged by this run with their tags before it: put back on every way out
    QVector<QPair<KDSRecord, int>> m_taggedRecords;
    // per target table: the fields that a copy into an existing record leaves alone
    QHash<QString, QStringList> m_sparedFields;
    // the contract's FBFX:MakeNormItem rows by norm item, the first of each (as locate finds it)
    QHash<int, KDSRecord> m_makeNormItems;
    bool m_makeNormItemsIndexed = false;
};
