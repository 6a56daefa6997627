#pragma once

#include "PRXBaseBidProjectReader.h"

/// The framework's reader of pricing bid projects: the framework's read driver with every hook as
/// the framework gives it.
class PRX_EXPORT PRXBidProjectReader : public PRXBaseBidProjectReader
{
public:
    PRXBidProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins);
};
