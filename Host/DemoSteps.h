#pragma once

#include <QVector>

struct DemoSession;

using DemoStepFunction = void (*)(DemoSession &session);

/// A step of `tkwhost demo`. Steps run in ascending order; a step that fails throws and ends the demo.
struct DemoStep
{
    int order;
    const char *title;
    DemoStepFunction run;
};

/// The steps of the demo. A step registers itself from its own source file, so that adding one
/// touches no other file:
///     const bool registered = DemoSteps::add(600, "show the bid's resource summary", &showResources);
class DemoSteps
{
public:
    static bool add(int order, const char *title, DemoStepFunction run);
    /// Every registered step, in ascending order.
    static QVector<DemoStep> all();
};
