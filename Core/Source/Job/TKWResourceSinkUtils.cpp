/*
 * Gives the resource sinks their shared setting test, boolean read and push. The push goes through
 * a function pointer that must be set before the first resource is pushed.
 */
#include "TKWResourceSinkUtils_p.h"

#include "IPRXBidProjectService.h"
#include "IPRXJobOption.h"
#include "IPRXJobOptionPlugin.h"
#include "IPRXJobProjectService.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "TKWJobNames_p.h"
#include "PRXException.h"

namespace tkwjob {

namespace {
// constant-initialised, so the push set from another file's static initialiser is never overwritten
JobResourcePush s_jobResourcePush = nullptr;
} // namespace

void setJobResourcePush(JobResourcePush push) { s_jobResourcePush = push; }

bool readSyncJobToBidSetting(IPRXJobProjectService *projectService)
{
    IPRXJobOption *option = projectService->getJobOption();
    IPRXJobOptionPlugin *plugin = option ? option->getServicePlugin() : nullptr;
    // A missing option or plug-in reads as off, so nothing is pushed.
    return plugin && plugin->getRegionBoolOption(c_sIsNeedSyncTKWJobToBid, QString());
}

bool booleanOf(const KDSRecord &record, const QString &name)
{
    const KDSField field = record.findField(name);
    return field.isValid() && field.asBoolean();
}

void pushJobResource(IPRXJobProjectService *projectService, const KDSRecord &resource)
{
    // The caller must have checked that the job has a bid project service.
    const KDSModel bid = projectService->getBidProjectService()->getProjModel();
    if (!s_jobResourcePush)
        throw PRXException(QStringLiteral("The plug-in was built without the merge of job resources into the bid"), -1);
    // The job's id goes along with the record, because the bid's model alone does not tell which
    // job the resource comes from.
    s_jobResourcePush(bid, projectService->getID(), resource);
}

} // namespace tkwjob
