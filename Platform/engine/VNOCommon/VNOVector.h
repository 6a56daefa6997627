#pragma once

#include <QVector>

/// Vector of the foundation library (lists of views handed to grids).
template<class T>
class VNOVector : public QVector<T>
{
public:
    using QVector<T>::QVector;
};
