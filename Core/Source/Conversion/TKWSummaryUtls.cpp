/*
 * Builds and renumbers the price-difference rows of a job's cost summary, merges gross-rate type
 * dictionaries and points other-item lines at macros. Rows refer to each other by parent id and by
 * cost codes joined with "+" in base-amount expressions, so a row must have its id and code before
 * another can name it. Adding goes balance, fee, tax, total over one shared insert position; the
 * VAT step then regroups the finished rows. Numbering is a separate call, which outside the VAT
 * method fills the dashes left in the fee copies.
 */
#include "TKWSummaryUtls.h"

#include "KDSCustomMacroDefs.h"
#include "KDSDatabase.h"
#include "KDSPropTable.h"
#include "PRXJobInfoUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareBaseAmountTranslator.h"
#include "PRXShareKDSUtils.h"
#include "PRXStrUtils.h"
#include "PRXSysUtils.h"
#include "VNOStrUtils.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString c_sSummaryID = QStringLiteral("SummaryID");
const QString c_sGrossRateTypeID = QStringLiteral("GrossRateTypeID");
const QString c_sCostCode = QStringLiteral("CostCode");
const QString c_sBaseAmount = QStringLiteral("BaseAmount");
const QString c_sBaseAmountRemark = QStringLiteral("BaseAmountRemark");
const QString c_sCostRatio = QStringLiteral("CostRatio");
const QString c_sOutput = QStringLiteral("Output");
const QString c_sGUID = QStringLiteral("GUID");
const QString c_sSequenceNo = QStringLiteral("SequenceNo");
const QString c_sCostRatiosWay = QStringLiteral("CostRatiosWay");

// Put before a source row's cost code to form the code of its copy, "A" giving "JCA". The parent
// lookup and the rewritten base amounts in addJCGFItem build codes the same way, so they all
// depend on this one prefix.
const QString c_sJCPrefix = QStringLiteral("JC");
// The base amount of a fee copy, or of the fee row, when no fee code is left to sum; the remark
// below is stored together with it.
const QString c_sJCFeeBase = QStringLiteral("JCHJ_JGFHSJ");
const QString c_sJCFeeBaseRemark = QStringLiteral("价差合计(计规费和税金)");
const QString c_sOtherItemMacroExt = QStringLiteral("Catalog = 其他项目\r\n");

const QChar c_cPlus = QLatin1Char('+');
const QChar c_cPoint = QLatin1Char('.');

// Runs a change of the model in one update bracket: an exception cancels what was changed and passes.
template <typename Change>
void inUpdateBracket(KDSModel model, Change change)
{
    // Without a model there is nothing to bracket, but the change still runs, so callers can pass
    // summary.model() untested.
    if (model.isNull()) {
        change();
        return;
    }
    model.beginUpdate();
    try {
        change();
    } catch (...) {
        model.cancelUpdate();
        throw;
    }
    model.endUpdate();
}

KDSTable summaryOf(const KDSModel &job)
{
    return job.isNull() ? KDSTable() : job.findTable(dbnBusinessDB, ptnSummary);
}

int grossRateTypeOf(const KDSRecord &row)
{
    return row.asInteger(c_sGrossRateTypeID);
}

QString codeOf(const KDSRecord &row)
{
    return row.isNull() ? QString() : row.asString(c_sCostCode);
}

// A null PID marks a top-level row. parentIDOf means something only after this test, and its
// callers here make the test first.
bool hasParent(const KDSRecord &row)
{
    return !row.isNull(pfnPID);
}

int parentIDOf(const KDSRecord &row)
{
    return row.asInteger(pfnPID);
}

// The codes of the rows present, joined by "+": the base amount that sums those rows.
QString sumOfCodes(std::initializer_list<KDSRecord> rows)
{
    // With a balance row "JDJC", no fee row and a tax row "JCSJ" the result is "JDJC+JCSJ", so
    // callers can pass optional rows without testing them.
    QStringList codes;
    for (const KDSRecord &row : rows) {
        if (!row.isNull())
            codes << codeOf(row);
    }
    return codes.join(c_cPlus);
}

// A null ratio is not written to the target, which keeps "no ratio" distinct from a ratio of zero.
void copyCostRatio(const KDSRecord &source, KDSRecord target)
{
    if (!source.isNull(c_sCostRatio))
        target.setValue(c_sCostRatio, source.value(c_sCostRatio));
}

// A negative id stands for "no parent": PID is then left alone and a new row stays at the top
// level.
void setParent(KDSRecord row, int parentID)
{
    if (parentID >= 0)
        row.setValue(pfnPID, parentID);
}

// Moves the shared insert position on and inserts the row there: added rows keep the order of adding.
void insertAt(KDSTable summary, int &position, const KDSRecord &row)
{
    // The position is that of the row placed last, so it is raised before inserting. In a table of
    // ten rows it starts at 9, the first new row goes to 10 and the next to 11.
    ++position;
    summary.insert(position, row);
}

// A sequence number read as a decimal number; false when it is none, or beyond what a counter holds.
bool decimalNumber(const QString &text, double *value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) >= static_cast<double>(std::numeric_limits<int>::max()))
        return false;
    *value = number;
    return true;
}

// "5.2" gives 5, while a dash, an empty text or a Chinese numeral gives 0, so counting after such
// a row starts again at 1.
int truncatedDecimal(const QString &text)
{
    double value = 0;
    return decimalNumber(text, &value) ? static_cast<int>(std::trunc(value)) : 0;
}

// A Chinese numeral, possibly in parentheses: its number, or -1.
int chineseNumber(const QString &text, bool *parenthesised)
{
    // "(三)" is cut to "三" and read as 3. The flag is set before the numeral is read, so it is
    // meaningful only when the returned number is a valid one.
    QString numeral = text;
    *parenthesised = text.contains(QLatin1Char('('));
    if (*parenthesised)
        numeral = text.mid(1, text.size() - 2);
    return PRXStrUtils::asChineseNumber(numeral);
}

// The row's depth below the top level (2 for a child of a top-level row), following PID; 0 when the
// walk meets a missing parent or comes round to a row it has seen, which a damaged file can hold.
int depthOf(const KDSTable &summary, const KDSRecord &row)
{
    // The row itself counts as seen from the start, so a row that is its own parent ends the walk
    // at the first step.
    QSet<int> seen{row.id()};
    int depth = 1;
    KDSRecord current = row;
    while (hasParent(current)) {
        current = summary.findByID(parentIDOf(current));
        if (current.isNull() || seen.contains(current.id()))
            return 0;
        seen.insert(current.id());
        ++depth;
    }
    return depth;
}

} // namespace

// ---- looking up rows ---------------------------------------------------------------------------

KDSRecord TKWSummaryUtls::getSummaryRec(KDSTable summary, int grossRateTypeID)
{
    if (summary.isNull())
        return KDSRecord();
    return summary.locateEx(QStringLiteral("%1 = %2").arg(c_sGrossRateTypeID, QString::number(grossRateTypeID)), 0);
}

bool TKWSummaryUtls::grossRateTypeIDExsited(KDSTable summary, int grossRateTypeID)
{
    return !getSummaryRec(summary, grossRateTypeID).isNull();
}

int TKWSummaryUtls::findInsertBalancePos(KDSTable summary)
{
    // The result is the last row's position, not the one after it, because insertAt adds one. A
    // null or empty table gives -1, on which addJCDataToSummary stops.
    const int count = summary.isNull() ? 0 : summary.recordCount();
    return count == 0 ? -1 : summary.record(count - 1).recNo();
}

// ---- the price-difference rows -----------------------------------------------------------------

void TKWSummaryUtls::addJCDataToSummary(KDSModel job, int mode, bool withFees)
{
    if (job.isNull())
        return;
    // One bracket spans all the steps, so a failure in a late one also takes back the rows and the
    // dictionary type added before it.
    inUpdateBracket(job, [&] {
        // The type comes before the rows because the balance row stores its id.
        guaranteeBalanceType(job);
        KDSTable summary = summaryOf(job);
        int position = findInsertBalancePos(summary);
        if (position == -1)
            return;
        // In modes 3 and 4 the new rows become children of the project total. After a first run
        // that row has the adjusted type, so a repeated call finds no project total here, and
        // addJCAmountItem, finding none either, adds nothing.
        KDSRecord total = (mode == 3 || mode == 4) ? getSummaryRec(summary, c_nProjectTotalID) : KDSRecord();
        const int parentID = total.isNull() ? -1 : total.id();

        // The order matters: the tax row's base amount names the balance and fee rows, and the
        // total names all three. A step that finds its row already present returns it and leaves
        // the position where it was.
        const KDSRecord balance = addBalanceItem(summary, position, parentID);
        const KDSRecord fee = withFees ? addJCGFItem(summary, position, parentID) : KDSRecord();
        const KDSRecord tax = addJCTaxItem(summary, balance, fee, position, parentID);
        if (!total.isNull()) {
            // the project total itself becomes the adjusted total
            const QString codes = sumOfCodes({balance, fee, tax});
            QString base = total.expression(c_sBaseAmount);
            if (!codes.isEmpty())
                base += c_cPlus + codes;
            // A base amount "A" becomes "A+JDJC+JCGF+JCSJ" when all three rows exist. The row
            // keeps its id, so the PID of its children, the new rows among them, stays valid while
            // its type changes.
            total.setExpression(c_sBaseAmount, base);
            total.setValue(c_sGrossRateTypeID, c_nAdjustedTotalID);
        } else {
            addJCAmountItem(summary, balance, fee, tax, position);
        }
        // This has to follow the total, whose base amount it may rewrite. It can also insert a row
        // above the balance row, which shifts the rows below, so the insert position must not be
        // used after it.
        dealSummaryAVTMeathod(job, balance, fee, tax);
        // Runs last so that it works on the final base amounts, including those the VAT step has
        // changed.
        PRXShareBaseAmountTranslator::translateToRemark(summary, -1);
    });
}

void TKWSummaryUtls::guaranteeBalanceType(KDSModel job)
{
    KDSTable types = job.findTable(dbnBusinessDB, ptnGrossRateTypeDict);
    if (types.isNull() || !types.findByID(c_nBalanceID).isNull())
        return;
    KDSRecord type = types.newRecord();
    // a dictionary of an older data model may lack a field or two: the type gets the fields it has
    const std::pair<QString, QVariant> values[] = {
        {pfnDescription, c_sJL_BalanceDesc},
        {QStringLiteral("Code"), c_sJL_BalanceCode},
        {QStringLiteral("RateFieldName"), QString(c_sJL_BalanceCode + pfnRate)},
        {QStringLiteral("AmountFieldName"), QString(c_sJL_BalanceCode + QStringLiteral("Amount"))},
        {QStringLiteral("IsProtected"), true},
        {QStringLiteral("UseType"), 3},
    };
    for (const auto &value : values) {
        if (type.hasField(value.first))
            type.setValue(value.first, value.second);
    }
    // The id is set explicitly because summary rows refer to the type by it, and because the check
    // at the top must find the type on the next call.
    type.setID(c_nBalanceID);
    types.append(type);
}

KDSRecord TKWSummaryUtls::addBalanceItem(KDSTable summary, int &position, int parentID)
{
    // An existing row is returned untouched: its parent, code and base amount are not brought up
    // to date.
    const KDSRecord existing = getSummaryRec(summary, c_nBalanceID);
    if (!existing.isNull())
        return existing;
    KDSRecord row = summary.newRecord();
    setParent(row, parentID);
    row.setValue(c_sGrossRateTypeID, c_nBalanceID);
    row.setValue(c_sCostCode, QStringLiteral("JDJC"));
    row.setValue(pfnDescription, QStringLiteral("进度价差"));
    row.setExpression(c_sBaseAmount, QStringLiteral("JL_JDJCHJ"));
    row.setValue(c_sBaseAmountRemark, QStringLiteral("进度价差合计"));
    row.setValue(c_sGUID, PRXSysUtils::getGUIDString());
    insertAt(summary, position, row);
    return row;
}

KDSRecord TKWSummaryUtls::addJCGFItem(KDSTable summary, int &position, int parentID)
{
    const KDSRecord existing = getSummaryRec(summary, c_nJCFeeID);
    if (!existing.isNull())
        return existing;
    // The fee row is modelled on the row of type 800. Without that row the result is null, and
    // sumOfCodes then leaves the fee out of the tax and total rows.
    const KDSRecord sourceFee = getSummaryRec(summary, c_nFeeID);
    if (sourceFee.isNull())
        return KDSRecord();

    KDSRecord fee = summary.newRecord();
    setParent(fee, parentID);
    fee.setValue(c_sGrossRateTypeID, c_nJCFeeID);
    fee.setValue(c_sCostCode, QStringLiteral("JCGF"));
    fee.setValue(pfnDescription, c_sJCLevyFeeAmount);
    copyCostRatio(sourceFee, fee);
    fee.setValue(c_sGUID, PRXSysUtils::getGUIDString());
    // The fee row goes in before the copies, so that it stands above them. Numbering relies on
    // this: it puts the last top-level number, the fee row's, in place of the copies' dashes.
    insertAt(summary, position, fee);

    const auto isFeeItem = [](const KDSRecord &row) {
        // Both ends are excluded, so ids 801 to 899 count. Copies start at 1000801 and fall
        // outside, which also ends the growing loop below, as recordCount is read again on each
        // pass.
        const int id = grossRateTypeOf(row);
        return id > c_nFeeID && id < c_nTaxID;
    };
    // an empty code names nothing: kept, it would match the empty parts of a "A++B" base amount
    QSet<QString> feeCodes;
    // The codes are gathered before any copying, so that an item's base amount can name an item
    // further down the table.
    for (int i = 0; i < summary.recordCount(); ++i) {
        const KDSRecord row = summary.record(i);
        if (isFeeItem(row) && !codeOf(row).isEmpty())
            feeCodes.insert(codeOf(row));
    }

    QSet<QString> referenced;
    QString feeSum;
    bool firstCode = true;
    // the copies go after the end of the table, beyond the fee items' range, so the walk passes them by
    for (int i = 0; i < summary.recordCount(); ++i) {
        const KDSRecord item = summary.record(i);
        if (!isFeeItem(item))
            continue;
        KDSRecord copy = summary.newRecord();
        // 801 becomes 1000801, strictly between the new fee row and the new tax row. dealJCGFPID
        // recognises the copies by that range.
        copy.setValue(c_sGrossRateTypeID, grossRateTypeOf(item) + c_nJCOffset);
        if (!item.isNull(c_sOutput))
            copy.setValue(c_sOutput, item.value(c_sOutput));
        if (!item.isNull(c_sCostCode))
            copy.setValue(c_sCostCode, QString(c_sJCPrefix + codeOf(item)));
        copy.setValue(pfnDescription, QString(c_sJC + item.asString(pfnDescription)));
        copy.setValue(c_sGUID, PRXSysUtils::getGUIDString());
        copyCostRatio(item, copy);
        if (hasParent(item)) {
            const KDSRecord parent = summary.findByID(parentIDOf(item));
            // A direct child of the source fee row, or an item whose parent is missing, is placed
            // under the new fee row.
            if (parent.isNull() || parent == sourceFee) {
                copy.setValue(pfnPID, fee.id());
            } else {
                // The parent's copy is looked up by its prefixed code, which succeeds only if it
                // was made earlier, that is, if the parent stands above its child. Otherwise PID
                // stays null, and under the VAT method dealJCGFPID tries the sequence number
                // instead.
                const KDSRecord parentCopy = summary.locate(c_sCostCode, QString(c_sJCPrefix + codeOf(parent)));
                if (!parentCopy.isNull())
                    copy.setValue(pfnPID, parentCopy.id());
            }
        }
        const QString sequenceNo = item.asString(c_sSequenceNo);
        if (!sequenceNo.isEmpty()) {
            // "5.2.1" becomes "-.2.1" and a plain "5" becomes "-": the leading number belongs to
            // the source fee row, and the new one is not known before the rows are renumbered.
            QStringList parts = sequenceNo.split(c_cPoint);
            parts[0] = QStringLiteral("-");
            copy.setValue(c_sSequenceNo, parts.join(c_cPoint));
        }
        insertAt(summary, position, copy);

        const QString itemBase = item.expression(c_sBaseAmount);
        if (!itemBase.isEmpty()) {
            QStringList kept;
            // With fee codes A and B, "A+B+X" becomes "JCA+JCB" and X is dropped. Parts are
            // compared as whole texts, so a part such as "A*2" does not count as A. An item
            // without a base amount gives a copy without one.
            for (const QString &part : itemBase.split(c_cPlus)) {
                if (feeCodes.contains(part)) {
                    kept << c_sJCPrefix + part;
                    referenced.insert(c_sJCPrefix + part);
                }
            }
            if (kept.isEmpty()) {
                copy.setExpression(c_sBaseAmount, c_sJCFeeBase);
                copy.setValue(c_sBaseAmountRemark, c_sJCFeeBaseRemark);
            } else {
                copy.setExpression(c_sBaseAmount, kept.join(c_cPlus));
            }
        }
        // a subtotal sums its own copies: those are left out of the fee row's sum
        if (!copy.isNull(c_sCostCode)) {
            const QString code = codeOf(copy);
            // If A has the base amount "B+C" and D stands alone, the copies in the order A, B, C,
            // D give "JCA+JCD": JCB and JCC are already referenced when their turn comes. Only
            // references met so far are known, so the result depends on a subtotal standing above
            // its parts.
            if (firstCode) {
                feeSum = code;
                firstCode = false;
            } else if (!referenced.contains(code)) {
                feeSum += c_cPlus + code;
            }
        }
    }
    // Empty when no fee item with a cost code was copied; the fee row then works directly on the
    // general base.
    if (feeSum.isEmpty()) {
        fee.setExpression(c_sBaseAmount, c_sJCFeeBase);
        fee.setValue(c_sBaseAmountRemark, c_sJCFeeBaseRemark);
    } else {
        fee.setExpression(c_sBaseAmount, feeSum);
    }
    return fee;
}

KDSRecord TKWSummaryUtls::addJCTaxItem(KDSTable summary, KDSRecord balance, KDSRecord fee, int &position, int parentID)
{
    const KDSRecord existing = getSummaryRec(summary, c_nJCTaxID);
    if (!existing.isNull())
        return existing;
    const KDSRecord sourceTax = getSummaryRec(summary, c_nTaxID);
    if (sourceTax.isNull())
        return KDSRecord();
    KDSRecord tax = summary.newRecord();
    setParent(tax, parentID);
    tax.setValue(c_sGrossRateTypeID, c_nJCTaxID);
    tax.setValue(c_sCostCode, QStringLiteral("JCSJ"));
    tax.setValue(pfnDescription, QStringLiteral("价差税金"));
    copyCostRatio(sourceTax, tax);
    // Gives "JDJC+JCGF", or just "JDJC" when there is no fee row.
    tax.setExpression(c_sBaseAmount, sumOfCodes({balance, fee}));
    tax.setValue(c_sGUID, PRXSysUtils::getGUIDString());
    insertAt(summary, position, tax);
    return tax;
}

KDSRecord TKWSummaryUtls::addJCAmountItem(KDSTable summary, KDSRecord balance, KDSRecord fee, KDSRecord tax, int &position)
{
    KDSRecord total = getSummaryRec(summary, c_nProjectTotalID);
    if (total.isNull())
        return KDSRecord();
    const KDSRecord existing = getSummaryRec(summary, c_nAdjustedTotalID);
    if (!existing.isNull())
        return existing;
    KDSRecord adjusted = summary.newRecord();
    adjusted.setValue(c_sGrossRateTypeID, c_nAdjustedTotalID);
    copyCostRatio(total, adjusted);
    // The adjusted total names the project total by code, so a project total without one is given
    // "GCZJ" first. This changes an existing row; the new row's code is then "JCGCZJ".
    if (codeOf(total).isEmpty())
        total.setValue(c_sCostCode, QStringLiteral("GCZJ"));
    adjusted.setValue(c_sCostCode, QString(c_sJCPrefix + codeOf(total)));
    adjusted.setValue(pfnDescription, QString(total.asString(pfnDescription) + QStringLiteral("(调差后)")));
    // With all rows present this reads "GCZJ+JDJC+JCGF+JCSJ" for a project total coded "GCZJ".
    // Under the VAT method dealJCAmountItem replaces it afterwards.
    adjusted.setExpression(c_sBaseAmount, sumOfCodes({total, balance, fee, tax}));
    adjusted.setValue(c_sGUID, PRXSysUtils::getGUIDString());
    insertAt(summary, position, adjusted);
    return adjusted;
}

// ---- the VAT method ----------------------------------------------------------------------------

bool TKWSummaryUtls::isAVTMethodAndNormalWay(KDSModel job)
{
    if (job.isNull())
        return false;
    const int taxMethod = PRXJobInfoUtils::getProjTaxMethod(job);
    if (taxMethod != 1 && taxMethod != 3 && taxMethod != 5)
        return false;
    const KDSPropTable option(job.findTable(pdnBusinessDB, ptnOption));
    if (option.isNull())
        return false;
    // A missing field and an empty value differ: without the field the answer is true, with the
    // field but a null value it is false.
    if (!option.hasField(c_sCostRatiosWay))
        return true;
    const QVariant way = option.value(c_sCostRatiosWay);
    return way.isValid() && !way.isNull() && way.toInt() == 1;
}

void TKWSummaryUtls::dealSummaryAVTMeathod(KDSModel job, KDSRecord balance, KDSRecord fee, KDSRecord tax)
{
    if (!isAVTMethodAndNormalWay(job))
        return;
    const KDSTable summary = summaryOf(job);
    // The sum row comes first because the next two steps need its code and its id. When it is null
    // they change nothing on its account, but the fee copies still get their parents.
    const KDSRecord jcSum = addJCQFHJItem(summary, balance, fee, tax);
    dealJCAmountItem(summary, jcSum);
    initSummaryTablePID(summary, jcSum, balance, fee, tax);
}

KDSRecord TKWSummaryUtls::addJCQFHJItem(KDSTable summary, KDSRecord balance, KDSRecord fee, KDSRecord tax)
{
    // The sum row is placed relative to the balance row, so without that row there is none.
    if (balance.isNull())
        return KDSRecord();
    // a second row of the code "JCHJ" would make every base amount naming it ambiguous
    const KDSRecord existing = getSummaryRec(summary, c_nJCSumID);
    if (!existing.isNull())
        return existing;
    KDSRecord jcSum = summary.newRecord();
    jcSum.setValue(c_sGrossRateTypeID, c_nJCSumID);
    jcSum.setValue(c_sCostCode, QStringLiteral("JCHJ"));
    jcSum.setValue(pfnDescription, QStringLiteral("价差取费合计"));
    jcSum.setExpression(c_sBaseAmount, sumOfCodes({balance, fee, tax}));
    jcSum.setValue(c_sGUID, PRXSysUtils::getGUIDString());
    summary.insert(balance.recNo(), jcSum); // right before the balance row
    return jcSum;
}

// Shortens "GCZJ+JDJC+JCGF+JCSJ" to "GCZJ+JCHJ", the three rows now being reached through their
// sum. In modes 3 and 4 no project total is left, so the adjusted total keeps its expression.
void TKWSummaryUtls::dealJCAmountItem(KDSTable summary, KDSRecord jcSum)
{
    if (jcSum.isNull())
        return;
    KDSRecord adjusted = getSummaryRec(summary, c_nAdjustedTotalID);
    const KDSRecord total = getSummaryRec(summary, c_nProjectTotalID);
    if (!adjusted.isNull() && !total.isNull())
        adjusted.setExpression(c_sBaseAmount, codeOf(total) + c_cPlus + codeOf(jcSum));
}

void TKWSummaryUtls::initSummaryTablePID(KDSTable summary, KDSRecord parent, KDSRecord balance, KDSRecord fee, KDSRecord tax)
{
    if (!parent.isNull()) {
        // This replaces a parent set earlier: in modes 3 and 4 the rows move from the project
        // total to the sum row.
        for (KDSRecord row : {balance, fee, tax}) {
            if (!row.isNull())
                row.setValue(pfnPID, parent.id());
        }
    }
    dealJCGFPID(summary);
}

void TKWSummaryUtls::dealJCGFPID(KDSTable summary)
{
    const KDSRecord fee = getSummaryRec(summary, c_nJCFeeID);
    if (fee.isNull())
        return;
    const auto isFeeCopy = [](const KDSRecord &row) {
        const int id = grossRateTypeOf(row);
        return id > c_nJCFeeID && id < c_nJCTaxID;
    };
    // the parent is the first copy numbered as the row without its last part, compared as text: a
    // number such as "1.10" is no decimal and must not find the copy "1.1"
    QHash<QString, int> copyOfNumber;
    for (int i = 0; i < summary.recordCount(); ++i) {
        const KDSRecord row = summary.record(i);
        if (isFeeCopy(row) && !copyOfNumber.contains(row.asString(c_sSequenceNo)))
            copyOfNumber.insert(row.asString(c_sSequenceNo), row.id());
    }
    for (int i = 0; i < summary.recordCount(); ++i) {
        KDSRecord row = summary.record(i);
        // Parents that addJCGFItem found through the cost code are kept; only copies left without
        // one are handled here.
        if (!isFeeCopy(row) || hasParent(row))
            continue;
        const QString sequenceNo = row.asString(c_sSequenceNo);
        // "-.2" has two parts and is a direct child of the fee row, as is a copy with no number at
        // all.
        if (sequenceNo.isEmpty() || sequenceNo.split(c_cPoint).size() < 3) {
            row.setValue(pfnPID, fee.id());
            continue;
        }
        // "-.2.1" looks for the copy numbered "-.2". When there is none, PID stays null and the
        // row counts as top-level.
        const auto parent = copyOfNumber.constFind(sequenceNo.left(sequenceNo.lastIndexOf(c_cPoint)));
        if (parent != copyOfNumber.constEnd())
            row.setValue(pfnPID, *parent);
    }
}

// ---- sequence numbers --------------------------------------------------------------------------

void TKWSummaryUtls::initSummarySequenceNo(KDSTable summary)
{
    if (summary.isNull())
        return;
    // Decided before a bracket is opened, since the VAT variant opens its own.
    if (isAVTMethodAndNormalWay(summary.model())) {
        initSummarySeqNoAVTMeathod(summary);
        return;
    }
    const KDSRecord balance = getSummaryRec(summary, c_nBalanceID);
    if (balance.isNull())
        return;
    inUpdateBracket(summary.model(), [&] {
        const int first = balance.recNo();
        // If the row before the balance row is "5.2", counting starts from 5: the balance row gets
        // 6, the fee row 7, a copy "-.2" becomes "7.2" and the tax row gets 8. A balance row at
        // the very top starts from 0.
        qint64 counter = first > 0 ? truncatedDecimal(summary.record(first - 1).asString(c_sSequenceNo)) : 0;
        for (int i = first; i < summary.recordCount(); ++i) {
            KDSRecord row = summary.record(i);
            QString sequenceNo = row.asString(c_sSequenceNo);
            // A lone "-" is a whole number, not a prefix, so it falls to the other branch and
            // takes the next number of its own.
            if (sequenceNo.contains(QLatin1Char('-')) && sequenceNo != QStringLiteral("-")) {
                row.setValue(c_sSequenceNo, sequenceNo.replace(QLatin1Char('-'), QString::number(counter)));
            } else {
                ++counter;
                row.setValue(c_sSequenceNo, QString::number(counter));
            }
        }
    });
}

void TKWSummaryUtls::initSummarySeqNoAVTMeathod(KDSTable summary)
{
    const KDSRecord jcSum = getSummaryRec(summary, c_nJCSumID);
    if (jcSum.isNull())
        return;
    inUpdateBracket(summary.model(), [&] {
        const int first = jcSum.recNo();
        const QString before = first > 0 ? summary.record(first - 1).asString(c_sSequenceNo) : QString();
        qint64 counter = 0;
        bool chinese = false;
        bool parenthesised = false;
        double decimal = 0;
        // Zero is not taken as a decimal start. It goes through the Chinese reading like any other
        // text, and if that gives nothing above 0, counting starts at 0 in plain digits.
        if (decimalNumber(before, &decimal) && !sameValue(decimal, 0, 1e-12)) {
            counter = static_cast<qint64>(std::trunc(decimal));
        } else {
            // After "(三)" the counter is 3, and the next top-level row gets the numeral for 4 in
            // parentheses.
            const int value = chineseNumber(before, &parenthesised);
            chinese = value > 0;
            counter = chinese ? value : 0;
        }

        // top-level rows take the next number; the others wait for their parents' numbers, by depth
        QVector<QVector<KDSRecord>> byDepth;
        for (int i = first; i < summary.recordCount(); ++i) {
            KDSRecord row = summary.record(i);
            if (!hasParent(row)) {
                ++counter;
                QString number = QString::number(counter);
                if (chinese) {
                    // The counter is wider than int so that it cannot overflow when it starts
                    // close to the limit; the conversion takes an int, hence the cap.
                    number = PRXStrUtils::toChineseNumber(static_cast<int>(qMin<qint64>(counter, std::numeric_limits<int>::max())));
                    if (parenthesised)
                        number = QLatin1Char('(') + number + QLatin1Char(')');
                }
                row.setValue(c_sSequenceNo, number);
                continue;
            }
            // Set before the depth is known, so rows whose parents lead nowhere are kept from
            // printing as well.
            row.setValue(c_sOutput, false);
            const int depth = depthOf(summary, row);
            if (depth < 2)
                continue; // its parents lead nowhere: it keeps its number
            if (byDepth.size() <= depth)
                byDepth.resize(depth + 1);
            byDepth[depth].append(row);
        }

        QHash<int, int> childCount;
        // Working down level by level guarantees that a parent in the renumbered range has its
        // final number before its children copy it. Within a level the rows keep their table
        // order, which decides their place among siblings.
        for (int depth = 2; depth < byDepth.size(); ++depth) {
            for (KDSRecord row : qAsConst(byDepth[depth])) {
                const KDSRecord parent = summary.findByID(parentIDOf(row));
                QString prefix = parent.asString(c_sSequenceNo);
                // Only the first level below a Chinese numeral needs converting: under a parent
                // numbered "(四)" a child becomes "4.1", and its own child then builds "4.1.1" from
                // decimal text.
                if (depth == 2 && chinese) {
                    bool inParentheses = false;
                    const int value = chineseNumber(prefix, &inParentheses);
                    if (value >= 0)
                        prefix = QString::number(value);
                }
                // The hash creates a missing count as 0, so each parent's first child gets 1.
                const int number = ++childCount[parent.id()];
                row.setValue(c_sSequenceNo, QString(prefix + c_cPoint + QString::number(number)));
            }
        }
    });
}

void TKWSummaryUtls::initchildSummarySequenceNo(KDSRecord record)
{
    if (record.isNull())
        return;
    const KDSTable summary = record.table();
    if (summary.isNull())
        return;
    // breadth first with a record of the numbered rows: a self-parented row or a cycle in a damaged
    // file numbers each row once instead of recursing without end
    QSet<int> numbered{record.id()};
    QVector<KDSRecord> parents{record};
    // The list grows while it is walked: each numbered row is appended and later serves as a
    // parent itself. From "3" come "3.1" and "3.2", then "3.1.1".
    for (int next = 0; next < parents.size(); ++next) {
        const KDSRecord parent = parents.at(next);
        const QString prefix = parent.asString(c_sSequenceNo);
        int counter = 0;
        // The search starts at the parent's own position, so children standing above their parent
        // are not numbered. A negative position skips the search.
        for (int i = parent.recNo(); i >= 0 && i < summary.recordCount(); ++i) {
            KDSRecord row = summary.record(i);
            if (!hasParent(row) || parentIDOf(row) != parent.id() || numbered.contains(row.id()))
                continue;
            ++counter;
            row.setValue(c_sSequenceNo, QString(prefix + c_cPoint + QString::number(counter)));
            numbered.insert(row.id());
            parents.append(row);
        }
    }
}

// ---- the gross-rate type dictionary ------------------------------------------------------------

void TKWSummaryUtls::importGrossRateTypeDict(const QString &dictFileName, KDSModel job, const QString &regionName)
{
    const KDSModel source = PRXShareKDSUtils::loadKDSModel(dictFileName, false, false, false, false);
    if (source.isNull() || job.isNull() || job.databaseCount() == 0)
        return;
    KDSTable types = job.database(0).findTable(ptnGrossRateTypeDict);
    if (types.isNull())
        return;
    const KDSDatabase sourceDB = source.databaseCount() > 0 ? source.database(0) : KDSDatabase();
    const KDSTable sourceTypes = sourceDB.isNull() ? KDSTable() : sourceDB.findTable(ptnGrossRateTypeDict);
    const KDSTable regionTypes =
        sourceDB.isNull() ? KDSTable() : sourceDB.findTable(ptnGrossRateTypeDict + QLatin1Char('_') + regionName);

    // The id is set after assign so that the copy surely has the source's id, by which summary
    // rows and the second pass find it.
    const auto appendCopy = [&types](const KDSRecord &type) {
        KDSRecord copy = types.newRecord();
        copy.assign(type);
        copy.setID(type.id());
        types.append(copy);
    };
    inUpdateBracket(job, [&] {
        // The first pass leaves types the job already has untouched. The region pass must come
        // second, since it overwrites by id both the job's own types and those just appended.
        for (int i = 0; !sourceTypes.isNull() && i < sourceTypes.recordCount(); ++i) {
            const KDSRecord type = sourceTypes.record(i);
            if (types.findByID(type.id()).isNull())
                appendCopy(type);
        }
        for (int i = 0; !regionTypes.isNull() && i < regionTypes.recordCount(); ++i) {
            const KDSRecord type = regionTypes.record(i);
            KDSRecord existing = types.findByID(type.id());
            if (existing.isNull())
                appendCopy(type);
            else
                existing.assign(type);
        }
    });
}

// ---- other items -------------------------------------------------------------------------------

void TKWSummaryUtls::replaceBaseAmountOfQTXM(KDSTable summary)
{
    const KDSRecord otherItems = getSummaryRec(summary, c_nOtherItemsID);
    if (otherItems.isNull())
        return;
    static const std::pair<QString, QString> c_replacements[] = {
        {QStringLiteral("ZGJCLHJ"), QStringLiteral("JL_ZGJCLHJ")},
        {QStringLiteral("计日工"), QStringLiteral("JL_JRG")},
        {QStringLiteral("总承包服务费"), QStringLiteral("JL_ZCBFWF")},
        {QStringLiteral("SPYXCQZ"), QStringLiteral("JL_SPYXCQZ")},
    };
    // A match anywhere in the expression replaces the whole of it: "计日工*2" becomes "JL_JRG" and
    // loses its factor. The first matching pair wins. A second run changes nothing, because new
    // names that contain an old one map to themselves.
    inUpdateBracket(summary.model(), [&] {
        for (int i = 0; i < summary.recordCount(); ++i) {
            KDSRecord row = summary.record(i);
            if (!hasParent(row) || parentIDOf(row) != otherItems.id())
                continue;
            const QString base = row.expression(c_sBaseAmount);
            for (const auto &replacement : c_replacements) {
                if (base.contains(replacement.first)) {
                    row.setExpression(c_sBaseAmount, replacement.second);
                    break;
                }
            }
        }
    });
}

void TKWSummaryUtls::resetBaseAmountOfQTXM(KDSModel job)
{
    KDSTable summary = summaryOf(job);
    if (summary.isNull())
        return;
    const KDSTable items = job.findTable(dbnBusinessDB, ptnOtherItem);
    KDSTableSchema schema = summary.schema();
    KDSCustomMacroDefs macros = schema.customMacroDefs();

    // the schema is no part of the update bracket: its macros are put back by hand on a failure
    struct SavedMacro { QString code, aliasCode, description, valueExpr, extData, remark; };
    // The values are copied out one by one, because addCustomMacro overwrites existing macros in
    // place and the restore below rebuilds the list from scratch.
    QVector<SavedMacro> saved;
    for (int i = 0; i < macros.count(); ++i) {
        const KDSCustomMacroDef macro = macros.item(i);
        saved.append({macro.code(), macro.aliasCode(), macro.description(), macro.valueExpr(), macro.extData(),
                      macro.remark()});
    }
    try {
        inUpdateBracket(job, [&] {
            // the macro of each base amount; a later item with the same base amount takes its place
            QHash<QString, std::pair<QString, QString>> macroOfBase;
            // Mode 0 holds only while the macros are made; both the normal path and the catch
            // block set mode 1 again before leaving.
            job.setMode(0);
            try {
                for (int i = 0; !items.isNull() && i < items.recordCount(); ++i) {
                    const KDSRecord item = items.record(i);
                    // The number is the item's position plus one, so the first item gets
                    // "JLQTXM1", while the value expression selects by the item's id. On a
                    // repeated run the same codes are found and their macros overwritten.
                    const QString code = QStringLiteral("JLQTXM") + QString::number(i + 1);
                    const QString description = QStringLiteral("验工") + item.asString(pfnDescription);
                    addCustomMacro(schema, code, QString(), description,
                                   QStringLiteral("OtherItem.Amount[(OtherItemID=%1)].Sum").arg(item.id()),
                                   c_sOtherItemMacroExt, QString(), QString());
                    // an empty base amount identifies no item: summary lines without one stay as they are
                    const QString base = item.expression(c_sBaseAmount);
                    if (!base.isEmpty())
                        macroOfBase.insert(base, {code, description});
                }
            } catch (...) {
                job.setMode(1);
                throw;
            }
            job.setMode(1);

            // Without an other-items row no line is redirected, but the macros made above remain
            // in the schema.
            const KDSRecord otherItems = getSummaryRec(summary, c_nOtherItemsID);
            if (otherItems.isNull())
                return;
            for (int i = 0; i < summary.recordCount(); ++i) {
                KDSRecord row = summary.record(i);
                if (!hasParent(row) || parentIDOf(row) != otherItems.id())
                    continue;
                // The entire base amount has to equal an item's, unlike the partial match in
                // replaceBaseAmountOfQTXM. Lines without a match keep their expression and remark.
                const auto found = macroOfBase.constFind(row.expression(c_sBaseAmount));
                if (found == macroOfBase.constEnd())
                    continue;
                row.setExpression(c_sBaseAmount, found->first);
                row.setValue(c_sBaseAmountRemark, found->second);
            }
        });
    } catch (...) {
        // By now the bracket has cancelled the row changes. The macros are removed from the end
        // and appended again in their saved order, which restores positions as well as contents.
        while (macros.count() > 0)
            macros.remove(macros.count() - 1);
        for (const SavedMacro &macro : qAsConst(saved)) {
            KDSCustomMacroDef restored = macros.append();
            restored.setCode(macro.code);
            restored.setAliasCode(macro.aliasCode);
            restored.setDescription(macro.description);
            restored.setValueExpr(macro.valueExpr);
            restored.setExtData(macro.extData);
            restored.setRemark(macro.remark);
        }
        throw;
    }
}

void TKWSummaryUtls::addCustomMacro(KDSTableSchema schema, const QString &code, const QString &aliasCode,
                                    const QString &description, const QString &valueExpr, const QString &extData,
                                    const QString &remark, const QString &precedingCode)
{
    KDSCustomMacroDefs macros = schema.customMacroDefs();
    // A macro with this code is overwritten where it stands, and the preceding code then has no
    // effect.
    KDSCustomMacroDef macro = macros.find(code);
    if (macro.isNull()) {
        // intended: a preceding code at position 0 appends at the end, as a missing one does
        const int preceding = macros.indexOf(precedingCode);
        // A preceding macro at index 2 puts the new one at index 3, directly behind it.
        macro = macros.insert(preceding >= 1 ? preceding + 1 : macros.count());
    }
    macro.setCode(code);
    macro.setAliasCode(aliasCode);
    macro.setDescription(description);
    macro.setValueExpr(valueExpr);
    macro.setExtData(extData);
    macro.setRemark(remark);
}
