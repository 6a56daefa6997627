#pragma once

#include "IPRXTransitionProject.h"
#include "KDSModel.h"
#include "TKWService_export.h"

#include <QString>

class IPRXBidDataProvider;
class ITKWBidDataProvider;
class ITKWNewTKWService;
class TKWNewWizardConfig;

/// Converts one pricing file into one measurement file: loads the pricing model (the source) and the
/// measurement template that fits it, copies the source's tables into the template, and converts the
/// copy in two phases (phase A: contract and declare fields; phase B: summary, original values and the
/// bid-level work). The converted template is the result and becomes the new file.
///
/// The bid-level object (the bid's own file) runs its worker part on its owner's thread and saves at
/// once; unit and building-editor objects go to the transition thread manager, which owns them. The
/// owner, the wizard configuration and the provider are borrowed.
class TKW_EXPORT TKWCopyPRXToVELD : public IPRXTransitionProject
{
public:
    /// Main thread. The job form: the bid-level file (isBidFile, its function-data file as the second
    /// file, job id 0) or the unit at jobIndex of the provider's job list, converted in place.
    TKWCopyPRXToVELD(ITKWNewTKWService *owner, const QString &regionPath, TKWNewWizardConfig *wizardConfig,
                     ITKWBidDataProvider *provider, bool isBidFile, int jobIndex, const QString &classificationID);
    /// Main thread. The file form (editor files, a single job): no job index (-1).
    TKWCopyPRXToVELD(ITKWNewTKWService *owner, const QString &regionPath, TKWNewWizardConfig *wizardConfig,
                     ITKWBidDataProvider *provider, bool isBidFile, const QString &sourceFile,
                     const QString &targetFile, int jobID, int kind, const QString &classificationID);
    ~TKWCopyPRXToVELD() override;

    /// Worker thread (the owner's thread for the bid-level file). Loads, converts and keeps the result;
    /// a bid-level result is saved at once.
    void execute() override;
    /// Any thread. The size of the source file as read by the constructor.
    quint32 getFileSize() const override;
    /// Main thread. Sums a unit's resources into the bid model and stores its template hash.
    void mainThreadExecute() override;
    /// Worker thread. Saves the result to the target file (atomically) and releases it.
    void afterExecute() override;
    /// Any thread. Always true: the worker runs the main-thread part through the block runner.
    bool isBlockRunMainThread() const override;

    /// Thread of execute. The full path of the template for the source.
    virtual QString getTemplateFile(KDSModel source);
    /// Thread of execute (phase A). Initialises the adjustable-resource flag on Resource.
    virtual void initResourceData(KDSModel model);
    /// Thread of execute (phase B). The summary step.
    virtual void translateSummary(KDSModel model);
    /// Any thread. The core cost-index file of the region texts.
    virtual QString getCoreCostIndexFile(const QString &regionName, const QString &secondText);
    /// Any thread. The region's cost-index file of the region texts.
    virtual QString getRegionCostIndexFile(const QString &regionName, const QString &secondText);

    /// Thread of execute. The conversion frame: the table copy, phase A, phase B; the template is
    /// converted in place. On a failure the template's load state is off and the exception passes on.
    void transitionModel(KDSModel source, KDSModel templateModel);
    /// Main thread. Sums the converted job's resources into the bid model, under the process-wide mutex.
    void initJobDataToBid(KDSModel job);
    /// Thread of execute. Phase A: contract fields, declare fields, resources, cost indexes.
    void copyModelData(KDSModel source, KDSModel templateModel);
    /// Thread of execute. Phase B: summary, original values and the bid-level work.
    void dealModelData(KDSModel templateModel, KDSModel source);

    /// Any thread. What the object was made for, for its owner and for tests.
    int getJobIndex() const { return m_jobIndex; }
    int getJobID() const { return m_jobID; }
    int getKind() const { return m_kind; }
    bool isBidFile() const { return m_isBidFile; }
    QString getSourceFile() const { return m_sourceFile; }
    QString getTargetFile() const { return m_targetFile; }
    QString getSecondFile() const { return m_secondFile; }
    QString getClassificationID() const { return m_classificationID; }

protected:
    /// The provider as the framework's interface; null without one.
    IPRXBidDataProvider *bidDataProvider() const;
    /// The series id of the source: the unit's node classification, else Option.NormDBSeriesID.
    QString seriesIDOf(const KDSModel &source) const;
    /// Option.BQDBID of record 0 (pdnBusinessDB) as an integer; 0 without the table or record.
    static int bqdbidOf(const KDSModel &model);
    void setResult(const KDSModel &model) { m_result = model; }
    KDSModel result() const { return m_result; }
    ITKWNewTKWService *owner() const { return m_owner; }
    TKWNewWizardConfig *wizardConfig() const { return m_wizardConfig; }
    QString regionPath() const { return m_regionPath; }

private:
    TKWNewWizardConfig *m_wizardConfig;
    QString m_regionPath;
    KDSModel m_result;
    QString m_targetFile;
    int m_jobIndex = -1;
    ITKWBidDataProvider *m_provider;
    ITKWNewTKWService *m_owner;
    QString m_sourceFile;
    QString m_secondFile;
    int m_jobID = 0;
    bool m_isBidFile;
    int m_kind = 2;
    quint32 m_fileSize = 0;
    QString m_classificationID;
    // The unit's node classification, read on the main thread when the object is made: worker threads
    // must not read the provider's bid model while the main thread stores template hashes into it.
    QString m_nodeClassificationID;
};
