#pragma once

// The driver of a benchmark whose sizes each run in a fresh process of their own, so that every
// first figure is what a user meets in a program just started.

#include <QCoreApplication>

#include <functional>

namespace tkwtest {

/// With the arguments "--size N", runs runSize(N) here and returns what it returns. Else prints the
/// header line and starts this program again once per size, from first while not above the largest
/// (the first argument, else defaultLargest), multiplying by step; 1 as soon as one child fails.
int runSizesInFreshProcesses(const QCoreApplication &app, const char *header, int first, int step,
                             int defaultLargest, const std::function<int(int)> &runSize);

} // namespace tkwtest
