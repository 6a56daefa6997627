#pragma once

#include "prx_export.h"

#include <QString>

class IPRXNormDBInfo;

/// What the host tells the services about the installation it runs in. The two region texts pick
/// the region folders of the installation (PRXInstallPathUtils takes them in this order).
class PRX_EXPORT IPRXContextService
{
public:
    virtual ~IPRXContextService() = default;
    /// The first region text: the region (province or city) of the installation.
    virtual QString getRegionName() = 0;
    /// The second region text: the edition inside the region.
    virtual QString getRegionSecondText() = 0;
    /// The installed norm database with that id; null when it is not installed or not registered.
    virtual IPRXNormDBInfo *findNormDB(int normDBID) = 0;
    /// The name under which reports are imported.
    virtual QString getReportName() = 0;
    /// The text the host puts first into the attributes of an imported report.
    virtual QString getReportContextText() = 0;
};
