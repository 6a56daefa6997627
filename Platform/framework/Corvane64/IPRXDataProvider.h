#pragma once

#include "prx_export.h"

#include <QString>

/// The files of a project, as a reader found them: what the bid and job data providers share.
class PRX_EXPORT IPRXDataProvider
{
public:
    virtual ~IPRXDataProvider() = default;
    virtual QString getPassWord() = 0;
    virtual void setPassWord(const QString &password) = 0;
    /// The folder of the project's data files (job files, configuration ini), with a trailing "/".
    virtual QString getKDSFilesPath() = 0;
    /// The classification (norm database series) of the project.
    virtual QString getClassificationID() = 0;
    virtual void setClassificationID(const QString &classificationID) = 0;
};
