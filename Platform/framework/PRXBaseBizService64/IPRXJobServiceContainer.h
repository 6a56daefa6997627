#pragma once

#include "prx_export.h"

class IPRXJobReportService;

/// The sub-services of an opened job. Each is kept once made and released with the container.
class PRX_EXPORT IPRXJobServiceContainer
{
public:
    virtual ~IPRXJobServiceContainer() = default;
    virtual IPRXJobReportService *getJobReportService() = 0;
};
