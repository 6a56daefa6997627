#pragma once

#include "PRXNewBidUpdateService.h"
#include "TKWService_export.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class KDSTable;
class TKWAfterUpdateFuncDataInLoadPlugin;
class TKWBeforeUpdatePlugin;
class TKWNewWizardConfig;

/// The upgrade of a bid file: its new template, its plug-ins, the BidIdentify of files that lack
/// it, one TKWJobUpdateService per job file, and the synchronisation of each upgraded job back into
/// its bid node (resources, job option periods, cost index, cost list and period cost ids).
class TKW_EXPORT TKWBidUpdateService : public PRXNewBidUpdateService
{
public:
    /// Cost ids of the merge of a job's cost index into its bid node.
    static constexpr qint64 c_nMappedIdOffset = 1100000;
    static constexpr qint64 c_nMappedIdWidth = 100001;
    static constexpr int c_nSummedId = 1101001;
    static constexpr int c_nMarkerId = 1100001;

    TKWBidUpdateService(IPRXContextService *context, IPRXBidDataProvider *provider,
                        VNOList<IVNOServicePluginFacade *> *plugins);
    /// Takes each plug-in it registered out of its container before deleting it.
    ~TKWBidUpdateService() override;

    /// The new bid model, loaded once from the region folder: the template of the provider's bid
    /// classification, else of BidOption.BidClassificationID of the old model. An empty template
    /// name throws PRXException (-1).
    KDSModel getNewProjModel() override;
    /// The base's, then fillBidIdentify.
    void dealBidProModel() override;
    /// A new TKWJobUpdateService on the BidNode table of the new bid model; the caller owns it.
    PRXNewJobUpdateService *createNewJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                                                      VNOList<IVNOServicePluginFacade *> *plugins) override;
    /// The job's resources and option periods into the bid; then its cost index: through the
    /// platform when the job and the bid are in the same current period, else merged into the node's
    /// CostList; then the node's period cost ids. The two merges only for a job from before the
    /// declared amounts. A null node does nothing.
    void syncUpdatedJobToBid(KDSRecord bidNode, KDSModel jobModel) override;
    /// A new TKWUpdateNewBidModelHandler; the caller owns it.
    PRXBaseUpdateModelHandler *createUpdateBidModelHandler() override;
    /// The base's, then a TKWBeforeUpdatePlugin and, for files older than c_s1603Version, a
    /// TKWAfterUpdateFuncDataInLoadPlugin; each made once.
    void doRegistCommonPluginsBeforeRigons() override;

    /// When the old JL_Option lacks BidIdentify (or the old model lacks the table), the new
    /// JL_Option's BidIdentify := a new bid identity. An old field, even empty, is kept as copied.
    void fillBidIdentify();

    static bool isSameCurPeriod(const KDSModel &bidModel, const KDSModel &jobModel);
    /// Option.IsBeforeSBAndSDProject of the job; false without the table or field.
    static bool isBeforeSBAndSDProject(const KDSModel &jobModel);
    void mergeBidNodeCostList(KDSRecord bidNode, const KDSModel &jobModel);
    void mergeCostIndexPeriodData(KDSRecord bidNode, const KDSModel &jobModel);

    /// Items of an integer id, the pair separator and a value, separated by the item separator.
    /// Empty parts are dropped; an item of fewer than two parts, or whose id is no integer, is
    /// skipped; parts after the second are ignored; a later id replaces an earlier one.
    static std::map<int, QString> parseCostIdList(const QString &text, const QString &itemSeparator,
                                                  const QString &pairSeparator);
    /// Adds the cost index's mapped ids (a base id's value) and the summed id to the map, as the
    /// query plug-ins allow, and answers every entry as an item in ascending id order.
    QStringList mergeCostIndexIds(const KDSTable &costIndex, std::map<int, QString> &map, const QString &pairSeparator);
    /// JL_Option.JL_CustomJCCostIds of the cost index's database, split at ","; an empty or
    /// non-numeric part counts as id 0. None without the table, the field or a text.
    static std::vector<int> getCustomJCCostIds(const KDSTable &costIndex);

    TKWNewWizardConfig *getWizardConfig() const;
    TKWBeforeUpdatePlugin *getBeforeUpdatePlugin() const;
    TKWAfterUpdateFuncDataInLoadPlugin *getAfterUpdateFuncDataInLoadPlugin() const;

private:
    QString findBidClassificationID();

    std::unique_ptr<TKWNewWizardConfig> m_wizardConfig;
    std::unique_ptr<TKWBeforeUpdatePlugin> m_beforeUpdate;
    std::unique_ptr<TKWAfterUpdateFuncDataInLoadPlugin> m_afterUpdateFuncData;
};
