#pragma once

#include "prx_export.h"

#include <QString>

/// The classification of a project file an upgrade works on (a bid classification, or a job's norm
/// database series): the identifier the template configuration looks templates up by.
class PRX_EXPORT PRXClassificationConfig
{
public:
    explicit PRXClassificationConfig(const QString &identifier = QString()) : m_identifier(identifier) {}
    QString getIdentifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

private:
    QString m_identifier;
};
