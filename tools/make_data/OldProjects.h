#pragma once

#include <QString>

namespace makedata {

/// The version of the program that wrote the old sample: the one whose bid files carry a damaged
/// period text.
extern const QString c_sOldProjectVersion;
/// The file name of the old sample's bid file.
extern const QString c_sOldBidFile;

/// Writes the old measurement sample into the folder from the measurement sample in source: the
/// same project as an older program wrote it. The bid nodes keep their period values as text
/// (JL_PeriodData) instead of nested period rows, the job files predate the declared amounts (no
/// "JL_Declare" fields), the contract copies predate the contract state (no Option.JL_HTState),
/// and the configuration inis hold the template hashes of older templates.
void writeOldMeasurementSample(const QString &source, const QString &folder);

} // namespace makedata
