#pragma once

#include "IPRXDataProvider.h"
#include "KDSModel.h"

class IPRXJobFileInfo;
class IPRXUpdateProgressPlugin;
class VNOCustomIniFile;

/// The files of a bid project: the bid file, the job files of its units, the editor files and the
/// configuration ini that holds the template hashes.
class PRX_EXPORT IPRXBidDataProvider : public virtual IPRXDataProvider
{
public:
    /// Reads the bid file: the work path becomes its folder. False when the file does not exist.
    virtual bool loadFromFile(const QString &fileName, bool isLoadModel) = 0;
    /// Reads the bid file found in the folder. False when the folder holds none.
    virtual bool loadFromPath(const QString &path) = 0;
    virtual IPRXUpdateProgressPlugin *getOnBidOpenEvent() = 0;
    virtual void setOnBidOpenEvent(IPRXUpdateProgressPlugin *plugin) = 0;
    /// The project folder, with a trailing "/".
    virtual QString getWorkPath() = 0;
    virtual void setWorkPath(const QString &path, bool isCreateFolders) = 0;
    virtual QString getBidFile() = 0;
    virtual QString getFuncDataFile() = 0;
    /// The bid model as the provider read it; null before a load, or when the load read no model.
    virtual KDSModel getReadOnlyBidModel() = 0;

    /// Makes the job file info of a bid node, adds it to the job list and answers it.
    virtual IPRXJobFileInfo *createJobFile(int jobID) = 0;
    virtual int getJobCount() = 0;
    /// Throws PRXException for an index outside the list.
    virtual IPRXJobFileInfo *getJobFileInfos(int index) = 0;
    /// Null when no job of that id is known.
    virtual IPRXJobFileInfo *findJobFileInfo(int jobID) = 0;
    /// Empty when the bid has no bid editor.
    virtual QString getBidEditorFile() = 0;
    virtual int getBuildingEditorCount() = 0;
    virtual IPRXJobFileInfo *getBuildingEditorFileInfos(int index) = 0;

    virtual QString getBidClassificationID() = 0;
    /// The classification of the job at that index of the job list.
    virtual QString getNodeClassificationID(int jobIndex) = 0;
    virtual void setNodeTemplateHash(int jobIndex, const QString &hash) = 0;
    virtual QString getBidTemplateHash() = 0;
    virtual void setBidTemplateHash(const QString &hash) = 0;
    /// The configuration ini of the bid; the provider keeps it.
    virtual VNOCustomIniFile *getBidConfigIni() = 0;
};
