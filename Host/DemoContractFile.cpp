/*
 * Finds the path of a unit's contract file through the bid's data provider.
 */
#include "DemoContractFile.h"

#include "DemoSession.h"
#include "HostException.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobFileInfo.h"
#include "PRXBaseBidDataProvider.h"

QString demoContractFileOf(DemoSession &session, int unitID)
{
    // A provider of another class, a node without file information and an empty path all end in
    // the same exception.
    auto *provider = dynamic_cast<PRXBaseBidDataProvider *>(session.bidProjectService->getBidDataProvider());
    IPRXJobFileInfo *info = provider ? provider->findJobHTFileInfo(unitID) : nullptr;
    if (!info || info->getPRXFile().isEmpty())
        throw HostException(QStringLiteral("the bid names no contract file for bid node %1").arg(unitID));
    // the platform's paths may use Windows separators
    return QString(info->getPRXFile()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}
