#include "Demo.h"

#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostContextService.h"
#include "HostException.h"
#include "HostPlugin.h"
#include "HostPluginList.h"
#include "PRXInstallPathUtils.h"
#include "TerminalProgressForm.h"
#include "VNOException.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

void runDemo(const DemoOptions &options, QTextStream &out)
{
    const QString installRoot = QDir(options.installRoot).absolutePath();
    if (!QDir(installRoot).exists())
        throw HostException(QStringLiteral("the install root \"%1\" does not exist").arg(installRoot));
    HostPlugin plugin(options.pluginFile);
    PRXInstallPathUtils::setInstallRoot(installRoot);
    HostContextService context = HostContextService::fromInstallRoot(installRoot, options.region, options.edition);
    HostPluginList plugins;
    TerminalProgressForm progress;

    std::optional<QTemporaryDir> temporary;
    QString workFolder = options.workFolder;
    if (workFolder.isEmpty()) {
        temporary.emplace(QDir::tempPath() + QStringLiteral("/tkwhost-demo-XXXXXX"));
        if (!temporary->isValid())
            throw HostException(QStringLiteral("cannot make a temporary work folder: %1").arg(temporary->errorString()));
        workFolder = temporary->path();
    } else if (QDir(workFolder).exists() && !QDir(workFolder).isEmpty()) {
        throw HostException(QStringLiteral("the work folder \"%1\" is not empty").arg(workFolder));
    }

    QString engineText = installRoot;
    plugin.initEngine()(engineText);
    out << "Plug-in: " << plugin.fileName() << '\n'
        << "Region: " << context.getRegionName() << " / " << context.getRegionSecondText() << '\n';

    DemoSession session;
    session.context = &context;
    session.plugins = plugins.list();
    session.progress = &progress;
    session.out = &out;
    session.sampleFolder = installRoot + QStringLiteral("/samples/measurement");
    session.workFolder = QDir(workFolder).absolutePath();
    session.facade.reset(plugin.getServiceFacade()(&context, plugins.list()));
    if (!session.facade)
        throw HostException(QStringLiteral("the plug-in gives no service facade"));
    for (const DemoStep &step : DemoSteps::all()) {
        try {
            step.run(session);
        } catch (const HostException &e) {
            throw HostException(QStringLiteral("%1: %2").arg(QString::fromUtf8(step.title), e.message()));
        } catch (const VNOException &e) {
            throw HostException(QStringLiteral("%1: %2 (code %3)").arg(QString::fromUtf8(step.title), e.getMessage(),
                                                                       QString::number(e.getCode())));
        }
        out.flush();
    }
    out << "Demo finished\n";
}
