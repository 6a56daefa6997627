/*
 * Builds the shared setup in layers: a Host with the fakes and option switch, a bid opened on it,
 * then a job opened in that bid or alone. Each layer passes pointers to the one before, so they
 * must be destroyed in reverse order. The free functions add rows to a job's business database.
 */
#include "JobFixture.h"

#include "KDSField.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "TestModels.h"

namespace jobtest {

const QString c_sSyncSwitch = QStringLiteral("IsNeedSyncTKWJobToBid");

Host::Host()
    : facade(&context, plugins.list())
{
    options.values.insert(c_sSyncSwitch, true);
    plugins.regionFacade().addPlugin(&options);
}

Host::~Host()
{
    // The options member is destroyed before plugins, so it is taken out here, before the facade
    // could be left with a pointer to a dead plug-in.
    plugins.regionFacade().removePlugin(&options);
}

OpenBid::OpenBid(Host &host)
    : model(tkwtest::bidModel())
    , service(&host.facade, &host.context, nullptr, host.plugins.list())
{
    const KDSRecord root = tkwtest::addBidNode(model, QStringLiteral("Project"), 0, -1, 0, 1);
    unit = tkwtest::addBidNode(model, QStringLiteral("Unit"), 2, root.id(), 0, 11);
    tkwtest::addPeriod(model, 1, 1);
    tkwtest::addPeriod(model, 2, 2);
    // Opened last, when the nodes and periods are already in the model.
    service.open(nullptr, QString(), QString(), false, model, false);
}

OpenJob::OpenJob(Host &host, OpenBid *bid, const KDSModel &jobModel, bool outsideContract)
    : model(jobModel.isNull() ? tkwtest::jobModel() : jobModel)
{
    // Without a bid both the node and the owner are null.
    const KDSRecord node = bid ? bid->unit : KDSRecord();
    IPRXService *owner = bid ? &bid->service : nullptr;
    if (outsideContract)
        service = std::make_unique<TKWHTWJobService>(&host.facade, &host.context, owner, host.plugins.list(), node);
    else
        service = std::make_unique<TKWJobService>(&host.facade, &host.context, owner, host.plugins.list(), node);
    service->open(nullptr, model, QString(), QString(), false, false);
}

TKWJobProjectService *OpenJob::projectService() const
{
    return dynamic_cast<TKWJobProjectService *>(service->getJobProjectService());
}

KDSTable table(const KDSModel &model, const QString &fullName)
{
    return model.findTable(dbnBusinessDB, fullName);
}

KDSRecord addRecord(const KDSModel &model, const QString &fullName, const QVariantMap &values)
{
    KDSTable target = table(model, fullName);
    KDSRecord record = target.newRecord();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const KDSField field = record.field(it.key());
        // Expression fields take their text through setExpression; other fields take the plain
        // value.
        if (field.fieldKind() == fkExpression)
            record.setExpression(it.key(), it.value().toString());
        else
            record.setValue(it.key(), it.value());
    }
    target.append(record);
    return record;
}

KDSRecord addNormItem(const KDSModel &model, const QString &fullName, const KDSRecord &bill, const QString &quantityExpr,
                      const QString &declareExpr)
{
    // Any table other than ptnFBFXNormItem is linked through MeasureItemID.
    const QString link = fullName == ptnFBFXNormItem ? QStringLiteral("BQItemID") : QStringLiteral("MeasureItemID");
    return addRecord(model, fullName, {{link, bill.id()}, {QStringLiteral("QuantityExpr"), quantityExpr},
                                       {QStringLiteral("JL_DeclareQuantityExpr"), declareExpr}});
}

} // namespace jobtest
