#pragma once

#include <QList>

/// Positions of the merged resource fields in the bid resource, job resource and detail schemas,
/// parallel to the merge list; -1 where a schema lacks the field.
struct PRXSyncResFieldsIdx
{
    QList<int> bidIdx;
    QList<int> jobIdx;
    QList<int> detailIdx;
};
