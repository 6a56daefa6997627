/*
 * Defines the virtual destructors of the conversion service interface and of the plug-in
 * interfaces it dispatches to; they hold no logic of their own. Being virtual, they let an
 * implementation be deleted through a pointer to its interface with its own destructor run first.
 */
#include "ITKWNewTKWService.h"

// Out-of-line destructors: one home for each interface's virtual table.
ITKWNewTKWService::~ITKWNewTKWService() = default;
ITKWNewTKWReservedPlugin::~ITKWNewTKWReservedPlugin() = default;
ITKWTransferBidPlugin::~ITKWTransferBidPlugin() = default;
ITKWAfterCopyJobDataPlugin::~ITKWAfterCopyJobDataPlugin() = default;
ITKWAfterDealJobDataPlugin::~ITKWAfterDealJobDataPlugin() = default;
ITKWNewTKWEventPlugin::~ITKWNewTKWEventPlugin() = default;
ITKWAfterTransferJobPlugin::~ITKWAfterTransferJobPlugin() = default;
ITKWBeforeCopyJobDataPlugin::~ITKWBeforeCopyJobDataPlugin() = default;
ITKWQueryValuePlugin::~ITKWQueryValuePlugin() = default;
ITKWCheckBidNodePlugin::~ITKWCheckBidNodePlugin() = default;
ITKWQueryCollectCorrelationsPlugin::~ITKWQueryCollectCorrelationsPlugin() = default;
ITKWFirstEventPlugin::~ITKWFirstEventPlugin() = default;
