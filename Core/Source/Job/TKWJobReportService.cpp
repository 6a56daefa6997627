/*
 * Imports the foreground reports of an open job. It gathers what describes the job from the
 * context, the job info, the job's model and the project model into one attribute object, then
 * passes that object to the importer with the report name and the bid node. The plug-in's hook
 * runs before any of this is read.
 */
#include "TKWJobReportService.h"

#include "ForegroudReportAttribute.h"
#include "IPRXContextService.h"
#include "IPRXJobContextProxy.h"
#include "IPRXJobInfo.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobReportServicePlugin.h"
#include "PRXJobInfoUtils.h"
#include "PRXReportUtils.h"
#include "PRXShareJobInfoUtils.h"
#include "TKWReportAttributes_p.h"
#include "TKWReportImporter.h"
#include "TKWSingleReportUtils.h"
#include "VNOFileUtils.h"
#include "VNOStrUtils.h"

TKWJobReportService::TKWJobReportService(IPRXJobProjectService *projectService)
    : PRXBaseJobReportService(projectService)
{
}

TKWJobReportService::~TKWJobReportService() = default;

void TKWJobReportService::importForegroundJobReport()
{
    IPRXJobProjectService *projectService = getJobProjectService();
    if (IPRXJobReportServicePlugin *plugin = getServicePlugin())
        plugin->doBeforeImportForegroundReport(projectService);
    const KDSModel job = getJobModel();
    IPRXJobInfo *info = projectService->getJobInfo();
    // The context may be null, and the context text and report name are then empty; the project
    // service, job info and job context proxy are dereferenced and must exist.
    IPRXContextService *context = projectService->getContextService();

    ForegroudReportAttribute attribute;
    attribute.contextText = context ? context->getReportContextText() : QString();
    attribute.model = job;
    attribute.jobInfoText = info->getJobTypeName();
    attribute.productName = PRXReportUtils::getProductName(job);
    attribute.jobContextText = projectService->getJobContextProxy()->getContextText();
    // Read from the project model, unlike the neighbouring values taken from the job model.
    attribute.normDBSeriesID = PRXJobInfoUtils::getNormDBSeriesID(projectService->getProjModel());
    attribute.firstJobInfoNumber = intToStr(info->getJobType());
    attribute.templateName = extractFileTemplName(PRXReportUtils::getTemplateName(job));
    attribute.estiStyleName = PRXJobInfoUtils::getBQEstiStyleName(job);
    attribute.secondJobInfoNumber = intToStr(info->getJobSubType());
    attribute.singleReportMode = TKWSingleReportUtils::getSingleReportMode(projectService);
    // the open job's template type defaults to 0, not to the -1 of a job node's
    attribute.jobTplType = tkwjob::optionJobTplType(job, 0);
    attribute.isCompleteRate = tkwjob::optionIsCompleteRate(job);
    attribute.jobInfoInteger = info->getReportStyle();
    attribute.rateType = tkwjob::optionRateType(job);

    // The fourth argument is false only when getEstiType returns 1: a result of 2, for example,
    // passes true.
    TKWReportImporter::importReport(context ? context->getReportName() : QString(), attribute,
                                    projectService->getBidNodeRecord(), PRXShareJobInfoUtils::getEstiType(job) != 1, false,
                                    projectService);
}
