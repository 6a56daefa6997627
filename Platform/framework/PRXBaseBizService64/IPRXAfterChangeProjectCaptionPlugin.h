#pragma once

#include "prx_export.h"

#include <QString>

class IPRXJobProjectService;

/// Runs after the caption (the name shown to the user) of a job has changed.
class PRX_EXPORT IPRXAfterChangeProjectCaptionPlugin
{
public:
    virtual ~IPRXAfterChangeProjectCaptionPlugin() = default;
    virtual void doAfterChangeProjectCaption(IPRXJobProjectService *projectService, const QString &caption) = 0;
};
