#pragma once

#include "IPRXBidDataProvider.h"
#include "VNOList.h"

#include <memory>

class PRXIniFile;

/// The files of a bid project on disk. The work path is the project folder; the bid file lies
/// directly in it and every other file in its "KDSFiles/" folder (getKDSFilesPath): the job of bid
/// node N in "Job<N>.KDS", the bid editor in "BidEditor.KDS", the building editor of node N in
/// "Building<N>.KDS", the function data in "FuncData.KDS" and the configuration ini in
/// CConfigIniName. The provider owns its file infos.
class PRX_EXPORT PRXBaseBidDataProvider : public virtual IPRXBidDataProvider
{
public:
    PRXBaseBidDataProvider();
    ~PRXBaseBidDataProvider() override;
    PRXBaseBidDataProvider(const PRXBaseBidDataProvider &) = delete;
    PRXBaseBidDataProvider &operator=(const PRXBaseBidDataProvider &) = delete;

    QString getPassWord() override;
    void setPassWord(const QString &password) override;
    QString getKDSFilesPath() override;
    /// The classification set with setClassificationID, else the bid's classification.
    QString getClassificationID() override;
    void setClassificationID(const QString &classificationID) override;

    /// Sets the bid file and the work path, reads the bid model when isLoadModel is set, then runs the
    /// virtual initFileInfos. False, with nothing changed, when the file does not exist.
    bool loadFromFile(const QString &fileName, bool isLoadModel) override;
    /// Loads the first file (by name) with the extension ".KDS" directly in the folder.
    bool loadFromPath(const QString &path) override;
    IPRXUpdateProgressPlugin *getOnBidOpenEvent() override;
    void setOnBidOpenEvent(IPRXUpdateProgressPlugin *plugin) override;
    QString getWorkPath() override;
    /// With isCreateFolders the project folder and its data-file folder are made when missing.
    void setWorkPath(const QString &path, bool isCreateFolders) override;
    QString getBidFile() override;
    QString getFuncDataFile() override;
    KDSModel getReadOnlyBidModel() override;

    /// The job file info made by createJobFileInfo for the data-file folder, appended to the job list.
    IPRXJobFileInfo *createJobFile(int jobID) override;
    int getJobCount() override;
    IPRXJobFileInfo *getJobFileInfos(int index) override;
    IPRXJobFileInfo *findJobFileInfo(int jobID) override;
    QString getBidEditorFile() override;
    int getBuildingEditorCount() override;
    IPRXJobFileInfo *getBuildingEditorFileInfos(int index) override;

    /// BidClassificationID of the bid model's BidOption; empty when absent.
    QString getBidClassificationID() override;
    /// NormDBSeriesID of the job's bid node; empty when absent. Throws for an index outside the list.
    QString getNodeClassificationID(int jobIndex) override;
    void setNodeTemplateHash(int jobIndex, const QString &hash) override;
    QString getBidTemplateHash() override;
    void setBidTemplateHash(const QString &hash) override;
    /// Null while the provider has no work path.
    VNOCustomIniFile *getBidConfigIni() override;

    /// A new job file info for the job of the bid node: folder + "Job<id>.KDS". It is not added to the list.
    IPRXJobFileInfo *createJobFileInfo(const QString &folder, int jobID);
    /// Rebuilds the file infos from the bid model's BidNode rows: every unit (NodeType 2) through the
    /// virtual createJobFile, the bid editor for a NodeType 3 row, a building editor per NodeType 4 row.
    virtual void initFileInfos();
    /// The contract files of the jobs belong to a product's provider; the framework knows none.
    virtual IPRXJobFileInfo *getJobHTFileInfos(int index);
    virtual IPRXJobFileInfo *findJobHTFileInfo(int jobID);

protected:
    void setReadOnlyBidModel(KDSModel model);
    /// Throws PRXException when the provider has no configuration ini yet.
    PRXIniFile &configIni();

    /// The job file infos, owned by the provider. A product that deletes them itself leaves it empty.
    VNOList<IPRXJobFileInfo *> m_jobFileInfos;

private:
    QString m_password;
    IPRXUpdateProgressPlugin *m_onBidOpenEvent = nullptr;
    QString m_workPath;
    QString m_bidFile;
    QString m_classificationID;
    QString m_bidEditorFile;
    KDSModel m_readOnlyBidModel;
    VNOList<IPRXJobFileInfo *> m_buildingEditorInfos;
    std::shared_ptr<PRXIniFile> m_configIni;
};
