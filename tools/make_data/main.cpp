// Writes the data folder of the repository: the install root's templates and the two sample
// projects, as JSON model files. Run it from the build folder with the data folder as its argument:
//     bin/tkw_make_data ../data
// The region's template configuration (Region/<region>/<edition>/Config/TemplateConfig.KDS) is not
// written here.

#include "InstallTemplates.h"
#include "OldProjects.h"
#include "SampleProjects.h"
#include "VNOException.h"
#include "VNOFileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        err << "usage: tkw_make_data <data folder>\n"
               "Writes the install root's templates and the sample projects into the data folder.\n";
        return 2;
    }
    const QString root = includeTrailingPathDelimiter(QDir(arguments.at(1)).absolutePath());
    try {
        makedata::writeInstallTemplates(root);
        // the samples are written whole, so that nothing stale stays behind
        for (const QString &sample : {QStringLiteral("samples/measurement/"), QStringLiteral("samples/pricing/"),
                                      QStringLiteral("samples/old-measurement/")})
            QDir(root + sample).removeRecursively();
        makedata::writeMeasurementSample(root + QStringLiteral("samples/measurement/"));
        makedata::writePricingSample(root + QStringLiteral("samples/pricing/"));
        // the same project as an older program wrote it, made from the one just written
        makedata::writeOldMeasurementSample(root + QStringLiteral("samples/measurement/"),
                                            root + QStringLiteral("samples/old-measurement/"));
    } catch (const VNOException &e) {
        err << "tkw_make_data: " << e.getMessage() << '\n';
        return 1;
    }
    err << "wrote " << root << '\n';
    return 0;
}
