#pragma once

#include "IPRXJobDataProvider.h"

#include <memory>

class PRXIniFile;

/// The file of one job. Its data-file folder is the folder of the job file; the job's template hash
/// lives in that folder's configuration ini (CConfigIniName), section getSection() = "Job<id>", key
/// "TemplateHash", where the bid data provider of the same project reads and writes it too.
class PRX_EXPORT PRXJobDataProvider : public virtual IPRXJobDataProvider
{
public:
    PRXJobDataProvider(const QString &fileName, bool isReadOnly, int jobID);
    ~PRXJobDataProvider() override;
    PRXJobDataProvider(const PRXJobDataProvider &) = delete;
    PRXJobDataProvider &operator=(const PRXJobDataProvider &) = delete;

    QString getPassWord() override;
    void setPassWord(const QString &password) override;
    QString getKDSFilesPath() override;
    QString getClassificationID() override;
    void setClassificationID(const QString &classificationID) override;

    QString getJobKDSFile() override;
    void setJobKDSFile(const QString &fileName) override;
    int getJobID() override;
    void setJobID(int jobID) override;
    QString getSection() override;
    /// Empty when the job has no file or no hash was stored.
    QString getTemplateHash() override;
    /// Throws PRXException when the job has no file yet.
    void setTemplateHash(const QString &hash) override;
    KDSModel loadModel() override;
    void saveModel(KDSModel model) override;

    bool isReadOnly() const;

private:
    PRXIniFile *configIni();

    QString m_jobFile;
    bool m_isReadOnly;
    int m_jobID;
    QString m_password;
    QString m_classificationID;
    std::shared_ptr<PRXIniFile> m_configIni;
};
