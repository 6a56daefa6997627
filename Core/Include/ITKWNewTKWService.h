#pragma once

#include "ITKWNewTKWPlugins.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "TKWService_export.h"

#include <QString>
#include <QVariant>

#include <vector>

class IPRXBidDataProvider;
class IPRXBidService;
class IPRXContextService;
class IPRXProgressForm;
class ITKWBidDataProvider;

/// The new-project service: converts a pricing project into a measurement project in place
/// (transferPRXToTKW), and is the hub through which region plug-ins take part in the conversion. The
/// conversion objects call back on it for the context service, the bid model, the bid file path, plug-in
/// values and every plug-in event.
///
/// The plug-in lists are the service's own; it never creates or deletes a plug-in. A dispatcher hands a
/// copy of each handle to every plug-in of its list, in list order. The lists must not change while a
/// transfer runs (they are read from worker threads without a lock).
class TKW_EXPORT ITKWNewTKWService
{
public:
    // Inline, as every interface the host sees: the host does not link the plug-in, yet its checked
    // casts need the type's identity.
    virtual ~ITKWNewTKWService() = default;

    virtual IPRXContextService *getTKWContextService() = 0;
    /// The converted bid model while a transfer runs, else what setBidModel set (null by default).
    virtual KDSModel getBidModel() = 0;
    virtual void setBidModel(KDSModel model) = 0;
    /// The answer of the first value-query plug-in; an invalid QVariant when there is none.
    virtual QVariant queryFirstPluginValue(const QString &key, const QString &secondText) = 0;
    virtual std::vector<ITKWQueryValuePlugin *> *getQueryValuePluginContainer() = 0;
    /// Not owned; null reports nothing.
    virtual void setNewTKWProgressForm(IPRXProgressForm *form) = 0;
    virtual std::vector<ITKWNewTKWReservedPlugin *> *getReservedPluginContainer() = 0;
    virtual std::vector<ITKWTransferBidPlugin *> *getTransferBidPluginContainer() = 0;
    virtual void doAfterCopyBidData(KDSModel bidModel, IPRXBidDataProvider *provider) = 0;
    virtual void doAfterTransferBid(KDSModel bidModel, IPRXBidDataProvider *provider) = 0;
    virtual std::vector<ITKWAfterCopyJobDataPlugin *> *getAfterCopyJobDataPluginContainer() = 0;
    virtual void doAfterCopyJobData(KDSModel sourceModel, KDSModel jobModel) = 0;
    /// The whole conversion, on the calling thread (which waits in a local event loop while the units
    /// convert on worker threads). A refused check throws PRXException with code -1 before anything is
    /// written. When a unit fails, the other units still convert and the bid model is saved; then the
    /// first failure is thrown. A transfer started while one runs on this service is refused.
    virtual void transferPRXToTKW(ITKWBidDataProvider *provider, bool isOK) = 0;
    /// A new product provider over the pricing provider's project (password, open event, work path and
    /// the files of its bid); the caller owns it. Null for a null source.
    virtual ITKWBidDataProvider *createTKWBidDataProvider(IPRXBidDataProvider *source) = 0;
    /// Empties the reports of the bid's function data; does nothing when a service or the model is missing.
    virtual void clearReportTables(IPRXBidService *bidService) = 0;
    virtual void doAfterDealJobData(KDSModel jobModel) = 0;
    virtual std::vector<ITKWAfterDealJobDataPlugin *> *getAfterDealJobDataPluginContainer() = 0;
    virtual std::vector<ITKWNewTKWEventPlugin *> *getNewTKWPluginEventContainer() = 0;
    virtual void doNewTKWPluginEvent(KDSModel model, const QVariant &argument) = 0;
    virtual QString getBidFilePath() = 0;
    virtual void setBidFilePath(const QString &path) = 0;
    virtual std::vector<ITKWAfterTransferJobPlugin *> *getAfterTransferJobPluginContainer() = 0;
    virtual void doAfterTransferJob(KDSModel jobModel, KDSModel sourceModel) = 0;
    virtual std::vector<ITKWCheckBidNodePlugin *> *getCheckBidNodePluginContainer() = 0;
    virtual void doCheckBidNode(const QString &text, KDSRecord bidNode, QString bidFile, QString &message) = 0;
    virtual std::vector<ITKWBeforeCopyJobDataPlugin *> *getBeforeCopyJobDataPluginContainer() = 0;
    virtual void doBeforeCopyJobData(KDSModel jobModel) = 0;
    virtual std::vector<ITKWQueryCollectCorrelationsPlugin *> *getQueryCollectCorrelationsPluginContainer() = 0;
    virtual void doQueryCollectCorrelations(bool &isCollect) = 0;
    virtual std::vector<ITKWFirstEventPlugin *> *getFirstPluginEventContainer() = 0;
    virtual void doFirstPluginEvent(const QVariant &argument) = 0;
};
