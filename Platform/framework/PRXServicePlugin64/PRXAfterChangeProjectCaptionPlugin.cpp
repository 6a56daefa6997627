/*
 * Writes the caption into the job's bid node, and does nothing when the service or node is null or
 * the node has no NodeName field.
 */
#include "PRXAfterChangeProjectCaptionPlugin.h"

#include "IPRXJobProjectService.h"

void PRXAfterChangeProjectCaptionPlugin::doAfterChangeProjectCaption(IPRXJobProjectService *projectService,
                                                                     const QString &caption)
{
    const QString nodeName = QStringLiteral("NodeName");
    KDSRecord node = projectService ? projectService->getBidNodeRecord() : KDSRecord();
    if (!node.isNull() && node.hasField(nodeName))
        node.setValue(nodeName, caption);
}
