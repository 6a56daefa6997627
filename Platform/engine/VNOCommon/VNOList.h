#pragma once

#include <QList>

/// Ordered list of the foundation library (plug-in lists, thread lists).
template<class T>
class VNOList : public QList<T>
{
public:
    using QList<T>::QList;
};
