#pragma once

#include "prx_export.h"

#include "KDSField.h"
#include "KDSModel.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QStringList>

#include <functional>

class PRXInitSyncFields;
struct PRXSyncResFieldsIdx;

/// Bid resource summary utilities. A whole-job merge of job resources into the bid works by tagging:
/// initJobResTag marks every detail row of the job's bid node with the tag -1, the merge gives every row
/// it keeps another tag, and delJobResFromBid removes the rows still marked.
class PRX_EXPORT PRXBidResUtils
{
public:
    static constexpr int c_nRemovedTag = -1;

    /// Tags every `ResourceDetail` row of the bid node with -1.
    static void initJobResTag(const KDSModel &bid, int bidNodeId);
    /// Removes the bid node's detail rows still tagged -1 and every bid resource left without detail rows
    /// by that; calls back once with each detail table that lost rows and whose resource remains.
    static void delJobResFromBid(const KDSModel &bid, int bidNodeId, bool, const std::function<void(KDSTable)> &changedDetails);
    /// Both null, or numbers within 1e-12, or equal texts; a null number reads 0 and a null text "".
    static bool sameFieldValue(const KDSField &a, const KDSField &b);
    static void initFieldIndex(const PRXInitSyncFields &schemas, const QStringList &fields, PRXSyncResFieldsIdx &index);
    /// The region's chance to change the merge list; unchanged unless the data-model hook changes it.
    static void dealRegionMergeResFields(const KDSModel &bid, const KDSTableSchema &resourceSchema, QStringList &fields);
};
