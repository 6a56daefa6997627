#pragma once

#include "IPRXDataProvider.h"
#include "KDSModel.h"

/// The file of one job project.
class PRX_EXPORT IPRXJobDataProvider : public virtual IPRXDataProvider
{
public:
    virtual QString getJobKDSFile() = 0;
    /// Moves the job to another file; the data-file folder follows it.
    virtual void setJobKDSFile(const QString &fileName) = 0;
    /// The id of the job's bid node; -1 for a job outside a bid.
    virtual int getJobID() = 0;
    virtual void setJobID(int jobID) = 0;
    /// The job's section in the configuration ini of its folder.
    virtual QString getSection() = 0;
    /// The hash of the template the job file was made from, kept in the configuration ini.
    virtual QString getTemplateHash() = 0;
    virtual void setTemplateHash(const QString &hash) = 0;
    /// Reads the job file. Throws KDSException when it cannot be read.
    virtual KDSModel loadModel() = 0;
    /// Writes the model to the job file.
    virtual void saveModel(KDSModel model) = 0;
};
