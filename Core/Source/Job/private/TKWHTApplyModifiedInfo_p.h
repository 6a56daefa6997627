#pragma once

// The change descriptions of a contract job's apply: each measurement bill tells in words how the
// contract bill differs from the values recorded for it when the job was converted
// (JL_OriginalFieldValue), and the keys and texts of the action log. Exported only so that the
// library's tests reach them.

#include "KDSRecord.h"
#include "KDSTable.h"
#include "TKWService_export.h"

#include <QHash>
#include <QMap>
#include <QString>

class TKW_EXPORT TKWHTApplyModifiedInfo
{
public:
    /// Action-log flag keys, each written "是" or "否".
    static const QString c_sMarketRateChangedKey;
    static const QString c_sNameChangedKey;
    static const QString c_sSpecChangedKey;
    static const QString c_sQuantityChangedKey;
    static const QString c_sBillAddedKey;
    static const QString c_sSubItemsChangedKey;
    static const QString c_sYes;
    static const QString c_sNo;
    static const QString c_sNewBillText;

    /// For each contract bill with a target bill of its id: the target's JL_ModifiedInfo anew.
    static void fillBQItemModifiedInfo(const KDSTable &contractBills, const KDSTable &targetBills);
    /// The change texts of the target bill against the contract bill, written into the target's
    /// JL_ModifiedInfo after what it holds.
    static void buildBQItemModifiedInfo(const KDSRecord &contractBill, const KDSRecord &targetBill);
    /// Items "Field=value" separated by "|". An item splits at its first "=" and keeps the value as
    /// it stands; a "|" starts a new item only when a field name and "=" follow it, so that values
    /// holding "=" or "|" read back unchanged. A later item of a key replaces an earlier one.
    static QMap<QString, QString> parseOriginalFieldValues(const QString &text);
    static void buildBQItemModifiedInfo(const KDSRecord &contractBill, const KDSRecord &targetBill,
                                        const QString &specText);
    /// One line "n.Description:Value\r\n" per feature row of the bill, in their order.
    static QString buildBQSpecText(const KDSRecord &bill);
    /// The feature texts of every bill of the table that has feature rows, by bill id, in one walk.
    static QHash<int, QString> buildBQSpecTexts(const KDSTable &bills);
    /// The log key of an apply; the bid node may be null.
    static QString logKey(const KDSRecord &bidNode);
};
