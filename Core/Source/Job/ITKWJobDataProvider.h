#pragma once

#include "IPRXJobDataProvider.h"
#include "TKWService_export.h"

class PRXIniFile;

/// The product's side of a contract job's data provider: the contract job's configuration ini and
/// the template hash kept there (key c_sINPRXHash).
class TKW_EXPORT ITKWJobDataProvider : public virtual IPRXJobDataProvider
{
public:
    /// The contract configuration ini; the provider keeps it.
    virtual PRXIniFile *getHTConfigIniFile() = 0;
    virtual void setINPRXHash(const QString &hash) = 0;
    /// Empty when the key is missing.
    virtual QString getINPRXHash() = 0;
};
