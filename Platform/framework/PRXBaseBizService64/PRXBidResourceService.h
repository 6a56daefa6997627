#pragma once

#include "KDSModel.h"
#include "prx_export.h"

#include <QStringList>

#include <memory>
#include <vector>

class IPRXBidProjectService;
class IPRXBidService;
class IPRXProgressForm;
class KDSAfterUpdateFieldImpl;

/// The framework's base of the bid's resource editing: the bid it edits, and the texts that tell what
/// the user edited. While the user edits the temp model, every change of a field of a Resource,
/// JL_Option or JL_Period record is noted in that record's JL_SynFields ("field=value" items,
/// PRXStrKeyStrValue), so that the product can compare it with the snapshot taken at load
/// (JL_SynOriginalFields). The bookkeeping fields themselves, the key and nested tables are not noted;
/// nothing is noted while a pause is open or while the temp model replays undo or redo.
class PRX_EXPORT PRXBidResourceService
{
public:
    explicit PRXBidResourceService(IPRXBidService *bidService);
    virtual ~PRXBidResourceService();
    PRXBidResourceService(const PRXBidResourceService &) = delete;
    PRXBidResourceService &operator=(const PRXBidResourceService &) = delete;

    /// The model the user edits.
    virtual KDSModel getTempModel() = 0;
    /// Applies the edits to the bid and to its jobs.
    virtual void syncModifyToJobs() = 0;
    /// The form the apply reports on (borrowed; null for none).
    virtual void setProgress(IPRXProgressForm *progress) = 0;
    /// Whether anything was edited since the last load.
    virtual bool isModified() = 0;
    /// Reloads the temp model from the bid.
    virtual void updateTempModel() = 0;

    IPRXBidService *getBidService() const { return m_bidService; }
    /// The bid service's project service; null without a bid service.
    IPRXBidProjectService *getBidProjectService() const;
    /// The bid's model; null without a bid service.
    KDSModel getBidModel() const;

    /// The fields whose changes are not noted: JL_SynFields, JL_SynOriginalFields, mainFields and
    /// sameDetillRes.
    static bool isBookkeepingField(const QString &name);

protected:
    /// Notes the edits of the temp model from now on (a second call moves the notes to that model).
    void attachSynFieldsSinks(const KDSModel &tempModel);
    void detachSynFieldsSinks();
    /// Brackets (they nest) while the service itself fills the temp model.
    void beginPauseSynFields() { ++m_pauseCount; }
    void endPauseSynFields() { --m_pauseCount; }
    bool isSynFieldsPaused() const { return m_pauseCount > 0; }

private:
    class SynFieldsSink;
    struct Attachment
    {
        QString table;
        QString field;
    };

    IPRXBidService *m_bidService;
    KDSModel m_sinkModel;
    std::unique_ptr<SynFieldsSink> m_sink;
    std::vector<Attachment> m_attachments;
    int m_pauseCount = 0;
};
