/*
 * Decides whether a bid file needs a new model and, after the model update, carries period values
 * from the old model into the new one. The decision compares the stored template hash with the
 * configured one and is remembered, because asking also writes the new hash. The migration matches
 * bid nodes by id and turns each node's delimited text into nested rows, one per period; the
 * summary's data follows through TKWPeriodUtils. Both models must be present by then.
 */
#include "TKWUpdateNewBidModelHandler.h"

#include "IPRXBidDataProvider.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "PRXFileUtils.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "TKWNewWizardConfig.h"
#include "TKWPeriodUtils.h"
#include "TKWUpgradeNames_p.h"

#include <map>

using namespace tkwupgrade;

namespace {

// A null table counts as lacking the field, so callers need no separate null test.
bool schemaHas(const KDSTable &table, const QString &field)
{
    return !table.isNull() && !table.schema().findFieldSchema(field).isNull();
}

} // namespace

TKWUpdateNewBidModelHandler::TKWUpdateNewBidModelHandler(PRXBidType bidType, TKWNewWizardConfig *wizardConfig,
                                                         IPRXContextService *context,
                                                         PRXClassificationConfig *bidClassificationConfig,
                                                         IPRXBidDataProvider *provider, PRXNewBidUpdateService *service)
    : PRXUpdateNewBidModelHandler(bidType, context, bidClassificationConfig, provider, service)
    , m_wizardConfig(wizardConfig)
    , m_projectVersion(PRXInstallPathUtils::versionStrToInt64(
          PRXFileUtils::getProjVersionInfo(provider ? provider->getWorkPath() : QString())))
{
}

TKWUpdateNewBidModelHandler::~TKWUpdateNewBidModelHandler() = default;

qint64 TKWUpdateNewBidModelHandler::getProjectVersion() const { return m_projectVersion; }

bool TKWUpdateNewBidModelHandler::isSameModel()
{
    // the test stores a hash: asking twice must not turn "changed" into "current"
    if (m_decided)
        return m_isSame;
    // Set before any exit, so the answer given without a provider or configuration is remembered
    // too.
    m_decided = true;
    IPRXBidDataProvider *provider = getBidDataProvider();
    if (!provider || !m_wizardConfig)
        return m_isSame = false;
    // The expected hash depends on the bid's classification, which an old file may hold only in
    // its old model.
    const QString expected = m_wizardConfig->getConfigBidHsah(findBidClassificationID());
    const QString stored = provider->getBidTemplateHash();
    // A stored "AB12" matches an expected "ab12"; an empty stored hash counts as changed even if
    // the expected one is empty.
    if (isCurrentHash(stored, expected))
        return m_isSame = true;
    provider->setBidTemplateHash(expected);
    // The old hash is captured by value, as the provider already holds the new one; the provider
    // is captured as a pointer and must live until the undo can run.
    addUndoOnFailure([provider, stored] { provider->setBidTemplateHash(stored); });
    return m_isSame = false;
}

QStringList TKWUpdateNewBidModelHandler::getBidUpdateIgnoreTables() { return {ptnJC_CostSetType}; }

void TKWUpdateNewBidModelHandler::afterBidModelUpdate() { migratePeriodData(); }

QString TKWUpdateNewBidModelHandler::findBidClassificationID()
{
    IPRXBidDataProvider *provider = getBidDataProvider();
    const QString fromProvider = provider ? provider->getClassificationID() : QString();
    if (!fromProvider.isEmpty())
        return fromProvider;
    const KDSModel old = getOldModel();
    const KDSTable options = old.isNull() ? KDSTable() : old.findTable(dbnBusinessDB, ptnBidOption);
    // The row count is tested before row 0 is touched, and the field before it is read, since old
    // files may lack either.
    if (options.isNull() || options.recordCount() == 0 || !options.record(0).hasField(fieldBidClassificationID()))
        return QString();
    return options.record(0).asString(fieldBidClassificationID());
}

void TKWUpdateNewBidModelHandler::migratePeriodData()
{
    const KDSModel newModel = getNewModel();
    const KDSModel oldModel = getOldModel();
    if (newModel.isEmpty() || oldModel.isEmpty())
        return;
    migratePeriodDataOfBidNode(newModel, oldModel);
    TKWPeriodUtils::updatePeriodDataToPeriodDetail(newModel, oldModel, ptnSummary);
}

void TKWUpdateNewBidModelHandler::migratePeriodDataOfBidNode(KDSModel newModel, KDSModel oldModel)
{
    const KDSTable newNodes = newModel.findTable(dbnBusinessDB, ptnBidNode);
    const KDSTable oldNodes = oldModel.findTable(dbnBusinessDB, ptnBidNode);
    // Both ends are needed: the nested period field in the new schema and the text field in the
    // old one. Otherwise no node is changed.
    if (!schemaHas(newNodes, fieldPeriodDetail()) || !schemaHas(oldNodes, fieldBidNodePeriodData()))
        return;
    const bool repair = m_projectVersion != -1 && m_projectVersion == PRXInstallPathUtils::versionStrToInt64(repairVersion());
    for (int i = 0; i < newNodes.recordCount(); ++i) {
        const KDSRecord node = newNodes.record(i);
        // The walk follows the new model's nodes, so a node that exists only in the old model
        // passes nothing on.
        const KDSRecord oldNode = oldNodes.findByID(node.id());
        if (oldNode.isNull())
            continue;
        QString text = oldNode.asString(fieldBidNodePeriodData());
        if (repair)
            text = adjustPeriodDataText(text);
        if (text.isEmpty())
            continue;
        KDSTable periods = node.field(fieldPeriodDetail()).asTable();
        // The text "1,a|2,b|1,c" gives period 1 the value "a|c" and period 2 the value "b".
        const QStringList items = text.split(QLatin1Char('|'));
        for (const QString &item : items) {
            const QStringList pieces = item.split(QLatin1Char(','));
            // Exactly one comma is required: "3" and "3,a,b" are both dropped, as is the empty
            // piece after a closing "|".
            if (pieces.size() != 2)
                continue;
            // a period id that is no positive integer names no period row: skipped as malformed
            bool isNumber = false;
            // Blanks around the id are tolerated, so " 3" is period 3; a number too large for int
            // fails the conversion and is skipped.
            const int periodID = pieces.at(0).trimmed().toInt(&isNumber);
            if (!isNumber || periodID < 1)
                continue;
            KDSRecord period = periods.findByID(periodID);
            // The row is reused when an earlier item or an earlier migration made it, which keeps
            // one row per period id.
            if (period.isNull()) {
                period = periods.newRecord();
                period.setID(periodID);
                periods.append(period);
            }
            const QString current = period.asString(fieldBidNodePeriodData());
            // an empty rest holds no value: it makes its row, and adds no empty part to a row's text
            if (pieces.at(1).isEmpty())
                continue;
            if (current.isEmpty()) {
                period.setValue(fieldBidNodePeriodData(), pieces.at(1));
            } else if (!current.split(QLatin1Char('|')).contains(pieces.at(1))) {
                // a bid migrated before already holds the part: appending it again would count it twice
                period.setValue(fieldBidNodePeriodData(), QString(current + QLatin1Char('|') + pieces.at(1)));
            }
        }
    }
}

// Rebuilds the text from a map of its items: "2;a|10;b|2;c|0;d" becomes "10;b|2;c|", as the later
// value for 2 wins and the key 0 is dropped.
QString TKWUpdateNewBidModelHandler::adjustPeriodDataText(const QString &text)
{
    if (text.isEmpty())
        return QString();
    std::map<QString, QString> items; // QString orders by UTF-16 code units: "10,..." before "2,..."
    const QStringList parts = text.split(QLatin1Char('|'));
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char(';'));
        // Any leading zero disqualifies a key, so "05;x" goes as well as "0;x"; "a;b;c" and empty
        // parts fail the count of two.
        if (pieces.size() != 2 || pieces.at(0).startsWith(QLatin1Char('0')))
            continue;
        items[pieces.at(0)] = pieces.at(1);
    }
    QString result;
    for (const auto &item : items)
        result += item.first + QLatin1Char(';') + item.second + QLatin1Char('|');
    return result;
}
