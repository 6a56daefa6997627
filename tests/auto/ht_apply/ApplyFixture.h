#pragma once

// What the apply tests share: a host, a bid with the unit of the two jobs, a contract job and its
// measurement job built as a conversion leaves them (same record ids, the measurement job with its own
// measured and declared quantities and the recorded values of its bills), a recording progress form,
// a region plug-in whose hooks can throw, and a dump of a model to compare with its state before a run.

#include "FakeContextService.h"
#include "FakeJobHTRegionPlugin.h"
#include "FakePluginList.h"
#include "IPRXProgressForm.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseServiceFacade.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ITKWHTJobProjectService;
class IPRXJobProjectService;
class TKWHTJobService;
class TKWJobService;

namespace applytest {

/// Record ids of the fixture.
enum : int {
    RootNode = 1, UnitNode = 11, OtherUnitNode = 12,
    TitleA = 1, TitleB = 2, TitleA1 = 3,
    BillDig = 101, BillPour = 102, BillRebar = 103, BillNew = 104,
    NormDig = 1001, NormPour = 1002, NormRebar = 1003, NormNew = 1004,
    DetailDig = 5001, DetailPour = 5002,
    ResLabour = 1, ResSteel = 2, ResNew = 3,
    MeasureScaffold = 201, MeasureNew = 202, MeasureTargetOnly = 203,
    MeasureNormScaffold = 2001, MeasureDetail = 6001,
    OtherTitle = 301, OtherItem = 311,
    SummaryTotal = 401, SummaryContractOnly = 402,
};

class RecordingProgress : public IPRXProgressForm
{
public:
    void start(const QString &text) override;
    void setProgress(const QString &text, int percent) override;
    void finish() override;
    QStringList calls;
    bool open = false;
};

/// Records every hook; the hook named in throwAt throws a KDSException after it has been recorded
/// (a std::runtime_error when the name ends with "!").
class ThrowingPlugin : public tkwtest::FakeJobHTRegionPlugin
{
public:
    void afterSyncNormItem(KDSRecord contractNormItem, KDSRecord targetNormItem) override;
    void afterApplyToJob() override;
    bool isSkipAdjustMarketRate(KDSTable targetResources) override;
    void afterSyncResource(KDSRecord targetResource, KDSRecord contractResource, bool isCreated) override;
    void afterSyncBQItem(KDSRecord contractBill, KDSRecord targetBill, bool isCreated) override;
    void afterSyncLMMDetail(KDSRecord contractDetail, KDSRecord targetDetail) override;
    void afterSetContractAmount(KDSModel contractModel, KDSRecord bidNode) override;
    void afterSyncMeasureItem(KDSRecord contractMeasureItem, KDSRecord targetMeasureItem) override;
    void afterSyncSummary(KDSRecord contractSummary, KDSRecord targetSummary) override;

    QString throwAt;
    IPRXJobProjectService *target = nullptr;
    /// The target's job-service mode when afterApplyToJob ran.
    int modeInside = -1;
    int nullSummaryRows = 0;

private:
    void maybeThrow(const char *hook);
};

struct Fixture
{
    Fixture();
    ~Fixture();
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    /// Opens both jobs (call after editing the models as built). The contract job is saved to
    /// contractFile unless it is empty.
    void open(const QString &contractFile = QString());
    void apply();

    KDSTable contractTable(const QString &name) const;
    KDSTable targetTable(const QString &name) const;
    KDSRecord contract(const QString &table, int id) const;
    KDSRecord target(const QString &table, int id) const;

    QTemporaryDir dir;
    tkwtest::FakeContextService context;
    tkwtest::FakePluginList plugins;
    ThrowingPlugin hooks;
    PRXBaseServiceFacade facade;
    KDSModel bid;
    KDSRecord unit;
    KDSModel contractModel;
    KDSModel targetModel;
    RecordingProgress progress;
    std::unique_ptr<TKWHTJobService> contractJob;
    std::unique_ptr<TKWJobService> measurementJob;
    ITKWHTJobProjectService *projectService = nullptr;
    IPRXJobProjectService *targetService = nullptr;
};

/// Every table of the business database, record by record: ids, values, expressions, null states and
/// nested rows, one line per record.
QStringList dump(const KDSModel &model);
/// The engine's text of a value, as the conversion records it.
QString recordedValues(const KDSRecord &contractBill);

} // namespace applytest
