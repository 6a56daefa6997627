/*
 * Converts a cost list to bytes and back; both directions must use the same stream version and
 * field order.
 */
#include "PRXCostItemArrayUtils.h"

#include "PRXException.h"

#include <QDataStream>

namespace {
// A qint32 key and a double, so with the leading count a list of two items takes 4 + 2 * 12 = 28
// bytes.
constexpr int c_nItemBytes = 4 + 8;
}

QList<KeyValueItem> PRXCostItemArrayUtils::bytesToCostItemArr(const QByteArray &bytes)
{
    QList<KeyValueItem> items;
    if (bytes.isEmpty())
        return items;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    qint32 count = 0;
    in >> count;
    // the count must match the bytes that follow, so a damaged list cannot ask for a huge allocation
    if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * c_nItemBytes != bytes.size() - 4)
        throw PRXException(QStringLiteral("the contract cost list is damaged (%1 bytes)").arg(bytes.size()), -1);
    items.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        qint32 key = 0;
        double value = 0.0;
        in >> key >> value;
        items.append(KeyValueItem{key, value});
    }
    return items;
}

QByteArray PRXCostItemArrayUtils::costItemArrToBytes(const QList<KeyValueItem> &items)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    // An empty list still gets its count, so it becomes four bytes, which read back as an empty
    // list just as no bytes do.
    out << qint32(items.size());
    for (const KeyValueItem &item : items)
        out << qint32(item.key) << item.value;
    return bytes;
}
