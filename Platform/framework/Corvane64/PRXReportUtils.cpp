/*
 * Supplies report texts: a fixed product name, whatever the job, and the template name from the
 * job's options.
 */
#include "PRXReportUtils.h"

#include "PRXOptionReader_p.h"

QString PRXReportUtils::getProductName(const KDSModel &job)
{
    Q_UNUSED(job)
    return QStringLiteral("计量支付");
}

QString PRXReportUtils::getTemplateName(const KDSModel &job)
{
    return prxp::optionText(job, QStringLiteral("TemplateName"));
}
