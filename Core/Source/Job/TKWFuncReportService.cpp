/*
 * Imports report sets for the nodes of a bid and for its jobs. Each import gathers the project's
 * settings into an attribute record, looks the node up again in the bid project's model and hands
 * both to an importer. Nodes that already have report ids are normally skipped. A job's settings
 * come from its own project, so the job is opened when needed and closed afterwards unless it is
 * in use.
 */
#include "TKWFuncReportService.h"

#include "BidReportAttribute.h"
#include "ForegroudReportAttribute.h"
#include "IPRXBidInfo.h"
#include "IPRXBidProjectService.h"
#include "IPRXConfigInfo.h"
#include "IPRXContextService.h"
#include "IPRXJobContextProxy.h"
#include "IPRXJobInfo.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "IPRXProgressForm.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "PRXJobInfoUtils.h"
#include "PRXNameConsts.h"
#include "TKWBidReportImporter.h"
#include "TKWJobNames_p.h"
#include "TKWReportAttributes_p.h"
#include "TKWReportImporter.h"
#include "TKWSingleReportUtils.h"

namespace {

// A missing project service or context gives an empty name instead of a failure.
QString reportName(IPRXProjectService *projectService)
{
    IPRXContextService *context = projectService ? projectService->getContextService() : nullptr;
    return context ? context->getReportName() : QString();
}

QString reportContextText(IPRXProjectService *projectService)
{
    IPRXContextService *context = projectService ? projectService->getContextService() : nullptr;
    return context ? context->getReportContextText() : QString();
}

// A node whose table lacks the report id field counts as having no reports, just like one with an
// empty value.
bool hasReports(const KDSRecord &node)
{
    const KDSField field = node.findField(tkwjob::c_sReportIDs);
    return field.isValid() && !field.asString().isEmpty();
}

// Finds the node by id in the given model's business database; a model without the bid node table
// gives a null record.
KDSRecord bidNodeOf(const KDSModel &bid, int id)
{
    const KDSTable nodes = bid.findTable(pdnBusinessDB, ptnBidNode);
    return nodes.isNull() ? KDSRecord() : nodes.findByID(id);
}

// A job that is not in use was opened for an import only: it is closed again when the import is done.
void closeIfUnused(IPRXBidProjectService *bid, IPRXJobProjectService *job)
{
    if (!job->getIsCurUsed())
        bid->forceCloseJob(job->getID());
}

} // namespace

TKWFuncReportService::TKWFuncReportService(IPRXProjectService *projectService)
    : PRXBaseFuncReportService(projectService)
{
}

TKWFuncReportService::~TKWFuncReportService() = default;

// The record only leads to its table: every row is filled, not just this one. Progress is the
// share of rows finished before the current one, so 8 rows report 0, 12, 25 and so on up to 87. An
// empty table never enters the loop, so the division by count cannot meet 0.
void TKWFuncReportService::fillAllBidNodeReport(KDSRecord record, IPRXProgressForm *progressForm)
{
    const KDSTable table = record.table();
    const int count = table.recordCount();
    for (int i = 0; i < count; ++i) {
        if (progressForm)
            progressForm->setProgress(c_sOnLoadingReport, i * 100 / count);
        fillOneBidNodeReport(table.record(i));
    }
}

void TKWFuncReportService::importBidNodeReport(KDSRecord bidNode)
{
    IPRXProjectService *projectService = getProjectService();
    // Existing reports stop the import only outside single report mode; in that mode the node is
    // imported again.
    if (!TKWSingleReportUtils::isSingleReportMode(projectService) && hasReports(bidNode))
        return;
    IPRXBidProjectService *bid = getBidProjectService();
    const KDSModel bidModel = bidNode.table().model();
    const KDSModel projectModel = projectService ? projectService->getProjModel() : KDSModel();

    BidReportAttribute attribute;
    attribute.contextText = reportContextText(projectService);
    attribute.model = bidModel;
    attribute.nodeID = bidNode.id();
    attribute.singleReportMode = TKWSingleReportUtils::getSingleReportMode(projectService);
    attribute.estiStyleName = PRXJobInfoUtils::getBQEstiStyleName(projectModel);
    attribute.classificationID = PRXJobInfoUtils::getClassificationID(projectService);
    attribute.normDBSeriesID = PRXJobInfoUtils::getNormDBSeriesID(projectModel);
    // Node type 1 sets the flag to 1, every other type to 0.
    attribute.unitFlag = bidNode.asInteger(pfnNodeType) == 1 ? 1 : 0;
    attribute.isCompleteRate = tkwjob::optionIsCompleteRate(bidModel);
    attribute.configText = bid && bid->getConfigInfo() ? bid->getConfigInfo()->getConfigText() : QString();
    // Without a bid service or bid info the value is 1, whereas the configuration text above falls
    // back to an empty string.
    attribute.bidInfoValue = bid && bid->getBidInfo() ? bid->getBidInfo()->getBidType() : 1;
    attribute.jobTplType = tkwjob::optionJobTplType(bidModel, -1);

    // The importer's contract type is read from the bid project's own row with the same id, not
    // from the record passed in; that record's model serves only when there is no bid service. A
    // missing field counts as 0.
    const KDSRecord node = bidNodeOf(bid ? bid->getProjModel() : bidModel, bidNode.id());
    const KDSField htType = node.findField(pfnJL_HTType);
    TKWBidReportImporter::importReport(reportName(projectService), attribute, htType.isValid() ? htType.asInteger() : 0);
}

void TKWFuncReportService::importJobNodeReport(KDSRecord jobNode)
{
    // Unlike for bid nodes, existing reports end the import whatever the single report mode.
    if (hasReports(jobNode))
        return;
    // a project without a bid has no jobs to open
    IPRXBidProjectService *bid = getBidProjectService();
    if (!bid)
        return;
    const int id = jobNode.id();
    // A job service the bid already has is reused, and openJob is called only when none is found.
    // If that gives none either, the node is left without an import.
    IPRXJobService *job = bid->findJobService(id);
    if (!job)
        job = bid->openJob(id);
    if (!job)
        return;
    IPRXJobProjectService *jobProjectService = job->getJobProjectService();
    // The job has to stay open while its models are read, so closing waits for the import to end.
    // The handler closes it on failure too, then passes the exception on; otherwise a failed
    // import would leave an unused job open.
    try {
        importReportsOfJob(jobNode, bid, jobProjectService);
    } catch (...) {
        closeIfUnused(bid, jobProjectService);
        throw;
    }
    closeIfUnused(bid, jobProjectService);
}

// Works with two models: the attribute's model and node id describe the job's row in the node
// table, while style, norm and rate settings come from the opened job's own model.
void TKWFuncReportService::importReportsOfJob(const KDSRecord &jobNode, IPRXBidProjectService *bid,
                                           IPRXJobProjectService *jobProjectService)
{
    const int id = jobNode.id();
    const KDSModel jobModel = jobProjectService->getProjModel();
    IPRXJobInfo *info = jobProjectService->getJobInfo();

    ForegroudReportAttribute attribute;
    attribute.contextText = reportContextText(getProjectService());
    attribute.model = jobNode.table().model();
    attribute.nodeID = id;
    attribute.jobInfoValue1 = info->getJobType();
    attribute.jobInfoValue2 = info->getJobSubType();
    attribute.singleReportMode = TKWSingleReportUtils::getSingleReportMode(jobProjectService);
    attribute.estiStyleName = PRXJobInfoUtils::getBQEstiStyleName(jobModel);
    attribute.jobContextText = jobProjectService->getJobContextProxy()->getContextText();
    attribute.normDBSeriesID = PRXJobInfoUtils::getNormDBSeriesID(jobModel);
    attribute.classificationID = PRXJobInfoUtils::getClassificationID(jobProjectService);
    attribute.normDBID = QStringLiteral("%1").arg(PRXJobInfoUtils::getNormDBID(jobModel));
    attribute.isCompleteRate = tkwjob::optionIsCompleteRate(jobModel);
    attribute.rateType = tkwjob::optionRateType(jobModel);
    attribute.jobTplType = tkwjob::optionJobTplType(jobModel, -1);
    // importJobNodeReport has already returned for nodes with reports, so this is false for every
    // job that gets here.
    attribute.hasReports = false;

    // The report name comes from this service's project, not the job's, and the row is looked up
    // in the bid project's model by the job's id.
    TKWReportImporter::importReport(reportName(getProjectService()), attribute, bidNodeOf(bid->getProjModel(), id), false,
                                    true, jobProjectService);
}
