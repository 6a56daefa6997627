#pragma once

#include "IPRXJobContextProxy.h"

#include <QVariant>

class IPRXJobProjectService;

/// The job context of the framework. The series id is NormDBSeriesID of the job model's Option
/// record (empty without it), the context text is empty; both can be set, and a set answer wins.
class PRX_EXPORT PRXJobContextProxy : public IPRXJobContextProxy
{
public:
    explicit PRXJobContextProxy(IPRXJobProjectService *projectService);

    QString getSeriesID() override;
    QString getContextText() override;

    void setSeriesID(const QString &seriesID);
    void setContextText(const QString &text);

private:
    IPRXJobProjectService *m_projectService;
    QVariant m_seriesID;
    QString m_contextText;
};
