#pragma once

#include "kds_export.h"

#include <QSharedPointer>

namespace kdsp { struct CommandData; }

/// Changes taken off a model's undo stack by KDSModel::fetchCommand. A value handle: copies refer to
/// the same changes; dropping the last one frees them. A null handle holds none.
class KDS_EXPORT KDSCommand
{
public:
    KDSCommand() = default;
    explicit KDSCommand(const QSharedPointer<kdsp::CommandData> &data) : d(data) {}

    bool isNull() const { return !d; }
    /// How many single changes (a field's content, an id, an insert, a removal, a move, a new order of
    /// rows, a clear) the command holds.
    int changeCount() const;

private:
    QSharedPointer<kdsp::CommandData> d;
};
