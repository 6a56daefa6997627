#pragma once

// A bid opened in a product bid service made on the framework's facade, with a small install root
// (the bid cost template in the core folder), for the tests of the bid's cost table, preview,
// project information and resource editing.

#include "FakeContextService.h"
#include "FakePluginList.h"
#include "FakeRegionPlugins.h"
#include "KDSDatabase.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseServiceFacade.h"
#include "PRXNameConsts.h"
#include "TKWBidProjectService.h"
#include "TKWBidService.h"
#include "TestInstall.h"
#include "TestModels.h"

#include <QTemporaryDir>

#include <memory>

namespace tkwtest {

/// The bid cost template: BidCost with its two nested tables, and JL_Option with its record.
inline KDSModel bidCostTemplate()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable costs = addTable(db, ptnBidCost,
                              QStringLiteral("BidCostID:i PID:i>BidCost RowKind:i NodeType:i NodeName:s JL_HTType:i "
                                             "JL_ContractAmount:f Amount:f SeqNum:s"));
    addNestedTable(costs.schema(), QStringLiteral("CostDetail"),
                   QStringLiteral("ID:i ") + pfnJL_Period + QStringLiteral(":i ") + pfnJL_Key + QStringLiteral(":i Value:f"));
    addNestedTable(costs.schema(), QStringLiteral("ContractCostDetail"), QStringLiteral("ID:i Value:f"));
    KDSTable options = addTable(db, ptnJL_Option, QStringLiteral("ID:i JL_CurPeriodID:i IsLoadRate:b"), 1);
    options.append(options.newRecord());
    return model;
}

struct BidFixture
{
    explicit BidFixture(KDSModel bidModel = tkwtest::bidModel())
        : install(dir.path(), QStringLiteral("R"), QStringLiteral("E"))
        , context(QStringLiteral("R"), QStringLiteral("E"))
        , facade(&context, plugins.list())
        , model(bidModel)
    {
        plugins.regionFacade().addPlugin(&bidPlugin);
        install.writeCoreModel(QStringLiteral("Bid/JL_BidCost.KDS"), bidCostTemplate());
    }

    TKWBidService &open()
    {
        if (!service) {
            service = std::make_unique<TKWBidService>(&facade, &context, nullptr, plugins.list());
            service->open(nullptr, QString(), QString(), false, model, true);
        }
        return *service;
    }
    TKWBidProjectService &project() { return *dynamic_cast<TKWBidProjectService *>(open().getBidProjectService()); }
    KDSTable table(const QString &name) const { return model.findTable(dbnBusinessDB, name); }

    QTemporaryDir dir;
    TestInstall install;
    FakeContextService context;
    FakePluginList plugins;
    FakeBidProjectRegionPlugin bidPlugin;
    PRXBaseServiceFacade facade;
    KDSModel model;
    std::unique_ptr<TKWBidService> service;
};

} // namespace tkwtest
