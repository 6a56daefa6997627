#pragma once

#include "ITKWBidDataProvider.h"
#include "PRXBaseBidDataProvider.h"
#include "TKWService_export.h"

/// The bid data provider of the measurement product. Every job file info made through createJobFile
/// gets its contract-file info: the job's file "HT<job id>.KDS" in the same folder. The provider owns
/// both lists.
class TKW_EXPORT TKWBidDataProvider : public PRXBaseBidDataProvider, public ITKWBidDataProvider
{
public:
    TKWBidDataProvider();
    /// Takes the password, the open-progress plug-in and the work path (folders made) of the source.
    explicit TKWBidDataProvider(IPRXBidDataProvider *source);
    ~TKWBidDataProvider() override;

    IPRXJobFileInfo *getJobHTFileInfos(int index) override;
    IPRXJobFileInfo *findJobHTFileInfo(int jobID) override;
    IPRXJobFileInfo *createJobHTFileInfo(const QString &folder, int jobID) override;
    /// Deletes the bid nodes whose NodeSource is 2 from the read bid model, writing the bid file when
    /// any went, then makes the file infos again (contract-file infos through createJobFile).
    void initFileInfos() override;
    /// The job file info of the data-file folder and, beside it, the job's contract-file info.
    IPRXJobFileInfo *createJobFile(int jobID) override;

private:
    void clearJobHTFileInfos();

    VNOList<IPRXJobFileInfo *> m_jobHTFileInfos;
};
