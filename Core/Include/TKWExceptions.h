#pragma once

// The exception types of the library. They are thrown by value and caught by reference; a handler
// reads the user-facing message with VNOException::getMessage, never with what(), which gives only
// the standard library's generic text.
//
//   std::exception
//     VNOException      message and code; the data engine's KDSException derives from it too
//       WHVNException   failures of the framework's service layer
//         PRXException  failures the services report to the host

#include "PRXException.h"
#include "VNOException.h"
#include "WHVNException.h"
