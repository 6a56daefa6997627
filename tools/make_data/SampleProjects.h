#pragma once

#include <QString>

namespace makedata {

/// The file name of the measurement sample's bid file and of the pricing sample's.
extern const QString c_sMeasurementBidFile;
extern const QString c_sPricingBidFile;

/// Writes the measurement sample project into the folder: the bid file, and in its KDSFiles/ folder
/// each unit's job file and contract copy.
void writeMeasurementSample(const QString &folder);
/// Writes the pricing sample project into the folder: the bid file and each unit's job file.
void writePricingSample(const QString &folder);

} // namespace makedata
