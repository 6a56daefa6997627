#pragma once

#include "IPRXJobDataProvider.h"
#include "TKWService_export.h"

class PRXIniFile;

/// The data provider of a contract job file: the framework's job provider and the contract job's
/// configuration ini, which holds the template hash of the contract job file.
class TKW_EXPORT ITKWJobDataProvider : public virtual IPRXJobDataProvider
{
public:
    /// The contract configuration ini ("HT" + CConfigIniName in the job's data-file folder), made on
    /// first use and kept; null while the job has no file.
    virtual PRXIniFile *getHTConfigIniFile() = 0;
    /// Writes the contract job file's template hash (section getSection(), key c_sINPRXHash).
    virtual void setINPRXHash(const QString &hash) = 0;
    /// The contract job file's template hash; empty when the file or the key is missing.
    virtual QString getINPRXHash() = 0;
};
