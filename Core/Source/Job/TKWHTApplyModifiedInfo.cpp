/*
 * Builds the text that tells, for a bill of the measurement job, how the contract job's present
 * values differ from the values recorded in it, and holds the keys and words of the action-log
 * flags. The table walk pairs bills by id; a pair then has its recorded text split into field and
 * value, and each value is compared with the contract bill. Both bill texts, recorded and current,
 * are compared as strings, so the feature text must be built in the same form everywhere. Within
 * an apply run this comes before any bill is copied or created.
 */
#include "TKWHTApplyModifiedInfo_p.h"

#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecordList.h"
#include "PRXNameConsts.h"

const QString TKWHTApplyModifiedInfo::c_sMarketRateChangedKey = QStringLiteral("是否修改人材机市场价");
const QString TKWHTApplyModifiedInfo::c_sNameChangedKey = QStringLiteral("修改名称");
const QString TKWHTApplyModifiedInfo::c_sSpecChangedKey = QStringLiteral("修改清单项目特征");
const QString TKWHTApplyModifiedInfo::c_sQuantityChangedKey = QStringLiteral("修改工程量");
const QString TKWHTApplyModifiedInfo::c_sBillAddedKey = QStringLiteral("是否新增清单组价");
const QString TKWHTApplyModifiedInfo::c_sSubItemsChangedKey = QStringLiteral("原合同清单是否增删子目");
const QString TKWHTApplyModifiedInfo::c_sYes = QStringLiteral("是");
const QString TKWHTApplyModifiedInfo::c_sNo = QStringLiteral("否");
const QString TKWHTApplyModifiedInfo::c_sNewBillText = QStringLiteral("新增清单；");

namespace {

const QString c_sModifiedInfo = QStringLiteral("JL_ModifiedInfo");
const QString c_sIsNewRecord = QStringLiteral("JL_IsNewRecord");
const QString c_sOriginalFieldValue = QStringLiteral("JL_OriginalFieldValue");

struct ChangeText
{
    QString field;
    QString text;
};

// %1 the recorded value, %2 the contract job's current one
const ChangeText c_changeTexts[] = {
    {pfnDescription, QStringLiteral("【名称】由\"%1\"改为\"%2\"；")},
    {pfnUnit, QStringLiteral("【单位】由\"%1\"改为\"%2\"；")},
    {pfnQuantity, QStringLiteral("【工程量】由\"%1\"改为\"%2\"；")},
    {pfnRate, QStringLiteral("【综合单价】由\"%1\"改为\"%2\"；")},
};

// The limit to code points below 128 is needed because isLetter is also true for Chinese
// characters, which would let ordinary text pass as a field name. A digit may not come first.
bool isFieldNameChar(QChar c, bool first)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && (c.isLetter() || (!first && c.isDigit())));
}

// Whether a field name and "=" start at the position; an empty item (a "|" or the end) counts too.
bool startsItem(const QString &text, int position)
{
    if (position >= text.size() || text.at(position) == QLatin1Char('|'))
        return true;
    // At "Unit=m" the scan stops on "=" after four characters and the answer is true. At "3=4" it
    // does not move, because a digit cannot start a name, and the answer is false.
    int i = position;
    while (i < text.size() && isFieldNameChar(text.at(i), i == position))
        ++i;
    return i > position && i < text.size() && text.at(i) == QLatin1Char('=');
}

const QString c_sBQItemID = QStringLiteral("BQItemID");

// For n = 2, a description "A" and a value "B" the line is "2.A:B" followed by CR LF. One
// multi-argument arg keeps a "%1" inside the description from being substituted.
QString specLine(int n, const KDSRecord &row)
{
    return QStringLiteral("%1.%2:%3\r\n").arg(QString::number(n), row.asString(pfnDescription),
                                               row.asString(QStringLiteral("Value")));
}

// A textual comparison: "m3" and "M3" are equal, but "1" and "1.0" differ although the number is
// the same.
bool differs(const QString &recorded, const QString &current)
{
    return recorded.compare(current, Qt::CaseInsensitive) != 0;
}

} // namespace

void TKWHTApplyModifiedInfo::fillBQItemModifiedInfo(const KDSTable &contractBills, const KDSTable &targetBills)
{
    if (contractBills.isNull() || targetBills.isNull())
        return;
    // the feature texts of all bills in one walk of their feature rows: a detail lookup per bill would
    // read the whole feature table for each of them
    const QHash<int, QString> specTexts = buildBQSpecTexts(contractBills);
    for (int i = 0; i < contractBills.recordCount(); ++i) {
        const KDSRecord s = contractBills[i];
        KDSRecord t = targetBills.findByID(s.id());
        if (t.isNull())
            continue;
        // Emptied first because buildBQItemModifiedInfo appends to the text it finds; without this
        // each apply would add its sentences to the last ones.
        t.setValue(c_sModifiedInfo, QString());
        if (t.asBoolean(c_sIsNewRecord))
            t.setValue(c_sModifiedInfo, c_sNewBillText);
        else
            buildBQItemModifiedInfo(s, t, specTexts.value(s.id()));
    }
}

QHash<int, QString> TKWHTApplyModifiedInfo::buildBQSpecTexts(const KDSTable &bills)
{
    QHash<int, QString> texts;
    QHash<int, int> counts;
    const KDSTable rows = bills.model().findTable(dbnBusinessDB, ptnFBFXBQSpec);
    for (int i = 0; i < rows.recordCount(); ++i) {
        const KDSRecord row = rows[i];
        // as detailRecords: rows without a bill belong to none
        if (row.isNull(c_sBQItemID))
            continue;
        const int bill = row.asInteger(c_sBQItemID);
        // The counter starts at 0 for a bill not met before, so its first feature row gets number
        // 1 and each bill is numbered on its own, in table order.
        texts[bill] += specLine(++counts[bill], row);
    }
    return texts;
}

void TKWHTApplyModifiedInfo::buildBQItemModifiedInfo(const KDSRecord &contractBill, const KDSRecord &targetBill)
{
    // Does not empty JL_ModifiedInfo: the sentences are added after what the bill already holds.
    buildBQItemModifiedInfo(contractBill, targetBill, buildBQSpecText(contractBill));
}

void TKWHTApplyModifiedInfo::buildBQItemModifiedInfo(const KDSRecord &contractBill, const KDSRecord &targetBill,
                                                     const QString &specText)
{
    QString info = targetBill.asString(c_sModifiedInfo);
    const QMap<QString, QString> recorded = parseOriginalFieldValues(targetBill.asString(c_sOriginalFieldValue));
    // The map is ordered by key, so the sentences follow the field names and not the order of the
    // recorded text. A recorded field that is neither pfnSpec nor in c_changeTexts adds nothing.
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        if (it.key().compare(pfnSpec, Qt::CaseInsensitive) == 0) {
            if (differs(it.value(), specText))
                info += QStringLiteral("项目特征有变动；") + QLatin1Char('\n');
            continue;
        }
        for (const ChangeText &change : c_changeTexts) {
            if (it.key().compare(change.field, Qt::CaseInsensitive) != 0)
                continue;
            const QString current = contractBill.asString(change.field);
            // one multi-argument arg: a "%1" inside a recorded value is not substituted again
            if (differs(it.value(), current))
                info += change.text.arg(it.value(), current) + QLatin1Char('\n');
            break;
        }
    }
    targetBill.field(c_sModifiedInfo).setValue(info);
}

QMap<QString, QString> TKWHTApplyModifiedInfo::parseOriginalFieldValues(const QString &text)
{
    QMap<QString, QString> values;
    int start = 0;
    while (start < text.size()) {
        // the item runs to the next "|" that starts another item
        int end = start;
        // "Description=a|b|Unit=m" gives Description "a|b" and Unit "m": after the first bar "b|"
        // is no name with "=", so that bar stays in the value, while the second bar is followed by
        // "Unit=" and ends the item.
        for (;;) {
            end = text.indexOf(QLatin1Char('|'), end);
            if (end < 0 || startsItem(text, end + 1))
                break;
            // Steps over the rejected bar; otherwise indexOf would find the same one for ever.
            ++end;
        }
        if (end < 0)
            end = text.size();
        const QString item = text.mid(start, end - start);
        start = end + 1;
        const int equals = item.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? item : item.left(equals);
        if (key.isEmpty())
            continue;
        // An item without "=" becomes a key with an empty value, and of two items with the same
        // key the later one wins.
        values.insert(key, equals < 0 ? QString() : item.mid(equals + 1));
    }
    return values;
}

QString TKWHTApplyModifiedInfo::buildBQSpecText(const KDSRecord &bill)
{
    QString text;
    const KDSRecordList rows = bill.detailRecords(ptnFBFXBQSpec, QStringLiteral("~") + c_sBQItemID, false);
    // Numbered from 1 like the texts of buildBQSpecTexts, since either may be compared with the
    // same recorded value.
    for (int n = 0; n < rows.count(); ++n)
        text += specLine(n + 1, rows[n]);
    return text;
}

QString TKWHTApplyModifiedInfo::logKey(const KDSRecord &bidNode)
{
    QString key = QStringLiteral("TKWHTJobWorkSpace|OnApplyTKW");
    if (bidNode.isNull())
        return key;
    const KDSField htType = bidNode.findField(pfnJL_HTType);
    // A bid node without the type field, or with type 0, takes the HTN key; any other type takes
    // the HTW key.
    const bool outside = htType.isValid() && htType.asInteger() != 0;
    return key + QLatin1Char('|') + (outside ? QStringLiteral("HTWOnApplyTKW") : QStringLiteral("HTNOnApplyTKW"));
}
