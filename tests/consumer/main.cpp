// Uses the installed package: the engine through the framework it links, the plug-in through QLibrary.
#include "KDSDatabase.h"
#include "KDSEngine.h"
#include "KDSModel.h"
#include "KDSModelFile.h"
#include "TKWServiceEntry.h"
#include "VNOException.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstdio>

// A failed step prints its reason to stderr and returns 1, so a script can judge the package by
// the exit status alone.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QLibrary plugin(QStringLiteral(TKW_PLUGIN));
    if (!plugin.load()) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", qUtf8Printable(plugin.errorString()));
        return 1;
    }
    // The entry points are looked up by their exported names, and a null result means the symbol
    // is missing. The second one is only checked for presence and not called.
    const auto initEngine = reinterpret_cast<TKWInitEngineFunction>(plugin.resolve("initEngine"));
    if (!initEngine || !plugin.resolve("getYFMServiceFacade")) {
        std::fprintf(stderr, "the plug-in lacks its entry points\n");
        return 1;
    }

    try {
        QString text = QStringLiteral("consumer");
        // The engine is started before the model is loaded, and both happen inside the try block
        // so that a VNOException from either is reported.
        initEngine(text);
        const QString project = QStringLiteral(TKW_DATA_DIR "/samples/measurement/DemoProject.KDS");
        const KDSModel model = KDSModelFile::load(project);
        if (model.databaseCount() < 1) {
            std::fprintf(stderr, "%s holds no database\n", qUtf8Printable(project));
            return 1;
        }
        std::printf("engine %s, plug-in %s started; databases in DemoProject.KDS: %d\n",
                    qUtf8Printable(kds::engineVersion()), qUtf8Printable(plugin.fileName()), model.databaseCount());
    } catch (const VNOException &e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.getMessage()));
        return 1;
    }
    return 0;
}
