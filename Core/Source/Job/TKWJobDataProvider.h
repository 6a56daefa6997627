#pragma once

#include "ITKWJobDataProvider.h"
#include "PRXJobDataProvider.h"

#include <memory>

/// The data provider of a contract job file. Everything of the job file is the framework's provider;
/// this adds the contract configuration ini beside the job file, whose object is shared with every
/// other holder of the same file (PRXConfigIniUtils) and follows the job when it moves to another
/// folder.
class TKW_EXPORT TKWJobDataProvider : public PRXJobDataProvider, public virtual ITKWJobDataProvider
{
public:
    /// The arguments go unchanged to PRXJobDataProvider (file, read-only, job id).
    TKWJobDataProvider(const QString &fileName, bool isReadOnly, int jobID);
    ~TKWJobDataProvider() override;

    PRXIniFile *getHTConfigIniFile() override;
    /// Throws PRXException when the job has no file to keep the hash beside.
    void setINPRXHash(const QString &hash) override;
    QString getINPRXHash() override;

    /// The path of the contract configuration ini: getKDSFilesPath() + "HT" + CConfigIniName; empty
    /// while the job has no file.
    QString htConfigIniPath();

private:
    std::shared_ptr<PRXIniFile> m_htConfigIni;
    QString m_htConfigIniPath;
};
