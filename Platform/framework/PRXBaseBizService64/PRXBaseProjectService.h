#pragma once

#include "IPRXMultiCommandLog.h"
#include "IPRXProjectService.h"
#include "IVNOProjectService.h"

#include <QObject>
#include <QString>

#include <memory>

class IVNOBizServiveRegionPluginFacade;

/// What the bid and job project services of the framework share: the facade and context they were
/// made with, the region plug-ins of their owner, the project model and file, the configuration
/// model, the command log and the function data service.
class PRX_EXPORT PRXBaseProjectService : public QObject, public virtual IPRXProjectService, public IVNOProjectService
{
    Q_OBJECT

public:
    PRXBaseProjectService(IPRXServiceFacade *facade, IPRXContextService *context,
                          IVNOBizServiveRegionPluginFacade *regionFacade);
    ~PRXBaseProjectService() override;

    /// The framework opens every project for writing.
    bool getReadonly() override;
    /// The framework's own project type, 0.
    int getProjectType() override;
    /// Made on first request: a PRXBaseFuncDataService given the region plug-ins.
    IPRXFuncDataService *getFuncDataService() override;
    void clearMultiCommandLog() override;
    IPRXMultiCommandLog *getCommandLog() override;
    KDSModel getProjModel() override;
    KDSModel getConfigModel() override;
    void setConfigModel(KDSModel model) override;
    IPRXContextService *getContextService() override;
    IPRXServiceFacade *getServiceFacade() override;
    IVNOProjectService *getVNOProjectService() override;

    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() const;
    /// The project's file; empty while it has none.
    QString getFileName() const;

protected:
    void setProjModel(KDSModel model);
    void setFileName(const QString &fileName);
    /// Asked by the framework for the project's command log while the project opens: makes a
    /// PRXMultiCommandLog on the file name, replacing the log the project had.
    virtual void createMultiCommandLog(const QString &fileName);
    /// Makes the log the project's command log; the project service deletes it.
    void setCommandLog(IPRXMultiCommandLog *log);

    /// The function data service, released by this base.
    IPRXFuncDataService *m_funcDataService = nullptr;

private:
    IPRXServiceFacade *m_facade;
    IPRXContextService *m_context;
    IVNOBizServiveRegionPluginFacade *m_regionFacade;
    KDSModel m_model;
    KDSModel m_configModel;
    QString m_fileName;
    std::unique_ptr<IPRXMultiCommandLog> m_commandLog;
};
