#pragma once

#include "IPRXAfterChangeProjectCaptionPlugin.h"

/// The job container's caption plug-in: a job's new caption becomes the NodeName of its bid node.
class PRX_EXPORT PRXAfterChangeProjectCaptionPlugin : public IPRXAfterChangeProjectCaptionPlugin
{
public:
    void doAfterChangeProjectCaption(IPRXJobProjectService *projectService, const QString &caption) override;
};
