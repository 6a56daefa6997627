/*
 * Gives the project's information tables as views and builds the path of their schema file. The
 * views are made anew from the project service's model at each call. The service is only borrowed,
 * while the plug-in is owned and stays null until LoadServicePlugin has run.
 */
#include "PRXProjectInfoService.h"

#include "IPRXProjectService.h"
#include "IPRXServicePlugin.h"
#include "KDSTable.h"
#include "PRXBizServiceMakers_p.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"

PRXProjectInfoService::PRXProjectInfoService(IPRXProjectService *projectService)
    : m_projectService(projectService)
{
}

PRXProjectInfoService::~PRXProjectInfoService() = default;

IPRXServicePlugin *PRXProjectInfoService::getServicePlugin() { return m_plugin.get(); }

void PRXProjectInfoService::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
{
    // A maker that was never set throws before the assignment, so an earlier plug-in stays in
    // place.
    m_plugin = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().subServicePlugin,
                                             "sub-service plug-ins")(facade, "PRXProjectInfoService");
}

QString PRXProjectInfoService::getBidPrijectInfoKDFFilePaht()
{
    return PRXInstallPathUtils::getYFMCoreKDFPath() + QStringLiteral("Bid/ProjectInfo.KDF");
}

VNOVector<KDSView> PRXProjectInfoService::getProjectInfoViews()
{
    VNOVector<KDSView> views;
    // Without a project service the answer is an empty list, not an error.
    if (!m_projectService)
        return views;
    const KDSModel model = m_projectService->getProjModel();
    for (const QString &name : {ptnProjectInfoTitle, ptnProjectInfo}) {
        const KDSTable table = model.findTable(dbnBusinessDB, name);
        if (!table.isNull())
            views << table.createView(QString());
    }
    return views;
}
