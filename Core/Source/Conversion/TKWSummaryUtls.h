#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "TKWService_export.h"

#include <QString>

/// Static utilities on the cost summary of a job model (`Summary`: one row per cost line, with a
/// gross-rate type id, a cost code, a base-amount expression and a rate): the price-difference rows of
/// a measurement job, the renumbering of summary rows, the import of the gross-rate type dictionary and
/// the other-item lines turned into custom macros. Never instantiated; every function runs on the
/// caller's thread and works on the model it is given. A function that changes a model does so in one
/// update bracket and cancels it when an engine exception passes, which it then passes on.
class TKW_EXPORT TKWSummaryUtls
{
public:
    // Gross-rate type ids of summary rows (`GrossRateTypeID`).
    static constexpr int c_nProjectTotalID = 1;
    static constexpr int c_nFeeID = 800;           ///< fee items lie strictly between this and the tax row
    static constexpr int c_nTaxID = 900;
    static constexpr int c_nOtherItemsID = 1300;   ///< its children are the other-item lines
    static constexpr int c_nJCOffset = 1000000;    ///< a price-difference copy's id is its source's plus this
    static constexpr int c_nAdjustedTotalID = 1000001;
    static constexpr int c_nJCFeeID = 1000800;     ///< "JCGF"; the copies of the fee items lie below 1000900
    static constexpr int c_nJCTaxID = 1000900;     ///< "JCSJ"
    static constexpr int c_nBalanceID = 1004010;   ///< "JDJC", the progress price difference
    static constexpr int c_nJCSumID = 1010000;     ///< "JCHJ", the price-difference total under the VAT method

    /// Adds the price-difference rows after the last summary row: the progress price difference, with
    /// `withFees` its fee row and the copies of the fee items, the tax row, and the adjusted total (mode 3
    /// and 4: the project total itself becomes it), then, under the VAT method, the price-difference
    /// total above them. Rows that exist already are used as they are, so a second call adds nothing.
    /// Without summary rows only the balance type of the dictionary is ensured.
    static void addJCDataToSummary(KDSModel job, int mode, bool withFees);
    /// The first row of the gross-rate type id; null when there is none.
    static KDSRecord getSummaryRec(KDSTable summary, int grossRateTypeID);
    static bool grossRateTypeIDExsited(KDSTable summary, int grossRateTypeID);
    /// Appends the types of the dictionary file that the job's dictionary lacks, keeping their ids, then
    /// lets the file's table of the region ("GrossRateTypeDict_<region>") overwrite or append by id.
    /// Nothing happens when the job has no dictionary. Throws KDSException for an unreadable file.
    static void importGrossRateTypeDict(const QString &dictFileName, KDSModel job, const QString &regionName);
    /// Renumbers the rows from the progress price difference on (under the VAT method, from the
    /// price-difference total on, see initSummarySeqNoAVTMeathod). Outside the VAT method a number holding
    /// a dash (the price-difference copies, "-.2") takes the current top-level number in its place.
    static void initSummarySequenceNo(KDSTable summary);
    /// From the price-difference total on: top-level rows continue the numbering of the row before it
    /// (decimal, or Chinese numerals with or without parentheses), child rows get their parent's number,
    /// a point and their place among its children, and are not printed. Rows whose parents do not lead
    /// to a top-level row (a missing parent, a cycle) keep their numbers.
    static void initSummarySeqNoAVTMeathod(KDSTable summary);
    /// Whether the job's tax method is 1, 3 or 5 and its `Option` has no `CostRatiosWay` or has it 1;
    /// false without `Option`.
    static bool isAVTMethodAndNormalWay(KDSModel job);
    /// The other-item lines of the summary whose base amount names a known kind of other item get the
    /// measurement product's macro for it ("JL_JRG" for day work, and so on).
    static void replaceBaseAmountOfQTXM(KDSTable summary);
    /// Makes one macro "JLQTXM<n>" per other item in the summary's schema and points the other-item lines
    /// whose base amount equals an item's base amount at that item's macro.
    static void resetBaseAmountOfQTXM(KDSModel job);

private:
    // The summary tests reach the private steps through this.
    friend class tst_TKWSummaryUtls;

    static void guaranteeBalanceType(KDSModel job);
    static int findInsertBalancePos(KDSTable summary);
    static KDSRecord addBalanceItem(KDSTable summary, int &position, int parentID);
    static KDSRecord addJCGFItem(KDSTable summary, int &position, int parentID);
    static KDSRecord addJCTaxItem(KDSTable summary, KDSRecord balance, KDSRecord fee, int &position, int parentID);
    static KDSRecord addJCAmountItem(KDSTable summary, KDSRecord balance, KDSRecord fee, KDSRecord tax, int &position);
    static void dealSummaryAVTMeathod(KDSModel job, KDSRecord balance, KDSRecord fee, KDSRecord tax);
    static KDSRecord addJCQFHJItem(KDSTable summary, KDSRecord balance, KDSRecord fee, KDSRecord tax);
    static void dealJCAmountItem(KDSTable summary, KDSRecord jcSum);
    static void initSummaryTablePID(KDSTable summary, KDSRecord parent, KDSRecord balance, KDSRecord fee, KDSRecord tax);
    static void dealJCGFPID(KDSTable summary);
    static void initchildSummarySequenceNo(KDSRecord record);
    static void addCustomMacro(KDSTableSchema schema, const QString &code, const QString &aliasCode,
                               const QString &description, const QString &valueExpr, const QString &extData,
                               const QString &remark, const QString &precedingCode);
};
