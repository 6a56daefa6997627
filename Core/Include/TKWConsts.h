#pragma once

#include "TKWService_export.h"

#include <QString>

/// Title of the project overview table.
TKW_EXPORT extern const QString c_sProjectInfo;

/// Message of the VNOException raised when a copied bid file cannot be opened as a bid service.
TKW_EXPORT extern const QString c_sOpenBidFileFailed;
/// Message of the PRXException raised when a contract job file cannot be upgraded; %1 is the inner
/// message.
TKW_EXPORT extern const QString c_sHTJobUpdateFailed;

/// Code of a refusal: an index outside a list, a bid copy that cannot be opened, a project that a
/// conversion refuses.
constexpr int c_nRefusedCode = -1;
/// Code of a failed contract job upgrade (message c_sHTJobUpdateFailed).
constexpr int c_nHTJobUpdateFailedCode = 1006;
/// Code the framework raises while upgrading a contract job; the library passes it on unchanged.
constexpr int c_nHTJobUpdatePassedOnCode = 1007;
