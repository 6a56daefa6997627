#pragma once

// The plug-ins that take part in converting a pricing project into a measurement project. A region
// plug-in implements the interfaces it needs and puts itself into the new-project service's lists
// (ITKWNewTKWService) when the service's plug-in object registers it (IPRXRegionPluginRegistrar).
//
// The service calls one operation of each list, named by its place in the interface: "second" means the
// second entry of the virtual table, so those interfaces declare their destructor first; the interfaces
// whose operation is the first declare it before the destructor. The calling places are part of the
// plug-ins' contract, which is why the declaration order here must not change.
//
// Thread rule for plug-in writers: the job events (before-copy, after-copy, after-deal, after-transfer)
// and the value query are called from the conversion's worker threads, several at once and without a
// lock; the bid-level events and the checks run on the thread that called transferPRXToTKW.
//
// Eleven small interfaces of one subject share this header, so that a plug-in writer reads the whole
// calling contract in one place.

#include "KDSModel.h"
#include "KDSRecord.h"
#include "TKWService_export.h"

#include <QString>
#include <QVariant>

class IPRXBidDataProvider;

/// Kept for plug-ins of the host; the service dispatches nothing to them.
class TKW_EXPORT ITKWNewTKWReservedPlugin
{
public:
    virtual ~ITKWNewTKWReservedPlugin() = default;
};

/// Bid-level events: after the bid file's first phase, and after its conversion.
class TKW_EXPORT ITKWTransferBidPlugin
{
public:
    virtual ~ITKWTransferBidPlugin() = default;
    virtual void doAfterCopyBidData(KDSModel bidModel, IPRXBidDataProvider *provider) = 0;
    virtual void doAfterTransferBid(KDSModel bidModel, IPRXBidDataProvider *provider) = 0;
};

/// After a job's first phase: the pricing model and the converted one. Worker thread.
class TKW_EXPORT ITKWAfterCopyJobDataPlugin
{
public:
    virtual ~ITKWAfterCopyJobDataPlugin() = default;
    virtual void doAfterCopyJobData(KDSModel sourceModel, KDSModel jobModel) = 0;
};

/// The last step inside a job's second phase. Worker thread.
class TKW_EXPORT ITKWAfterDealJobDataPlugin
{
public:
    virtual ~ITKWAfterDealJobDataPlugin() = default;
    virtual void doAfterDealJobData(KDSModel jobModel) = 0;
};

/// A free event of the host; nothing in the library raises it.
class TKW_EXPORT ITKWNewTKWEventPlugin
{
public:
    virtual ~ITKWNewTKWEventPlugin() = default;
    virtual void doNewTKWPluginEvent(KDSModel model, const QVariant &argument) = 0;
};

/// After a job's conversion: the converted model and the pricing one. Worker thread.
class TKW_EXPORT ITKWAfterTransferJobPlugin
{
public:
    virtual ~ITKWAfterTransferJobPlugin() = default;
    virtual void doAfterTransferJob(KDSModel jobModel, KDSModel sourceModel) = 0;
};

/// Before a job's first phase. Worker thread.
class TKW_EXPORT ITKWBeforeCopyJobDataPlugin
{
public:
    virtual ~ITKWBeforeCopyJobDataPlugin() = default;
    virtual void doBeforeCopyJobData(KDSModel jobModel) = 0;
};

/// Answers values by key ("NotResetCostIndex"); only the first plug-in of the list is asked. Worker thread.
class TKW_EXPORT ITKWQueryValuePlugin
{
public:
    virtual void queryValue(QVariant &result, const QString &key, const QString &secondText) = 0;
    virtual ~ITKWQueryValuePlugin() = default;
};

/// The checks before a transfer: the project (a null record) and each unit. A message refuses the transfer.
class TKW_EXPORT ITKWCheckBidNodePlugin
{
public:
    virtual void doCheckBidNode(const QString &text, KDSRecord bidNode, const QString &bidFile, QString &message) = 0;
    virtual ~ITKWCheckBidNodePlugin() = default;
};

/// Whether the bid-level conversion keeps the template's resource correlation tables.
class TKW_EXPORT ITKWQueryCollectCorrelationsPlugin
{
public:
    virtual ~ITKWQueryCollectCorrelationsPlugin() = default;
    virtual void doQueryCollectCorrelations(bool &isCollect) = 0;
};

/// A free event of the host for the first plug-in only; nothing in the library raises it.
class TKW_EXPORT ITKWFirstEventPlugin
{
public:
    virtual void doFirstPluginEvent(const QVariant &argument) = 0;
    virtual ~ITKWFirstEventPlugin() = default;
};
