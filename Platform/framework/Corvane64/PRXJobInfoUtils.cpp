/*
 * Reads and writes single job options by field name through the shared option reader, which takes
 * the default to answer for integers. The classification is the exception: it starts from a
 * project service and can fall back to a second table.
 */
#include "PRXJobInfoUtils.h"

#include "IPRXProjectService.h"
#include "KDSTable.h"
#include "PRXOptionReader_p.h"
#include "PlatformTrace.h"

void PRXJobInfoUtils::setJobName(const KDSModel &job, const QString &name)
{
    PlatformTrace::record(QStringLiteral("PRXJobInfoUtils::setJobName(%1)").arg(name));
    KDSField field = prxp::optionField(job, QStringLiteral("JobName"));
    // A job without the field is left unchanged, though the call has already been traced.
    if (field.isValid())
        field.setAsString(name);
}

QString PRXJobInfoUtils::getBQEstiStyleName(const KDSModel &job)
{
    return prxp::optionText(job, QStringLiteral("BQEstiStyleName"));
}

QString PRXJobInfoUtils::getNormDBSeriesID(const KDSModel &job)
{
    return prxp::optionText(job, QStringLiteral("NormDBSeriesID"));
}

int PRXJobInfoUtils::getNormDBID(const KDSModel &job)
{
    return prxp::optionInt(job, QStringLiteral("NormDBID"), -1);
}

int PRXJobInfoUtils::getProjTaxMethod(const KDSModel &job)
{
    return prxp::optionInt(job, QStringLiteral("TaxMethod"), 0);
}

QString PRXJobInfoUtils::getClassificationID(IPRXProjectService *projectService)
{
    if (!projectService)
        return QString();
    const KDSModel model = projectService->getProjModel();
    const KDSField own = prxp::optionField(model, QStringLiteral("ClassificationID"));
    // A field that exists wins even when its text is empty; the bid options are consulted only
    // when the field is absent.
    if (own.isValid())
        return own.asString();
    const KDSTable bidOptions = model.findTable(pdnBusinessDB, ptnBidOption);
    if (bidOptions.isNull() || bidOptions.recordCount() == 0)
        return QString();
    // Only the first row counts, hence the check for an empty table above.
    const KDSField bid = bidOptions.record(0).findField(QStringLiteral("BidClassificationID"));
    return bid.isValid() ? bid.asString() : QString();
}
