/*
 * Keeps a contract-file info beside the framework's job file info for a job and gives access to it
 * by position or job id. createJobFile makes both infos and appends them together, so one index
 * means the same job in either list for the jobs that enter through it. initFileInfos prunes the
 * read bid model, then empties the contract list before the framework fills it again. The lists
 * hold raw pointers, which are deleted here.
 */
#include "TKWBidDataProvider.h"

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXDebugLogUtils.h"
#include "PRXException.h"
#include "PRXJobFileInfo.h"
#include "PRXNameConsts.h"

#include <memory>

namespace {

const QString c_sNodeSource = QStringLiteral("NodeSource");

} // namespace

TKWBidDataProvider::TKWBidDataProvider() = default;

TKWBidDataProvider::TKWBidDataProvider(IPRXBidDataProvider *source)
{
    setPassWord(source->getPassWord());
    setOnBidOpenEvent(source->getOnBidOpenEvent());
    setWorkPath(source->getWorkPath(), true);
}

TKWBidDataProvider::~TKWBidDataProvider()
{
    clearJobHTFileInfos();
    qDeleteAll(m_jobFileInfos);
    m_jobFileInfos.clear();
}

void TKWBidDataProvider::clearJobHTFileInfos()
{
    qDeleteAll(m_jobHTFileInfos);
    m_jobHTFileInfos.clear();
}

IPRXJobFileInfo *TKWBidDataProvider::getJobHTFileInfos(int index)
{
    if (index < 0 || index >= m_jobHTFileInfos.size())
        throw PRXException(SOutOfBound, -1);
    return m_jobHTFileInfos.at(index);
}

IPRXJobFileInfo *TKWBidDataProvider::findJobHTFileInfo(int jobID)
{
    for (IPRXJobFileInfo *info : qAsConst(m_jobHTFileInfos)) {
        if (info->getJobID() == jobID)
            return info;
    }
    return nullptr;
}

IPRXJobFileInfo *TKWBidDataProvider::createJobHTFileInfo(const QString &folder, int jobID)
{
    auto info = std::make_unique<PRXJobFileInfo>();
    info->setJobID(jobID);
    // The folder is joined without a separator, so it must already end in one; job 12 gives the
    // folder followed by "HT12.KDS".
    info->setPRXFile(folder + CPRXHTFileName.arg(jobID));
    return info.release();
}

IPRXJobFileInfo *TKWBidDataProvider::createJobFile(int jobID)
{
    PRXDebugLogUtils::getInstance()->writeLog(QStringLiteral("%1").arg(jobID), __FILE__,
                                              QStringLiteral("TKWBidDataProvider::createJobFile"), __LINE__);
    const QString folder = getKDSFilesPath();
    // Both infos exist before either list changes, so an exception while making the second frees
    // the first and leaves the lists in step.
    std::unique_ptr<IPRXJobFileInfo> jobInfo(createJobFileInfo(folder, jobID));
    std::unique_ptr<IPRXJobFileInfo> contractInfo(createJobHTFileInfo(folder, jobID));
    m_jobFileInfos.append(jobInfo.get());
    jobInfo.release();
    m_jobHTFileInfos.append(contractInfo.release());
    return m_jobFileInfos.last();
}

void TKWBidDataProvider::initFileInfos()
{
    KDSModel bid = getReadOnlyBidModel();
    if (!bid.isEmpty()) {
        KDSTable nodes = bid.database(0).findTable(ptnBidNode);
        const int sourceIndex = nodes.isNull() ? -1 : nodes.schema().indexOf(c_sNodeSource);
        bool deleted = false;
        // Runs backwards so that a removal shifts only rows already visited; a missing table or
        // field starts the loop at -1, which skips it.
        for (int i = sourceIndex < 0 ? -1 : nodes.recordCount() - 1; i >= 0; --i) {
            const KDSField source = nodes[i].fields(sourceIndex);
            if (source.asInteger() != 2)
                continue;
            bid.setMode(1);
            nodes.remove(i);
            bid.setMode(2);
            deleted = true;
        }
        if (deleted)
            bid.saveToFile(getBidFile(), false, false);
    }
    // findJobHTFileInfo returns the first match, so entries left from an earlier run would hide
    // the new ones.
    clearJobHTFileInfos();
    PRXBaseBidDataProvider::initFileInfos();
}
