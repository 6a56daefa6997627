/*
 * Keeps the contract amounts of a bid tree in step with its jobs. One method copies a job's amount
 * onto its bid node, the other adds up children from a given node to the root. The copy has to
 * come first for the new amount to reach the ancestors.
 */
#include "TKWBidSyncUtils.h"

#include "KDSField.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

#include <QSet>

namespace {

const QString c_sValue = QStringLiteral("Value");
const int c_nContractAmountIndex = 1;

} // namespace

void TKWBidSyncUtils::syncContractAmount(const KDSModel &jobModel, KDSRecord bidNode)
{
    if (jobModel.isNull() || bidNode.isNull() || !bidNode.hasField(pfnJL_ContractAmount))
        return;
    const KDSTable costIndex = jobModel.findTable(dbnBusinessDB, ptnCostIndex);
    const KDSRecord amount = costIndex.isNull() ? KDSRecord() : costIndex.findByID(c_nContractAmountIndex);
    if (amount.isNull() || !amount.hasField(c_sValue))
        return;
    bidNode.setValue(pfnJL_ContractAmount, amount.asFloat(c_sValue));
}

void TKWBidSyncUtils::refreshSingleContractAmount(KDSRecord parent, IPRXProjectService *)
{
    QSet<int> visited; // a PID loop in a damaged file must not walk for ever
    while (!parent.isNull() && !visited.contains(parent.id())) {
        visited.insert(parent.id());
        const KDSTable nodes = parent.table();
        if (nodes.isNull() || !parent.hasField(pfnJL_ContractAmount))
            return;
        double sum = 0.0;
        for (int i = 0; i < nodes.recordCount(); ++i) {
            const KDSRecord child = nodes.record(i);
            // The id test keeps a row that names itself as its PID out of its own sum.
            if (child.hasField(pfnPID) && !child.isNull(pfnPID) && child.asInteger(pfnPID) == parent.id()
                && child.id() != parent.id())
                sum += child.asFloat(pfnJL_ContractAmount);
        }
        // Written before the step up, because the next pass reads it as a child's amount: children
        // of 10 and 5 give 15 here, and the grandparent then adds 15. A node without children gets
        // 0.
        parent.setValue(pfnJL_ContractAmount, sum);
        parent = parent.hasField(pfnPID) && !parent.isNull(pfnPID) ? parent.masterRecord(pfnPID) : KDSRecord();
    }
}
