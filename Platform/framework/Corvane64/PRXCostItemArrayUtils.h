#pragma once

#include "prx_export.h"

#include <QByteArray>
#include <QList>

/// One cost-index value of a contract cost list.
struct KeyValueItem
{
    int key = 0;
    double value = 0.0;
};

/// The byte form of a contract cost list: a count, then (key, value) pairs, big-endian (QDataStream).
class PRX_EXPORT PRXCostItemArrayUtils
{
public:
    /// Empty for empty bytes; throws PRXException for bytes that are not a cost list.
    static QList<KeyValueItem> bytesToCostItemArr(const QByteArray &bytes);
    static QByteArray costItemArrToBytes(const QList<KeyValueItem> &items);
};
