#pragma once

#include "prx_export.h"

#include "KDSModel.h"

#include <QString>

class IPRXProjectService;

/// Job information kept in a job model's `Option` table. A missing table or field reads as empty (or
/// the stated default).
class PRX_EXPORT PRXJobInfoUtils
{
public:
    /// Writes `Option.JobName` when the job has it.
    static void setJobName(const KDSModel &job, const QString &name);
    static QString getBQEstiStyleName(const KDSModel &job);
    static QString getNormDBSeriesID(const KDSModel &job);
    /// The classification of the project: `Option.ClassificationID` of its model, else the first
    /// `BidOption.BidClassificationID` (a bid), else empty.
    static QString getClassificationID(IPRXProjectService *projectService);
    /// -1 when absent.
    static int getNormDBID(const KDSModel &job);
    /// `Option.TaxMethod`; 0 when absent.
    static int getProjTaxMethod(const KDSModel &job);
};
