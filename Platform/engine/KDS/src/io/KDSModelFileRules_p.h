#pragma once

// Rules both model file formats share: limits, the names of data types, and the checks a model must
// pass before it is written, so that every file the engine writes can be read back.

#include "core/KDSData_p.h"

#include <QString>

namespace kdsp {
namespace modelfile {

/// Nested table schemas deeper than this are refused, by the reader and by the writer.
constexpr int c_nMaxNestingDepth = 32;
/// The largest file the reader takes (QByteArray's limit, less headroom).
constexpr qint64 c_nMaxFileSize = 0x7ff00000;

/// "int", "float", "string", "bool", "datetime", "bytes", "table", "unknown".
QString dataTypeName(KDSDataType type);
/// False for a name not in the list above.
bool dataTypeFromName(const QString &name, KDSDataType *type);
inline bool isKnownKind(int kind) { return kind >= fkUnknown && kind <= fkTable; }
inline bool isKnownDataType(int type) { return type >= dtUnknown && type <= dtTable; }

/// Throws KDSException (without a file name) when the model holds what the reader would refuse:
/// a primary key naming no field, a master table that is not in the model, schemas nested too deep.
void checkWritable(const ModelData &model);

} // namespace modelfile
} // namespace kdsp
