#pragma once

#include <QString>

namespace makedata {

/// The region and the sub-region of the install root the data provides.
extern const QString c_sDemoRegion;
extern const QString c_sDemoEdition;

/// Writes the templates of the install root at the folder: the bid template and the job templates of
/// the region, and the core's bid cost model, bid resource model, cost-index files and gross-rate type
/// dictionary. The region's template configuration is not written here.
void writeInstallTemplates(const QString &root);

} // namespace makedata
