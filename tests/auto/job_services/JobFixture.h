#pragma once

// What the job service tests share: a host (context service, plug-in list with an option region
// plug-in, framework facade), a bid opened by the framework's bid service, measurement jobs opened
// in it or on their own, and rows of the job model.

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "FakeRegionPlugins.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseBidService.h"
#include "PRXBaseServiceFacade.h"
#include "TKWJobProjectService.h"
#include "TKWHTWJobService.h"
#include "TKWJobService.h"

#include <QVariantMap>

#include <memory>

namespace jobtest {

/// The job option's switch that lets a job push its resources into its bid.
extern const QString c_sSyncSwitch;

struct Host
{
    Host();
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    tkwtest::FakeContextService context;
    tkwtest::FakePluginList plugins;
    /// Answers the job's option switches; the sync switch is on.
    tkwtest::FakeOptionRegionPlugin options;
    PRXBaseServiceFacade facade;
};

/// A bid model (tkwtest::bidModel) with the unit node 11 and the periods 1 and 2, opened by a
/// framework bid service.
struct OpenBid
{
    explicit OpenBid(Host &host);
    KDSModel model;
    KDSRecord unit;
    PRXBaseBidService service;
};

/// A measurement job opened on a model: in the bid when one is given (as the unit node's job), else
/// on its own. The job inside the contract unless outsideContract.
struct OpenJob
{
    OpenJob(Host &host, OpenBid *bid, const KDSModel &jobModel = KDSModel(), bool outsideContract = false);
    TKWJobProjectService *projectService() const;

    KDSModel model;
    std::unique_ptr<TKWJobService> service;
};

/// Appends a record with the values to the table of the model's business database.
KDSRecord addRecord(const KDSModel &model, const QString &table, const QVariantMap &values);
/// Appends a norm item of the bill with the two expressions.
KDSRecord addNormItem(const KDSModel &model, const QString &table, const KDSRecord &bill, const QString &quantityExpr,
                      const QString &declareExpr);
KDSTable table(const KDSModel &model, const QString &fullName);

} // namespace jobtest
