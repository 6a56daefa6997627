/*
 * Answers questions about a job from three sources in order: a value set by hand, the first Option
 * record of the job model, then a default. The QVariant members tell set from unset, while the
 * plain members have no model source and simply start at their defaults. optionValue reads the
 * model at each call, so its changes are seen.
 */
#include "PRXJobInfo.h"

#include "IPRXJobProjectService.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

namespace {
const QString c_sTaxMethod = QStringLiteral("TaxMethod");
const QString c_sBQDBID = QStringLiteral("BQDBID");
} // namespace

PRXJobInfo::PRXJobInfo(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

QVariant PRXJobInfo::optionValue(const QString &field) const
{
    if (!m_projectService)
        return QVariant();
    const KDSTable options = m_projectService->getProjModel().findTable(pdnBusinessDB, ptnOption);
    if (options.isNull() || options.recordCount() == 0)
        return QVariant();
    const KDSRecord option = options.record(0);
    // A null field counts as absent, so the caller falls back to its default.
    return option.hasField(field) && !option.isNull(field) ? option.value(field) : QVariant();
}

bool PRXJobInfo::getIsTaxJob()
{
    // Without a set answer this follows getJobTaxMethod, including a tax method set by hand:
    // method 2 gives true, and setJobTaxMethod(0) gives false whatever the model holds.
    return m_isTaxJob.isValid() ? m_isTaxJob.toBool() : getJobTaxMethod() != 0;
}

int PRXJobInfo::getJobTaxMethod()
{
    if (m_jobTaxMethod.isValid())
        return m_jobTaxMethod.toInt();
    const QVariant value = optionValue(c_sTaxMethod);
    return value.isValid() ? value.toInt() : 0;
}

int PRXJobInfo::getBQDBID()
{
    if (m_bqdbID.isValid())
        return m_bqdbID.toInt();
    const QVariant value = optionValue(c_sBQDBID);
    // The -1 stands only for an absent value; a stored 0 is returned as 0.
    return value.isValid() ? value.toInt() : -1;
}

int PRXJobInfo::getJobType() { return m_jobType; }
int PRXJobInfo::getJobSubType() { return m_jobSubType; }
QString PRXJobInfo::getJobTypeName() { return m_jobTypeName; }
int PRXJobInfo::getReportStyle() { return m_reportStyle; }

void PRXJobInfo::setIsTaxJob(bool value) { m_isTaxJob = value; }
void PRXJobInfo::setJobTaxMethod(int value) { m_jobTaxMethod = value; }
void PRXJobInfo::setBQDBID(int value) { m_bqdbID = value; }
void PRXJobInfo::setJobType(int value) { m_jobType = value; }
void PRXJobInfo::setJobSubType(int value) { m_jobSubType = value; }
void PRXJobInfo::setJobTypeName(const QString &value) { m_jobTypeName = value; }
void PRXJobInfo::setReportStyle(int value) { m_reportStyle = value; }
