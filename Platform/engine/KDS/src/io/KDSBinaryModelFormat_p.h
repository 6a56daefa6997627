#pragma once

// The binary model file: a fixed header (magic, format version, flags, body size, CRC-32 of the body)
// and a body of little-endian values. docs/model-files.md describes every byte.

#include "core/KDSData_p.h"

#include <QByteArray>

namespace kdsp {

class BinaryModelFormat
{
public:
    static constexpr int c_nHeaderSize = 28;
    static constexpr quint32 c_nFormatVersion = 1;

    /// True when the bytes start with the binary magic.
    static bool detect(const QByteArray &bytes);
    /// Throws KDSException (without a file name) when the model cannot be written.
    static QByteArray write(const ModelData &model);
    /// Throws KDSException naming source and what is wrong.
    static QSharedPointer<ModelData> read(const QByteArray &bytes, const QString &source);
};

} // namespace kdsp
