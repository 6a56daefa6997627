#pragma once

#include "prx_export.h"

#include <QString>

/// What the framework knows about the kind of an opened job.
class PRX_EXPORT IPRXJobInfo
{
public:
    virtual ~IPRXJobInfo() = default;
    /// Whether the job is priced with tax.
    virtual bool getIsTaxJob() = 0;
    virtual int getJobTaxMethod() = 0;
    /// The id of the job's bill standard.
    virtual int getBQDBID() = 0;
    virtual int getJobType() = 0;
    virtual int getJobSubType() = 0;
    virtual QString getJobTypeName() = 0;
    virtual int getReportStyle() = 0;
};
