// tkwhost: loads the plug-in library and drives it as the desktop application would.
//
// Exit codes: 0 success, 1 the command failed, 2 the command line is wrong, 128 + the signal's number
// when Ctrl-C (130) or a termination request stopped it. Results go to the standard output, progress
// and messages to the standard error.

#include "Demo.h"
#include "DemoConvert.h"
#include "HostException.h"
#include "HostInstallLayout.h"
#include "HostInterrupted.h"
#include "HostSignals.h"
#include "VNOException.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

namespace {

// Ends a command that started and then threw a HostException or a VNOException.
constexpr int c_nFailed = 1;
// Returned only by the checks ahead of the try block, so a status of 2 means that neither command
// has started.
constexpr int c_nUsage = 2;

// A variable that is set but empty counts as unset, since only its text is tested, and the
// layout's root is used then. The result becomes the default of --data, so an explicit --data wins
// over both.
QString defaultInstallRoot(const HostInstallLayout &layout)
{
    const QString fromEnvironment = qEnvironmentVariable("TKW_INSTALL_ROOT");
    return fromEnvironment.isEmpty() ? layout.installRoot() : fromEnvironment;
}

} // namespace

int main(int argc, char *argv[])
{
    // Goes first, so that a signal arriving while the application and the parser are still being
    // set up is already caught and can decide the exit code.
    HostSignals::install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tkwhost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TKW_HOST_VERSION));
    // the results go straight to the descriptor, so that a failed write reports the system's reason
    QFile standardOutput;
    standardOutput.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    // Declared after the file and therefore destroyed before it, so that the stream's last flush
    // still finds an open device.
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    // applicationDirPath needs the QCoreApplication built above. The layout supplies the defaults
    // of the options below.
    const HostInstallLayout layout(QCoreApplication::applicationDirPath());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loads the measurement service plug-in and drives it as the desktop application would.\n\n"
        "Commands:\n"
        "  demo    copy the sample measurement project into a fresh work folder, read it, open its bid,\n"
        "          print the bid tree, open every unit project, merge the units' resources into the bid's\n"
        "          resource summary, edit a unit's quantities and a resource live, and undo the edits; it\n"
        "          starts by converting the sample pricing project\n"
        "  convert PRICING-FOLDER OUT-FOLDER\n"
        "          copy the pricing project into OUT-FOLDER (empty or new) and convert it there into a\n"
        "          measurement project, then print the converted bid tree and a line per unit; a refused,\n"
        "          failed or interrupted conversion leaves OUT-FOLDER as it was"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run: demo or convert."));
    const QCommandLineOption pluginOption(QStringLiteral("plugin"), QStringLiteral("The plug-in library (default: %1).").arg(layout.pluginFile()),
                                          QStringLiteral("file"), layout.pluginFile());
    // The help quotes the rule with the layout's path, while the default in force is the resolved
    // one, so the help text stays the same whatever the environment holds.
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("The install root with the region and core folders and the samples "
                                                       "(default: $TKW_INSTALL_ROOT, else %1).").arg(layout.installRoot()),
                                        QStringLiteral("folder"), defaultInstallRoot(layout));
    const QCommandLineOption regionOption(QStringLiteral("region"), QStringLiteral("The region of the install root (default: its first)."),
                                          QStringLiteral("name"));
    const QCommandLineOption editionOption(QStringLiteral("edition"), QStringLiteral("The edition of the region (default: its first)."),
                                           QStringLiteral("name"));
    const QCommandLineOption workOption(QStringLiteral("work"),
                                        QStringLiteral("An empty or new folder to copy the sample into and keep (default: a "
                                                       "temporary folder, removed at the end)."),
                                        QStringLiteral("folder"));
    parser.addOptions({pluginOption, dataOption, regionOption, editionOption, workOption});

    // parse is used and not process, because process would print the error and exit with 1 by
    // itself, where a wrong command line has to end with 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "tkwhost: " << parser.errorText() << "\nTry 'tkwhost --help'.\n";
        return c_nUsage;
    }
    // parse does not act on the help and version options, so they are handled here. Both calls end
    // the process, and they come before the command checks so that "tkwhost --help" works without
    // a command.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList commands = parser.positionalArguments();
    const bool isConvert = !commands.isEmpty() && commands.first() == QStringLiteral("convert");
    // The count includes the command word: "convert IN OUT" gives 3 and passes, "convert IN" gives
    // 2 and is refused. This also makes the indexes 1 and 2 valid further down.
    if (isConvert && commands.size() != 3) {
        err << "tkwhost: convert needs the pricing project's folder and the folder to convert it into\n"
               "Try 'tkwhost --help'.\n";
        return c_nUsage;
    }
    if (isConvert && parser.isSet(workOption)) {
        // convert works in its OUT-FOLDER; a --work meant for it would be left unused without a word
        err << "tkwhost: --work is an option of demo; convert works in OUT-FOLDER\nTry 'tkwhost --help'.\n";
        return c_nUsage;
    }
    // Comparing the whole list refuses surplus words as well: "demo x" is reported as the unknown
    // command "demo x".
    if (!isConvert && commands != QStringList{QStringLiteral("demo")}) {
        err << "tkwhost: " << (commands.isEmpty() ? QStringLiteral("no command given")
                                                  : QStringLiteral("unknown command \"%1\"").arg(commands.join(QLatin1Char(' '))))
            << "\nTry 'tkwhost --help'.\n";
        return c_nUsage;
    }

    DemoOptions options;
    options.pluginFile = parser.value(pluginOption);
    options.installRoot = parser.value(dataOption);
    options.region = parser.value(regionOption);
    options.edition = parser.value(editionOption);
    // Empty when --work is absent, and so for every convert that gets this far. The interrupt
    // message for demo reads this emptiness to tell a temporary folder from one that is kept.
    options.workFolder = parser.value(workOption);
    try {
        if (isConvert)
            runConvert(options, commands.at(1), commands.at(2), out);
        else
            runDemo(options, out);
    } catch (const HostInterrupted &e) {
        // Results written so far go out before the message, so that the two streams keep their
        // order on a shared terminal. The message itself is flushed when err is destroyed on
        // return.
        out.flush();
        if (isConvert)
            err << "tkwhost: interrupted; the folder \"" << QDir(commands.at(2)).absolutePath() << "\" is left as it was\n";
        else
            err << "tkwhost: interrupted; " << (options.workFolder.isEmpty() ? "the temporary work folder is removed"
                                                                             : "the work folder is kept as it is") << '\n';
        return e.exitCode();
    } catch (const HostException &e) {
        out.flush();
        err << "tkwhost: " << e.message() << '\n';
        return c_nFailed;
    } catch (const VNOException &e) {
        // PRXException derives from VNOException, so refusals of the framework end here too; their
        // code -1 prints as "(code -1)".
        out.flush();
        err << "tkwhost: " << e.getMessage() << " (code " << e.getCode() << ")\n";
        return c_nFailed;
    }
    // A signal that came too late to interrupt the command still decides the exit code: after a
    // termination request (15) the result is 143, although the command ran to its end.
    if (const int signalNumber = HostSignals::received())
        return HostInterrupted(signalNumber).exitCode();
    return 0;
}
