/*
 * Passes construction to the base reader and adds no behaviour here.
 */
#include "PRXBidProjectReader.h"

PRXBidProjectReader::PRXBidProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseBidProjectReader(context, plugins)
{
}
