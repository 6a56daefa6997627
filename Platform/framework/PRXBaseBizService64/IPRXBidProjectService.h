#pragma once

#include "IPRXProjectService.h"
#include "KDSRecord.h"
#include "PRXEnums.h"

#include <QList>

class IPRXBidDataProvider;
class IPRXBidInfo;
class IPRXBidProjectServicePlugin;
class IPRXConfigInfo;
class IPRXJobDataProvider;
class IPRXJobService;
class IPRXServicePluginFunction;

/// The working object of an opened bid: the bid model, its bid nodes and the jobs opened from it.
/// Jobs are known by the id of their bid node.
class PRX_EXPORT IPRXBidProjectService : public virtual IPRXProjectService
{
public:
    /// Makes the service's plug-in, keeps it and answers it.
    virtual IPRXBidProjectServicePlugin *initServicePlugin() = 0;
    /// Merges the resources of a job model into the bid model for the job's bid node.
    virtual bool syncJobResToBid(KDSModel bidModel, KDSModel jobModel, int bidNodeID) = 0;
    /// The bid editor opened as a job service; null when the bid has no bid editor file.
    virtual IPRXJobService *openBidEditor() = 0;
    /// The building editor of a bid node opened as a job service; null when there is none. A provider
    /// given is used for the editor's file and taken over by the opened editor.
    virtual IPRXJobService *openBuildingEditor(int bidNodeID, IPRXJobDataProvider *provider, bool isReadOnly) = 0;
    /// The job of the bid node, opened when it is not open yet; null when the node has no job file.
    virtual IPRXJobService *openJob(KDSRecord bidNode) = 0;
    virtual IPRXJobService *openJob(int bidNodeID) = 0;
    /// Closes the job of the node when it is open and removes its job file.
    virtual void deleteJobItemData(int bidNodeID) = 0;
    /// Adds a job service, not yet part of the bid, as a new unit under the parent node and takes it
    /// over as an open job; answers the new node. Values of -1 take the defaults: the insert position
    /// after the parent's subtree, an id given by the engine, node type 2.
    virtual KDSRecord addJobServiceToBid(IPRXJobService *jobService, int parentID, int insertPos, bool isCopy,
                                         int nodeID, bool isUpdateAmount, int nodeType, int jobToBidType,
                                         bool isSyncResource, bool isShowProgress, bool isAddToCache) = 0;

    virtual IPRXBidProjectServicePlugin *getServicePlugin() = 0;
    virtual void setPRXServicePluginFunction(IPRXServicePluginFunction *function) = 0;
    virtual IPRXBidInfo *getBidInfo() = 0;
    virtual IPRXConfigInfo *getConfigInfo() = 0;
    virtual IPRXBidDataProvider *getBidDataProvider() = 0;
    /// Null while no node is current.
    virtual KDSRecord getCurBidNode(PRXCurType type) = 0;
    virtual void setCurBidNode(KDSRecord bidNode) = 0;
    /// The open job of the node; null when it is not open.
    virtual IPRXJobService *findJobService(int bidNodeID) = 0;
    /// Closes and deletes the open job of the node; nothing when it is not open.
    virtual void forceCloseJob(int bidNodeID) = 0;
    /// Puts the ids of open jobs first, keeping the order within both groups.
    virtual void sortJobList_CachedFirst(QList<int> &bidNodeIDs) = 0;
};
