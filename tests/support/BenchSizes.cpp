/*
 * Runs one benchmark size when called as a child, otherwise starts one child after another and
 * waits for each.
 */
#include "BenchSizes.h"

#include <QProcess>
#include <QStringList>
#include <QTextStream>

namespace tkwtest {

int runSizesInFreshProcesses(const QCoreApplication &app, const char *header, int first, int step,
                             int defaultLargest, const std::function<int(int)> &runSize)
{
    const QStringList arguments = app.arguments();
    if (arguments.size() > 2 && arguments.at(1) == QLatin1String("--size"))
        return runSize(arguments.at(2).toInt());
    const int largest = arguments.size() > 1 ? arguments.at(1).toInt() : defaultLargest;
    QTextStream out(stdout);
    out << header << '\n';
    // before the children write to the same terminal
    out.flush();
    // Needs a positive first and a step above 1, or n would never pass largest. From 1000 by 10 up
    // to 50000 it runs 1000 and 10000.
    for (int n = first; n <= largest; n *= step) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--size"), QString::number(n)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}

} // namespace tkwtest
