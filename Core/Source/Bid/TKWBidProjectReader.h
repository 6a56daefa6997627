#pragma once

#include "ITKWBidProjectReader.h"
#include "PRXBaseBidProjectReader.h"
#include "TKWService_export.h"

/// The bid project reader of the measurement product. The framework reads, upgrades and hands out
/// the bid; the reader's hooks load the bid into a TKWBidDataProvider and leave out the framework's
/// bringing of job models into their bid nodes.
class TKW_EXPORT TKWBidProjectReader : public PRXBaseBidProjectReader, public ITKWBidProjectReader
{
public:
    TKWBidProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins);
    TKWBidProjectReader(const TKWBidProjectReader &other);
    TKWBidProjectReader &operator=(const TKWBidProjectReader &other);
    ~TKWBidProjectReader() override;

    /// A TKWBidDataProvider given the password and the plug-in and loaded from the file with its
    /// model; null when the load answers false. An exception of the load deletes it and passes on.
    IPRXBidDataProvider *loadBidDataProvider(const QString &fileName, IPRXUpdateProgressPlugin *plugin,
                                             const QString &password) override;
    /// A read from a path keeps the framework's own loading.
    using PRXBaseBidProjectReader::loadBidDataProviderFromPath;
    /// The measurement product brings nothing of a job model into its bid node while reading.
    void syncPRXModelToBid(KDSRecord bidNode, KDSModel jobModel) override;
    /// So the read loads no job file: the hook above needs none.
    bool needsPRXModelToBid(KDSRecord bidNode) override;
    IPRXBidDataProvider *loadBidDataProviderFromPath(const QString &path, IPRXUpdateProgressPlugin *plugin) override;
    /// The product's update service manager (TKWUpdateServiceMgr, made through the maker the upgrade
    /// sets while the library loads), else the framework's, which upgrades nothing; the reader
    /// deletes it after the run.
    PRXUpdateServiceMgr *creatUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                               IPRXDataProvider *provider) override;
};
