#include "TKWResourceSinkUtils_p.h"

#include "IPRXBidProjectService.h"
#include "IPRXJobOption.h"
#include "IPRXJobOptionPlugin.h"
#include "IPRXJobProjectService.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "TKWJobNames_p.h"
#include "TKWSyncJobResToBidContext.h"

namespace tkwjob {

bool readSyncJobToBidSetting(IPRXJobProjectService *projectService)
{
    IPRXJobOption *option = projectService->getJobOption();
    IPRXJobOptionPlugin *plugin = option ? option->getServicePlugin() : nullptr;
    return plugin && plugin->getRegionBoolOption(c_sIsNeedSyncTKWJobToBid, QString());
}

bool booleanOf(const KDSRecord &record, const QString &name)
{
    const KDSField field = record.findField(name);
    return field.isValid() && field.asBoolean();
}

void pushJobResource(IPRXJobProjectService *projectService, const KDSRecord &resource)
{
    const KDSModel bid = projectService->getBidProjectService()->getProjModel();
    TKWSyncJobResToBidContext context(bid, projectService->getID(), resource.table().model(), resource, true);
    context.syncCurrentJobRes();
}

} // namespace tkwjob
