/*
 * Notes in a record which of its fields were edited. attachSynFieldsSinks hangs one shared sink on
 * the fields of three tables of the temp model; an update of such a field runs
 * SynFieldsSink::afterUpdateField, which rewrites the record's JL_SynFields text.
 * detachSynFieldsSinks takes the sink off again from the list kept in m_attachments.
 */
#include "PRXBidResourceService.h"

#include "IPRXBidProjectService.h"
#include "IPRXBidService.h"
#include "KDSAfterUpdateFieldImpl.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "PRXStrKeyStrValue.h"

namespace {

const QString c_sSynFields = QStringLiteral("JL_SynFields");

} // namespace

class PRXBidResourceService::SynFieldsSink : public KDSAfterUpdateFieldImpl
{
public:
    explicit SynFieldsSink(PRXBidResourceService *owner) : m_owner(owner) {}

    void afterUpdateField(KDSField field) override
    {
        if (m_owner->isSynFieldsPaused() || field.record().model().doCommandMode() != 0)
            return;
        KDSRecord record = field.record();
        if (!record.hasField(c_sSynFields))
            return;
        QHash<QString, QString> noted = PRXStrKeyStrValue::getFieldHash(record.asString(c_sSynFields));
        // The latest value replaces an earlier one of the same field: an edit to 5 and then to 7
        // leaves one item with 7. A null value is noted as empty text.
        noted.insert(field.name(), field.isNull() ? QString() : field.asString());
        // This write does not call the sink again, because attachSynFieldsSinks leaves
        // JL_SynFields out.
        record.setValue(c_sSynFields, PRXStrKeyStrValue::toText(noted));
    }

private:
    PRXBidResourceService *m_owner;
};

PRXBidResourceService::PRXBidResourceService(IPRXBidService *bidService)
    : m_bidService(bidService)
{
}

PRXBidResourceService::~PRXBidResourceService()
{
    // The sink points back to this service, so it must be off the model before the service is
    // gone.
    detachSynFieldsSinks();
}

IPRXBidProjectService *PRXBidResourceService::getBidProjectService() const
{
    return m_bidService ? m_bidService->getBidProjectService() : nullptr;
}

KDSModel PRXBidResourceService::getBidModel() const
{
    IPRXBidProjectService *projectService = getBidProjectService();
    return projectService ? projectService->getProjModel() : KDSModel();
}

bool PRXBidResourceService::isBookkeepingField(const QString &name)
{
    for (const char *bookkeeping : {"JL_SynFields", "JL_SynOriginalFields", "mainFields", "sameDetillRes"}) {
        if (name.compare(QLatin1String(bookkeeping), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void PRXBidResourceService::attachSynFieldsSinks(const KDSModel &tempModel)
{
    // Comes before the null check, so attaching a null model simply ends the noting.
    detachSynFieldsSinks();
    if (tempModel.isNull())
        return;
    m_sink = std::make_unique<SynFieldsSink>(this);
    m_sinkModel = tempModel;
    for (const QString &name : {ptnResource, ptnJL_Option, ptnJL_Period}) {
        const KDSTable table = tempModel.findTable(dbnBusinessDB, name);
        // A table without JL_SynFields has no place for the notes, so it gets no sink.
        if (table.isNull() || table.schema().indexOf(c_sSynFields) < 0)
            continue;
        const KDSTableSchema schema = table.schema();
        for (int i = 0; i < schema.fieldCount(); ++i) {
            const KDSFieldSchema field = schema.field(i);
            if (field.kind() == fkTable || isBookkeepingField(field.name())
                || field.name().compare(schema.primaryKey(), Qt::CaseInsensitive) == 0)
                continue;
            m_sinkModel.attachAfterFieldUpdate(dbnBusinessDB, table.fullName(), field.name(), m_sink->event());
            m_attachments.push_back({table.fullName(), field.name()});
        }
    }
}

void PRXBidResourceService::detachSynFieldsSinks()
{
    if (m_sink && !m_sinkModel.isNull()) {
        // Needs the event of the living sink, so the sink is reset only after this loop.
        for (const Attachment &attachment : m_attachments)
            m_sinkModel.detachAfterFieldUpdate(dbnBusinessDB, attachment.table, attachment.field, m_sink->event());
    }
    m_attachments.clear();
    m_sinkModel = KDSModel();
    m_sink.reset();
}
