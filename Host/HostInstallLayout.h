#pragma once

#include <QString>

/// Where the host finds its plug-in and its install root when the command line names neither,
/// relative to the folder the program runs from: a build tree keeps the plug-in beside the program,
/// an installed tree keeps it and the data where the install rules put them.
class HostInstallLayout
{
public:
    explicit HostInstallLayout(const QString &programFolder);

    /// The plug-in beside the program if it is there, else the one of the installed tree (which need
    /// not exist: loading it then names the file).
    QString pluginFile() const;
    /// The installed tree's data folder if it exists, else the source tree's, compiled in.
    QString installRoot() const;

private:
    QString m_programFolder;
};
