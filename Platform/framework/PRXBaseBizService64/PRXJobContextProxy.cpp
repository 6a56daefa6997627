/*
 * Answers the job's context from values set by hand or, for the series id, from the first Option
 * record of the job model. The model is read at each call and not cached, so a change in it shows
 * at once.
 */
#include "PRXJobContextProxy.h"

#include "IPRXJobProjectService.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

PRXJobContextProxy::PRXJobContextProxy(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

QString PRXJobContextProxy::getSeriesID()
{
    // Validity marks whether an id was set, so a set id wins even when it is empty.
    if (m_seriesID.isValid())
        return m_seriesID.toString();
    if (!m_projectService)
        return QString();
    const KDSTable options = m_projectService->getProjModel().findTable(pdnBusinessDB, ptnOption);
    const QString field = QStringLiteral("NormDBSeriesID");
    if (options.isNull() || options.recordCount() == 0 || !options.record(0).hasField(field))
        return QString();
    return options.record(0).asString(field);
}

QString PRXJobContextProxy::getContextText() { return m_contextText; }
void PRXJobContextProxy::setSeriesID(const QString &seriesID) { m_seriesID = seriesID; }
void PRXJobContextProxy::setContextText(const QString &text) { m_contextText = text; }
