/*
 * Runs the demo steps in sequence against one plug-in and one work folder. runDemo settles the
 * install root and the work folder, then loads the plug-in, starts its engine, takes the facade
 * and fills a DemoSession. Each step gets that session by reference, so what one step stores in it
 * the later ones find. flushResults runs after each step, so a failed write ends the demo there. A
 * step's failure leaves as a HostException that begins with the step's title.
 */
#include "Demo.h"

#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostContextService.h"
#include "HostException.h"
#include "HostFolderCopy.h"
#include "HostPlugin.h"
#include "HostPluginList.h"
#include "HostSignals.h"
#include "PRXInstallPathUtils.h"
#include "TerminalProgressForm.h"
#include "VNOException.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

// The results are what the user runs the demo for: losing them (a full disk) fails the demo.
void flushResults(QTextStream &out)
{
    out.flush();
    // The stream keeps its first error until it is reset, so this also catches a write that failed
    // earlier, when a full buffer was written out between two flushes.
    if (out.status() != QTextStream::Ok) {
        const QString reason = out.device() ? out.device()->errorString() : QString();
        throw HostException(QStringLiteral("cannot write the results to the standard output: %1")
                                .arg(reason.isEmpty() ? QStringLiteral("the write failed") : reason));
    }
}

void runDemo(const DemoOptions &options, QTextStream &out)
{
    const QString installRoot = QDir(options.installRoot).absolutePath();
    if (!QDir(installRoot).exists())
        throw HostException(QStringLiteral("the install root \"%1\" does not exist").arg(installRoot));

    // the work folder first: a wrong one is reported before anything is loaded
    std::optional<QTemporaryDir> temporary;
    QString workFolder = options.workFolder;
    if (workFolder.isEmpty()) {
        // QTemporaryDir replaces the six X with a unique name and removes the folder when it is
        // destroyed, also when a step throws. It is declared before the plug-in and the session,
        // so both are gone by then.
        temporary.emplace(QDir::tempPath() + QStringLiteral("/tkwhost-demo-XXXXXX"));
        if (!temporary->isValid())
            throw HostException(QStringLiteral("cannot make a temporary work folder in \"%1\": %2").arg(QDir::tempPath(), temporary->errorString()));
        workFolder = temporary->path();
    } else {
        workFolder = QDir(workFolder).absolutePath();
        // the demo copies the samples into it: inside them, it would copy itself and change the samples
        const QString samples = installRoot + QStringLiteral("/samples");
        if (HostFolderCopy::isWithin(workFolder, samples, false))
            throw HostException(QStringLiteral("the work folder \"%1\" lies inside the samples \"%2\"").arg(workFolder, samples));
        if (QFileInfo(workFolder).isDir() && !QDir(workFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            throw HostException(QStringLiteral("the work folder \"%1\" is not empty").arg(workFolder));
        HostFolderCopy::makeFolder(workFolder);
    }

    HostPlugin plugin(options.pluginFile);
    PRXInstallPathUtils::setInstallRoot(installRoot);
    HostContextService context = HostContextService::fromInstallRoot(installRoot, options.region, options.edition);
    HostPluginList plugins;
    TerminalProgressForm progress;

    QString engineText = installRoot;
    plugin.initEngine()(engineText);
    out << "Plug-in: " << plugin.fileName() << '\n'
        << "Install root: " << installRoot << '\n'
        << "Region: " << context.getRegionName() << " / " << context.getRegionSecondText() << '\n';

    DemoSession session;
    session.context = &context;
    session.plugins = plugins.list();
    session.progress = &progress;
    session.out = &out;
    session.sampleFolder = installRoot + QStringLiteral("/samples/measurement");
    session.workFolder = workFolder;
    session.isWorkFolderTemporary = temporary.has_value();
    session.facade.reset(plugin.getServiceFacade()(&context, plugins.list()));
    if (!session.facade)
        throw HostException(QStringLiteral("the plug-in gives no service facade"));
    for (const DemoStep &step : DemoSteps::all()) {
        // This stands outside the try, so a signal ends the run between two steps and its message
        // carries no step title.
        HostSignals::throwIfReceived();
        try {
            step.run(session);
        } catch (const HostException &e) {
            throw HostException(QStringLiteral("%1: %2").arg(QString::fromUtf8(step.title), e.message()));
        } catch (const VNOException &e) {
            // the plug-in names the files of the work folder it read
            QString message = e.getMessage();
            // The temporary folder is gone when the user reads the message, so its paths are shown
            // as the sample's: /tmp/tkwhost-demo-a1B2c3/x becomes samples/measurement/x under the
            // install root. Paths in a folder the user named stay as they are.
            if (session.isWorkFolderTemporary)
                message.replace(session.workFolder + QLatin1Char('/'), session.sampleFolder + QLatin1Char('/'));
            throw HostException(QStringLiteral("%1: %2 (code %3)").arg(QString::fromUtf8(step.title), message,
                                                                       QString::number(e.getCode())));
        }
        flushResults(out);
    }
    HostSignals::throwIfReceived();
    out << "Demo finished\n";
    flushResults(out);
}
