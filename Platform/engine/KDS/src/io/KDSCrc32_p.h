#pragma once

#include <QtGlobal>

namespace kdsp {

/// CRC-32 (the polynomial of zip and PNG) of a byte range; continues from a previous value.
quint32 crc32(const uchar *data, qint64 size, quint32 previous = 0);

} // namespace kdsp
