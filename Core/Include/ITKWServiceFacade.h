#pragma once

#include "IPRXServiceFacade.h"
#include "TKWService_export.h"

class IPRXBidProjectReader;
class ITKWHTJobProjectReader;
class ITKWHTJobService;
class ITKWNewTKWService;

/// The measurement product's operations of the service facade, beside the framework's. Each makes a
/// new object that belongs to the caller.
class TKW_EXPORT ITKWServiceFacade : public virtual IPRXServiceFacade
{
public:
    /// A contract job service for the job node, owned by no service.
    virtual ITKWHTJobService *createHTJobService(KDSRecord jobNode) = 0;
    /// A new-project service on the plug-in list, or on the facade's own plug-in list when it is null.
    virtual ITKWNewTKWService *createNewTKWService(VNOList<IVNOServicePluginFacade *> *plugins) = 0;
    /// The framework's reader of pricing projects.
    virtual IPRXBidProjectReader *createPRXBidProjectReader() = 0;
    /// The reader of a job's contract file.
    virtual ITKWHTJobProjectReader *createJobHTProjectReader() = 0;
};
