#pragma once

#include "KDSModel.h"
#include "prx_export.h"

class IPRXContextService;
class IPRXFuncDataService;
class IPRXMultiCommandLog;
class IPRXServiceFacade;
class IVNOProjectService;

/// The working object of an opened project: its model, its command log and its sub-services.
class PRX_EXPORT IPRXProjectService
{
public:
    virtual ~IPRXProjectService() = default;
    virtual bool getReadonly() = 0;
    virtual int getProjectType() = 0;
    /// The function data service (reports and other function data), made on first request.
    virtual IPRXFuncDataService *getFuncDataService() = 0;
    /// Empties the command log.
    virtual void clearMultiCommandLog() = 0;
    /// Null while the project has no command log.
    virtual IPRXMultiCommandLog *getCommandLog() = 0;
    /// The project's model; null before the project is opened.
    virtual KDSModel getProjModel() = 0;
    /// The configuration model the project shares with its bid.
    virtual KDSModel getConfigModel() = 0;
    virtual void setConfigModel(KDSModel model) = 0;
    virtual IPRXContextService *getContextService() = 0;
    virtual IPRXServiceFacade *getServiceFacade() = 0;
    virtual IVNOProjectService *getVNOProjectService() = 0;
};
