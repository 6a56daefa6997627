/*
 * Reads one integer option of a job model, falling back to 0.
 */
#include "PRXShareJobInfoUtils.h"

#include "PRXOptionReader_p.h"

int PRXShareJobInfoUtils::getEstiType(const KDSModel &job)
{
    return prxp::optionInt(job, QStringLiteral("EstiType"), 0);
}
