#pragma once

#include "KDSModel.h"
#include "prx_export.h"

#include <QString>

class IPRXBidDataProvider;
class IPRXProgressForm;
class IPRXQueryPasswordPlugin;
class IPRXUpdateProgressPlugin;

/// Reads the files of a bid project, upgrades them when they are older than the program, and hands
/// out the data provider that holds them.
class PRX_EXPORT IPRXBidProjectReader
{
public:
    virtual ~IPRXBidProjectReader() = default;
    /// Reads the bid file at the path. On success the provider argument receives the new provider,
    /// which then belongs to the caller, and isUpdated tells whether the files were upgraded. On
    /// failure the provider argument is null and nothing is left behind. The framework does not
    /// act on the five flags.
    virtual bool read(const QString &fileName, IPRXBidDataProvider *&provider, const QString &password,
                      bool &isUpdated, bool isRecover, bool isBackup, bool isReadOnly, bool isShowProgress,
                      bool isCheckVersion) = 0;
    /// As read, for the bid file found in a folder.
    virtual bool readFromPath(const QString &path, IPRXBidDataProvider *&provider, const QString &password,
                              bool &isUpdated) = 0;
    /// The bid model of the last successful read; null before.
    virtual KDSModel getBidModel() = 0;
    virtual void setOnQueryPassword(IPRXQueryPasswordPlugin *plugin) = 0;
    virtual void setOnOpenProgress(IPRXUpdateProgressPlugin *plugin) = 0;
    virtual void setUpdateProgressForm(IPRXProgressForm *progressForm) = 0;
};
