#include "DemoSteps.h"

#include <algorithm>

namespace {

// filled while the program's static objects are made, before main
QVector<DemoStep> &registry()
{
    static QVector<DemoStep> steps;
    return steps;
}

} // namespace

bool DemoSteps::add(int order, const char *title, DemoStepFunction run)
{
    registry().append(DemoStep{order, title, run});
    return true;
}

QVector<DemoStep> DemoSteps::all()
{
    QVector<DemoStep> steps = registry();
    std::stable_sort(steps.begin(), steps.end(), [](const DemoStep &a, const DemoStep &b) { return a.order < b.order; });
    return steps;
}
