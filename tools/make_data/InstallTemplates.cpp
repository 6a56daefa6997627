#include "InstallTemplates.h"

#include "DataModels.h"
#include "PricingProject.h"
#include "KDSDatabase.h"
#include "KDSTableSchema.h"
#include "KDSFieldSchema.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "TestModels.h"

namespace makedata {

const QString c_sDemoRegion = QStringLiteral("DemoRegion");
const QString c_sDemoEdition = QStringLiteral("Standard");

namespace {

// The gross-rate type of the progress price difference.
void addBalanceType(const KDSTable &types)
{
    addRow(types, {{"id", 1004010}, {"Description", c_sJL_BalanceDesc}, {"Code", c_sJL_BalanceCode},
                   {"RateFieldName", QString(c_sJL_BalanceCode + QStringLiteral("Rate"))},
                   {"AmountFieldName", QString(c_sJL_BalanceCode + QStringLiteral("Amount"))}, {"IsProtected", true},
                   {"UseType", 3}});
}

// A job template: the measurement job model with its option records saying what kind of job it
// makes. The three kinds share one data model.
KDSModel jobTemplate(int htType, const QString &name)
{
    KDSModel model = measurementJob();
    KDSRecord option = table(model, ptnOption).record(0);
    setValues(option, {{"TemplateName", name}});
    if (htType == 1) // a contract job starts applied
        setValues(option, {{"JL_HTState", 1}});
    addBalanceType(table(model, ptnGrossRateTypeDict));
    return model;
}

KDSModel bidTemplate()
{
    KDSModel model = measurementBid();
    addDictionaries(model);
    return model;
}

// The bid cost table: one row per bid node with its contract amount and per-period costs.
KDSModel bidCostModel()
{
    KDSModel model = KDSModel::create();
    model.setVersion(c_sPRXProgramVersion);
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable costs = tkwtest::addTable(db, ptnBidCost,
        QStringLiteral("BidCostID:i PID:i>BidCost RowKind:i NodeType:i NodeName:s JL_HTType:i JL_ContractAmount:f "
                       "Amount:f SeqNum:s"));
    tkwtest::addNestedTable(costs.schema(), QStringLiteral("CostDetail"),
                            QStringLiteral("ID:i ") + pfnJL_Period + QStringLiteral(":i ") + pfnJL_Key + QStringLiteral(":i Value:f"));
    tkwtest::addNestedTable(costs.schema(), QStringLiteral("ContractCostDetail"), QStringLiteral("ID:i Value:f"));
    // the bid's own option record is copied into this one before every build
    const KDSModel bid = measurementBid();
    const KDSTable bidOptions = table(bid, ptnJL_Option);
    KDSTableSchema options = bidOptions.schema().clone();
    options.findFieldSchema(QStringLiteral("JL_CurPeriodID")).setMasterTable(QString()); // no periods here
    KDSTable copy = db.addTable(options, bidOptions.nameSpace(), bidOptions.name(), 1);
    copy.append(copy.newRecord());
    return model;
}

// The model the bid's resource summary is edited in: the bid's resources, nodes, periods, options and
// dictionaries.
KDSModel bidResourceModel()
{
    KDSModel model = measurementBid();
    KDSDatabase db = model.getBusinessDB();
    for (const QString &name : {ptnBidOption, ptnOption, ptnJL_Schedule, ptnJobOptionPeriod, ptnProjectInfo, ptnProjectInfoTitle})
        db.removeTable(name);
    return model;
}

// Cost indexes a new job receives; the ids are the adjusted-cost ids of the price difference.
// A model of the one table of the job model.
KDSModel jobTableOnly(const QString &fullName)
{
    const KDSModel job = measurementJob();
    const KDSTable source = table(job, fullName);
    KDSModel model = KDSModel::create();
    model.setVersion(job.version());
    model.addDatabase(dbnBusinessDB).addTable(source.schema().clone(), source.nameSpace(), source.name(), source.kind());
    return model;
}

KDSModel costIndexFile(std::initializer_list<int> ids)
{
    KDSModel model = jobTableOnly(ptnCostIndex);
    for (int id : ids)
        addRow(table(model, ptnCostIndex), {{"id", id}, {"Value", 0.0}});
    return model;
}

KDSModel grossRateDictionary()
{
    KDSModel model = jobTableOnly(ptnGrossRateTypeDict);
    KDSDatabase db = model.getBusinessDB();
    KDSTable types = table(model, ptnGrossRateTypeDict);
    addBalanceType(types);
    addRow(types, {{"id", 1004011}, {"Description", c_sJCLevyFeeAmount}, {"Code", QStringLiteral("JL_JCGF")},
                   {"RateFieldName", QStringLiteral("JL_JCGFRate")}, {"AmountFieldName", QStringLiteral("JL_JCGFAmount")},
                   {"IsProtected", true}, {"UseType", 3}});
    // the edition's own texts override the common ones
    KDSTable edition = db.addTable(types.schema().clone(), QString(), ptnGrossRateTypeDict + QLatin1Char('_') + c_sDemoEdition);
    addRow(edition, {{"id", 1004011}, {"Description", QString(c_sJCLevyFeeAmount + QStringLiteral(" (") + c_sDemoEdition + QStringLiteral(")"))},
                     {"Code", QStringLiteral("JL_JCGF")}, {"RateFieldName", QStringLiteral("JL_JCGFRate")},
                     {"AmountFieldName", QStringLiteral("JL_JCGFAmount")}, {"IsProtected", true}, {"UseType", 3}});
    return model;
}

} // namespace

void writeInstallTemplates(const QString &root)
{
    const QString region = root + QStringLiteral("Region/") + c_sDemoRegion + QLatin1Char('/') + c_sDemoEdition + QLatin1Char('/');
    const QString regionTemplates = region + QStringLiteral("KDSFiles/Templates/");
    writeModel(bidTemplate(), regionTemplates + QStringLiteral("TKWBid.KDS"));
    writeModel(jobTemplate(0, QStringLiteral("Measurement job inside the contract")), regionTemplates + QStringLiteral("TKWJob.KDS"));
    writeModel(jobTemplate(1, QStringLiteral("Contract job")), regionTemplates + QStringLiteral("TKWHTJob.KDS"));
    writeModel(jobTemplate(2, QStringLiteral("Measurement job outside the contract")), regionTemplates + QStringLiteral("TKWHTWJob.KDS"));
    // the editors' templates, which the template configuration names for the bid classification
    writeModel(billEditorTemplate(), regionTemplates + QStringLiteral("TKWBidEditor.KDS"));
    writeModel(buildingEditorTemplate(), regionTemplates + QStringLiteral("TKWBuildingEditor.KDS"));

    const QString coreKDS = root + QStringLiteral("Core/KDSFiles/");
    writeModel(bidCostModel(), coreKDS + QStringLiteral("Bid/JL_BidCost.KDS"));
    writeModel(bidResourceModel(), coreKDS + QStringLiteral("Bid/BidResourceTempModel.KDS"));
    writeModel(costIndexFile({1100001, 1101001}), coreKDS + c_sCostIndexKDS);
    writeModel(costIndexFile({1100001}), coreKDS + c_sCostIndexHTWKDS);
    writeModel(grossRateDictionary(), coreKDS + c_sJLGJXX);
}

} // namespace makedata
