// libFuzzer target for the model file loader, both formats.
//
// The first byte of an input chooses how the rest reaches the loader: 'B' wraps it in a correct binary
// header (size and checksum), so that the fuzzer gets past the checksum into the body reader; any
// other first byte hands the whole input over as it is (a JSON text, a whole binary file, garbage).
//
// A model that loads must write and read back to the same bytes in either format: a loader that
// accepts what its own writer cannot reproduce has lost or invented something. The JSON text is
// checked against itself, not against the binary copy, because JSON keeps neither the payload of a
// NaN nor an unpaired UTF-16 surrogate (docs/model-files.md).

#include "KDSException.h"
#include "KDSModel.h"
#include "KDSModelFile.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= static_cast<uchar>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

QByteArray wrapBody(const QByteArray &body)
{
    QByteArray file("\x89KDS\r\n\x1a\n", 8);
    char number[8];
    qToLittleEndian<quint32>(1, number);
    file.append(number, 4);
    qToLittleEndian<quint32>(0, number);
    file.append(number, 4);
    qToLittleEndian<quint64>(static_cast<quint64>(body.size()), number);
    file.append(number, 8);
    qToLittleEndian<quint32>(crc32(body), number);
    file.append(number, 4);
    return file + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QByteArray bytes = input.at(0) == 'B' ? wrapBody(input.mid(1)) : input;
    KDSModel model;
    try {
        model = KDSModelFile::fromBytes(bytes, QStringLiteral("fuzz input"));
    } catch (const KDSException &) {
        return 0;
    }
    const QByteArray binary = KDSModelFile::toBytes(model, KDSModelFile::Binary);
    if (KDSModelFile::toBytes(KDSModelFile::fromBytes(binary, QStringLiteral("binary copy")), KDSModelFile::Binary) != binary)
        std::abort();
    const QByteArray json = KDSModelFile::toBytes(model, KDSModelFile::Json);
    if (KDSModelFile::toBytes(KDSModelFile::fromBytes(json, QStringLiteral("json copy")), KDSModelFile::Json) != json)
        std::abort();
    return 0;
}
