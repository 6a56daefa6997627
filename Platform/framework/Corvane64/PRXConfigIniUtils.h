#pragma once

#include "prx_export.h"

#include <QString>

#include <memory>

class PRXIniFile;

/// The configuration ini of a project's data-file folder ("Config.ini" beside the job files) holds
/// the template hashes: section "Bid" for the bid file, section "Job<id>" for each job, key
/// "TemplateHash". The bid and job data providers of one project share one ini object per file while
/// any of them holds it, so that what one writes under the other's update lock is neither lost nor
/// read stale.
class PRX_EXPORT PRXConfigIniUtils
{
public:
    /// The ini object of the file, shared with every other holder of the same file.
    static std::shared_ptr<PRXIniFile> open(const QString &fileName);
    static QString bidSection();
    static QString jobSection(int jobID);
    static QString templateHashKey();
};
