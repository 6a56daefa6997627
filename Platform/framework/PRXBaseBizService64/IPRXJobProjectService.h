#pragma once

#include "IPRXProjectService.h"
#include "KDSRecord.h"

class IPRXBidProjectService;
class IPRXJobContextProxy;
class IPRXJobDataProvider;
class IPRXJobInfo;
class IPRXJobOption;
class IPRXJobProjectServicePlugin;
class IPRXServicePluginFunction;

/// The working object of an opened job: its model, its bid node, its state while operations of the
/// bid run on it, and its event hooks.
class PRX_EXPORT IPRXJobProjectService : public virtual IPRXProjectService
{
public:
    /// Makes the service's plug-in, keeps it and answers it.
    virtual IPRXJobProjectServicePlugin *initServicePlugin() = 0;
    /// Attaches the resource event sinks to the job model.
    virtual void resourceAttachEvents() = 0;
    virtual void resourceDetachEvents() = 0;

    virtual IPRXJobProjectServicePlugin *getServicePlugin() = 0;
    virtual void setPRXServicePluginFunction(IPRXServicePluginFunction *function) = 0;
    /// The job's node in the bid model; null for a job outside a bid.
    virtual KDSRecord getBidNodeRecord() = 0;
    virtual IPRXJobDataProvider *getJobProvider() = 0;
    /// The id of the job's bid node; -1 for a job outside a bid.
    virtual int getID() = 0;
    virtual void setID(int id) = 0;
    virtual int getJobServiceMode() = 0;
    virtual void setJobServiceMode(int mode) = 0;
    /// Whether the user works with the job (an operation that opened it leaves it open then).
    virtual bool getIsCurUsed() = 0;
    virtual void setIsCurUsed(bool isUsed) = 0;
    /// Pauses the synchronisation of the job into its bid; brackets nest.
    virtual void beginPauseSyncToBid(int type) = 0;
    virtual void endPauseSyncToBid() = 0;
    virtual bool isPauseSyncToBid() = 0;
    virtual int getJobServiceType() = 0;
    virtual void setJobServiceType(int type) = 0;
    virtual IPRXJobOption *getJobOption() = 0;
    virtual IPRXJobInfo *getJobInfo() = 0;
    virtual IPRXJobContextProxy *getJobContextProxy() = 0;
    /// The project service of the job's bid; null for a job outside a bid.
    virtual IPRXBidProjectService *getBidProjectService() = 0;
    /// The owner's project service; null for a job without owner.
    virtual IPRXProjectService *getOwner() = 0;
    virtual bool getDataChanged() = 0;
    virtual void setDataChanged(bool isChanged) = 0;
    /// Writes the job model to the job's file. The framework does not act on the two flags.
    virtual bool save(bool isBackup, bool isShowProgress) = 0;
};
