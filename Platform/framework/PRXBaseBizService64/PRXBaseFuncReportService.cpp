/*
 * Walks the bid nodes of a table and finds the bid project service behind a project service, while
 * the single import and fill operations only write a trace line with the record's id. The project
 * service and the region facade are borrowed pointers that are not deleted here.
 */
#include "PRXBaseFuncReportService.h"

#include "IPRXBidProjectService.h"
#include "IPRXJobProjectService.h"
#include "KDSTable.h"
#include "PlatformTrace.h"

namespace {

// Tries the bid interface first and the job interface second, so a service that is itself a bid is
// returned without going through a job. A null argument fails both casts and gives null.
IPRXBidProjectService *bidProjectServiceOf(IPRXProjectService *projectService)
{
    if (auto *bid = dynamic_cast<IPRXBidProjectService *>(projectService))
        return bid;
    if (auto *job = dynamic_cast<IPRXJobProjectService *>(projectService))
        return job->getBidProjectService();
    return nullptr;
}

} // namespace

PRXBaseFuncReportService::PRXBaseFuncReportService(IPRXProjectService *projectService)
    : m_projectService(projectService)
{
}

PRXBaseFuncReportService::~PRXBaseFuncReportService() = default;

void PRXBaseFuncReportService::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) { m_regionFacade = facade; }
IPRXProjectService *PRXBaseFuncReportService::getProjectService() const { return m_projectService; }
// Looked up again on each call, so a bid project service assigned to the job later is found.
IPRXBidProjectService *PRXBaseFuncReportService::getBidProjectService() const { return bidProjectServiceOf(m_projectService); }
IVNOBizServiveRegionPluginFacade *PRXBaseFuncReportService::getRegionPluginFacade() const { return m_regionFacade; }

void PRXBaseFuncReportService::importJobNodeReport(KDSRecord jobNode)
{
    PlatformTrace::record(QStringLiteral("PRXBaseFuncReportService::importJobNodeReport(%1)").arg(jobNode.id()));
}

void PRXBaseFuncReportService::importBidNodeReport(KDSRecord bidNode)
{
    PlatformTrace::record(QStringLiteral("PRXBaseFuncReportService::importBidNodeReport(%1)").arg(bidNode.id()));
}

void PRXBaseFuncReportService::fillAllBidNodeReport(KDSRecord record, IPRXProgressForm *)
{
    // The record only selects the table: passing the third of five rows still fills all five,
    // starting with row 0.
    const KDSTable table = record.table();
    // The count is read again on each pass, so rows appended by a fill are visited too.
    for (int i = 0; i < table.recordCount(); ++i)
        fillOneBidNodeReport(table.record(i));
}

void PRXBaseFuncReportService::fillJobReport(KDSRecord jobNode)
{
    PlatformTrace::record(QStringLiteral("PRXBaseFuncReportService::fillJobReport(%1)").arg(jobNode.id()));
}

void PRXBaseFuncReportService::fillOneBidNodeReport(KDSRecord bidNode)
{
    PlatformTrace::record(QStringLiteral("PRXBaseFuncReportService::fillOneBidNodeReport(%1)").arg(bidNode.id()));
}

void PRXBaseFuncReportService::fillReportAttrs(KDSRecord bidNode, KDSModel)
{
    PlatformTrace::record(QStringLiteral("PRXBaseFuncReportService::fillReportAttrs(%1)").arg(bidNode.id()));
}
