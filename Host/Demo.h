#pragma once

#include <QString>
#include <QTextStream>

/// Where `tkwhost demo` finds what it works with.
struct DemoOptions
{
    QString pluginFile;
    QString installRoot;
    /// Empty: the install root's first region (edition).
    QString region;
    QString edition;
    /// Empty: a temporary folder, removed at the end.
    QString workFolder;
};

/// Writes out's buffer; throws HostException with the system's reason when the results cannot be
/// written (a full disk, a reader that went away): a command whose results are lost has failed.
void flushResults(QTextStream &out);

/// Loads the plug-in, starts its engine, takes a facade from it and runs every demo step on a copy of
/// the install root's sample measurement project, printing the results to out. Throws HostException
/// or the plug-in's exceptions on failure.
void runDemo(const DemoOptions &options, QTextStream &out);
