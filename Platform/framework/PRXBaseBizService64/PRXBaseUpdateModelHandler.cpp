/*
 * Carries the data of an old project model into a new one and lets plug-ins act around the copy.
 * doUpdate is the entry: it runs the before-update plug-ins, then either adopts the old model as
 * it is or runs the load plug-ins around copyModelData, and ends with doCommonUpdate. Undo actions
 * registered on the way run at once when a step throws; after a success they pass to the update
 * service.
 */
#include "PRXBaseUpdateModelHandler.h"

#include "IPRXAfterUpdateFuncDataInLoadPlugin.h"
#include "IPRXAfterUpdatePlugin.h"
#include "IPRXBeforeUpdateInLoadPlugin.h"
#include "IPRXBeforeUpdatePlugin.h"
#include "KDSDatabase.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseUpdateService.h"

namespace {

// An entry matches a table's full name or its plain name, whatever the case. The same list serves
// every database, so a plain name drops such a table wherever it is met. Empty entries are
// skipped.
bool isIgnored(const KDSTable &table, const QStringList &ignoreTables)
{
    for (const QString &name : ignoreTables) {
        if (!name.isEmpty() && (name.compare(table.fullName(), Qt::CaseInsensitive) == 0
                                || name.compare(table.name(), Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

void copyPropertyTable(const KDSTable &oldTable, KDSTable newTable)
{
    // An old table without records leaves the new table's own record in place.
    if (oldTable.recordCount() == 0)
        return;
    // the template's record gives the fields the old file lacks their defaults; the old record wins
    // for every field both have, its id included
    KDSRecord merged = newTable.newRecord();
    if (newTable.recordCount() > 0)
        merged.assign(newTable.record(0));
    // The order of the two assigns decides the result: with a template record of A=1, B=2 and an
    // old record of A=5, merged ends as A=5, B=2. Both come before the clear, which removes the
    // template record.
    merged.assign(oldTable.record(0));
    newTable.clear();
    newTable.append(merged);
}

void copyDatabase(const KDSDatabase &oldDb, const KDSDatabase &newDb, const QStringList &ignoreTables)
{
    // The new database decides which tables are visited: a table only the old file has is not
    // carried over, and one the old file lacks keeps its new contents.
    for (int i = 0; i < newDb.tableCount(); ++i) {
        KDSTable newTable = newDb.table(i);
        if (isIgnored(newTable, ignoreTables))
            continue;
        const KDSTable oldTable = oldDb.findTable(newTable.fullName());
        if (oldTable.isNull())
            continue;
        if (newTable.kind() == c_nKDSPropTableKind) {
            copyPropertyTable(oldTable, newTable);
        } else {
            // Other tables are replaced whole, so an old table that is present but empty empties
            // the new one, unlike a property table.
            newTable.clear();
            newTable.appendFrom(oldTable);
        }
    }
}

/// The old database a new one takes its data from: the one of the same name, else, for the
/// business database, the old business database (the two names of it are one database).
KDSDatabase oldDatabaseFor(const KDSModel &oldModel, const KDSModel &newModel, int index)
{
    // With old databases R and Q and new ones P and Q, Q pairs by name, and P, at index 0, falls
    // back to R. An unmatched database at a later index gets the null result, which copyModelData
    // skips.
    const KDSDatabase byName = oldModel.find(newModel.database(index).name());
    if (!byName.isNull() || index != 0 || oldModel.databaseCount() == 0)
        return byName;
    return oldModel.database(0);
}

// Runs the action with events and commands paused and the model marked as loading, and undoes all
// three whether the action returns or throws. The former loading flag is put back instead of
// false, because the model may already have been loading when the call came.
template<class Run>
void bracketed(KDSModel model, Run run)
{
    const bool wasLoading = model.loadModelState();
    model.beginPauseEvents();
    model.beginPauseCommand();
    model.setLoadModelState(true);
    try {
        run();
    } catch (...) {
        // Restored before the rethrow, so whoever handles the exception does not find the model
        // still paused.
        model.setLoadModelState(wasLoading);
        model.endPauseCommand();
        model.endPauseEvents();
        throw;
    }
    model.setLoadModelState(wasLoading);
    model.endPauseCommand();
    model.endPauseEvents();
}

} // namespace

PRXBaseUpdateModelHandler::PRXBaseUpdateModelHandler(PRXBaseUpdateService *service)
    : m_service(service)
{
    // The models are read once, at construction; a later change in the service reaches the handler
    // only through setOldModel or setNewModel.
    if (service) {
        m_oldModel = service->getOldProjModel();
        m_newModel = service->getNewProjModel();
    }
}

PRXBaseUpdateModelHandler::~PRXBaseUpdateModelHandler() = default;

bool PRXBaseUpdateModelHandler::doUpdate()
{
    // Reset so that the answer of an earlier run does not carry over; a new one comes from
    // doUpdateInLoad on the copy path.
    m_result = false;
    try {
        beforeUpdate();
        if (isSameModel()) {
            doSameModelUpdate();
            doCommonUpdate();
        } else {
            beforeUpdateInLoad();
            m_result = doUpdateInLoad();
            afterUpdateInLoad();
            doCommonUpdate();
        }
    } catch (...) {
        // a hash already stored would make the next open take this old file for a current one
        runUndoOnFailure();
        throw;
    }
    // The update may still fail after this handler is done, so the undo actions move to the
    // service. Without a service they are dropped by the clear below.
    if (m_service) {
        for (auto &undo : m_undoOnFailure)
            m_service->addUndoOnFailure(std::move(undo));
    }
    m_undoOnFailure.clear();
    return m_result;
}

void PRXBaseUpdateModelHandler::beforeUpdate()
{
    if (!m_service)
        return;
    const auto plugins = m_service->getBeforeUpdatePluginContainer()->plugins();
    for (IPRXBeforeUpdatePlugin *plugin : plugins)
        plugin->doBeforeUpdate(m_service->getDataProvider(), getOldModel(), getNewModel(), m_service->getOldDataVersion());
}

bool PRXBaseUpdateModelHandler::isSameModel() { return false; }

void PRXBaseUpdateModelHandler::doSameModelUpdate()
{
    // No records are copied here: the old model takes the place of the new one, and the service is
    // told so that both name the same model.
    m_newModel = getOldModel();
    if (m_service)
        m_service->setNewProjModel(m_newModel);
}

bool PRXBaseUpdateModelHandler::doUpdateInLoad()
{
    copyModelData(getOldModel(), getNewModel(), QStringList());
    return true;
}

void PRXBaseUpdateModelHandler::beforeUpdateInLoad()
{
    if (!m_service)
        return;
    const auto plugins = m_service->getBeforeUpdateInLoadPluginContainer()->plugins();
    for (IPRXBeforeUpdateInLoadPlugin *plugin : plugins)
        plugin->doBeforeUpdateInload(m_service->getDataProvider(), getOldModel(), getNewModel(),
                                     m_service->getOldDataVersion());
}

void PRXBaseUpdateModelHandler::afterUpdateInLoad()
{
    if (!m_service)
        return;
    const int version = m_service->getOldDataVersion();
    const auto afterUpdate = m_service->getAfterUpdatePluginContainer()->plugins();
    for (IPRXAfterUpdatePlugin *plugin : afterUpdate)
        plugin->doAfterUpdate(getOldModel(), getNewModel(), version);
    // The function data plug-ins come last, so they find the new model as the after-update
    // plug-ins left it.
    const auto funcData = m_service->getAfterUpdateFuncDataInLoadPluginContainer()->plugins();
    for (IPRXAfterUpdateFuncDataInLoadPlugin *plugin : funcData)
        plugin->doAfterUpdateFuncDataInload(m_service->getDataProvider(), getOldModel(), getNewModel(), version);
}

void PRXBaseUpdateModelHandler::doCommonUpdate() {}
KDSModel PRXBaseUpdateModelHandler::getOldModel() { return m_oldModel; }
KDSModel PRXBaseUpdateModelHandler::getNewModel() { return m_newModel; }
void PRXBaseUpdateModelHandler::setOldModel(KDSModel model) { m_oldModel = model; }
void PRXBaseUpdateModelHandler::setNewModel(KDSModel model) { m_newModel = model; }
PRXBaseUpdateService *PRXBaseUpdateModelHandler::getUpdateService() const { return m_service; }
bool PRXBaseUpdateModelHandler::getResult() const { return m_result; }

void PRXBaseUpdateModelHandler::addUndoOnFailure(std::function<void()> undo)
{
    // An empty function is not stored, since calling it would throw std::bad_function_call.
    if (undo)
        m_undoOnFailure.push_back(std::move(undo));
}

void PRXBaseUpdateModelHandler::runUndoOnFailure()
{
    // The list is taken out of the member before it runs, so an action that comes back to this
    // handler does not find the same actions again.
    auto undos = std::move(m_undoOnFailure);
    m_undoOnFailure.clear();
    PRXBaseUpdateService::runUndoList(std::move(undos));
}

// Fills each database of the new model from its old counterpart, then reserves the old model's
// record ids. If the old next id is 58, ids up to 57 are reserved; a next id of 1 reserves
// nothing.
void PRXBaseUpdateModelHandler::copyModelData(KDSModel oldModel, KDSModel newModel, const QStringList &ignoreTables)
{
    // Equal models must stop here: the copy clears a new table before reading the old one, so a
    // model copied onto itself would lose its records.
    if (oldModel.isNull() || newModel.isNull() || oldModel == newModel)
        return;
    bracketed(newModel, [&] {
        for (int i = 0; i < newModel.databaseCount(); ++i) {
            const KDSDatabase oldDb = oldDatabaseFor(oldModel, newModel, i);
            if (!oldDb.isNull())
                copyDatabase(oldDb, newModel.database(i), ignoreTables);
        }
        // ids the old file gave out are never given again
        if (oldModel.nextRecordID() > 1)
            newModel.reserveRecordID(oldModel.nextRecordID() - 1);
    });
}
